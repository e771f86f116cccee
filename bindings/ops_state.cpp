// Operations on the whole state record: defaults, the normal form, and school-year switching. Each one
// that brings in or brings up a year answers with its closed months' snapshots repaired.

#include "arvelo/ids.hpp"
#include "arvelo/load.hpp"
#include "arvelo/state.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

std::optional<int> optionalYear(const json& args, std::size_t index, const std::string& op) {
    if (arg(args, index).is_null()) return std::nullopt;
    return intArg(args, index, op);
}

}  // namespace

void registerStateOperations(OperationTable& table) {
    table["createDefaultState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 0, 0, "createDefaultState");
        return createDefaultState(idsOf(context));
    };
    // Any value is accepted: repairing stored data is the point of these.
    table["layStateOverDefault"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "layStateOverDefault");
        return layStateOverDefault(args[0], idsOf(context));
    };
    table["normalizeState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "normalizeState");
        json state = normalizeState(args[0], idsOf(context), context.now);
        repairClosedMonthSnapshots(state);
        return state;
    };
    table["loadStoredState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "loadStoredState");
        return loadStoredState(args[0], idsOf(context), context.now);
    };
    table["normalizeSchoolYearPayload"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 3, 3, "normalizeSchoolYearPayload");
        const int year = intArg(args, 1, "normalizeSchoolYearPayload");
        json payload = normalizeSchoolYearPayload(args[0], year, args[2], idsOf(context));
        repairSchoolYearSnapshots(payload, year, args[2]);
        return payload;
    };
    table["seedOriginalLists"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "seedOriginalLists");
        return seedOriginalLists(objectArg(args, 0, "seedOriginalLists"), idsOf(context));
    };
    table["createEmptyUserState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 2, "createEmptyUserState");
        return createEmptyUserState(args[0], arg(args, 1), idsOf(context), context.now);
    };
    table["rememberSchoolYear"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "rememberSchoolYear");
        return rememberSchoolYear(objectArg(args, 0, "rememberSchoolYear"), idsOf(context));
    };
    table["rememberSchedule"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "rememberSchedule");
        return rememberSchedule(objectArg(args, 0, "rememberSchedule"), idsOf(context));
    };
    table["restoreSchoolYear"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 2, "restoreSchoolYear");
        json state = restoreSchoolYear(objectArg(args, 0, "restoreSchoolYear"),
                                       optionalYear(args, 1, "restoreSchoolYear"), idsOf(context), context.now);
        repairRestoredYearSnapshots(state);
        return state;
    };
    table["switchSchoolYear"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 2, 2, "switchSchoolYear");
        json state = switchSchoolYear(objectArg(args, 0, "switchSchoolYear"), intArg(args, 1, "switchSchoolYear"),
                                      idsOf(context), context.now);
        repairRestoredYearSnapshots(state);
        return state;
    };
    table["cloneSchedulePeriods"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "cloneSchedulePeriods");
        return cloneSchedulePeriods(args[0], idsOf(context));
    };
    table["copyPreviousSchedule"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "copyPreviousSchedule");
        auto result = copyPreviousSchedule(objectArg(args, 0, "copyPreviousSchedule"), idsOf(context));
        return json{{"copied", result.copied}, {"state", result.state}};
    };
}

}  // namespace arvelo::bindings
