/*
 * Works out which days of a school year are vacation days or holidays, and whether a set of
 * vacation days covers each required vacation group. A year is range-checked and becomes a window
 * from 1 August to 31 August of the next year, which limits the dates. Vacation days come from the
 * built-in ranges where the year has them, otherwise from a complete import in the state. For
 * completeness, single days are joined into blocks, event blocks are added, and each group looks
 * for one block that fills it. The functions only read the state passed to them.
 */
#include "arvelo/calendar.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "arvelo/dates.hpp"

namespace arvelo {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// Years whose school-year window (Y-08-01 to (Y+1)-08-31) has four-digit dates and whose Easter the
// Gregorian rule gives.
constexpr int FIRST_CALENDAR_YEAR = 1583;
constexpr int LAST_CALENDAR_YEAR = 9998;

// A value read as an integer year, or nothing.
std::optional<int> integerYear(const Json& value) {
    auto number = toNumber(value);
    // The size limit is tested before the cast, because converting a double outside the range of
    // int is undefined. Numeric text passes, so "2025" gives 2025, while 2025.5 gives nothing.
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e9) return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<int> calendarYear(const Json& value) {
    auto number = integerYear(value);
    if (!number || *number < FIRST_CALENDAR_YEAR || *number > LAST_CALENDAR_YEAR) return std::nullopt;
    return number;
}

// Does not check that the day exists in its month; callers pass fixed month and day pairs that do.
Days dayOf(int y, int m, int d) {
    return Days{year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}};
}

Days schoolYearDay(int startYear, SchoolYearDay relative) {
    return dayOf(startYear + relative.yearOffset, relative.month, relative.day);
}

struct Window {
    Days first;
    Days last;
};

// Neighbouring windows share August: 2025-08-10 lies in the window of 2024 and in that of 2025.
Window schoolYearWindow(int startYear) {
    return {dayOf(startYear, 8, 1), dayOf(startYear + 1, 8, 31)};
}

bool inside(Days date, const Window& window) {
    return date >= window.first && date <= window.last;
}

// Valid ISO dates of a list, unique and ascending; other elements are dropped.
std::vector<Days> validDates(const Json& list) {
    std::vector<Days> result;
    if (!list.is_array()) return result;
    for (const auto& item : list) {
        if (!item.is_string()) continue;
        if (auto date = parseIsoDate(item.get_ref<const std::string&>())) result.push_back(*date);
    }
    // The ascending order is relied on later: unique needs equal days side by side, set_union
    // needs sorted input, and dateBlocks compares each day with the one before.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::vector<std::string> formatDates(const std::vector<Days>& dates) {
    std::vector<std::string> result;
    result.reserve(dates.size());
    for (auto date : dates) result.push_back(formatIsoDate(date));
    return result;
}

// Imports are keyed by the start year as decimal text. If a level is missing, member passes a null
// along, and the caller then finds no "complete" flag.
const Json& importRecord(int startYear, const Json& state) {
    return member(member(state, "vacationCalendarImports"), std::to_string(startYear));
}

// The vacation days of a complete import and the days the user took as school-free with it.
std::vector<Days> importedDays(int startYear, const Json& state) {
    const Json& record = importRecord(startYear, state);
    const Json& complete = member(record, "complete");
    // Only a JSON true counts; a text such as "true" or the number 1 leaves the import unused.
    if (!complete.is_boolean() || !complete.get<bool>()) return {};
    auto window = schoolYearWindow(startYear);
    auto outside = [&](Days date) { return !inside(date, window); };
    std::vector<Days> dates = validDates(member(record, "dates"));
    std::erase_if(dates, outside);
    // School-free days extend an import but do not make one: without a vacation day inside the
    // window the result is empty.
    if (dates.empty()) return {};
    std::vector<Days> schoolFree = validDates(member(record, "schoolFreeDays"));
    std::erase_if(schoolFree, outside);
    std::vector<Days> all;
    // A day found in both lists is written once, and the result stays ascending.
    std::set_union(dates.begin(), dates.end(), schoolFree.begin(), schoolFree.end(), std::back_inserter(all));
    return all;
}

// A run of vacation days that fills a group when it is long enough and lies right.
struct Block {
    Days first;
    Days last;
    int dayCount;
};

// The block only has to overlap the group's window, not lie within it; both ends of the window
// count. After that the day count and the group's extra condition on the block's first or last day
// decide.
bool fills(const Block& block, const VacationGroup& group, int startYear) {
    if (block.last < schoolYearDay(startYear, group.windowStart)) return false;
    if (block.first > schoolYearDay(startYear, group.windowEnd)) return false;
    if (block.dayCount < group.minimumDays) return false;
    switch (group.condition) {
        case GroupCondition::StartsOnOrBefore: return block.first <= schoolYearDay(startYear, group.conditionDay);
        case GroupCondition::EndsOnOrAfter: return block.last >= schoolYearDay(startYear, group.conditionDay);
        case GroupCondition::None: return true;
    }
    return true;
}

// A gap of up to 3 days (Friday to Monday) keeps the days one block; a block counts its days, not its span.
std::vector<Block> dateBlocks(const std::vector<Days>& dates) {
    std::vector<Block> blocks;
    for (auto date : dates) {
        // With days on Friday the 5th and Monday the 8th the difference is 3, so they form one
        // block of 2 days. From Friday to Tuesday the 9th it is 4, which starts a new block.
        if (blocks.empty() || (date - blocks.back().last).count() > 3) {
            blocks.push_back({date, date, 1});
        } else {
            blocks.back().last = date;
            ++blocks.back().dayCount;
        }
    }
    return blocks;
}

std::optional<Block> eventBlock(std::string_view start, std::string_view end) {
    auto first = parseIsoDate(start);
    auto last = parseIsoDate(end);
    if (!first || !last || *last < *first) return std::nullopt;
    // Both ends count, so the 1st to the 3rd gives 2 + 1 = 3 days. Unlike in dateBlocks, the
    // weekend days within the span are included.
    return Block{*first, *last, static_cast<int>((*last - *first).count()) + 1};
}

// A group is present as soon as one block fills it, and the same block may fill several groups.
// Without a start year each group is reported missing, so an invalid year comes out as incomplete.
VacationCompleteness completeness(std::optional<int> startYear, const std::vector<Block>& blocks) {
    VacationCompleteness result;
    for (const auto& group : VACATION_GROUPS) {
        bool present = startYear && std::any_of(blocks.begin(), blocks.end(), [&](const Block& block) {
                           return fills(block, group, *startYear);
                       });
        result.groups[std::string(group.key)] = present;
        if (!present) result.missingGroups.emplace_back(group.label);
    }
    result.complete = result.missingGroups.empty();
    return result;
}

// Blocks built from days and blocks taken from events stand side by side and are not merged, so a
// group can be filled by either kind.
std::vector<Block> allBlocks(const std::vector<Days>& dates, std::vector<Block> events) {
    std::vector<Block> blocks = dateBlocks(dates);
    blocks.insert(blocks.end(), events.begin(), events.end());
    return blocks;
}

std::optional<int> completenessYear(int year) {
    if (year < FIRST_CALENDAR_YEAR || year > LAST_CALENDAR_YEAR) return std::nullopt;
    return year;
}

}  // namespace

std::string easterSunday(int y) {
    // The limit is one year above LAST_CALENDAR_YEAR, because the holidays of school year 9998
    // need Easter of 9999.
    if (y < FIRST_CALENDAR_YEAR || y > 9999) return "";
    // Anonymous Gregorian algorithm (Meeus/Jones/Butcher); all operands are non-negative.
    int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    // For 2024 the values are h = 4, l = 5 and m = 0, so the sum is 123: 123 / 31 = 3 gives March,
    // and 123 % 31 + 1 = 31 gives the day, 31 March.
    int month = (h + l - 7 * m + 114) / 31;
    int day = (h + l - 7 * m + 114) % 31 + 1;
    return isoDate(y, month, day);
}

std::vector<int> configurableSchoolYears() {
    std::vector<int> years;
    for (int y = MIN_SCHOOL_YEAR; y <= MAX_SCHOOL_YEAR; ++y) years.push_back(y);
    return years;
}

std::vector<int> defaultEnabledSchoolYears() {
    return {MIN_SCHOOL_YEAR};
}

// Returns the years unique and ascending, dropping entries that are no whole number or out of
// range. A list with nothing usable gives the default, so callers get at least one year.
std::vector<int> normalizeEnabledSchoolYears(const Json& values) {
    std::vector<int> years;
    if (values.is_array()) {
        for (const auto& value : values) {
            auto number = integerYear(value);
            if (number && *number >= MIN_SCHOOL_YEAR && *number <= MAX_SCHOOL_YEAR) years.push_back(*number);
        }
    }
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    if (years.empty()) return defaultEnabledSchoolYears();
    return years;
}

std::vector<int> supportedSchoolYears(const Json& state) {
    return normalizeEnabledSchoolYears(member(state, "enabledSchoolYears"));
}

bool hasBuiltInVacationCalendar(int year) {
    return std::find(BUILT_IN_SCHOOL_YEARS.begin(), BUILT_IN_SCHOOL_YEARS.end(), year) != BUILT_IN_SCHOOL_YEARS.end();
}

bool hasBuiltInVacationCalendar(const Json& year) {
    auto number = integerYear(year);
    return number && hasBuiltInVacationCalendar(*number);
}

std::vector<std::string> importedVacationDatesForSchoolYear(const Json& year, const Json& state) {
    auto startYear = calendarYear(year);
    if (!startYear) return {};
    return formatDates(importedDays(*startYear, state));
}

bool hasImportedVacationCalendar(const Json& year, const Json& state) {
    auto startYear = calendarYear(year);
    return startYear && !importedDays(*startYear, state).empty();
}

bool hasVacationCalendarForSchoolYear(const Json& year, const Json& state) {
    return hasBuiltInVacationCalendar(year) || hasImportedVacationCalendar(year, state);
}

std::vector<std::string> niedersachsenVacationsForSchoolYear(const Json& year, const Json& state) {
    auto startYear = calendarYear(year);
    if (!startYear) return {};
    // An import is consulted only for years without a built-in calendar; where one exists, a
    // stored import has no influence on the dates.
    if (!hasBuiltInVacationCalendar(*startYear)) return formatDates(importedDays(*startYear, state));

    auto window = schoolYearWindow(*startYear);
    std::vector<std::string> dates;
    for (const auto& range : NIEDERSACHSEN_VACATION_RANGES) {
        // Each range is cut to the window. For a range wholly outside it, the cut start falls
        // after the cut end and the loop below adds nothing.
        Days first = std::max(*parseIsoDate(range.first), window.first);
        Days last = std::min(*parseIsoDate(range.last), window.last);
        for (Days date = first; date <= last; date += days{1}) dates.push_back(formatIsoDate(date));
    }
    return dates;
}

std::vector<std::string> niedersachsenHolidaysForSchoolYear(const Json& year) {
    auto startYear = calendarYear(year);
    if (!startYear) return {};
    auto window = schoolYearWindow(*startYear);
    std::vector<Days> holidays;
    // The window spans two calendar years, so the holidays of both are generated and `inside`
    // keeps the right ones: for 2025, 1 January 2025 drops out and 1 January 2026 stays.
    for (int y : {*startYear, *startYear + 1}) {
        // The dereference relies on calendarYear having limited the start year, so that
        // easterSunday has a date for both years.
        Days easter = *parseIsoDate(easterSunday(y));
        // The movable days are Good Friday (-2), Easter Monday (+1), Ascension (+39) and Whit
        // Monday (+50). With Easter on 31 March 2024 the last two are 9 May and 20 May.
        for (Days date : {dayOf(y, 1, 1), easter - days{2}, easter + days{1}, dayOf(y, 5, 1), easter + days{39},
                          easter + days{50}, dayOf(y, 10, 3), dayOf(y, 10, 31), dayOf(y, 12, 24), dayOf(y, 12, 25),
                          dayOf(y, 12, 26), dayOf(y, 12, 31)}) {
            if (inside(date, window)) holidays.push_back(date);
        }
    }
    std::sort(holidays.begin(), holidays.end());
    // Ascension can fall on 1 May (Easter on 23 March); the day is one holiday.
    holidays.erase(std::unique(holidays.begin(), holidays.end()), holidays.end());
    return formatDates(holidays);
}

VacationCompleteness vacationCompletenessForSchoolYear(int year, const std::vector<std::string>& dates,
                                                       const std::vector<VacationBlock>& blocks) {
    std::vector<Days> days;
    for (const auto& date : dates) {
        if (auto parsed = parseIsoDate(date)) days.push_back(*parsed);
    }
    // dateBlocks needs ascending days, and a repeated day would be counted twice in a block's
    // dayCount.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());

    std::vector<Block> events;
    for (const auto& block : blocks) {
        if (auto event = eventBlock(block.start, block.end)) events.push_back(*event);
    }
    return completeness(completenessYear(year), allBlocks(days, std::move(events)));
}

VacationCompleteness vacationCompletenessForSchoolYear(const Json& year, const Json& dates, const Json& blocks) {
    std::vector<Block> events;
    if (blocks.is_array()) {
        for (const auto& item : blocks) {
            // An item is either a pair [start, end] or an object with those two keys; a list of
            // another length becomes null and is skipped below. The mixed conditional yields a
            // temporary copy, which the reference keeps alive until the end of the loop body.
            const Json& start = item.is_array() ? (item.size() == 2 ? item[0] : Json()) : member(item, "start");
            const Json& end = item.is_array() ? (item.size() == 2 ? item[1] : Json()) : member(item, "end");
            if (!start.is_string() || !end.is_string()) continue;
            if (auto event = eventBlock(start.get_ref<const std::string&>(), end.get_ref<const std::string&>())) {
                events.push_back(*event);
            }
        }
    }
    return completeness(calendarYear(year), allBlocks(validDates(dates), std::move(events)));
}

// Goes through VACATION_GROUPS rather than the result's own map, so each known group is written,
// in table order, and one without an entry appears as false.
Json toJson(const VacationCompleteness& result) {
    Json groups = Json::object();
    for (const auto& group : VACATION_GROUPS) {
        std::string key(group.key);
        auto found = result.groups.find(key);
        groups[key] = found != result.groups.end() && found->second;
    }
    return {{"complete", result.complete}, {"missingGroups", result.missingGroups}, {"groups", groups}};
}

}  // namespace arvelo
