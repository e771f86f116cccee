/*
 * Exercises the date, clock, break, rounding and grouping helpers with literal inputs and exact
 * expected results. The tests share no state; the larger ones walk a local table in one loop and
 * stream the input so that a failing row can be told from the others. Dates travel as YYYY-MM-DD
 * text, and input that cannot be used comes back as an empty string, an empty list, nullopt or
 * zero. The month lookups also take a small JSON record, whose schoolYearStart decides the
 * calendar year that a month key falls in.
 */
#include <gtest/gtest.h>

#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"

using namespace arvelo;

TEST(Dates, ValidityAndArithmetic) {
    for (const char* valid : {"2028-02-29", "2026-12-31", "0001-01-01"}) EXPECT_TRUE(isValidIsoDate(valid)) << valid;
    // 2027 is no leap year, so its 29 February is refused while that of 2028 passes. The other
    // entries break a day range or the strict form: padding, four-digit year, hyphens, nothing
    // after the day.
    for (const char* invalid : {"2027-02-29", "2026-1-01", "2026-01-32", "26-01-01", "2026/01/01", "", "2026-01-01x"}) {
        EXPECT_FALSE(isValidIsoDate(invalid)) << invalid;
    }
    EXPECT_EQ(addDays("2026-12-31", 1), "2027-01-01");
    EXPECT_EQ(addDays("2028-03-01", -1), "2028-02-29");
    EXPECT_EQ(addDays("nope", 1), "");
    // The count is second date minus first, so going back from the 20th to the 16th gives -4, not
    // 4.
    EXPECT_EQ(daysBetween("2031-10-17", "2031-10-20"), 3);
    EXPECT_EQ(daysBetween("2026-10-20", "2026-10-16"), -4);
}

TEST(Dates, WrittenWithFourDigitYearsAndTwoDigitMonthsAndDays) {
    struct Case {
        int year, month, day;
        const char* text;
    } cases[] = {
        {0, 1, 1, "0000-01-01"},   {7, 9, 9, "0007-09-09"},      {999, 12, 31, "0999-12-31"},
        {2026, 10, 5, "2026-10-05"}, {9999, 12, 31, "9999-12-31"}, {2027, 2, 29, ""},
        {10000, 1, 1, ""},         {-1, 12, 31, ""},
    };
    // Padding must hold for small years too, since 7 becomes 0007. Years -1 and 10000 have no
    // four-digit form and give the same empty text as a day that does not exist.
    for (const Case& c : cases) EXPECT_EQ(isoDate(c.year, c.month, c.day), c.text) << c.year << "-" << c.month;
    // Arithmetic keeps to the same range: stepping outside 0000 to 9999 yields an empty string,
    // not a five-digit or negative year.
    EXPECT_EQ(addDays("0000-01-01", -1), "");
    EXPECT_EQ(addDays("9999-12-31", 1), "");
    EXPECT_EQ(addDays("0999-12-31", 1), "1000-01-01");
}

TEST(Dates, WeekdaysAndIsoWeeks) {
    struct Case {
        const char* date;
        int weekday;
        const char* label;
        int week;
    } cases[] = {
        {"2026-01-01", 4, "Do", 1},  {"2027-01-01", 5, "Fr", 53}, {"2027-01-03", 0, "So", 53},
        {"2027-01-04", 1, "Mo", 1},  {"2026-08-13", 4, "Do", 33}, {"2024-12-30", 1, "Mo", 1},
        {"2021-01-03", 0, "So", 53}, {"2026-12-28", 1, "Mo", 53},
    };
    // Weekdays count from Sunday as 0. An ISO week belongs to the year that holds its Thursday, so
    // Friday 2027-01-01 still lies in week 53 of 2026, while Monday 2024-12-30 already opens week
    // 1 of 2025.
    for (const auto& c : cases) {
        EXPECT_EQ(weekdayNumber(c.date), c.weekday) << c.date;
        EXPECT_EQ(weekdayLabel(c.date), c.label) << c.date;
        EXPECT_EQ(isoWeekNumber(c.date), c.week) << c.date;
    }
    EXPECT_TRUE(isWeekend("2026-08-15"));
    EXPECT_FALSE(isWeekend("2026-08-14"));
}

TEST(Dates, MonthsOfTheSchoolYear) {
    EXPECT_EQ(getMonthDates(2028, 2).size(), 29u);
    EXPECT_EQ(getMonthDates(2027, 2).size(), 28u);
    EXPECT_EQ(getMonthDates(2026, 8).front(), "2026-08-01");
    EXPECT_EQ(getMonthDates(2026, 8).back(), "2026-08-31");
    EXPECT_TRUE(getMonthDates(2026, 13).empty());

    Json state = {{"schoolYearStart", 2026}};
    // The span runs from August of the start year to August of the next, so that month occurs
    // twice: "august" is 2026 here and "august2" is 2027.
    auto august2 = getMonthMeta(state, "august2");
    EXPECT_EQ(august2.year, 2027);
    EXPECT_EQ(august2.month, 8);
    // An unknown key falls back to the first month without an error. A caller that has to notice a
    // bad key must compare the returned key with its own.
    auto unknown = getMonthMeta(state, "brumaire");
    EXPECT_EQ(unknown.key, "august");
    EXPECT_EQ(unknown.year, 2026);
    EXPECT_EQ(monthKeyForDate("2026-08-05", 2026), "august");
    EXPECT_EQ(monthKeyForDate("2027-08-05", 2026), "august2");
    EXPECT_EQ(monthKeyForDate("2027-09-01", 2026), std::nullopt);
    // February lies in the second calendar year, so a start in 2027 leads to 2028, a leap year.
    EXPECT_EQ(monthEndDate(Json{{"schoolYearStart", 2027}}, "februar"), "2028-02-29");

    EXPECT_TRUE(isWithinSchoolYear("2026-08-01", 2026));
    EXPECT_TRUE(isWithinSchoolYear("2027-08-31", 2026));
    EXPECT_FALSE(isWithinSchoolYear("2027-09-01", 2026));
    EXPECT_FALSE(isWithinSchoolYear("2026-07-31", 2026));
}

TEST(Dates, SchoolYearBoundsAtTheEndsOfTheYears) {
    // A bound outside the four-digit years is no date: the lower one then admits every date, the upper one none.
    struct Case {
        const char* date;
        int startYear;
        bool within;
    } cases[] = {
        {"2026-12-31", 2026, true},  {"2027-01-01", 2026, true},  {"2028-01-01", 2026, false},
        {"2025-12-31", 2026, false}, {"0000-08-31", -1, true},    {"0000-09-01", -1, false},
        {"0000-01-01", -2, false},   {"9998-08-01", 9998, true},  {"9999-08-31", 9998, true},
        {"9999-08-01", 9999, false}, {"9999-12-31", 9999, false}, {"2026-02-30", 2025, false},
        {"2026-8-01", 2026, false},
    };
    // Start 9998 covers 9998-08-01 to 9999-08-31; start 9999 would end in year 10000, so nothing
    // lies within it. The last two rows show why validity is checked besides the bounds: as plain
    // text, 2026-02-30 sorts inside school year 2025 and 2026-8-01 inside 2026.
    for (const auto& c : cases) EXPECT_EQ(isWithinSchoolYear(c.date, c.startYear), c.within) << c.date << " " << c.startYear;
}

TEST(Dates, InstantsToDates) {
    EXPECT_EQ(toIsoDate(Json("2026-10-05T23:30:00.000Z")), "2026-10-05");
    EXPECT_EQ(toIsoDate(Json("2026-10-05T23:30:00+02:00")), "2026-10-05");
    // The offset is applied before the day is cut off, so the result is the UTC date: 01:30 at
    // +02:00 is 23:30 on the day before.
    EXPECT_EQ(toIsoDate(Json("2026-10-06T01:30:00+02:00")), "2026-10-05");
    EXPECT_EQ(toIsoDate(Json(0)), "1970-01-01");
    // A number counts from the start of 1970. Values below zero must round down to the previous
    // day; a division that truncates would give 1970-01-01.
    EXPECT_EQ(toIsoDate(Json(-1)), "1969-12-31");
    EXPECT_EQ(toIsoDate(Json("2026-10-05")), "2026-10-05");
    EXPECT_EQ(toIsoDate(Json("gestern")), "");
}

TEST(Times, ParsingAndDurations) {
    struct Case {
        Json value;
        std::optional<int> minutes;
    } cases[] = {
        {"07:05", 425}, {"00:00", 0}, {"23:59", 1439}, {"7:05", std::nullopt}, {"24:00", std::nullopt},
        {"12:60", std::nullopt}, {"", std::nullopt}, {Json(425), std::nullopt}, {"07:05:00", std::nullopt},
    };
    // 07:05 is 7 * 60 + 5 = 425, and 1439 is the highest result, as 24:00 is refused. The JSON
    // number 425 is refused as well, because only text is read as a time.
    for (const auto& c : cases) EXPECT_EQ(timeToMinutes(c.value), c.minutes) << c.value;

    // Results are clamped to one day, 0 to 1439 minutes, and fractions are rounded: 425.5 becomes
    // 426, which is 07:06.
    EXPECT_EQ(minutesToTime(1500), "23:59");
    EXPECT_EQ(minutesToTime(-5), "00:00");
    EXPECT_EQ(minutesToTime(425.5), "07:06");

    // The span of 390 minutes less a pause of 30 leaves 360, or 6 hours. A reversed pair, a pause
    // longer than the span or an absent end gives 0, so sums are not pulled down.
    EXPECT_DOUBLE_EQ(durationHours("08:00", "14:30", 30), 6);
    EXPECT_DOUBLE_EQ(durationHours("14:30", "08:00", 0), 0);
    EXPECT_DOUBLE_EQ(durationHours("08:00", "09:00", 90), 0);
    // A negative pause counts as none; subtracting it would lengthen the hour to 1.5.
    EXPECT_DOUBLE_EQ(durationHours("08:00", "09:00", -30), 1);
    EXPECT_DOUBLE_EQ(durationHours("08:00", "", 0), 0);
}

TEST(Breaks, LegalRuleAndWorkPhases) {
    struct Legal {
        double minutes;
        int pause;
    } legal[] = {{0, 0}, {360, 0}, {361, 30}, {540, 30}, {541, 45}};
    // The thresholds are exclusive: exactly 360 minutes owe nothing and exactly 540 still owe 30.
    for (const auto& c : legal) EXPECT_EQ(legalBreakMinutes(c.minutes), c.pause) << c.minutes;
    EXPECT_EQ(automaticPauseMinutes("07:00", "13:01"), 30);
    EXPECT_EQ(automaticPauseMinutes("13:00", "07:00"), 0);

    struct Plan {
        std::vector<Interval> intervals;
        double work;
        BreakDetails expected;
    } plans[] = {
        // A 10-minute gap is no break: one phase of 480 minutes.
        {{{420, 810}, {820, 900}}, 470, {0, 30, 30}},
        // A 15-minute gap is a break: phases of 390 and 75 minutes.
        {{{420, 810}, {825, 900}}, 465, {15, 30, 30}},
        // A long break late in the day cannot cover the long phase before it.
        {{{420, 830}, {900, 960}}, 470, {70, 30, 30}},
        // Short phases, but the day's total still owes a break.
        {{{420, 720}, {735, 1000}}, 565, {15, 0, 30}},
        {{}, 0, {0, 0, 0}},
    };
    // In each row the automatic break equals the larger of the timing break and the day's legal
    // break less existing breaks. In the fourth plan the phases are 300 and 265 minutes, so timing
    // asks for 0; their total of 565 owes 45, and 45 - 15 leaves 30.
    for (const auto& p : plans) {
        auto got = breakDetailsForMergedIntervals(p.intervals, p.work);
        EXPECT_EQ(got.existingBreakMinutes, p.expected.existingBreakMinutes) << p.work;
        EXPECT_EQ(got.timingBreakMinutes, p.expected.timingBreakMinutes) << p.work;
        EXPECT_EQ(got.automaticBreakMinutes, p.expected.automaticBreakMinutes) << p.work;
    }
}

TEST(Format, RoundingHoursAndDates) {
    struct Round {
        Json value;
        double expected;
    } rounds[] = {
        {1.005, 1.01}, {-1.005, -1}, {"", 0}, {nullptr, 0}, {false, 0}, {2.675, 2.68}, {0.125, 0.13},
        {-0.125, -0.12}, {5.855, 5.86}, {"3.14159", 3.14}, {"abc", 0}, {1234.5, 1234.5},
    };
    // Halves go towards positive infinity, so 0.125 becomes 0.13 but -0.125 becomes -0.12. A
    // double holds 1.005 and 2.675 slightly below the decimal value, yet both must round up, which
    // a plain multiply and round does not ensure.
    for (const auto& c : rounds) EXPECT_DOUBLE_EQ(round2(c.value), c.expected) << c.value;

    struct Text {
        Json value;
        const char* text;
    } texts[] = {
        {0, "0,00 h"}, {7.5, "7,50 h"}, {1234.5, "1.234,50 h"}, {-2.25, "-2,25 h"}, {"", "0,00 h"},
        {1234567.891, "1.234.567,89 h"}, {-0.001, "0,00 h"}, {999.999, "1.000,00 h"}, {100, "100,00 h"},
    };
    // Rounding comes before grouping and before the sign is chosen: 999.999 gains a thousands
    // point, and -0.001 loses its minus.
    for (const auto& c : texts) EXPECT_EQ(formatHours(c.value), c.text) << c.value;

    EXPECT_EQ(formatDate("2026-08-01"), "1.8.2026");
    EXPECT_EQ(formatDate("2026-12-24"), "24.12.2026");
    EXPECT_EQ(formatDate("kein Datum"), "");
}

TEST(Format, CountsTakeTheSingularForExactlyOne) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1, "1 Tag"},      {0, "0 Tage"},      {2, "2 Tage"},   {1.5, "1,5 Tage"}, {0.5, "0,5 Tage"},
        {11, "11 Tage"},   {21, "21 Tage"},    {0.1, "0,1 Tage"},
        {1.004, "1 Tag"},  // written as "1", so read as one
        {1.01, "1,01 Tage"},
    };
    // countText gets the written number, so the noun agrees with what is displayed. The whole text
    // is compared, not its last digit: 21 stays plural.
    for (const Case& c : cases) EXPECT_EQ(countText(formatPlainNumber(c.value), "Tag", "Tage"), c.text) << c.value;
    // The words after the number are taken whole, so a verb can agree with the count.
    EXPECT_EQ(countText("1", "Tag fehlt", "Tage fehlen"), "1 Tag fehlt");
    EXPECT_EQ(countText("3", "Tag fehlt", "Tage fehlen"), "3 Tage fehlen");
}

TEST(Blocks, WeekendGapsKeepABlockTogether) {
    std::vector<std::string> autumn;
    // Starting at 12 keeps every day at two digits, so to_string needs no padding.
    for (int d = 12; d <= 24; ++d) autumn.push_back("2026-10-" + std::to_string(d));
    EXPECT_EQ(groupContiguousDates(autumn).size(), 1u);

    // The input is unsorted and holds a duplicate and an invalid item, which are dropped. Friday
    // the 16th and Tuesday the 20th stay apart because Monday the 19th, a weekday, is absent.
    auto split = groupContiguousDates({"2026-10-20", "2026-10-16", "2026-10-16", "invalid"});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], std::vector<std::string>{"2026-10-16"});
    EXPECT_EQ(split[1], std::vector<std::string>{"2026-10-20"});

    // A Friday and the following Monday: only the weekend lies between them, so they form one
    // block.
    auto weekend = groupContiguousDates({"2031-10-17", "2031-10-20"});
    EXPECT_EQ(weekend.size(), 1u);
}
