// The school calendar, built in and imported. Year arguments are taken as they come (numbers or text such as "2030"):
// the calendar itself reads them and answers neutrally for anything that is no year.

#include "arvelo/calendar.hpp"
#include "arvelo/ical.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

template <typename Function>
Handler noArguments(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, op);
        return function();
    };
}

template <typename Function>
Handler yearOnly(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, op);
        return function(arg(args, 0));
    };
}

template <typename Function>
Handler yearAndState(std::string op, Function function) {
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, op);
        return function(arg(args, 0), objectArg(args, 1, op));
    };
}

}  // namespace

void registerCalendarOperations(OperationTable& table) {
    table["configurableSchoolYears"] = noArguments("configurableSchoolYears", [] { return configurableSchoolYears(); });
    table["defaultEnabledSchoolYears"] =
        noArguments("defaultEnabledSchoolYears", [] { return defaultEnabledSchoolYears(); });

    table["normalizeEnabledSchoolYears"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "normalizeEnabledSchoolYears");
        // A normal form repairs stored data, so any value is taken.
        return normalizeEnabledSchoolYears(arg(args, 0));
    };
    table["supportedSchoolYears"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "supportedSchoolYears");
        return supportedSchoolYears(objectArg(args, 0, "supportedSchoolYears"));
    };

    table["hasBuiltInVacationCalendar"] = yearOnly(
        "hasBuiltInVacationCalendar", [](const json& year) { return hasBuiltInVacationCalendar(year); });
    table["niedersachsenHolidaysForSchoolYear"] = yearOnly(
        "niedersachsenHolidaysForSchoolYear", [](const json& year) { return niedersachsenHolidaysForSchoolYear(year); });

    table["importedVacationDatesForSchoolYear"] =
        yearAndState("importedVacationDatesForSchoolYear", [](const json& year, const json& state) {
            return importedVacationDatesForSchoolYear(year, state);
        });
    table["hasImportedVacationCalendar"] = yearAndState(
        "hasImportedVacationCalendar",
        [](const json& year, const json& state) { return hasImportedVacationCalendar(year, state); });
    table["hasVacationCalendarForSchoolYear"] = yearAndState(
        "hasVacationCalendarForSchoolYear",
        [](const json& year, const json& state) { return hasVacationCalendarForSchoolYear(year, state); });
    table["niedersachsenVacationsForSchoolYear"] = yearAndState(
        "niedersachsenVacationsForSchoolYear",
        [](const json& year, const json& state) { return niedersachsenVacationsForSchoolYear(year, state); });

    // Blocks are {"start", "end"} records or [first, last] pairs; malformed ones are dropped by the calendar.
    table["vacationCompletenessForSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "vacationCompletenessForSchoolYear";
        expectArgs(args, 2, 3, op);
        const json& dates = arrayArg(args, 1, op);
        const json& blocks = arg(args, 2).is_null() ? arg(args, 2) : arrayArg(args, 2, op);
        return toJson(vacationCompletenessForSchoolYear(arg(args, 0), dates, blocks));
    };

    // Imported vacation calendars: the size limit, the file's text, and the stored imports (any value;
    // repairing is the point).
    table["MAX_ICAL_IMPORT_BYTES"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, "MAX_ICAL_IMPORT_BYTES");
        return MAX_ICAL_IMPORT_BYTES;
    };
    table["parseVacationICal"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "parseVacationICal");
        return toJson(parseVacationICal(stringArg(args, 0, "parseVacationICal")));
    };
    table["normalizeVacationCalendarImports"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "normalizeVacationCalendarImports");
        return normalizeVacationCalendarImports(args[0]);
    };
}

}  // namespace arvelo::bindings
