// The school calendar, built in and imported. Year arguments are taken as they come (numbers or text such as "2030"):
// the calendar itself reads them and answers neutrally for anything that is no year.

#include "arvelo/calendar.hpp"
#include "arvelo/ical.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Builds a handler for an empty argument list; a single surplus argument is refused, with the
// counts 0 and 1 in the message. The operation name and the function are copied into the handler,
// which outlives this call.
template <typename Function>
Handler noArguments(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, op);
        return function();
    };
}

// Checks only the count and hands the year on as raw JSON, so 2030, "2030" and null all reach the
// function. A typed read such as intArg would throw on null, where the calendar is meant to answer
// neutrally.
template <typename Function>
Handler yearOnly(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, op);
        return function(arg(args, 0));
    };
}

// The order is year, then state, so a request that lets the held record stand in through
// "withState" has to name the second place. The state must be an object, while the year is passed
// on unchecked.
template <typename Function>
Handler yearAndState(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, op);
        return function(arg(args, 0), objectArg(args, 1, op));
    };
}

}  // namespace

// The helpers above cover the uniform shapes; operations with optional, list or text arguments, or
// with arguments of any type, carry their own handler. sign only stores the declaration, so the
// count and type checks inside a handler have to be kept in step with it by hand.
void registerCalendarOperations(OperationTable& table) {
    table["configurableSchoolYears"] = noArguments("configurableSchoolYears", [] { return configurableSchoolYears(); });
    table.sign("configurableSchoolYears", {}, api::list(api::number()));

    table["normalizeEnabledSchoolYears"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "normalizeEnabledSchoolYears");
        // A normal form repairs stored data, so any value is taken.
        return normalizeEnabledSchoolYears(arg(args, 0));
    };
    table.sign("normalizeEnabledSchoolYears", {{"years", api::any()}}, api::list(api::number()));

    table["hasBuiltInVacationCalendar"] = yearOnly(
        "hasBuiltInVacationCalendar", [](const json& year) { return hasBuiltInVacationCalendar(year); });
    table.sign("hasBuiltInVacationCalendar", {{"year", api::oneOf({api::number(), api::text()})}}, api::boolean());
    table["niedersachsenHolidaysForSchoolYear"] = yearOnly(
        "niedersachsenHolidaysForSchoolYear", [](const json& year) { return niedersachsenHolidaysForSchoolYear(year); });
    table.sign("niedersachsenHolidaysForSchoolYear", {{"year", api::oneOf({api::number(), api::text()})}}, api::list(api::text()));

    table["hasVacationCalendarForSchoolYear"] = yearAndState(
        "hasVacationCalendarForSchoolYear",
        [](const json& year, const json& state) { return hasVacationCalendarForSchoolYear(year, state); });
    table.sign("hasVacationCalendarForSchoolYear", {{"year", api::oneOf({api::number(), api::text()})}, {"state", api::state()}}, api::boolean());
    table["niedersachsenVacationsForSchoolYear"] = yearAndState(
        "niedersachsenVacationsForSchoolYear",
        [](const json& year, const json& state) { return niedersachsenVacationsForSchoolYear(year, state); });
    table.sign("niedersachsenVacationsForSchoolYear", {{"year", api::oneOf({api::number(), api::text()})}, {"state", api::state()}}, api::list(api::text()));

    // Blocks are {"start", "end"} records or [first, last] pairs; malformed ones are dropped by the calendar.
    table["vacationCompletenessForSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "vacationCompletenessForSchoolYear";
        // Two or three arguments, because `blocks` may be left out; the declaration below marks it
        // with api::opt to match.
        expectArgs(args, 2, 3, op);
        const json& dates = arrayArg(args, 1, op);
        // A left-out third argument and an explicit null both read as null and are passed on as
        // such; any other value has to be a list, so {} is refused. Both branches yield a const
        // reference, so the list is not copied.
        const json& blocks = arg(args, 2).is_null() ? arg(args, 2) : arrayArg(args, 2, op);
        return toJson(vacationCompletenessForSchoolYear(arg(args, 0), dates, blocks));
    };
    table.sign("vacationCompletenessForSchoolYear", {{"year", api::oneOf({api::number(), api::text()})}, {"dates", api::list(api::any())}, api::opt("blocks", api::any())}, api::vacationCompletenessType());

    // Imported vacation calendars: the size limit, the file's text, and the stored imports (any value;
    // repairing is the point).
    table["MAX_ICAL_IMPORT_BYTES"] = [](const json& args, const RequestContext&) -> json {
        // The limit is a constant offered as an operation, so a caller asks for it by name,
        // without arguments, like any other result.
        expectArgs(args, 0, 0, "MAX_ICAL_IMPORT_BYTES");
        return MAX_ICAL_IMPORT_BYTES;
    };
    table.sign("MAX_ICAL_IMPORT_BYTES", {}, api::number());
    table["parseVacationICal"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "parseVacationICal");
        // Text is required here, unlike in the normal form below, which takes any value. toJson
        // turns the parsed result into the answer.
        return toJson(parseVacationICal(stringArg(args, 0, "parseVacationICal")));
    };
    table.sign("parseVacationICal", {{"text", api::text()}}, api::vacationICalType());
    table["normalizeVacationCalendarImports"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "normalizeVacationCalendarImports");
        // Reading args[0] directly is valid because the count check has already ensured that it
        // exists; a null is passed on as well.
        return normalizeVacationCalendarImports(args[0]);
    };
    table.sign("normalizeVacationCalendarImports", {{"imports", api::any()}}, api::map(api::any()));
}

}  // namespace arvelo::bindings
