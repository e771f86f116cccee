// Entry and day credit: the three stages of a date's accounting and their building blocks.

#include <cmath>
#include <optional>

#include "arvelo/credit.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/values.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Intervals travel as [[start, end], ...] in minutes after midnight.
std::vector<Interval> intervalsArg(const json& args, std::size_t index, const std::string& op) {
    const json& list = arrayArg(args, index, op);
    std::vector<Interval> intervals;
    for (const json& pair : list) {
        // Rounded to whole minutes.
        std::optional<int> start, end;
        if (pair.is_array() && pair.size() == 2 && pair[0].is_number() && pair[1].is_number()) {
            start = intervalMinute(std::round(pair[0].get<double>()));
            end = intervalMinute(std::round(pair[1].get<double>()));
        }
        if (!start || !end) {
            throw ArgumentError(op + ": Argument " + std::to_string(index + 1) +
                                " muss eine Liste von Intervallen [Beginn, Ende] sein");
        }
        intervals.push_back({*start, *end});
    }
    return intervals;
}

json intervalPairs(const std::vector<Interval>& intervals) {
    json pairs = json::array();
    for (const Interval& interval : intervals) pairs.push_back(json::array({interval.start, interval.end}));
    return pairs;
}

json detailsRecord(const DayBreak& details) {
    json record = dayBreakRecord(details);
    record["order"] = details.order;
    json phases = json::array();
    for (const WorkPhase& phase : details.phases) {
        phases.push_back({{"start", phase.start},
                          {"end", phase.end},
                          {"timingBreakMinutes", phase.timingBreakMinutes},
                          {"entries", phase.members}});
    }
    record["phases"] = std::move(phases);
    return record;
}

std::vector<std::size_t> indexListArg(const json& args, std::size_t index, const std::string& op) {
    std::vector<std::size_t> indices;
    for (const json& value : arrayArg(args, index, op)) {
        if (!value.is_number_integer() || value.get<long long>() < 0) {
            throw ArgumentError(op + ": Argument " + std::to_string(index + 1) +
                                " muss eine Liste von Positionen sein");
        }
        indices.push_back(value.get<std::size_t>());
    }
    return indices;
}

// Handlers of the shape (STATE, DATE).
template <typename Function>
Handler stateAndDate(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, op);
        return function(objectArg(args, 0, op), stringArg(args, 1, op));
    };
}

// Handlers of the shape (STATE, DATE, ENTRIES).
template <typename Function>
Handler stateDateEntries(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 3, 3, op);
        return function(objectArg(args, 0, op), stringArg(args, 1, op), arrayArg(args, 2, op));
    };
}

}  // namespace

void registerCreditOperations(OperationTable& table) {
    table["computeEntry"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeEntry";
        expectArgs(args, 2, 2, op);
        return computeEntry(objectArg(args, 0, op), objectArg(args, 1, op));
    };
    table["applyAutomaticDailyBreaks"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "applyAutomaticDailyBreaks";
        expectArgs(args, 1, 1, op);
        return applyAutomaticDailyBreaks(arrayArg(args, 0, op));
    };
    table["applyAutomaticBreaksForDay"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "applyAutomaticBreaksForDay";
        expectArgs(args, 1, 1, op);
        return applyAutomaticBreaksForDay(arrayArg(args, 0, op));
    };
    table["computeDayCredit"] = stateDateEntries(
        "computeDayCredit",
        [](const json& state, const std::string& date, const json& entries) { return computeDayCredit(state, date, entries); });

    table["isAccountingDate"] = stateAndDate("isAccountingDate", [](const json& state, const std::string& date) {
        return json(isAccountingDate(state, date));
    });
    table["sicknessCreditHoursForDate"] =
        stateAndDate("sicknessCreditHoursForDate", [](const json& state, const std::string& date) {
            return jsNumber(sicknessCreditHoursForDate(state, date));
        });

    table["isBreakableWorkEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "isBreakableWorkEntry");
        return isBreakableWorkEntry(arg(args, 0));
    };
    table["breakDetailsForEntries"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "breakDetailsForEntries";
        expectArgs(args, 1, 1, op);
        return detailsRecord(breakDetailsForEntries(arrayArg(args, 0, op)));
    };
    // The allocation per entry, in the order given, for the entries' own break figures.
    table["allocateBreakMinutes"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "allocateBreakMinutes";
        expectArgs(args, 1, 1, op);
        const json& entries = arrayArg(args, 0, op);
        return allocateBreakMinutes(entries, breakDetailsForEntries(entries));
    };
    // (entries, positions in sorted order, minutes[, allocated so far]) -> allocated per entry.
    table["allocateBreakMinutesWithinEntries"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "allocateBreakMinutesWithinEntries";
        expectArgs(args, 3, 4, op);
        const json& entries = arrayArg(args, 0, op);
        std::vector<std::size_t> members = indexListArg(args, 1, op);
        int minutes = intArg(args, 2, op);
        std::vector<int> allocated(entries.size(), 0);
        if (!arg(args, 3).is_null()) {
            const json& given = arrayArg(args, 3, op);
            for (std::size_t i = 0; i < given.size() && i < allocated.size(); ++i) {
                // Minutes no int holds count as none, as a value that is no number.
                allocated[i] = toInteger<int>(std::round(finiteNumber(given[i]))).value_or(0);
            }
        }
        allocateBreakMinutesWithinEntries(entries, members, minutes, allocated);
        return allocated;
    };

    table["mergeIntervals"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "mergeIntervals";
        expectArgs(args, 1, 1, op);
        return intervalPairs(mergeIntervals(intervalsArg(args, 0, op)));
    };
    table["intervalMinutes"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "intervalMinutes";
        expectArgs(args, 1, 1, op);
        return intervalMinutes(intervalsArg(args, 0, op));
    };
    table["existingBreakMinutesForIntervals"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "existingBreakMinutesForIntervals";
        expectArgs(args, 1, 1, op);
        return existingBreakMinutesForIntervals(intervalsArg(args, 0, op));
    };
    table["subtractIntervals"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "subtractIntervals";
        expectArgs(args, 2, 2, op);
        return intervalPairs(subtractIntervals(intervalsArg(args, 0, op), intervalsArg(args, 1, op)));
    };

    table["combinedPlanSpanHours"] = stateDateEntries(
        "combinedPlanSpanHours", [](const json& state, const std::string& date, const json& entries) {
            return jsNumber(combinedPlanSpanHours(state, date, entries));
        });
    // null when the day has no plan intervals or no further timed work.
    table["combinedPlanAndDirectCreditHours"] = stateDateEntries(
        "combinedPlanAndDirectCreditHours", [](const json& state, const std::string& date, const json& entries) {
            auto hours = combinedPlanAndDirectCreditHours(state, date, entries);
            return hours ? jsNumber(*hours) : json();
        });
    table["substitutionHoursForDay"] = stateDateEntries(
        "substitutionHoursForDay", [](const json& state, const std::string& date, const json& entries) {
            return jsNumber(substitutionHoursForDay(state, date, entries));
        });
}

}  // namespace arvelo::bindings
