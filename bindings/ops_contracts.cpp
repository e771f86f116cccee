// Contract periods, workdays and the accounting frame.

#include "arvelo/contracts.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"
#include "arvelo/values.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// A date the caller may leave out or pass as null; both mean "no date".
std::string optionalDate(const json& args, std::size_t index, const std::string& op) {
    return arg(args, index).is_null() ? std::string() : stringArg(args, index, op);
}

json periodOrNull(const json* period) { return period ? *period : json(nullptr); }

json weekdayList(const std::vector<int>& days) { return json(days); }

// Handlers of the shape (STATE, DATE) and (STATE, DATE?).
template <typename Function>
Handler stateAndDate(std::string op, bool dateOptional, Function function) {
    return [op, dateOptional, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, dateOptional ? 1 : 2, 2, op);
        const json& state = objectArg(args, 0, op);
        std::string date = dateOptional ? optionalDate(args, 1, op) : stringArg(args, 1, op);
        return function(state, date);
    };
}

template <typename Function>
Handler stateOnly(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, op);
        return function(objectArg(args, 0, op));
    };
}

std::vector<std::string> dateTexts(const json& list) {
    std::vector<std::string> dates;
    for (const json& item : list) {
        if (item.is_string()) dates.push_back(item.get<std::string>());
    }
    return dates;
}

}  // namespace

void registerContractOperations(OperationTable& table) {
    table["normalizeContractPeriods"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 2, 2, "normalizeContractPeriods");
        IdSource& ids = idsOf(context);
        // Repairing stored data is the point here, so any value is taken as it comes.
        return normalizeContractPeriods(arg(args, 0), arg(args, 1), ids);
    };

    table["contractPeriodEndDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "contractPeriodEndDate");
        return contractPeriodEndDate(arg(args, 0));
    };
    table["contractPeriodCoversDate"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "contractPeriodCoversDate";
        expectArgs(args, 2, 2, op);
        return contractPeriodCoversDate(arg(args, 0), stringArg(args, 1, op));
    };

    table["exactContractPeriodForDate"] =
        stateAndDate("exactContractPeriodForDate", false, [](const json& state, const std::string& date) {
            return periodOrNull(exactContractPeriodForDate(state, date));
        });
    table["nearestContractPeriod"] =
        stateAndDate("nearestContractPeriod", false, [](const json& state, const std::string& date) {
            return periodOrNull(nearestContractPeriod(state, date));
        });
    table["contractPeriodForDate"] =
        stateAndDate("contractPeriodForDate", false, [](const json& state, const std::string& date) {
            return periodOrNull(contractPeriodForDate(state, date));
        });
    table["firstContractStartDate"] = stateOnly("firstContractStartDate", [](const json& state) {
        auto first = firstContractStartDate(state);
        return first ? json(*first) : json(nullptr);
    });
    table["isBeforeFirstContractStart"] =
        stateAndDate("isBeforeFirstContractStart", false, [](const json& state, const std::string& date) {
            return json(isBeforeFirstContractStart(state, date));
        });
    table["hasAnyContractPeriod"] =
        stateOnly("hasAnyContractPeriod", [](const json& state) { return json(hasAnyContractPeriod(state)); });

    table["contractHoursForDate"] =
        stateAndDate("contractHoursForDate", true, [](const json& state, const std::string& date) {
            return jsNumber(contractHoursForDate(state, date));
        });
    table["dailyContractHours"] =
        stateAndDate("dailyContractHours", true, [](const json& state, const std::string& date) {
            return jsNumber(dailyContractHours(state, date));
        });
    table["regularWorkweekDays"] =
        stateAndDate("regularWorkweekDays", true, [](const json& state, const std::string& date) {
            return weekdayList(regularWorkweekDays(state, date));
        });
    table["isRegularWorkday"] =
        stateAndDate("isRegularWorkday", false, [](const json& state, const std::string& date) {
            return json(isRegularWorkday(state, date));
        });
    table["workDaysPerWeek"] = stateAndDate("workDaysPerWeek", true, [](const json& state, const std::string& date) {
        return jsNumber(workDaysPerWeek(state, date));
    });
    table["workdayConfigurationMissing"] = stateOnly(
        "workdayConfigurationMissing", [](const json& state) { return json(workdayConfigurationMissing(state)); });

    table["summerVacationEnd"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "summerVacationEnd";
        expectArgs(args, 2, 2, op);
        return summerVacationEnd(objectArg(args, 0, op), intArg(args, 1, op));
    };
    table["firstSchoolDayForSchoolYear"] = stateOnly(
        "firstSchoolDayForSchoolYear", [](const json& state) { return json(firstSchoolDayForSchoolYear(state)); });
    table["schoolYearAccountingEnd"] = stateOnly(
        "schoolYearAccountingEnd", [](const json& state) { return json(schoolYearAccountingEnd(state)); });
    table["isWithinAccountingSchoolYear"] =
        stateAndDate("isWithinAccountingSchoolYear", false, [](const json& state, const std::string& date) {
            return json(isWithinAccountingSchoolYear(state, date));
        });
    // An entry's date may be missing; null stands for "not set".
    table["entryAccountingExclusionReason"] =
        stateAndDate("entryAccountingExclusionReason", true, [](const json& state, const std::string& date) {
            return json(entryAccountingExclusionReason(state, date));
        });

    table["getAccountingDates"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "getAccountingDates";
        expectArgs(args, 2, 3, op);
        const json& state = objectArg(args, 0, op);
        MonthMeta row = monthMetaFromJson(objectArg(args, 1, op));
        if (arg(args, 2).is_null()) return getAccountingDates(state, row);
        return getAccountingDates(state, row, dateTexts(arrayArg(args, 2, op)));
    };

    table["nextDateAfterPeriods"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "nextDateAfterPeriods";
        expectArgs(args, 1, 3, op);
        return nextDateAfterPeriods(arrayArg(args, 0, op), optionalDate(args, 1, op), optionalDate(args, 2, op));
    };
    table["findPeriodOverlaps"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "findPeriodOverlaps";
        expectArgs(args, 1, 1, op);
        return findPeriodOverlaps(arrayArg(args, 0, op));
    };

}

}  // namespace arvelo::bindings
