/*
 * Turns ISO dates, clock times, instants and hour values into calendar days, minutes and display
 * text, and back. Functions that need a real calendar day read it through parseIsoDate, and ISO
 * text is written by formatIsoDate, so both sides agree on ten characters and years 0000 to 9999.
 * Text that cannot be read is answered with an empty text, an empty optional, 0, -1 or false,
 * depending on the function. Clock times become minutes since midnight, on which the interval and
 * break calculations work. Nothing is stored between calls, but toLocalIsoDate depends on the time
 * zone of the process.
 */
#include "arvelo/dates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "arvelo/numbers.hpp"

namespace arvelo {

using namespace std::chrono;

namespace {

// Does not check the length itself: callers must make sure that from + count lies within the text
// before asking.
bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Expects digits already confirmed by digitsAt. Callers pass at most four of them, so the int
// cannot overflow.
int number(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// JavaScript's Math.round: halves go towards positive infinity.
double roundHalfUp(double value) {
    // Works on the distance to the floor, so -2.5 has floor -3 and distance 0.5 and gives -2,
    // where std::round would give -3.
    double floor = std::floor(value);
    return value - floor >= 0.5 ? floor + 1 : floor;
}

// The page's Date holds 10^8 days either side of 1970; beyond them there is no date.
constexpr double MAX_INSTANT_MILLIS = 8.64e15;

// The days with four-digit years: std::chrono::year keeps a short, so a year beyond would wrap.
constexpr Days FIRST_DAY{year{0} / January / 1};
constexpr Days LAST_DAY{year{9999} / December / 31};

// NaN fails the range comparison as well, so it ends in the empty text together with instants
// beyond the limit.
std::string fromUnixMillis(double millis, bool local) {
    // Rounding down rather than towards zero matters before 1970: -1 ms becomes second -1 and so
    // 1969-12-31, not 1970-01-01.
    auto whole = std::fabs(millis) <= MAX_INSTANT_MILLIS ? toInteger<std::time_t>(std::floor(millis / 1000.0))
                                                         : std::nullopt;
    if (!whole) return "";
    std::time_t seconds = *whole;
    if (local) {
        std::tm tm{};
        if (!localtime_r(&seconds, &tm)) return "";
        return isoDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    }
    // The floor to days also goes downwards, so second -1 falls on the day before the epoch.
    auto day = floor<days>(sys_seconds{std::chrono::seconds{seconds}});
    return formatIsoDate(day);
}

// Epoch milliseconds of an instant: a number, or ISO text (date only means UTC midnight).
std::optional<double> instantMillis(const Json& instant) {
    if (instant.is_number()) return instant.get<double>();
    if (!instant.is_string()) return std::nullopt;
    const std::string& text = instant.get_ref<const std::string&>();
    // The first ten characters must be a real date on their own; shorter text fails because
    // parseIsoDate insists on exactly ten.
    auto day = parseIsoDate(std::string_view(text).substr(0, std::min<std::size_t>(10, text.size())));
    if (!day) return std::nullopt;
    // Days since 1970 times the milliseconds of a day: 1970-01-02 gives 86400000.
    double millis = static_cast<double>(day->time_since_epoch().count()) * 86400000.0;
    if (text.size() == 10) return millis;
    // THH:MM[:SS[.fff]] then Z or ±HH:MM
    std::string_view rest = std::string_view(text).substr(10);
    // The length test comes first because the checks after it read up to index 5 of the rest.
    if (rest.size() < 6 || (rest[0] != 'T' && rest[0] != ' ') || !digitsAt(rest, 1, 2) || rest[3] != ':' ||
        !digitsAt(rest, 4, 2)) {
        return std::nullopt;
    }
    double seconds = number(rest, 1, 2) * 3600.0 + number(rest, 4, 2) * 60.0;
    // Index 6 is the first character after THH:MM; from here on i marks how much of the rest has
    // been understood.
    std::size_t i = 6;
    if (i < rest.size() && rest[i] == ':') {
        if (rest.size() < i + 3 || !digitsAt(rest, i + 1, 2)) return std::nullopt;
        seconds += number(rest, i + 1, 2);
        i += 3;
        if (i < rest.size() && rest[i] == '.') {
            ++i;
            // Each further digit weighs a tenth of the one before, so .25 adds 2 * 0.1 and 5 *
            // 0.01 seconds.
            double scale = 0.1;
            while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
                seconds += (rest[i] - '0') * scale;
                scale /= 10;
                ++i;
            }
        }
    }
    if (i < rest.size() && rest[i] == 'Z') {
        ++i;
    } else if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
        if (rest.size() < i + 6 || !digitsAt(rest, i + 1, 2) || rest[i + 3] != ':' || !digitsAt(rest, i + 4, 2)) {
            return std::nullopt;
        }
        double offset = number(rest, i + 1, 2) * 3600.0 + number(rest, i + 4, 2) * 60.0;
        // An offset ahead of UTC is taken away to reach UTC: 01:00+02:00 gives 3600 - 7200 = -3600
        // seconds, which is 23:00 on the previous day.
        seconds -= rest[i] == '+' ? offset : -offset;
        i += 6;
    }
    // Anything left over makes the whole instant unreadable instead of being ignored.
    if (i != rest.size()) return std::nullopt;
    return millis + seconds * 1000.0;
}

}  // namespace

// The length is tested before any index is read. The shape alone is not enough: ok() also refuses
// days such as 2025-02-29 or a month 13.
std::optional<Days> parseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2) ||
        !digitsAt(text, 8, 2)) {
        return std::nullopt;
    }
    year_month_day ymd{year{number(text, 0, 4)}, month{static_cast<unsigned>(number(text, 5, 2))},
                       day{static_cast<unsigned>(number(text, 8, 2))}};
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

// Tests the shape only, so 2025-02-31 passes here while isValidIsoDate refuses it.
bool hasIsoDateForm(const Json& value) {
    if (!value.is_string()) return false;
    std::string_view text = value.get_ref<const std::string&>();
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && digitsAt(text, 0, 4) && digitsAt(text, 5, 2) &&
           digitsAt(text, 8, 2);
}

bool isValidIsoDate(std::string_view text) { return parseIsoDate(text).has_value(); }

bool isValidIsoDate(const Json& value) {
    return value.is_string() && isValidIsoDate(std::string_view(value.get_ref<const std::string&>()));
}

std::string formatIsoDate(Days day) {
    if (day < FIRST_DAY || day > LAST_DAY) return "";
    year_month_day ymd{day};
    // Written digit by digit: dates are formatted by the thousand and a formatted print costs more than the rest.
    char text[10] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0'};
    // Fills digits from right to left, ending just before `end`, and leaves the prepared zeros
    // standing in front: month 3 writes only index 6 and so reads 03.
    auto put = [&text](std::size_t end, unsigned value) {
        for (std::size_t at = end; value > 0; value /= 10) text[--at] = static_cast<char>('0' + value % 10);
    };
    put(4, static_cast<unsigned>(static_cast<int>(ymd.year())));
    put(7, static_cast<unsigned>(ymd.month()));
    put(10, static_cast<unsigned>(ymd.day()));
    return std::string(text, sizeof text);
}

// The ranges are checked on the plain ints before the chrono types are built, since those hold
// narrower values and could turn a bad number into a valid one. ok() then catches days the month
// lacks, such as 30 February.
std::string isoDate(int y, int m, int d) {
    if (y < 0 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return "";
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    return ymd.ok() ? formatIsoDate(sys_days{ymd}) : "";
}

// Counts in real days across month and year ends, so 2025-12-31 plus 1 is 2026-01-01. A negative
// count goes back, and a result outside the four-digit years is the empty text.
std::string addDays(std::string_view date, int count) {
    auto day = parseIsoDate(date);
    return day ? formatIsoDate(*day + days{count}) : "";
}

// Negative when `to` is the earlier date. A result of 0 can mean the same day or an unreadable
// date, so callers that must tell them apart have to validate first.
int daysBetween(std::string_view from, std::string_view to) {
    auto a = parseIsoDate(from);
    auto b = parseIsoDate(to);
    if (!a || !b) return 0;
    return static_cast<int>((*b - *a).count());
}

// Sunday is 0 and Saturday 6; -1 marks an invalid date and must not be used as an index.
int weekdayNumber(std::string_view date) {
    auto day = parseIsoDate(date);
    return day ? static_cast<int>(weekday{*day}.c_encoding()) : -1;
}

std::string weekdayLabel(std::string_view date) {
    int number = weekdayNumber(date);
    return number < 0 ? "" : WEEKDAY_LABELS[number];
}

bool isWeekend(std::string_view date) {
    int number = weekdayNumber(date);
    // The -1 of an invalid date matches neither number, so such a date is not a weekend.
    return number == 0 || number == 6;
}

int isoWeekNumber(std::string_view date) {
    auto day = parseIsoDate(date);
    return day ? isoWeekNumber(*day) : 0;
}

int isoWeekNumber(Days day) {
    int isoWeekday = static_cast<int>(weekday{day}.iso_encoding());  // Monday 1 .. Sunday 7
    // An ISO week belongs to the year that holds its Thursday. For Friday 2027-01-01 that is
    // 2026-12-31, day 365, and (365 + 6) / 7 gives week 53.
    sys_days thursday = day + days{4 - isoWeekday};
    year_month_day ymd{thursday};
    sys_days january1{ymd.year() / January / 1};
    int dayOfYear = static_cast<int>((thursday - january1).count()) + 1;
    return (dayOfYear + 6) / 7;
}

// Ascending order is relied on by monthEndDate, which takes the last entry. A year or month out of
// range gives an empty list.
std::vector<std::string> getMonthDates(int y, int m) {
    std::vector<std::string> dates;
    if (y < 0 || y > 9999 || m < 1 || m > 12) return dates;
    // The library finds the last day, leap years included: February 2024 ends on the 29th.
    year_month_day_last last{year{y} / month{static_cast<unsigned>(m)} / std::chrono::last};
    for (unsigned d = 1; d <= static_cast<unsigned>(last.day()); ++d) dates.push_back(isoDate(y, m, static_cast<int>(d)));
    return dates;
}

// August belongs to two school years: 2026-08-15 lies within both start year 2025 and start year
// 2026.
bool isWithinSchoolYear(std::string_view date, int startYear) {
    if (!isValidIsoDate(date)) return false;
    // From 1 August to 31 August of the next year, compared as the texts of the two bounds compare without
    // writing them: a bound beyond the four-digit years is the empty text, below every date.
    const int endYear = startYear + 1;
    if (endYear < 0 || endYear > 9999) return false;
    const int year = number(date, 0, 4);
    // The leading dash stays in, to match the bounds. With two digits for month and day, text
    // order is calendar order.
    const std::string_view monthDay = date.substr(4);
    const bool fromStart = startYear < 0 || year > startYear || (year == startYear && monthDay >= "-08-01");
    const bool toEnd = year < endYear || (year == endYear && monthDay <= "-08-31");
    return fromStart && toEnd;
}

// Gives the day in UTC, toLocalIsoDate the day in the local zone: 2025-01-31T23:30Z is 31 January
// here but 1 February one hour east.
std::string toIsoDate(const Json& instant) {
    auto millis = instantMillis(instant);
    return millis ? fromUnixMillis(*millis, false) : "";
}

std::string toLocalIsoDate(const Json& instant) {
    auto millis = instantMillis(instant);
    return millis ? fromUnixMillis(*millis, true) : "";
}

// Exactly HH:MM is accepted, so 07:45 gives 465, while 7:45 and 24:00 give nothing.
std::optional<int> timeToMinutes(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    std::string_view text = value.get_ref<const std::string&>();
    if (text.size() != 5 || text[2] != ':' || !digitsAt(text, 0, 2) || !digitsAt(text, 3, 2)) return std::nullopt;
    int hours = number(text, 0, 2), minutes = number(text, 3, 2);
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
}

// The end must be strictly later, so an interval from here is never empty and never runs past
// midnight.
std::optional<Interval> timeRange(std::optional<int> start, std::optional<int> end) {
    if (!start || !end || *end <= *start) return std::nullopt;
    return Interval{*start, *end};
}

std::optional<Interval> timeRange(const Json& from, const Json& to) { return timeRange(timeToMinutes(from), timeToMinutes(to)); }

std::optional<Interval> timeRangeOf(const Json& record) { return timeRange(member(record, "from"), member(record, "to")); }

std::string minutesToTime(double minutes) {
    // Infinity and NaN become 0 first, because they cannot be turned into an int.
    double rounded = std::isfinite(minutes) ? roundHalfUp(minutes) : 0;
    // Clamping before the cast keeps the result within one day: 1440 is written as 23:59 and -5 as
    // 00:00.
    const int clamped = static_cast<int>(std::clamp(rounded, 0.0, 1439.0));
    const int hours = clamped / 60, rest = clamped % 60;
    // Written digit by digit: this is asked for every slot and conflict of a plan.
    return {static_cast<char>('0' + hours / 10), static_cast<char>('0' + hours % 10), ':',
            static_cast<char>('0' + rest / 10), static_cast<char>('0' + rest % 10)};
}

double minutesToHours(double minutes) { return minutes / 60.0; }

double durationHours(const Json& from, const Json& to, const Json& breakMinutes) {
    auto start = timeToMinutes(from);
    auto end = timeToMinutes(to);
    if (!start || !end || *end < *start) return 0;
    // From 08:00 to 16:30 with a break of 30 this is (510 - 30) / 60 = 8 hours. A break longer
    // than the span gives 0, not a negative duration.
    return std::max(0.0, *end - *start - nonNegativeNumber(breakMinutes)) / 60.0;
}

// The limits themselves still belong to the lower step: 360 minutes need no break and 361 need 30;
// 540 need 30 and 541 need 45.
int legalBreakMinutes(double workMinutes) {
    if (workMinutes > 540) return 45;
    if (workMinutes > 360) return 30;
    return 0;
}

int automaticPauseMinutes(const Json& from, const Json& to) {
    auto start = timeToMinutes(from);
    auto end = timeToMinutes(to);
    if (!start || !end || *end <= *start) return 0;
    return legalBreakMinutes(*end - *start);
}

std::vector<Interval> mergeIntervals(std::vector<Interval> intervals) {
    // Empty and reversed intervals go first; otherwise they could start or stretch a merged block.
    std::erase_if(intervals, [](const Interval& interval) { return interval.end <= interval.start; });
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::vector<Interval> merged;
    for (const Interval& interval : intervals) {
        // Thanks to the sort, only the last merged block can touch the next interval. Touching
        // counts as overlapping: 480-540 and 540-600 become 480-600.
        if (merged.empty() || interval.start > merged.back().end) {
            merged.push_back(interval);
        } else {
            merged.back().end = std::max(merged.back().end, interval.end);
        }
    }
    return merged;
}

// Needs intervals sorted and free of overlaps, as mergeIntervals returns them. Gaps of 15 minutes
// or more split the day into phases, and each phase is measured against the legal break by itself.
BreakDetails breakDetailsForMergedIntervals(const std::vector<Interval>& intervals, double workMinutes) {
    BreakDetails details;
    if (!intervals.empty()) {
        int phaseStart = intervals.front().start;
        int phaseEnd = intervals.front().end;
        for (std::size_t i = 1; i < intervals.size(); ++i) {
            int gap = intervals[i].start - phaseEnd;
            if (gap >= 15) {
                details.existingBreakMinutes += gap;
                details.timingBreakMinutes += legalBreakMinutes(phaseEnd - phaseStart);
                phaseStart = intervals[i].start;
                phaseEnd = intervals[i].end;
            } else {
                // A gap under 15 minutes counts as part of the phase: 480-700 and 710-850 form one
                // phase of 370 minutes, which needs 30, though only 360 were worked.
                phaseEnd = std::max(phaseEnd, intervals[i].end);
            }
        }
        // The last phase has no gap behind it to close it, so it is added after the loop.
        details.timingBreakMinutes += legalBreakMinutes(phaseEnd - phaseStart);
    }
    // What the day as a whole still lacks: 560 minutes need 45, so an existing break of 30 leaves
    // 15. The larger of this and the sum over the phases is used, not both together.
    double deficit = std::max(0.0, legalBreakMinutes(workMinutes) - details.existingBreakMinutes);
    details.automaticBreakMinutes = std::max(deficit, details.timingBreakMinutes);
    return details;
}

double round2(double value) {
    if (std::isnan(value)) return 0;
    if (!std::isfinite(value)) return value;
    // The tiny addend lifts values stored just below a half: 1.005 * 100 falls short of 100.5 and
    // would give 1.00, but with it the result is 1.01.
    return roundHalfUp((value + 2.220446049250313e-16) * 100) / 100;
}

double round2(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? round2(1.0) : 0;
    if (isNotSet(value)) return 0;
    if (value.is_number()) return round2(value.get<double>());
    auto number = toNumber(value);
    // Infinity spelled out as text is looked at only when toNumber finds no number.
    if (!number && value.is_string()) {
        std::string text = trim(value.get_ref<const std::string&>());
        if (text == "Infinity" || text == "+Infinity") return INFINITY;
        if (text == "-Infinity") return -INFINITY;
    }
    return number ? round2(*number) : 0;
}

std::string formatHours(const Json& value) {
    double rounded = round2(value);
    if (!std::isfinite(rounded)) return std::isnan(rounded) ? "NaN h" : (rounded > 0 ? "∞ h" : "-∞ h");
    bool negative = rounded < 0;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", std::fabs(rounded));
    std::string text = digits;
    if (text == "0.00") negative = false;  // no "-0,00"
    auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains: 1234.5 becomes 1.234,50 h.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + "," + text.substr(point + 1) + " h";
}

std::string formatPlainNumber(double value) {
    double rounded = round2(value);
    if (!std::isfinite(rounded)) rounded = 0;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", rounded);
    std::string text = digits;
    while (text.back() == '0') text.pop_back();
    // The zeros go before the point, and the point stops their removal: 10.00 shrinks to 10. and
    // then 10, keeping its own zero.
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

std::string countText(std::string_view number, std::string_view singular, std::string_view plural) {
    // Decided on the written number, so a value that rounds to "1" reads as one too.
    std::string text(number);
    text += ' ';
    text += number == "1" ? singular : plural;
    return text;
}

namespace {
// Keeps the order of the container, and shows a dash when there is nothing to list.
template <typename Dates>
std::string joinFormattedDates(const Dates& dates) {
    std::string joined;
    for (const auto& date : dates) joined += (joined.empty() ? "" : ", ") + formatDate(date);
    return joined.empty() ? "-" : joined;
}
}  // namespace

std::string formatDateList(const std::vector<std::string>& dates) { return joinFormattedDates(dates); }
std::string formatDateList(const std::set<std::string>& dates) { return joinFormattedDates(dates); }

std::string hoursSign(double hours) {
    if (std::fabs(hours) < 0.005) return "";
    return hours < 0 ? "negative" : "positive";
}

// Day and month are written without leading zeros: 2025-03-07 becomes 7.3.2025.
std::string formatDate(std::string_view date) {
    auto day = parseIsoDate(date);
    if (!day) return "";
    year_month_day ymd{*day};
    return std::to_string(static_cast<unsigned>(ymd.day())) + "." + std::to_string(static_cast<unsigned>(ymd.month())) +
           "." + std::to_string(static_cast<int>(ymd.year()));
}

std::vector<std::vector<std::string>> groupContiguousDates(std::vector<std::string> dates) {
    // Each date is read once into its day; a valid date has one text, so equal days are equal texts.
    std::vector<std::pair<Days, std::string*>> valid;
    valid.reserve(dates.size());
    for (auto& date : dates) {
        if (auto day = parseIsoDate(date)) valid.emplace_back(*day, &date);
    }
    std::sort(valid.begin(), valid.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // std::unique drops only neighbours, so it depends on the sort above. It also ensures that no
    // day appears twice in a block.
    valid.erase(std::unique(valid.begin(), valid.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                valid.end());
    std::vector<std::vector<std::string>> blocks;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        // A distance of up to three days stays in one block, so Friday 2025-03-07 and Monday
        // 2025-03-10 belong together, while Friday and Tuesday are split.
        if (i == 0 || (valid[i].first - valid[i - 1].first).count() > 3) blocks.emplace_back();
        blocks.back().push_back(std::move(*valid[i].second));
    }
    return blocks;
}

}  // namespace arvelo
