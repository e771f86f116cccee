// Entry and day credit: the three stages of a date's accounting and their building blocks.

#include <cmath>
#include <optional>

#include "arvelo/credit.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/values.hpp"
#include "api_shapes.hpp"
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
    table.sign("computeEntry", {{"state", api::state()}, {"entry", api::entryType()}}, api::any());
    table["applyAutomaticDailyBreaks"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "applyAutomaticDailyBreaks";
        expectArgs(args, 1, 1, op);
        return applyAutomaticDailyBreaks(arrayArg(args, 0, op));
    };
    table.sign("applyAutomaticDailyBreaks", {{"entries", api::list(api::any())}}, api::any());
    table["computeDayCredit"] = stateDateEntries(
        "computeDayCredit",
        [](const json& state, const std::string& date, const json& entries) { return computeDayCredit(state, date, entries); });
    table.sign("computeDayCredit", {{"state", api::state()}, {"date", api::text()}, {"entries", api::list(api::any())}}, api::any());


    // The allocation per entry, in the order given, for the entries' own break figures.
    // (entries, positions in sorted order, minutes[, allocated so far]) -> allocated per entry.

    table["mergeIntervals"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "mergeIntervals";
        expectArgs(args, 1, 1, op);
        return intervalPairs(mergeIntervals(intervalsArg(args, 0, op)));
    };
    table.sign("mergeIntervals", {{"intervals", api::any()}}, api::list(api::list(api::number())));
    table["intervalMinutes"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "intervalMinutes";
        expectArgs(args, 1, 1, op);
        return intervalMinutes(intervalsArg(args, 0, op));
    };
    table.sign("intervalMinutes", {{"intervals", api::any()}}, api::number());
    table["subtractIntervals"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "subtractIntervals";
        expectArgs(args, 2, 2, op);
        return intervalPairs(subtractIntervals(intervalsArg(args, 0, op), intervalsArg(args, 1, op)));
    };
    table.sign("subtractIntervals", {{"intervals", api::any()}, {"cuts", api::any()}}, api::list(api::list(api::number())));

    // null when the day has no plan intervals or no further timed work.
}

}  // namespace arvelo::bindings
