// The timetable: plan slots, certificate days, normal form and moving timetables between school years.

#include "arvelo/ids.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/values.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Handlers of the shape (STATE, DATE).
template <typename Function>
Handler stateAndDate(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, op);
        return function(objectArg(args, 0, op), stringArg(args, 1, op));
    };
}

json intervalPairs(const std::vector<Interval>& intervals) {
    json pairs = json::array();
    for (const Interval& interval : intervals) pairs.push_back(json::array({interval.start, interval.end}));
    return pairs;
}

}  // namespace

void registerScheduleOperations(OperationTable& table) {
    table["scheduleSlotForDate"] = stateAndDate("scheduleSlotForDate", [](const json& state, const std::string& date) {
        return scheduleSlotForDate(state, date);
    });
    table["scheduleHoursForDate"] =
        stateAndDate("scheduleHoursForDate", [](const json& state, const std::string& date) {
            return jsNumber(scheduleHoursForDate(state, date));
        });
    table["scheduleConflictsForDate"] =
        stateAndDate("scheduleConflictsForDate", [](const json& state, const std::string& date) {
            return scheduleConflictsForDate(state, date);
        });
    table["scheduleWorkIntervalsForDate"] =
        stateAndDate("scheduleWorkIntervalsForDate", [](const json& state, const std::string& date) {
            return intervalPairs(scheduleWorkIntervalsForDate(state, date));
        });
    table["previousSchoolDay"] = stateAndDate("previousSchoolDay", [](const json& state, const std::string& date) {
        return json(previousSchoolDay(state, date));
    });

    table["scheduleChildSlotsForDate"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "scheduleChildSlotsForDate";
        expectArgs(args, 3, 3, op);
        return scheduleChildSlotsForDate(objectArg(args, 0, op), objectArg(args, 1, op), stringArg(args, 2, op));
    };
    table["computeCertificateDays"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeCertificateDays";
        expectArgs(args, 1, 1, op);
        return computeCertificateDays(objectArg(args, 0, op));
    };

    table["blankSchedulePeriods"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "blankSchedulePeriods";
        expectArgs(args, 1, 1, op);
        return blankSchedulePeriods(intArg(args, 0, op), idsOf(context));
    };
    table["blankScheduleChild"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "blankScheduleChild";
        expectArgs(args, 0, 1, op);
        std::string name = arg(args, 0).is_null() ? std::string("Kind") : stringArg(args, 0, op);
        return blankScheduleChild(name, idsOf(context));
    };
    table["copySchedulePeriodsToYear"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "copySchedulePeriodsToYear";
        expectArgs(args, 2, 2, op);
        return copySchedulePeriodsToYear(arrayArg(args, 0, op), intArg(args, 1, op), idsOf(context));
    };
    table["shiftSchoolYearDate"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "shiftSchoolYearDate";
        expectArgs(args, 3, 3, op);
        return shiftSchoolYearDate(stringArg(args, 0, op), intArg(args, 1, op), intArg(args, 2, op));
    };

    // Normal form: repairing stored data is the point, so the records are taken as they come.
    table["normalizeSchedulePeriods"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "normalizeSchedulePeriods";
        expectArgs(args, 3, 4, op);
        const json& blankWhenEmpty = arg(args, 3);
        if (!blankWhenEmpty.is_null() && !blankWhenEmpty.is_boolean()) {
            throw ArgumentError(op + ": Argument 4 muss ein Wahrheitswert sein");
        }
        return normalizeSchedulePeriods(arg(args, 0), arg(args, 1), intArg(args, 2, op), idsOf(context),
                                        blankWhenEmpty.is_null() || blankWhenEmpty.get<bool>());
    };
    table["syncScheduleChildrenWithStudents"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 2, 2, "syncScheduleChildrenWithStudents");
        return syncScheduleChildrenWithStudents(arg(args, 0), arg(args, 1), idsOf(context));
    };
    table["pruneEmptySchedulePeriods"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "pruneEmptySchedulePeriods";
        expectArgs(args, 2, 2, op);
        return pruneEmptySchedulePeriods(arg(args, 0), intArg(args, 1, op), idsOf(context));
    };
    table["normalizeWeekTemplate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "normalizeWeekTemplate");
        return normalizeWeekTemplate(arg(args, 0));
    };
    table["normalizeLeadLagMinutes"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "normalizeLeadLagMinutes");
        return normalizeLeadLagMinutes(arg(args, 0));
    };

    // Lookups on given records.
    table["scheduleChildrenForPeriod"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "scheduleChildrenForPeriod");
        return scheduleChildrenForPeriod(arg(args, 0));
    };
    table["scheduleSlotFromWeekTemplates"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "scheduleSlotFromWeekTemplates";
        expectArgs(args, 2, 2, op);
        return scheduleSlotFromWeekTemplates(arg(args, 0), stringArg(args, 1, op));
    };
    table["scheduleSlotHasTime"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "scheduleSlotHasTime");
        return scheduleSlotHasTime(arg(args, 0));
    };
    table["applyScheduleLeadLag"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 3, 3, "applyScheduleLeadLag");
        return applyScheduleLeadLag(arg(args, 0), arg(args, 1), arg(args, 2));
    };
    table["aggregateScheduleSlots"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "aggregateScheduleSlots";
        expectArgs(args, 1, 1, op);
        return aggregateScheduleSlots(arrayArg(args, 0, op));
    };
    table["scheduleEditorFigures"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "scheduleEditorFigures");
        return scheduleEditorFigures(objectArg(args, 0, "scheduleEditorFigures"));
    };
    table["findScheduleConflicts"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "findScheduleConflicts";
        expectArgs(args, 1, 1, op);
        return findScheduleConflicts(arrayArg(args, 0, op));
    };
}

}  // namespace arvelo::bindings
