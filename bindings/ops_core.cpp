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
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Registers a one-value function: [value] -> result.
template <typename F>
void unary(OperationTable& table, const std::string& name, F f) {
    table[name] = [name, f](const json& args, const RequestContext&) {
        expectArgs(args, 1, 1, name);
        return json(f(args[0]));
    };
}

std::string textOf(const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

json timeOrNull(std::optional<int> minutes) { return minutes ? json(*minutes) : json(nullptr); }

json assignmentCatalogue() {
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

std::vector<Interval> intervalsOf(const json& list, const std::string& op) {
    if (!list.is_array()) throw ArgumentError(op + ": Argument 1 muss eine Liste von Intervallen sein");
    std::vector<Interval> intervals;
    for (const auto& item : list) {
        json start = item.is_array() ? arg(item, 0) : member(item, "start");
        json end = item.is_array() ? arg(item, 1) : member(item, "end");
        auto from = start.is_number() ? intervalMinute(start.get<double>()) : std::nullopt;
        auto to = end.is_number() ? intervalMinute(end.get<double>()) : std::nullopt;
        if (!from || !to) throw ArgumentError(op + ": ein Intervall braucht Anfang und Ende in Minuten");
        intervals.push_back({*from, *to});
    }
    return intervals;
}

std::optional<EntrySlot> entrySlotForDate(const json& state, const std::string& date) {
    const RecordFacts facts(state);
    const PlanSlot* slot = facts.planSlot(date);
    if (!slot) return std::nullopt;
    return entrySlotOf(*slot);
}

json monthEditToJson(const MonthEdit& edit) {
    return {{"accepted", edit.accepted}, {"refusal", edit.refusal}, {"message", edit.message}, {"entries", edit.entries}};
}

}  // namespace

void registerCoreOperations(OperationTable& table) {
    table["coreVersion"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 0, 0, "coreVersion");
        return json(coreVersion());
    };

    // Shared value helpers.
    table["finiteNumber"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 1, 2, "finiteNumber");
        return jsNumber(finiteNumber(args[0], args.size() > 1 ? finiteNumber(args[1]) : 0));
    };
    table["nonNegativeNumber"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 1, 2, "nonNegativeNumber");
        return jsNumber(nonNegativeNumber(args[0], args.size() > 1 ? finiteNumber(args[1]) : 0));
    };
    table["normalizeFiniteNumber"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 3, "normalizeFiniteNumber");
        std::optional<double> minimum;
        if (!isNotSet(arg(args, 2))) minimum = finiteNumber(args[2]);
        return normalizeFiniteNumber(args[0], finiteNumber(args[1]), minimum);
    };
    unary(table, "normalizeOptionalNonNegativeNumber", [](const json& v) { return normalizeOptionalNonNegativeNumber(v); });
    unary(table, "isValidIsoDateString", [](const json& v) { return isValidIsoDateString(v); });
    unary(table, "isValidIsoDate", [](const json& v) { return isValidIsoDate(v); });
    unary(table, "normalizeIsoDate", [](const json& v) { return normalizeIsoDate(v); });
    table["normalizeTimeOrDefault"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "normalizeTimeOrDefault");
        return normalizeTimeOrDefault(args[0], args[1]);
    };
    // [value, ids already used] -> the id to keep or a new one
    table["uniqueStableId"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 2, "uniqueStableId");
        std::set<std::string> seen;
        if (arg(args, 1).is_array()) {
            for (const auto& id : args[1]) seen.insert(trimmedText(id));
        }
        return json(uniqueStableId(args[0], seen, idsOf(context)));
    };

    // Calendar and clock.
    table["monthSequence"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 0, 0, "monthSequence");
        json rows = json::array();
        for (const auto& row : MONTH_SEQUENCE) {
            rows.push_back({{"key", row.key}, {"label", row.label}, {"month", row.month}, {"yearOffset", row.yearOffset}});
        }
        return rows;
    };
    table["getMonthMeta"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "getMonthMeta");
        return monthMetaToJson(getMonthMeta(args[0], textOf(args[1])));
    };
    table["getMonthDates"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "getMonthDates");
        return json(getMonthDates(intArg(args, 0, "getMonthDates"), intArg(args, 1, "getMonthDates")));
    };
    table["monthEndDate"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "monthEndDate");
        return json(monthEndDate(args[0], textOf(args[1])));
    };
    table["toIsoDate"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 0, 1, "toIsoDate");
        return json(toIsoDate(args.empty() ? json(context.now) : args[0]));
    };
    table["toLocalIsoDate"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 0, 1, "toLocalIsoDate");
        // Without an instant: today as the caller's machine sees it.
        return json(args.empty() ? context.today : toLocalIsoDate(args[0]));
    };
    unary(table, "weekdayLabel", [](const json& v) { return weekdayLabel(textOf(v)); });
    unary(table, "isWeekend", [](const json& v) { return isWeekend(textOf(v)); });
    unary(table, "isoWeekNumber", [](const json& v) { return isoWeekNumber(textOf(v)); });
    table["addDays"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "addDays");
        return json(addDays(textOf(args[0]), intArg(args, 1, "addDays")));
    };
    table["daysBetween"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "daysBetween");
        return json(daysBetween(textOf(args[0]), textOf(args[1])));
    };
    table["isWithinSchoolYear"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "isWithinSchoolYear");
        return json(isWithinSchoolYear(textOf(args[0]), intArg(args, 1, "isWithinSchoolYear")));
    };
    unary(table, "groupContiguousDates", [](const json& v) {
        std::vector<std::string> dates;
        if (v.is_array()) {
            for (const auto& d : v) dates.push_back(textOf(d));
        }
        return groupContiguousDates(std::move(dates));
    });
    unary(table, "timeToMinutes", [](const json& v) { return timeOrNull(timeToMinutes(v)); });
    unary(table, "minutesToTime", [](const json& v) { return minutesToTime(finiteNumber(v)); });
    unary(table, "minutesToHours", [](const json& v) { return jsNumber(minutesToHours(finiteNumber(v))); });
    table["durationHours"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 3, "durationHours");
        return jsNumber(durationHours(args[0], args[1], args.size() > 2 ? args[2] : json(0)));
    };
    unary(table, "legalBreakMinutes", [](const json& v) { return legalBreakMinutes(finiteNumber(v)); });
    table["automaticPauseMinutes"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "automaticPauseMinutes");
        return json(automaticPauseMinutes(args[0], args[1]));
    };
    table["breakDetailsForMergedIntervals"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "breakDetailsForMergedIntervals");
        auto details = breakDetailsForMergedIntervals(intervalsOf(args[0], "breakDetailsForMergedIntervals"),
                                                      finiteNumber(args[1]));
        return json{{"existingBreakMinutes", jsNumber(details.existingBreakMinutes)},
                    {"timingBreakMinutes", jsNumber(details.timingBreakMinutes)},
                    {"automaticBreakMinutes", jsNumber(details.automaticBreakMinutes)}};
    };
    unary(table, "round2", [](const json& v) { return jsNumber(round2(v)); });
    unary(table, "formatHours", [](const json& v) { return formatHours(v); });
    unary(table, "formatDate", [](const json& v) { return formatDate(textOf(v)); });

    // Assignments.
    table["assignmentCatalogue"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 0, 0, "assignmentCatalogue");
        return assignmentCatalogue();
    };
    unary(table, "requiresActualTime", [](const json& v) { return requiresActualTime(textOf(v)); });
    unary(table, "isOwnChildSick", [](const json& v) { return isOwnChildSick(textOf(v)); });
    unary(table, "isClassTripAssignment", [](const json& v) { return isClassTripAssignment(textOf(v)); });
    unary(table, "hasValidTimeRange", [](const json& v) { return hasValidTimeRange(v); });
    unary(table, "entryProvidesWorkEvidence", [](const json& v) { return entryProvidesWorkEvidence(v); });
    unary(table, "isWorkerFullDayAbsence", [](const json& v) { return isWorkerFullDayAbsence(v); });
    unary(table, "isActualWorkEntry", [](const json& v) { return isActualWorkEntry(v); });
    unary(table, "isAutomaticScheduleEntry", [](const json& v) { return isAutomaticScheduleEntry(v); });

    // Entries.
    table["normalizeEntriesForSchoolYear"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 1, 2, "normalizeEntriesForSchoolYear");
        return args.size() > 1 && !args[1].is_null() ? normalizeEntriesForSchoolYear(args[0], &args[1])
                                                      : normalizeEntriesForSchoolYear(args[0]);
    };
    table["normalizePersistedEntries"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "normalizePersistedEntries");
        return normalizePersistedEntries(args[0], idsOf(context));
    };
    unary(table, "normalizeEntryTimePair", [](const json& v) { return normalizeEntryTimePair(v); });
    // [state, date, assignment]: "Schulassistenz" takes the timetable's slot of the date.
    table["createEntry"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 3, 3, "createEntry");
        std::string date = stringArg(args, 1, "createEntry");
        return createEntry(date, textOf(args[2]), entrySlotForDate(args[0], date), idsOf(context));
    };
    table["applyEntryTimePair"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 3, 3, "applyEntryTimePair");
        auto result = applyEntryTimePair(objectArg(args, 0, "applyEntryTimePair"), args[1], args[2]);
        return json{{"outcome", timePairOutcomeName(result.outcome)}, {"entry", result.entry}};
    };
    table["normalizeEntryForAssignmentChange"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 3, 3, "normalizeEntryForAssignmentChange");
        return normalizeEntryForAssignmentChange(objectArg(args, 0, "normalizeEntryForAssignmentChange"),
                                                 textOf(args[1]), textOf(args[2]));
    };
    table["addEntryToMonth"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "addEntryToMonth");
        return monthEditToJson(addEntryToMonth(args[0], objectArg(args, 1, "addEntryToMonth")));
    };
    table["absencePlacement"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "absencePlacement");
        switch (absencePlacement(args[0], textOf(args[1]))) {
            case AbsencePlacement::ReplaceUntouched: return json("replace");
            case AbsencePlacement::Ask: return json("ask");
            default: return json("add");
        }
    };
    table["replacesPlannedDay"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 1, 1, "replacesPlannedDay");
        return json(replacesPlannedDay(textOf(args[0])));
    };
    table["replaceDayWithEntry"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 2, 2, "replaceDayWithEntry");
        return monthEditToJson(replaceDayWithEntry(args[0], objectArg(args, 1, "replaceDayWithEntry")));
    };
    table["changeEntryAssignment"] = [](const json& args, const RequestContext&) {
        expectArgs(args, 3, 3, "changeEntryAssignment");
        return monthEditToJson(changeEntryAssignment(args[0], textOf(args[1]), textOf(args[2])));
    };
}

}  // namespace arvelo::bindings
