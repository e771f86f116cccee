#pragma once

// The school calendar of Lower Saxony: built-in vacations for 2025/2026 to 2029/2030, public holidays by rule,
// the school years a user may work in, and whether a school year has a usable vacation calendar.
// Pure: constant tables and functions of a start year and the state record; nothing here throws on bad data.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/values.hpp"

namespace arvelo {

inline constexpr int MIN_SCHOOL_YEAR = 2026;
inline constexpr int MAX_SCHOOL_YEAR = 2040;

// 2025 lies below MIN_SCHOOL_YEAR: its calendar only serves archived data of 2025/2026.
inline constexpr std::array<int, 5> BUILT_IN_SCHOOL_YEARS = {2025, 2026, 2027, 2028, 2029};

// First and last vacation day, both inclusive; single movable free days are one-day ranges.
struct VacationRange {
    std::string_view first;
    std::string_view last;
};

inline constexpr std::array<VacationRange, 49> NIEDERSACHSEN_VACATION_RANGES = {{
    {"2024-06-24", "2024-08-03"}, {"2024-10-04", "2024-10-19"}, {"2024-11-01", "2024-11-01"},
    {"2024-12-23", "2025-01-04"}, {"2025-02-03", "2025-02-04"}, {"2025-04-07", "2025-04-19"},
    {"2025-04-30", "2025-04-30"}, {"2025-05-02", "2025-05-02"}, {"2025-05-30", "2025-05-30"},
    {"2025-06-10", "2025-06-10"}, {"2025-07-03", "2025-08-13"}, {"2025-10-13", "2025-10-25"},
    {"2025-12-22", "2026-01-05"}, {"2026-02-02", "2026-02-03"}, {"2026-03-23", "2026-04-07"},
    {"2026-05-15", "2026-05-15"}, {"2026-05-26", "2026-05-26"}, {"2026-07-02", "2026-08-12"},
    {"2026-10-12", "2026-10-24"}, {"2026-12-23", "2027-01-09"}, {"2027-02-01", "2027-02-02"},
    {"2027-03-22", "2027-04-03"}, {"2027-05-07", "2027-05-07"}, {"2027-05-18", "2027-05-18"},
    {"2027-07-08", "2027-08-18"}, {"2027-10-16", "2027-10-30"}, {"2027-12-23", "2028-01-08"},
    {"2028-01-31", "2028-02-01"}, {"2028-04-10", "2028-04-22"}, {"2028-05-26", "2028-05-26"},
    {"2028-06-06", "2028-06-06"}, {"2028-07-20", "2028-08-30"}, {"2028-10-02", "2028-10-02"},
    {"2028-10-23", "2028-11-04"}, {"2028-12-27", "2029-01-06"}, {"2029-02-01", "2029-02-02"},
    {"2029-03-19", "2029-04-03"}, {"2029-04-30", "2029-04-30"}, {"2029-05-11", "2029-05-11"},
    {"2029-05-22", "2029-05-22"}, {"2029-07-19", "2029-08-29"}, {"2029-10-04", "2029-10-05"},
    {"2029-10-22", "2029-11-02"}, {"2029-12-21", "2030-01-05"}, {"2030-01-31", "2030-02-01"},
    {"2030-04-08", "2030-04-23"}, {"2030-05-31", "2030-05-31"}, {"2030-06-11", "2030-06-11"},
    {"2030-07-11", "2030-08-21"},
}};

// A day relative to a school year's start year Y: (Y + yearOffset)-month-day.
struct SchoolYearDay {
    int yearOffset;
    int month;
    int day;
};

enum class GroupCondition {
    None,
    StartsOnOrBefore,  // the block's first day is on or before `conditionDay`
    EndsOnOrAfter,     // the block's last day is on or after `conditionDay`
};

// A vacation period that a complete calendar must contain.
struct VacationGroup {
    std::string_view key;
    std::string_view label;
    SchoolYearDay windowStart;
    SchoolYearDay windowEnd;
    int minimumDays;
    GroupCondition condition;
    SchoolYearDay conditionDay;
};

inline constexpr std::array<VacationGroup, 6> VACATION_GROUPS = {{
    {"summerStart", "Sommerferien zum Schuljahresbeginn", {0, 8, 1}, {0, 8, 31}, 4, GroupCondition::StartsOnOrBefore,
     {0, 8, 20}},
    {"autumn", "Herbstferien", {0, 9, 1}, {0, 11, 30}, 10, GroupCondition::None, {}},
    {"christmas", "Weihnachtsferien", {0, 12, 1}, {1, 1, 15}, 8, GroupCondition::None, {}},
    // Ends on 28 February in leap years too.
    {"winter", "Halbjahres-/Winterferien", {1, 1, 16}, {1, 2, 28}, 1, GroupCondition::None, {}},
    {"easter", "Osterferien", {1, 3, 1}, {1, 4, 30}, 10, GroupCondition::None, {}},
    {"summerEnd", "Sommerferien zum Schuljahresende", {1, 6, 1}, {1, 8, 31}, 25, GroupCondition::EndsOnOrAfter,
     {1, 7, 15}},
}};

struct CalendarSource {
    std::string_view label;
    std::string_view url;
};

inline constexpr CalendarSource CALENDAR_SOURCE = {
    "Niedersächsisches Kultusministerium, Ferienübersicht 2024/25 bis 2029/30",
    "https://www.mk.niedersachsen.de/startseite/service/ferienzeiten/",
};

// Easter Sunday of a Gregorian year as ISO date; "" outside 1583..9999.
std::string easterSunday(int year);

// School years the user may enable: MIN_SCHOOL_YEAR to MAX_SCHOOL_YEAR.
std::vector<int> configurableSchoolYears();
std::vector<int> defaultEnabledSchoolYears();

// Integers of the configurable range, unique and ascending; never empty. A non-list counts as empty.
std::vector<int> normalizeEnabledSchoolYears(const Json& values);
std::vector<int> supportedSchoolYears(const Json& state);

// Year arguments may be numbers or text ("2030"); anything that is no integer year gives the neutral result.
bool hasBuiltInVacationCalendar(const Json& year);
bool hasBuiltInVacationCalendar(int year);

// The days of the year's import when it is marked complete (its vacation days and the days taken as school-free
// with it): valid, inside the school-year window, unique, ascending.
std::vector<std::string> importedVacationDatesForSchoolYear(const Json& year, const Json& state);
bool hasImportedVacationCalendar(const Json& year, const Json& state);
bool hasVacationCalendarForSchoolYear(const Json& year, const Json& state);

// Built-in days for a built-in year (an import is then never consulted), otherwise the usable imported days.
std::vector<std::string> niedersachsenVacationsForSchoolYear(const Json& year, const Json& state);

// The twelve work-free days inside the school-year window, ascending (24 and 31 December included).
std::vector<std::string> niedersachsenHolidaysForSchoolYear(const Json& year);

// One vacation event: first and last day, both inclusive.
struct VacationBlock {
    std::string start;
    std::string end;
};

struct VacationCompleteness {
    bool complete = false;
    std::vector<std::string> missingGroups;  // labels, in the order of VACATION_GROUPS
    std::map<std::string, bool> groups;      // group key -> present (toJson keeps the order of VACATION_GROUPS)
};

// Whether vacation days and events fill every period of VACATION_GROUPS. Invalid dates and blocks are dropped.
VacationCompleteness vacationCompletenessForSchoolYear(int year, const std::vector<std::string>& dates,
                                                       const std::vector<VacationBlock>& blocks = {});
// `dates` a list of ISO dates; `blocks` a list whose items are {"start", "end"} or [first, last].
VacationCompleteness vacationCompletenessForSchoolYear(const Json& year, const Json& dates,
                                                       const Json& blocks = Json());

Json toJson(const VacationCompleteness& completeness);

}  // namespace arvelo
