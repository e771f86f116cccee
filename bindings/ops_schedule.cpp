// The timetable: plan slots, certificate days, normal form and moving timetables between school years.

#include "arvelo/ids.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/values.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Handlers of the shape (STATE, DATE).
template <typename Function>
Handler stateAndDate(std::string op, Function function) {
    // op and function are captured by value because the returned handler is kept in the table and
    // runs after stateAndDate has returned, when references to its parameters would dangle. Count,
    // state and date are checked in that order before function is called.
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, op);
        return function(objectArg(args, 0, op), stringArg(args, 1, op));
    };
}

// Turns each interval into a two-element array and keeps the order: {1, 4} and {5, 6} become
// [[1,4],[5,6]]. Starting from json::array() matters for a day without intervals, because a
// default json is null and the answer would be null instead of [].
json intervalPairs(const std::vector<Interval>& intervals) {
    json pairs = json::array();
    for (const Interval& interval : intervals) pairs.push_back(json::array({interval.start, interval.end}));
    return pairs;
}

}  // namespace

// The four lookups by date share stateAndDate; the other three handlers are written out because
// their arguments differ. With stateAndDate the name stands twice, as table key and as op, and the
// two must stay equal so that an argument error names the operation that was called.
void registerScheduleOperations(OperationTable& table) {
    table["scheduleSlotForDate"] = stateAndDate("scheduleSlotForDate", [](const json& state, const std::string& date) {
        return scheduleSlotForDate(state, date);
    });
    table.sign("scheduleSlotForDate", {{"state", api::state()}, {"date", api::text()}}, api::any());
    table["scheduleHoursForDate"] =
        stateAndDate("scheduleHoursForDate", [](const json& state, const std::string& date) {
            return jsNumber(scheduleHoursForDate(state, date));
        });
    table.sign("scheduleHoursForDate", {{"state", api::state()}, {"date", api::text()}}, api::number());
    table["scheduleConflictsForDate"] =
        stateAndDate("scheduleConflictsForDate", [](const json& state, const std::string& date) {
            return scheduleConflictsForDate(state, date);
        });
    table.sign("scheduleConflictsForDate", {{"state", api::state()}, {"date", api::text()}}, api::any());
    table["scheduleWorkIntervalsForDate"] =
        stateAndDate("scheduleWorkIntervalsForDate", [](const json& state, const std::string& date) {
            return intervalPairs(scheduleWorkIntervalsForDate(state, date));
        });
    table.sign("scheduleWorkIntervalsForDate", {{"state", api::state()}, {"date", api::text()}}, api::list(api::list(api::number())));

    table["computeCertificateDays"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeCertificateDays";
        expectArgs(args, 1, 1, op);
        return computeCertificateDays(objectArg(args, 0, op));
    };
    table.sign("computeCertificateDays", {{"state", api::state()}}, api::list(api::certificateDayType()));

    table["copySchedulePeriodsToYear"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "copySchedulePeriodsToYear";
        expectArgs(args, 2, 2, op);
        // The one handler here that uses the request context, for the id source. It works on a
        // list of periods, not on the state, and args is const: the caller gets a new list back
        // and has to put it into the state itself.
        return copySchedulePeriodsToYear(arrayArg(args, 0, op), intArg(args, 1, op), idsOf(context));
    };
    table.sign("copySchedulePeriodsToYear", {{"periods", api::list(api::any())}, {"year", api::number()}}, api::list(api::any()));

    // Normal form: repairing stored data is the point, so the records are taken as they come.

    // Lookups on given records.
    table["scheduleEditorFigures"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "scheduleEditorFigures");
        return scheduleEditorFigures(objectArg(args, 0, "scheduleEditorFigures"));
    };
    table.sign("scheduleEditorFigures", {{"period", api::any()}}, api::scheduleEditorFiguresType());
}

}  // namespace arvelo::bindings
