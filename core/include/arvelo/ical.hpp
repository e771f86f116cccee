#pragma once

// Vacation calendars of later school years from iCal files (RFC 5545): which events are school vacations,
// their days by school year and whether each year is complete; and the normal form of the stored imports.
// The reader takes any bytes: it never throws, and its work is bounded by the text's length and by
// MAX_ICAL_EVENTS events of at most MAX_ICAL_EVENT_DAYS days each. A file it cannot take whole is refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/calendar.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

inline constexpr std::size_t MAX_ICAL_IMPORT_BYTES = 10 * 1024 * 1024;
// No school calendar comes near these; beyond them a file is a mistake or an attack, not vacations.
inline constexpr int MAX_ICAL_EVENTS = 5000;
inline constexpr int MAX_ICAL_EVENT_DAYS = 120;

// Why a file is not imported at all.
enum class VacationICalRefusalCode {
    None,
    Encoding,       // not UTF-8 text, and no UTF-16 that could be decoded
    TooManyEvents,  // more than MAX_ICAL_EVENTS events
    EventTooLong,   // a vacation event over more than MAX_ICAL_EVENT_DAYS days
    Recurring,      // a vacation event with an RRULE
};

struct VacationICalRefusal {
    VacationICalRefusalCode code = VacationICalRefusalCode::None;
    // EventTooLong: the event's summary (unescaped, shortened) and its first and last day as ISO dates.
    std::string summary;
    std::string first;
    std::string last;
};

// The German sentence for the user; "" for None.
std::string refusalText(const VacationICalRefusal& refusal);

// The vacation days and events of one school year found in a file.
struct VacationYearCalendar {
    int year = 0;
    std::vector<std::string> dates;   // unique, ascending
    std::vector<VacationBlock> blocks;  // events overlapping the year's window, not clipped
    VacationCompleteness completeness;
};

// An event without a vacation word that falls on school days of a year the file completes: published
// calendars name single free days ("Tag nach Himmelfahrt") so, and only the user can say what they are.
struct SkippedICalEvent {
    int year = 0;
    std::string summary;  // unescaped, shortened as in messages
    std::string start;    // first and last day, inclusive
    std::string end;
    std::vector<std::string> schoolDays;  // its weekdays in the year that are neither vacation nor holiday
};

// A refused file yields the refusal and otherwise the empty result.
struct VacationICalResult {
    std::vector<std::string> dates;  // the days of the complete school years, unique, ascending
    std::vector<int> schoolYears;    // the complete school years
    std::vector<VacationYearCalendar> yearCalendars;  // every configurable year with at least one day, ascending
    int eventCount = 0;
    int vacationEventCount = 0;
    int ignoredEventCount = 0;
    // Of the complete years without a built-in calendar; ascending by year, then by first day.
    std::vector<SkippedICalEvent> skippedEvents;
    VacationICalRefusal refusal;
};

// UTF-8 text; UTF-16 with a byte-order mark is decoded first. Line ends CRLF, LF or CR; names and keywords in
// any case; times in UTC ("Z") are taken as dates in Europe/Berlin, other times by the date as written.
VacationICalResult parseVacationICal(std::string_view text);
// The result's fields and "refusal" (its German text, "" when the file is read).
Json toJson(const VacationICalResult& result);

// Whether an event's summary and categories name a school vacation (a listed word, as a whole word).
bool isVacationEventText(std::string_view summaryAndCategories);

// Only years 2026 to 2040 without a built-in calendar, with at least one usable day; blocks, dates and the
// completeness recomputed. `schoolFreeDays`, the days the user took as school-free besides the vacations,
// stays when some lie in the year (valid, unique, ascending); it never counts for completeness.
Json normalizeVacationCalendarImports(const Json& imports);

}  // namespace arvelo
