/*
 * Pins down the school calendar for Niedersachsen: which school years can be chosen, the built-in
 * and imported vacation days, the holidays, and whether a set of vacations is complete. Most tests
 * walk a table of cases, parse its JSON text and compare the result with literal dates. A school
 * year is named by the calendar year it starts in, and its dates run from 1 August to 31 August of
 * the next year, so neighbouring years share August. Completeness sorts dates and events into six
 * vacation groups, each with its own window and minimum length.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "arvelo/calendar.hpp"
#include "arvelo/dates.hpp"

namespace {

using arvelo::Json;
using Dates = std::vector<std::string>;
using Years = std::vector<int>;

// Malformed text throws here, so a typo in a table row ends the test instead of passing as a null
// value.
Json parse(const char* text) {
    return Json::parse(text);
}

// All days from first to last, both included.
Dates daysFrom(const char* first, const char* last) {
    Dates result;
    // The parsed dates are dereferenced unchecked, so both arguments must be valid ISO dates. If
    // first lies after last, the loop does not run and the list stays empty.
    for (auto day = *arvelo::parseIsoDate(first); day <= *arvelo::parseIsoDate(last); day += std::chrono::days{1}) {
        result.push_back(arvelo::formatIsoDate(day));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// School years

TEST(CalendarSchoolYears, ConfigurableAndDefault) {
    // These bounds explain the other year tables: 2025 and 2041 sit just outside the range and are
    // dropped there, while 2040 is kept.
    Years configurable;
    for (int year = 2026; year <= 2040; ++year) configurable.push_back(year);
    EXPECT_EQ(arvelo::configurableSchoolYears(), configurable);
    EXPECT_EQ(arvelo::defaultEnabledSchoolYears(), Years{2026});
}

// Entries may be numbers or numeric text with blanks around it, but must be whole and within 2026
// to 2040. In the second row "2030" and 2030 merge, 2041 and 2025 are out of range and 2026.5 is
// not whole, which leaves {2026, 2030}. When nothing usable remains, the default {2026} takes
// over, so the result is not empty.
TEST(CalendarSchoolYears, NormalizeEnabledSchoolYears) {
    struct Case {
        const char* values;
        Years expected;
    } cases[] = {
        {"[]", {2026}},
        {R"(["2030", 2030, 2041, 2025, 2026.5, 2026])", {2026, 2030}},
        {R"([2040, 2039.0, " 2035 ", 2028])", {2028, 2035, 2039, 2040}},
        {R"(["abc", null, true, {}, "", [2031]])", {2031}},  // a one-element list reads as its element
        {R"([2041, 2025])", {2026}},
        {R"("2030")", {2026}},  // not a list
        {"null", {2026}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arvelo::normalizeEnabledSchoolYears(parse(c.values)), c.expected) << c.values;
    }
}

// The list comes from enabledSchoolYears alone: a schoolYearStart of 2035 does not add itself,
// even though 2035 is configurable. A state that is not a record falls back to the default year.
TEST(CalendarSchoolYears, SupportedSchoolYearsReadTheState) {
    struct Case {
        const char* state;
        Years expected;
    } cases[] = {
        {R"({"enabledSchoolYears": [2031, "2028", 2031], "schoolYearStart": 2035})", {2028, 2031}},
        {R"({"schoolYearStart": 2035})", {2026}},
        {R"({"enabledSchoolYears": "2030"})", {2026}},
        {"[2030]", {2026}},
    };
    for (const auto& c : cases) EXPECT_EQ(arvelo::supportedSchoolYears(parse(c.state)), c.expected) << c.state;
}

// ---------------------------------------------------------------------------------------------------------------
// Built-in vacations

TEST(BuiltInCalendar, TableIsChronologicalAndDisjoint) {
    const auto& ranges = arvelo::NIEDERSACHSEN_VACATION_RANGES;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        auto first = arvelo::parseIsoDate(ranges[i].first);
        auto last = arvelo::parseIsoDate(ranges[i].last);
        // Stops the test at an unreadable row, because the checks below dereference both dates.
        ASSERT_TRUE(first && last) << "row " << i + 1;
        EXPECT_LE(*first, *last) << "row " << i + 1;
        if (i > 0) {
            // Strictly less: two ranges may not even share a day, or that day would be listed
            // twice in a school year.
            EXPECT_LT(*arvelo::parseIsoDate(ranges[i - 1].last), *first) << "row " << i + 1;
        }
    }
}

// The built-in table covers the school years 2025 to 2029. That differs from the configurable
// years: 2025 has a calendar but cannot be enabled, and 2030 can be enabled but has no calendar of
// its own.
TEST(BuiltInCalendar, HasBuiltInVacationCalendar) {
    struct Case {
        const char* year;
        bool expected;
    } cases[] = {
        {"2025", true}, {"2026", true}, {"2029", true},   {R"("2027")", true}, {"2028.0", true},
        {"2024", false}, {"2030", false}, {"2026.5", false}, {R"("abc")", false}, {"null", false},
    };
    for (const auto& c : cases) EXPECT_EQ(arvelo::hasBuiltInVacationCalendar(parse(c.year)), c.expected) << c.year;
}

TEST(BuiltInCalendar, DayCountsAndBoundsPerSchoolYear) {
    struct Case {
        int year;
        std::size_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {2025, 103, "2025-08-01", "2026-08-12"}, {2026, 102, "2026-08-01", "2027-08-18"},
        {2027, 109, "2027-08-01", "2028-08-30"}, {2028, 118, "2028-08-01", "2029-08-29"},
        {2029, 121, "2029-08-01", "2030-08-21"},
    };
    for (const auto& c : cases) {
        // An empty state holds no imports, so these dates can come from the built-in table alone.
        auto dates = arvelo::niedersachsenVacationsForSchoolYear(Json(c.year), Json::object());
        // Must be an ASSERT: front() and back() on an empty list would be undefined.
        ASSERT_EQ(dates.size(), c.count) << c.year;
        EXPECT_EQ(dates.front(), c.first) << c.year;
        EXPECT_EQ(dates.back(), c.last) << c.year;
        // Looks for a neighbour pair where the left date is not smaller, which catches duplicates
        // as well as wrong order. Comparing text is enough because ISO dates sort as the days they
        // name.
        EXPECT_TRUE(std::adjacent_find(dates.begin(), dates.end(), std::greater_equal<>()) == dates.end())
            << c.year << ": not strictly ascending";
    }
}

TEST(BuiltInCalendar, SchoolYear2026OpensAndClosesWithSummerVacation) {
    auto dates = arvelo::niedersachsenVacationsForSchoolYear(Json(2026), Json::object());
    ASSERT_EQ(dates.size(), 102u);
    // The tail of the summer vacation that closes 2025/2026, then the autumn vacation.
    EXPECT_EQ(Dates(dates.begin(), dates.begin() + 12), daysFrom("2026-08-01", "2026-08-12"));
    EXPECT_EQ(dates[12], "2026-10-12");
    // The summer vacation that closes 2026/2027, after the free day following Whit Monday.
    EXPECT_EQ(Dates(dates.end() - 42, dates.end()), daysFrom("2027-07-08", "2027-08-18"));
    EXPECT_EQ(dates[102 - 43], "2027-05-18");
}

// 5 August 2026 lies in the last month of the 2025 window and in the first month of the 2026
// window, so a lookup by date alone does not settle the school year.
TEST(BuiltInCalendar, AugustDayBelongsToBothSchoolYears) {
    for (int year : {2025, 2026}) {
        auto dates = arvelo::niedersachsenVacationsForSchoolYear(Json(year), Json::object());
        EXPECT_TRUE(std::find(dates.begin(), dates.end(), "2026-08-05") != dates.end()) << year;
    }
}

// Ties the table to the completeness rules: raising a minimum length or moving a window can make a
// built-in year incomplete and fail here.
TEST(BuiltInCalendar, BuiltInYearsAreCompleteCalendars) {
    for (int year : arvelo::BUILT_IN_SCHOOL_YEARS) {
        auto dates = arvelo::niedersachsenVacationsForSchoolYear(Json(year), Json::object());
        auto result = arvelo::vacationCompletenessForSchoolYear(year, dates);
        EXPECT_TRUE(result.complete) << year << ": " << arvelo::toJson(result).dump();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Imported vacations

TEST(ImportedCalendar, UsableDaysAndCalendarPresence) {
    // An import counts when its complete flag is the boolean true and its dates list keeps at
    // least one usable day. In "complete import cleaned", 31 July and 1 September fall outside the
    // window, 30 February does not exist, 5 is not text and the repeated day is merged, so four
    // sorted dates remain. School-free days pass the same filter and are merged in, but cannot
    // make a calendar by themselves.
    struct Case {
        const char* name;
        const char* state;
        const char* year;
        Dates imported;
        Dates vacations;
        bool hasImported;
        bool hasCalendar;
    } cases[] = {
        {"no import", "{}", "2030", {}, {}, false, false},
        {"state is no record", "null", "2031", {}, {}, false, false},
        {"complete import cleaned",
         R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": ["2032-01-05", "2031-10-13",
            "2031-10-13", "2031-07-31", "2032-09-01", "2031-02-30", 5, "2031-08-01", "2032-08-31"]}}})",
         "2031",
         {"2031-08-01", "2031-10-13", "2032-01-05", "2032-08-31"},
         {"2031-08-01", "2031-10-13", "2032-01-05", "2032-08-31"},
         true,
         true},
        {"year given as text", R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": ["2031-10-13"]}}})",
         R"("2031")", {"2031-10-13"}, {"2031-10-13"}, true, true},
        {"other year's import",
         R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": ["2031-10-13"]}}})", "2032", {}, {},
         false, false},
        {"incomplete import",
         R"({"vacationCalendarImports": {"2031": {"complete": false, "dates": ["2031-10-13", "2031-10-14"]}}})",
         "2031", {}, {}, false, false},
        {"complete flag as text",
         R"({"vacationCalendarImports": {"2031": {"complete": "true", "dates": ["2031-10-13"]}}})", "2031", {}, {},
         false, false},
        {"dates not a list",
         R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": "2031-10-13"}}})", "2031", {}, {}, false,
         false},
        {"dates all outside the window",
         R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": ["2031-07-31", "2032-09-01"]}}})",
         "2031", {}, {}, false, false},
        {"school-free days join the vacation days",
         R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": ["2031-10-13", "2031-10-14"],
            "schoolFreeDays": ["2032-05-14", "2031-10-14", "2032-09-01", "kaputt"]}}})",
         "2031", {"2031-10-13", "2031-10-14", "2032-05-14"}, {"2031-10-13", "2031-10-14", "2032-05-14"}, true, true},
        {"school-free days of an incomplete import",
         R"({"vacationCalendarImports": {"2031": {"complete": false, "dates": ["2031-10-13"],
            "schoolFreeDays": ["2032-05-14"]}}})",
         "2031", {}, {}, false, false},
        {"school-free days alone make no calendar",
         R"({"vacationCalendarImports": {"2031": {"complete": true, "dates": [], "schoolFreeDays": ["2032-05-14"]}}})",
         "2031", {}, {}, false, false},
    };
    for (const auto& c : cases) {
        Json state = parse(c.state);
        Json year = parse(c.year);
        // The rows use 2030 to 2032, which have no built-in ranges, so the imported days and the
        // vacation days have to agree.
        EXPECT_EQ(arvelo::importedVacationDatesForSchoolYear(year, state), c.imported) << c.name;
        EXPECT_EQ(arvelo::niedersachsenVacationsForSchoolYear(year, state), c.vacations) << c.name;
        EXPECT_EQ(arvelo::hasImportedVacationCalendar(year, state), c.hasImported) << c.name;
        EXPECT_EQ(arvelo::hasVacationCalendarForSchoolYear(year, state), c.hasCalendar) << c.name;
    }
}

// The built-in table wins over an import for the same year: 15 September 2027 must not appear, and
// the result equals that of an empty state.
TEST(ImportedCalendar, BuiltInYearIgnoresItsImport) {
    Json state = parse(R"({"vacationCalendarImports": {"2027": {"complete": true, "dates": ["2027-09-15"]}}})");
    EXPECT_EQ(arvelo::niedersachsenVacationsForSchoolYear(Json(2027), state),
              arvelo::niedersachsenVacationsForSchoolYear(Json(2027), Json::object()));
    EXPECT_TRUE(arvelo::hasVacationCalendarForSchoolYear(Json(2027), Json::object()));
}

// ---------------------------------------------------------------------------------------------------------------
// Holidays

TEST(CalendarHolidays, EasterSunday) {
    // The rows pick the edges of the Gregorian rule: 22 March 2285 and 25 April 2038 are the
    // earliest and latest possible dates, and 1954 and 1981 are the exceptions that would
    // otherwise come out a week late. Years before 1583 or past four digits give an empty string.
    struct Case {
        int year;
        const char* expected;
    } cases[] = {
        {2026, "2026-04-05"}, {2027, "2027-03-28"}, {2029, "2029-04-01"}, {2035, "2035-03-25"},
        {2038, "2038-04-25"}, {2000, "2000-04-23"}, {1954, "1954-04-18"}, {1981, "1981-04-19"},
        {2285, "2285-03-22"}, {1583, "1583-04-10"}, {1582, ""},           {10000, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(arvelo::easterSunday(c.year), c.expected) << c.year;
}

// Eight days are fixed and four follow the Easter of the second calendar year: two days before it,
// then 1, 39 and 50 days after it. For 2026 that is Easter on 28 March 2027, giving 26 March, 29
// March, 6 May and 17 May. A year that is not a whole number yields an empty list.
TEST(CalendarHolidays, ListedPerSchoolYear) {
    struct Case {
        const char* year;
        Dates expected;
    } cases[] = {
        {"2026",
         {"2026-10-03", "2026-10-31", "2026-12-24", "2026-12-25", "2026-12-26", "2026-12-31", "2027-01-01",
          "2027-03-26", "2027-03-29", "2027-05-01", "2027-05-06", "2027-05-17"}},
        // Ascension and Whit Monday late in spring; the free days after them are vacation, not holidays.
        {R"("2029")",
         {"2029-10-03", "2029-10-31", "2029-12-24", "2029-12-25", "2029-12-26", "2029-12-31", "2030-01-01",
          "2030-04-19", "2030-04-22", "2030-05-01", "2030-05-30", "2030-06-10"}},
        // Latest Easter: Ascension and Whit Monday in June.
        {"2037",
         {"2037-10-03", "2037-10-31", "2037-12-24", "2037-12-25", "2037-12-26", "2037-12-31", "2038-01-01",
          "2038-04-23", "2038-04-26", "2038-05-01", "2038-06-03", "2038-06-14"}},
        // Earliest Easter: Ascension before 1 May.
        {"2284",
         {"2284-10-03", "2284-10-31", "2284-12-24", "2284-12-25", "2284-12-26", "2284-12-31", "2285-01-01",
          "2285-03-20", "2285-03-23", "2285-04-30", "2285-05-01", "2285-05-11"}},
        // Ascension falls on 1 May: the day is listed once.
        {"2007",
         {"2007-10-03", "2007-10-31", "2007-12-24", "2007-12-25", "2007-12-26", "2007-12-31", "2008-01-01",
          "2008-03-21", "2008-03-24", "2008-05-01", "2008-05-12"}},
        {"2026.5", {}},
        {R"("abc")", {}},
        {"null", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(arvelo::niedersachsenHolidaysForSchoolYear(parse(c.year)), c.expected) << c.year;
}

TEST(CalendarHolidays, TwelveInsideEveryWindowEvenWithoutVacations) {
    for (int year = 2025; year <= 2041; ++year) {
        auto dates = arvelo::niedersachsenHolidaysForSchoolYear(Json(year));
        // Twelve holds for this span because no Easter from 2026 to 2042 falls on 23 March, which
        // would put Ascension on 1 May and leave eleven days.
        ASSERT_EQ(dates.size(), 12u) << year;
        EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end())) << year;
        EXPECT_EQ(dates.front(), arvelo::isoDate(year, 10, 3)) << year;
        // 14 June is the latest possible Whit Monday, 50 days after an Easter on 25 April.
        EXPECT_LE(dates.back(), arvelo::isoDate(year + 1, 6, 14)) << year;
    }
    // Holidays are computed and need no calendar, so 2030 has twelve of them above and still
    // counts as having no vacations.
    EXPECT_TRUE(arvelo::niedersachsenVacationsForSchoolYear(Json(2030), Json::object()).empty());
    EXPECT_FALSE(arvelo::hasVacationCalendarForSchoolYear(Json(2030), Json::object()));
}

// ---------------------------------------------------------------------------------------------------------------
// Completeness

// A complete calendar for 2031/2032 as events; each case swaps one event.
Json completeEvents2031() {
    // The order matters: the index is the group, from summer start (0) through autumn, Christmas,
    // winter and Easter to summer end (5). Other tests replace or erase events by that index.
    return parse(R"([
        {"start": "2031-07-10", "end": "2031-08-20"},
        {"start": "2031-10-13", "end": "2031-10-24"},
        {"start": "2031-12-22", "end": "2032-01-03"},
        {"start": "2032-02-02", "end": "2032-02-03"},
        {"start": "2032-03-22", "end": "2032-04-02"},
        {"start": "2032-07-08", "end": "2032-08-18"}
    ])");
}

// Each row sits on or beside a limit. Summer start must begin by 20 August and last 4 days; autumn
// needs 10 days, and 28 November to 7 December reaches that only by counting its December days.
// Winter accepts a single day from 16 January to 28 February. Summer end needs 25 days and an end
// on or after 15 July, so the 35 days ending on 14 July still fail.
TEST(VacationCompleteness, EventBlocksFillGroupsByWindowLengthAndCondition) {
    struct Case {
        const char* name;
        std::size_t replaced;  // index into the complete events
        // Either a record with start and end or a list of exactly two dates. Unusable events are
        // ignored without an error, so their group shows up as missing.
        const char* event;
        std::vector<std::string> missing;
    } cases[] = {
        {"summer start on the 20th, 4 days", 0, R"(["2031-08-20", "2031-08-23"])", {}},
        {"summer start after the 20th", 0, R"(["2031-08-21", "2031-08-31"])", {"Sommerferien zum Schuljahresbeginn"}},
        {"summer start of 3 days", 0, R"(["2031-08-01", "2031-08-03"])", {"Sommerferien zum Schuljahresbeginn"}},
        {"autumn of 10 days", 1, R"(["2031-10-13", "2031-10-22"])", {}},
        {"autumn of 9 days", 1, R"(["2031-10-13", "2031-10-21"])", {"Herbstferien"}},
        {"autumn reaching into December", 1, R"(["2031-11-28", "2031-12-07"])", {}},
        {"christmas of 7 days", 2, R"(["2031-12-24", "2031-12-30"])", {"Weihnachtsferien"}},
        {"winter on its first day", 3, R"(["2032-01-16", "2032-01-16"])", {}},
        {"winter on its last day", 3, R"(["2032-02-28", "2032-02-28"])", {}},
        {"winter on the leap day", 3, R"(["2032-02-29", "2032-03-01"])", {"Halbjahres-/Winterferien"}},
        {"easter of 9 days", 4, R"(["2032-03-22", "2032-03-30"])", {"Osterferien"}},
        {"summer end of 25 days to the 15th", 5, R"(["2032-06-21", "2032-07-15"])", {}},
        {"summer end before the 15th", 5, R"(["2032-06-10", "2032-07-14"])", {"Sommerferien zum Schuljahresende"}},
        {"summer end of 24 days", 5, R"(["2032-07-26", "2032-08-18"])", {"Sommerferien zum Schuljahresende"}},
        {"event ending before it starts", 1, R"({"start": "2031-10-24", "end": "2031-10-13"})", {"Herbstferien"}},
        {"event with an invalid date", 1, R"({"start": "2031-10-13", "end": "2031-10-32"})", {"Herbstferien"}},
        {"event of three dates", 1, R"(["2031-10-13", "2031-10-24", "2031-10-25"])", {"Herbstferien"}},
        {"event without end", 1, R"({"start": "2031-10-13"})", {"Herbstferien"}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so one row's replacement cannot leak into the next.
        Json events = completeEvents2031();
        events[c.replaced] = parse(c.event);
        auto result = arvelo::vacationCompletenessForSchoolYear(Json(2031), Json::array(), events);
        EXPECT_EQ(result.missingGroups, c.missing) << c.name;
        EXPECT_EQ(result.complete, c.missing.empty()) << c.name;
    }
}

// Loose dates are joined into a block while neighbours are at most three days apart, as from
// Friday to Monday. Unlike an event, a block is measured by the dates listed and not by the days
// it spans.
TEST(VacationCompleteness, DateBlocksCountTheirDatesAndBridgeWeekends) {
    const Dates twoWeeks = {"2031-10-13", "2031-10-14", "2031-10-15", "2031-10-16", "2031-10-17",
                            "2031-10-20", "2031-10-21", "2031-10-22", "2031-10-23", "2031-10-24"};
    Dates nineDays = twoWeeks;
    // Nine dates are left. The stretch from 13 to 23 October is longer than ten days, but the
    // missing weekend does not count.
    nineDays.pop_back();
    // Ten valid entries but nine different days, since 13 October appears twice and 23 October is
    // absent. Counting the duplicate would wrongly reach the autumn minimum of ten.
    Dates shuffledWithNoise = {"2031-10-24", "2031-10-13", "2031-10-32", "2031-10-22", "2031-10-13", "2031-10-20",
                               "2031-10-16", "2031-10-14", "2031-10-17", "2031-10-15", "2031-10-21"};
    // Also ten dates, but from 17 to 21 October is four days, so they form two blocks of five and
    // neither is long enough.
    Dates fourDayGap = {"2031-10-13", "2031-10-14", "2031-10-15", "2031-10-16", "2031-10-17",
                        "2031-10-21", "2031-10-22", "2031-10-23", "2031-10-24", "2031-10-25"};
    struct Case {
        const char* name;
        Dates dates;
        bool autumn;
    } cases[] = {
        {"ten weekdays over two weeks", twoWeeks, true},
        {"nine weekdays spanning twelve days", nineDays, false},
        {"unsorted, a duplicate and an invalid date", shuffledWithNoise, false},
        {"a gap of four days splits", fourDayGap, false},
    };
    for (const auto& c : cases) {
        auto result = arvelo::vacationCompletenessForSchoolYear(Json(2031), Json(c.dates));
        EXPECT_EQ(result.groups.at("autumn"), c.autumn) << c.name;
        // The overload taking plain C++ types must judge the same dates as the JSON one does.
        auto typed = arvelo::vacationCompletenessForSchoolYear(2031, c.dates);
        EXPECT_EQ(typed.groups.at("autumn"), c.autumn) << c.name << " (typed)";
    }

    // Friday 1 August and Monday to Wednesday: one block of four days; from Tuesday on it is two blocks.
    auto bridged = arvelo::vacationCompletenessForSchoolYear(
        Json(2031), parse(R"(["2031-08-01", "2031-08-04", "2031-08-05", "2031-08-06"])"));
    EXPECT_TRUE(bridged.groups.at("summerStart"));
    auto split = arvelo::vacationCompletenessForSchoolYear(
        Json(2031), parse(R"(["2031-08-01", "2031-08-05", "2031-08-06", "2031-08-07"])"));
    // The blocks hold one and three dates, both under the minimum of four for the summer start.
    EXPECT_FALSE(split.groups.at("summerStart"));
}

TEST(VacationCompleteness, DatesAndEventsTogether) {
    // Summer start as dates, the rest as events.
    Json events = completeEvents2031();
    // Takes out the summer start, leaving a gap that the dates below have to fill.
    events.erase(0);
    Json dates = Json(daysFrom("2031-08-01", "2031-08-06"));
    EXPECT_TRUE(arvelo::vacationCompletenessForSchoolYear(Json("2031"), dates, events).complete);
    // The counter-check: without the dates the same events are incomplete, so the success above
    // does rest on both sources together.
    EXPECT_FALSE(arvelo::vacationCompletenessForSchoolYear(Json("2031"), Json::array(), events).complete);

    std::vector<arvelo::VacationBlock> typedEvents;
    for (const auto& event : events) typedEvents.push_back({event["start"].get<std::string>(), event["end"].get<std::string>()});
    EXPECT_TRUE(arvelo::vacationCompletenessForSchoolYear(2031, daysFrom("2031-08-01", "2031-08-06"), typedEvents)
                    .complete);
}

TEST(VacationCompleteness, ResultRecord) {
    auto complete = arvelo::vacationCompletenessForSchoolYear(Json(2031), Json::array(), completeEvents2031());
    EXPECT_EQ(arvelo::toJson(complete), parse(R"({"complete": true, "missingGroups": [], "groups": {
        "summerStart": true, "autumn": true, "christmas": true, "winter": true, "easter": true, "summerEnd": true}})"));

    // The labels follow the course of the school year and not the alphabet; the list is compared
    // in order.
    const Json nothing = parse(R"({"complete": false, "missingGroups": ["Sommerferien zum Schuljahresbeginn",
        "Herbstferien", "Weihnachtsferien", "Halbjahres-/Winterferien", "Osterferien",
        "Sommerferien zum Schuljahresende"], "groups": {"summerStart": false, "autumn": false, "christmas": false,
        "winter": false, "easter": false, "summerEnd": false}})");
    EXPECT_EQ(arvelo::toJson(arvelo::vacationCompletenessForSchoolYear(Json(2031), Json::array())), nothing);
    // Arguments that are not lists are treated like empty ones instead of raising an error.
    EXPECT_EQ(arvelo::toJson(arvelo::vacationCompletenessForSchoolYear(Json(2031), Json("x"), Json(5))), nothing);
    // Without a usable year there are no windows to fill.
    for (const char* year : {R"("abc")", "2031.5", "null"}) {
        // The events passed here would complete 2031, so an empty result shows that the unusable
        // year alone decides.
        EXPECT_EQ(arvelo::toJson(arvelo::vacationCompletenessForSchoolYear(parse(year), Json::array(),
                                                                           completeEvents2031())),
                  nothing)
            << year;
    }
}

}  // namespace
