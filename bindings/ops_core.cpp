// Operations of the ground floor: version, value helpers, calendar and clock primitives, assignments, entries.

#include <set>

#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/values.hpp"
#include "arvelo/version.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Registers a one-value function: [value] -> result.
template <typename F>
void unary(OperationTable& table, const std::string& name, F f) {
    // `f` gets the raw JSON value, null included, and decides itself what an unsuitable one means;
    // only the count is checked here. The parentheses in json(...) matter, since braces could wrap
    // the value in a one-element array. `name` is copied because the handler outlives the
    // registration.
    table[name] = [name, f](const json& args, const RequestContext&) {
        expectArgs(args, 1, 1, name);
        return json(f(args[0]));
    };
}

// Anything but text reads as "", so isoWeekNumber and formatDate get an empty string for 5 or null
// instead of the call being refused.
std::string textOf(const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

json assignmentCatalogue() {
    // Starting from an array keeps the answer a list even without rows, as a default json would be
    // null. The pairs of a row become one object, and ordered_json keeps its fields in the order
    // written here.
    json rows = json::array();
    for (const auto& a : ASSIGNMENTS) {
        rows.push_back({{"name", a.name},
                        {"absence", a.absence},
                        {"workerSick", a.workerSick},
                        {"studentAbsence", a.studentAbsence},
                        {"direct", a.direct},
                        {"planReplacing", a.planReplacing},
                        {"timeRequired", a.timeRequired},
                        {"schoolRelated", a.schoolRelated},
                        {"planExtending", a.planExtending},
                        {"noAutomaticBreak", a.noAutomaticBreak},
                        {"classTrip", a.classTrip}});
    }
    return rows;
}

// Reads items given as [start, end] or as {"start", "end"}; one bad item refuses the whole list,
// and an empty list gives no intervals. intervalMinute cuts fractions off, so [480, 600.9] becomes
// 480 to 600, whereas intervalsArg in the credit operations rounds first and gets 601. The message
// names Argument 1, so the list has to be the operation's first argument.
std::vector<Interval> intervalsOf(const json& list, const std::string& op) {
    if (!list.is_array()) throw ArgumentError(op + ": Argument 1 muss eine Liste von Intervallen sein");
    std::vector<Interval> intervals;
    for (const auto& item : list) {
        // arg answers null for a missing position, so [480] fails the number test below instead of
        // reading past the end. Positions after the second are ignored.
        json start = item.is_array() ? arg(item, 0) : member(item, "start");
        json end = item.is_array() ? arg(item, 1) : member(item, "end");
        // The is_number test has to come first: get<double> on text would throw the JSON library's
        // own type error instead of an ArgumentError.
        auto from = start.is_number() ? intervalMinute(start.get<double>()) : std::nullopt;
        auto to = end.is_number() ? intervalMinute(end.get<double>()) : std::nullopt;
        if (!from || !to) throw ArgumentError(op + ": ein Intervall braucht Anfang und Ende in Minuten");
        intervals.push_back({*from, *to});
    }
    return intervals;
}

}  // namespace

// unary serves the functions of one raw value; the others carry their own handler because their
// count or argument checks differ. Assigning a second handler under the same name would replace
// the first.
void registerCoreOperations(OperationTable& table) {
    table["coreVersion"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 0, 0, "coreVersion");
        return json(coreVersion());
    };
    table.sign("coreVersion", {}, api::text());

    // Calendar and clock.
    table["monthSequence"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 0, 0, "monthSequence");
        json rows = json::array();
        for (const auto& row : MONTH_SEQUENCE) {
            rows.push_back({{"key", row.key}, {"label", row.label}, {"month", row.month}, {"yearOffset", row.yearOffset}});
        }
        return rows;
    };
    table.sign("monthSequence", {}, api::list(api::monthRowType()));
    table["getMonthDates"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "getMonthDates");
        return json(getMonthDates(intArg(args, 0, "getMonthDates"), intArg(args, 1, "getMonthDates")));
    };
    table.sign("getMonthDates", {{"year", api::number()}, {"month", api::number()}}, api::list(api::text()));
    unary(table, "isoWeekNumber", [](const json& v) { return isoWeekNumber(textOf(v)); });
    table.sign("isoWeekNumber", {{"date", api::text()}}, api::number());
    table["breakDetailsForMergedIntervals"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "breakDetailsForMergedIntervals");
        // The intervals are refused when malformed, but the gross minutes go through finiteNumber
        // instead of a typed read, so this handler itself raises no ArgumentError over their type.
        auto details = breakDetailsForMergedIntervals(intervalsOf(args[0], "breakDetailsForMergedIntervals"),
                                                      finiteNumber(args[1]));
        return json{{"existingBreakMinutes", jsNumber(details.existingBreakMinutes)},
                    {"timingBreakMinutes", jsNumber(details.timingBreakMinutes)},
                    {"automaticBreakMinutes", jsNumber(details.automaticBreakMinutes)}};
    };
    table.sign("breakDetailsForMergedIntervals", {{"intervals", api::any()}, {"grossMinutes", api::number()}}, api::breakDetailsType());
    // round2 and formatHours get the JSON value itself, unlike the date functions, which go
    // through textOf.
    unary(table, "round2", [](const json& v) { return jsNumber(round2(v)); });
    table.sign("round2", {{"value", api::any()}}, api::number());
    unary(table, "formatHours", [](const json& v) { return formatHours(v); });
    table.sign("formatHours", {{"value", api::any()}}, api::text());
    unary(table, "formatDate", [](const json& v) { return formatDate(textOf(v)); });
    table.sign("formatDate", {{"date", api::any()}}, api::text());

    // Assignments.
    table["assignmentCatalogue"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 0, 0, "assignmentCatalogue");
        return assignmentCatalogue();
    };
    table.sign("assignmentCatalogue", {}, api::list(api::assignmentType()));

    // Entries.
    table["normalizeEntriesForSchoolYear"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 1, 2, "normalizeEntriesForSchoolYear");
        // A left-out school year and an explicit null both take the one-argument call; otherwise a
        // pointer into `args` is passed, which is valid while the call lasts. The size test has to
        // come first, because indexing a const array past its end is undefined.
        return args.size() > 1 && !args[1].is_null() ? normalizeEntriesForSchoolYear(args[0], &args[1])
                                                      : normalizeEntriesForSchoolYear(args[0]);
    };
    table.sign("normalizeEntriesForSchoolYear", {{"record", api::any()}, api::opt("schoolYear", api::any())}, api::map(api::list(api::entryType())));
    table["applyEntryTimePair"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 3, 3, "applyEntryTimePair");
        // The entry must be an object, but `from` and `to` are passed on as given, null included.
        // The count of exactly three is what makes reading them by index valid.
        auto result = applyEntryTimePair(objectArg(args, 0, "applyEntryTimePair"), args[1], args[2]);
        return json{{"outcome", timePairOutcomeName(result.outcome)}, {"entry", result.entry}};
    };
    table.sign("applyEntryTimePair", {{"entry", api::entryType()}, {"from", api::any()}, {"to", api::any()}}, api::entryTimePairType());
}

}  // namespace arvelo::bindings
