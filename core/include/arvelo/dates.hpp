#pragma once

// Calendar and clock primitives. Dates are ISO text at the edges and whole days inside; no time zones.

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/values.hpp"

namespace arvelo {

using Days = std::chrono::sys_days;

// ISO date text YYYY-MM-DD naming a real day.
bool isValidIsoDate(const Json& value);
bool isValidIsoDate(std::string_view text);
inline bool isValidIsoDate(const std::string& text) { return isValidIsoDate(std::string_view(text)); }
inline bool isValidIsoDate(const char* text) { return isValidIsoDate(std::string_view(text)); }
std::optional<Days> parseIsoDate(std::string_view text);
// YYYY-MM-DD by form alone; whether the day exists is not asked (period overlaps test only the form).
bool hasIsoDateForm(const Json& value);
std::string formatIsoDate(Days day);
std::string isoDate(int year, int month, int day);  // "" when not a real day

// Day arithmetic on valid ISO dates; an invalid input gives "" (addDays) or 0 (daysBetween).
std::string addDays(std::string_view date, int days);
int daysBetween(std::string_view from, std::string_view to);  // to - from in days
int weekdayNumber(std::string_view date);                      // 0 Sunday .. 6 Saturday; -1 if invalid

inline constexpr const char* WEEKDAY_LABELS[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
std::string weekdayLabel(std::string_view date);
bool isWeekend(std::string_view date);
int isoWeekNumber(std::string_view date);  // 0 if invalid
int isoWeekNumber(Days day);
std::vector<std::string> getMonthDates(int year, int month);
bool isWithinSchoolYear(std::string_view date, int startYear);

// Instants: ISO timestamps ("2026-10-05T08:00:00.000Z") or epoch milliseconds.
std::string toIsoDate(const Json& instant);
std::string toLocalIsoDate(const Json& instant);

// Times of day HH:MM.
std::optional<int> timeToMinutes(const Json& value);
std::string minutesToTime(double minutes);
double minutesToHours(double minutes);
double durationHours(const Json& from, const Json& to, const Json& breakMinutes = Json(0));
int legalBreakMinutes(double workMinutes);
int automaticPauseMinutes(const Json& from, const Json& to);

struct Interval {
    int start = 0;  // minutes after midnight
    int end = 0;
};

// Two clock times with the end after the start; nothing for a missing, malformed or reversed time.
std::optional<Interval> timeRange(const Json& from, const Json& to);
std::optional<Interval> timeRange(std::optional<int> start, std::optional<int> end);
// The same for the "from" and "to" of a record (an entry or a timetable slot).
std::optional<Interval> timeRangeOf(const Json& record);

struct BreakDetails {
    double existingBreakMinutes = 0;
    double timingBreakMinutes = 0;
    double automaticBreakMinutes = 0;
};

// Sorted by start, then end, and merged; touching intervals merge and empty or reversed ones are dropped.
std::vector<Interval> mergeIntervals(std::vector<Interval> intervals);

// Intervals sorted by start and not overlapping; workMinutes chosen by the caller.
BreakDetails breakDetailsForMergedIntervals(const std::vector<Interval>& intervals, double workMinutes);

// Numbers and texts for people.
double round2(const Json& value);
double round2(double value);
std::string formatHours(const Json& value);
std::string formatDate(std::string_view date);
// German notation with at most two decimals and no trailing zeros: "27", "19,5", "19,25".
std::string formatPlainNumber(double value);
// The formatted number and the counted words, singular only for exactly "1": "1 Tag", "0 Tage", "1,5 Tage".
// The words may carry what agrees with the count ("Tag fehlt" / "Tage fehlen").
std::string countText(std::string_view number, std::string_view singular, std::string_view plural);
// The formatted dates joined by ", ", or "-" when there are none.
std::string formatDateList(const std::vector<std::string>& dates);
std::string formatDateList(const std::set<std::string>& dates);
// How a difference of hours is styled: "negative" below 0, "positive" above, "" within half a hundredth.
std::string hoursSign(double hours);

// Dates cut into blocks: a gap of up to 3 days (a weekend) keeps a block together.
std::vector<std::vector<std::string>> groupContiguousDates(std::vector<std::string> dates);

}  // namespace arvelo
