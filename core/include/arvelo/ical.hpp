#pragma once

// Vacation calendars of later school years from iCal files (RFC 5545): which events are school vacations,
// their days by school year and whether each year is complete; and the normal form of the stored imports.
// The reader takes any text: it never throws, and its work is bounded by the text's length.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/calendar.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

inline constexpr std::size_t MAX_ICAL_IMPORT_BYTES = 10 * 1024 * 1024;

// The vacation days and events of one school year found in a file.
struct VacationYearCalendar {
    int year = 0;
    std::vector<std::string> dates;   // unique, ascending
    std::vector<VacationBlock> blocks;  // events overlapping the year's window, not clipped
    VacationCompleteness completeness;
};

struct VacationICalResult {
    std::vector<std::string> dates;  // the days of the complete school years, unique, ascending
    std::vector<int> schoolYears;    // the complete school years
    std::vector<VacationYearCalendar> yearCalendars;  // every configurable year with at least one day, ascending
    int eventCount = 0;
    int vacationEventCount = 0;
    int ignoredEventCount = 0;
};

VacationICalResult parseVacationICal(std::string_view text);
Json toJson(const VacationICalResult& result);

// Whether an event's summary and categories name a school vacation (a listed word, as a whole word).
bool isVacationEventText(std::string_view summaryAndCategories);

// Only years 2026 to 2040 without a built-in calendar, with at least one usable day; blocks, dates and the
// completeness recomputed.
Json normalizeVacationCalendarImports(const Json& imports);

}  // namespace arvelo
