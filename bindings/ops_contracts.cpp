// Contract periods, workdays and the accounting frame.

#include "arvelo/contracts.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"
#include "arvelo/values.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// A date the caller may leave out or pass as null; both mean "no date".
std::string optionalDate(const json& args, std::size_t index, const std::string& op) {
    // Null is tested before the type, so it becomes "" instead of an error, while a number or a
    // list is still refused by stringArg. Functions behind stateAndDate therefore meet a missing
    // date as the empty string.
    return arg(args, index).is_null() ? std::string() : stringArg(args, index, op);
}

// Handlers of the shape (STATE, DATE) and (STATE, DATE?).
template <typename Function>
Handler stateAndDate(std::string op, bool dateOptional, Function function) {
    return [op, dateOptional, function](const json& args, const RequestContext&) -> json {
        // `dateOptional` moves the lower bound: when it is true, [state] alone passes and the date
        // becomes ""; when it is false, the same call is refused for having 1 argument instead of
        // 2.
        expectArgs(args, dateOptional ? 1 : 2, 2, op);
        const json& state = objectArg(args, 0, op);
        std::string date = dateOptional ? optionalDate(args, 1, op) : stringArg(args, 1, op);
        return function(state, date);
    };
}

// The function receives a reference into `args`, not a copy of the record, so it must not keep
// that reference beyond the call.
template <typename Function>
Handler stateOnly(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, op);
        return function(objectArg(args, 0, op));
    };
}

}  // namespace

void registerContractOperations(OperationTable& table) {



    // The `true` allows the date to be left out and matches api::opt in the declaration below;
    // change both together.
    table["dailyContractHours"] =
        stateAndDate("dailyContractHours", true, [](const json& state, const std::string& date) {
            return jsNumber(dailyContractHours(state, date));
        });
    table.sign("dailyContractHours", {{"state", api::state()}, api::opt("date", api::text())}, api::number());
    // The `false` makes the date mandatory: a null is refused here, though dailyContractHours
    // accepts one.
    table["isRegularWorkday"] =
        stateAndDate("isRegularWorkday", false, [](const json& state, const std::string& date) {
            return json(isRegularWorkday(state, date));
        });
    table.sign("isRegularWorkday", {{"state", api::state()}, {"date", api::text()}}, api::boolean());

    table["firstSchoolDayForSchoolYear"] = stateOnly(
        "firstSchoolDayForSchoolYear", [](const json& state) { return json(firstSchoolDayForSchoolYear(state)); });
    table.sign("firstSchoolDayForSchoolYear", {{"state", api::state()}}, api::text());
    table["schoolYearAccountingEnd"] = stateOnly(
        "schoolYearAccountingEnd", [](const json& state) { return json(schoolYearAccountingEnd(state)); });
    table.sign("schoolYearAccountingEnd", {{"state", api::state()}}, api::text());
    table["findPeriodOverlaps"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "findPeriodOverlaps";
        expectArgs(args, 1, 1, op);
        // Takes the list of periods itself, not a state record. Only the list shape is checked
        // here, so an empty list and items of any type reach findPeriodOverlaps.
        return findPeriodOverlaps(arrayArg(args, 0, op));
    };
    table.sign("findPeriodOverlaps", {{"periods", api::list(api::any())}}, api::any());

}

}  // namespace arvelo::bindings
