/*
 * Checks how stored contract periods are repaired, looked up by date and turned into weekly hours,
 * daily hours and workdays, and how the accounting frame of a school year and its dates follow
 * from vacations, holidays and periods. Most tests build a state from the two helpers below, then
 * run a table of cases and print the case's date or name on failure. Dates are ISO text, so
 * comparing strings compares days. The last tests work on bare lists of periods without a state.
 */
#include "arvelo/contracts.hpp"

#include <gtest/gtest.h>

#include "arvelo/dates.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"

namespace arvelo {
namespace {

// Appends both end dates and the days between them. The loop compares text, which gives date order
// just for the form YYYY-MM-DD; a start after the end adds nothing.
void addRange(Json& list, const std::string& from, const std::string& to) {
    for (std::string date = from; date <= to; date = addDays(date, 1)) list.push_back(date);
}

// School year 2026/2027 with the vacation blocks that matter here and Lower Saxony's holidays.
Json schoolYear2026(Json contractPeriods = Json::array(), Json profile = Json::object()) {
    Json vacations = Json::array();
    addRange(vacations, "2026-08-01", "2026-08-12");
    addRange(vacations, "2026-10-12", "2026-10-24");
    addRange(vacations, "2026-12-23", "2027-01-09");
    addRange(vacations, "2027-07-08", "2027-08-18");
    Json holidays = {"2026-10-03", "2026-10-31", "2026-12-24", "2026-12-25", "2026-12-26", "2026-12-31",
                     "2027-01-01", "2027-03-26", "2027-03-29", "2027-05-01", "2027-05-06", "2027-05-17"};
    // Blank text and an empty list stand for values not set. The given profile is laid over these
    // defaults key by key, so a test that passes contractHours alone still has no declared days
    // and no chosen weekdays.
    Json base = {{"contractHours", ""}, {"workDays", ""}, {"workWeekdays", Json::array()}};
    base.update(profile);
    return {{"schoolYearStart", 2026},
            {"profile", base},
            {"contractPeriods", std::move(contractPeriods)},
            {"vacations", std::move(vacations)},
            {"holidays", std::move(holidays)}};
}

// The label doubles as id, so a lookup result can be recognised by its label. An empty from means
// no start and an empty to means open-ended. Hours are JSON, so a test can also pass text or null.
Json period(const std::string& label, const std::string& from, const std::string& to, Json hours,
            Json weekdays = {1, 2, 3, 4, 5}) {
    return {{"id", label}, {"label", label}, {"validFrom", from}, {"validTo", to}, {"hoursPerWeek", hours},
            {"workWeekdays", weekdays}};
}

// Lookups return a null pointer when no period fits; the dash lets a case table state that as
// plain text.
std::string labelOf(const Json* found) { return found ? found->at("label").get<std::string>() : "-"; }

// ---------------------------------------------------------------- normal form

TEST(NormalizeContractPeriods, RepairsEachFieldAndKeepsUnknownKeys) {
    // Gives out ids with a running number, so the ids expected below show in which order the
    // records asked for a new one.
    SequentialIdSource ids;
    Json stored = Json::array({
        {{"id", "  a  "}, {"label", "Vertrag 1"}, {"note", "bleibt"}, {"validFrom", "2026-08-14"},
         {"validTo", "2026-02-30"}, {"hoursPerWeek", "29.25"}, {"workWeekdays", {"3", 1, 1, 6, 2.5, 0, true, 5}}},
        {{"id", "a"}, {"validFrom", "14.08.2026"}, {"validTo", 20261001}, {"hoursPerWeek", -4},
         {"workWeekdays", Json::array()}},
        "kein Datensatz",
        {{"id", 0}, {"hoursPerWeek", "viel"}, {"workWeekdays", "1,2"}},
    });
    // Supplies the weekdays for records without usable ones; {4, 2, 2} comes out sorted and
    // without the duplicate as {2, 4}.
    Json profile = {{"workDays", 2}, {"workWeekdays", {4, 2, 2}}};

    Json result = normalizeContractPeriods(stored, profile, ids);

    ASSERT_EQ(result.size(), 4u);
    // The id is trimmed, and 30 February is no real day, so the end becomes empty. Of the weekdays
    // the text "3" counts as 3, the repeated 1 stays once, and 6, 2.5 and 0 are dropped, which
    // leaves 1, 3, 5.
    EXPECT_EQ(result[0],
              (Json{{"id", "a"}, {"label", "Vertrag 1"}, {"note", "bleibt"}, {"validFrom", "2026-08-14"},
                    {"validTo", ""}, {"hoursPerWeek", 29.25}, {"workWeekdays", {1, 3, 5}}}));
    // Its id "a" equals the trimmed id of the first record, so it gets a new one. A date in German
    // form and a date given as a number both become empty, and negative hours become 0.
    EXPECT_EQ(result[1], (Json{{"id", "00000000-0000-4000-8000-000000000001"}, {"validFrom", ""}, {"validTo", ""},
                               {"hoursPerWeek", 0}, {"workWeekdays", {2, 4}}}));
    // The bare text in the list is not dropped: it turns into an empty period, so the list keeps
    // its length and positions.
    EXPECT_EQ(result[2], (Json{{"id", "00000000-0000-4000-8000-000000000002"}, {"validFrom", ""}, {"validTo", ""},
                               {"hoursPerWeek", 0}, {"workWeekdays", {2, 4}}}));
    // The number 0 is no usable id, so this is the third record to be given one. Weekdays written
    // as one text are no list and fall back to the profile.
    EXPECT_EQ(result[3]["id"], "00000000-0000-4000-8000-000000000003");
    EXPECT_EQ(result[3]["hoursPerWeek"], 0);
    EXPECT_EQ(result[3]["workWeekdays"], (Json{2, 4}));
    // Whole hours go out as integers, so they print without ".0".
    EXPECT_EQ(normalizeContractPeriods(Json::array({{{"hoursPerWeek", "27"}}}), profile, ids)[0]["hoursPerWeek"].dump(),
              "27");
}

// The record under test is empty, so its weekdays come from the profile alone. Chosen weekdays win
// over the declared number, five declared days mean Monday to Friday, and a number such as 3 gives
// no weekdays because it does not say which ones.
TEST(NormalizeContractPeriods, FallbackWeekdaysFollowTheProfile) {
    struct Case {
        const char* name;
        Json profile;
        Json weekdays;
    };
    const Case cases[] = {
        {"chosen weekdays", {{"workDays", 2}, {"workWeekdays", {5, 1}}}, {1, 5}},
        {"five declared days", {{"workDays", 5}, {"workWeekdays", Json::array()}}, {1, 2, 3, 4, 5}},
        {"five declared as text", {{"workDays", "5"}}, {1, 2, 3, 4, 5}},
        {"days not set", {{"workDays", ""}, {"workWeekdays", Json::array()}}, Json::array()},
        {"three declared days", {{"workDays", 3}}, Json::array()},
        {"profile not a record", Json("x"), Json::array()},
    };
    for (const auto& c : cases) {
        SequentialIdSource ids;
        Json result = normalizeContractPeriods(Json::array({Json::object()}), c.profile, ids);
        EXPECT_EQ(result[0]["workWeekdays"], c.weekdays) << c.name;
    }
}

TEST(NormalizeContractPeriods, ListThatIsNotAListBecomesEmpty) {
    SequentialIdSource ids;
    EXPECT_EQ(normalizeContractPeriods(Json::object(), Json::object(), ids), Json::array());
    EXPECT_EQ(normalizeContractPeriods(nullptr, Json::object(), ids), Json::array());
}

// ---------------------------------------------------------------- coverage and lookup

TEST(ContractPeriodCoverage, EndDateAndCoverage) {
    // Four shapes of period: both dates set, open end, no start, and an end before the start.
    Json closed = period("A", "2026-08-14", "2026-09-30", 29.25);
    Json open = period("B", "2026-10-01", "", 27);
    Json undated = period("C", "", "2026-12-31", 10);
    Json inverted = period("D", "2026-10-10", "2026-10-01", 10);

    EXPECT_EQ(contractPeriodEndDate(closed), "2026-09-30");
    // An open end is written as the last four-digit-year date, so it can be compared as text like
    // a real end date. An end that is no date is treated the same way.
    EXPECT_EQ(contractPeriodEndDate(open), "9999-12-31");
    EXPECT_EQ(contractPeriodEndDate(period("E", "2026-10-01", "kaputt", 1)), "9999-12-31");

    struct Case {
        // A reference to the periods above, so these must stay in scope as long as the table is
        // used.
        const Json& period;
        const char* date;
        bool covered;
    };
    // Start and end day are both covered. A period without a start covers nothing, even before its
    // end, and an inverted one does not cover 5 October although that day lies between its two
    // dates. An empty date is not covered even by an open period.
    const Case cases[] = {
        {closed, "2026-08-13", false}, {closed, "2026-08-14", true},  {closed, "2026-09-30", true},
        {closed, "2026-10-01", false}, {open, "2030-01-07", true},    {open, "2026-09-30", false},
        {undated, "2026-09-01", false}, {inverted, "2026-10-05", false}, {open, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contractPeriodCoversDate(c.period, c.date), c.covered)
            << c.period["label"] << " " << c.date;
    }
}

TEST(ContractPeriodLookup, ExactCarriedForwardAndNone) {
    // Out of order on purpose: carrying forward goes by start date, not list position.
    Json state = schoolYear2026(Json::array({
        period("Zweiter", "2026-10-15", "2027-07-31", 18, {1, 2, 3}),
        period("Erster", "2026-08-14", "2026-09-30", 29.25),
        period("Ohne Beginn", "", "2026-08-10", 40),
    }));
    // Here exact is the period that covers the date, nearest the one already ended that is carried
    // forward, and forDate takes exact if there is one and nearest otherwise. On 5 October, in the
    // gap between the two, exact is missing and Erster is carried. On 15 October nearest still
    // names Erster, but Zweiter covers the day and wins.
    struct Case {
        const char* date;
        const char* exact;
        const char* nearest;
        const char* forDate;
    };
    const Case cases[] = {
        {"2026-08-13", "-", "-", "-"},
        {"2026-08-14", "Erster", "-", "Erster"},
        {"2026-09-30", "Erster", "-", "Erster"},  // a period's last day: not yet ended
        {"2026-10-05", "-", "Erster", "Erster"},
        {"2026-10-15", "Zweiter", "Erster", "Zweiter"},
        {"2027-08-05", "-", "Zweiter", "Zweiter"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labelOf(exactContractPeriodForDate(state, c.date)), c.exact) << c.date;
        EXPECT_EQ(labelOf(nearestContractPeriod(state, c.date)), c.nearest) << c.date;
        EXPECT_EQ(labelOf(contractPeriodForDate(state, c.date)), c.forDate) << c.date;
    }
    // The period without a start is left out here as well, although its end lies before this date.
    // The start day itself no longer counts as before the contract.
    EXPECT_EQ(firstContractStartDate(state), "2026-08-14");
    EXPECT_TRUE(isBeforeFirstContractStart(state, "2026-08-13"));
    EXPECT_FALSE(isBeforeFirstContractStart(state, "2026-08-14"));
    EXPECT_TRUE(hasAnyContractPeriod(state));
}

// On 5 October 2026 just Kurz has ended, so it is the nearest. On 10 January 2027 the three have
// ended: Lang ended last but started first and loses, and of the two that start on 1 September the
// later one in the list is taken.
TEST(ContractPeriodLookup, CarriedForwardFromTheLatestStartThenTheLaterStored) {
    Json state = schoolYear2026(Json::array({
        period("Lang", "2026-08-14", "2026-12-31", 30),
        period("Kurz", "2026-09-01", "2026-09-30", 20),
        period("Kurz, später angelegt", "2026-09-01", "2026-10-31", 25),
    }));
    struct Case {
        const char* date;
        const char* nearest;
    };
    // The latest start wins even when an earlier one ended later; of equal starts the one stored later.
    for (const Case& c : {Case{"2026-10-05", "Kurz"}, Case{"2027-01-10", "Kurz, später angelegt"}}) {
        EXPECT_EQ(labelOf(nearestContractPeriod(state, c.date)), c.nearest) << c.date;
    }
    // A covering period goes before a carried one: Lang and the second short period both cover
    // this day, and Lang stands first in the list.
    EXPECT_EQ(labelOf(contractPeriodForDate(state, "2026-10-05")), "Lang");
    EXPECT_EQ(contractHoursForDate(state, "2027-01-10"), 25);
}

// Of several periods covering a date the first in the list wins, whatever their start dates. On 15
// September both cover and the 20 hours of the first apply; on 20 August the first has not begun,
// so the second gives 30.
TEST(ContractPeriodLookup, OverlapIsDecidedByListOrder) {
    Json state = schoolYear2026(Json::array({
        period("Später angelegt", "2026-09-01", "", 20),
        period("Früher angelegt", "2026-08-14", "", 30),
    }));
    EXPECT_EQ(labelOf(exactContractPeriodForDate(state, "2026-09-15")), "Später angelegt");
    EXPECT_EQ(contractHoursForDate(state, "2026-09-15"), 20);
    EXPECT_EQ(contractHoursForDate(state, "2026-08-20"), 30);
}

TEST(ContractPeriodLookup, PeriodsWithoutStartTakePartInNothing) {
    // An empty list, a list whose one period has no start, and a value that is no list must behave
    // alike: no first start, no date that counts as before it, no period found, and the profile's
    // 19.5 hours in force.
    for (const Json& contracts : {Json::array(), Json::array({period("Ohne Beginn", "", "2027-07-31", 40)}),
                                  Json("keine Liste")}) {
        Json state = schoolYear2026(contracts, {{"contractHours", 19.5}});
        EXPECT_FALSE(hasAnyContractPeriod(state)) << contracts;
        EXPECT_EQ(firstContractStartDate(state), std::nullopt) << contracts;
        EXPECT_FALSE(isBeforeFirstContractStart(state, "2020-01-01")) << contracts;
        EXPECT_EQ(contractPeriodForDate(state, "2026-09-15"), nullptr) << contracts;
        EXPECT_EQ(contractHoursForDate(state, "2026-09-15"), 19.5) << contracts;
    }
}

// ---------------------------------------------------------------- hours and weekdays

TEST(ContractHours, WeeklyAndDailyHoursAcrossPeriods) {
    Json state = schoolYear2026(Json::array({
                                    period("Vertrag 1", "2026-08-14", "2026-09-30", 29.25),
                                    period("Vertrag 2", "2026-10-01", "", 27),
                                }),
                                {{"contractHours", 40}});
    // Daily hours are the weekly hours divided by the workdays of the week: 29.25 / 5 = 5.85 and
    // 27 / 5 = 5.4. The 40 hours of the profile apply when no date is given, 40 / 5 = 8, but not
    // before the first contract, where the result is 0.
    struct Case {
        const char* date;
        double weekly;
        double daily;
    };
    const Case cases[] = {
        {"2026-08-13", 0, 0},       {"2026-09-15", 29.25, 5.85}, {"2026-09-30", 29.25, 5.85},
        {"2026-10-01", 27, 5.4},    {"2030-01-07", 27, 5.4},
        {"", 40, 8},  // no date: the profile's hours
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(contractHoursForDate(state, c.date), c.weekly) << c.date;
        EXPECT_DOUBLE_EQ(dailyContractHours(state, c.date), c.daily) << c.date;
    }
}

// In the gap and after the last end, hours and weekdays are carried over together from the same
// period. In August 2027 that is 18 hours over Monday to Wednesday, so 18 / 3 = 6 hours a day.
TEST(ContractHours, GapAndTailCarryTheMostRecentlyEndedPeriod) {
    Json state = schoolYear2026(Json::array({
        period("Erster", "2026-08-14", "2026-09-30", 29.25),
        period("Zweiter", "2026-10-15", "2027-07-31", 18, {1, 2, 3}),
    }));
    EXPECT_EQ(contractHoursForDate(state, "2026-10-05"), 29.25);
    EXPECT_EQ(regularWorkweekDays(state, "2026-10-05"), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(contractHoursForDate(state, "2027-08-05"), 18);
    EXPECT_EQ(regularWorkweekDays(state, "2027-08-05"), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(dailyContractHours(state, "2027-08-05"), 6);
}

TEST(ContractHours, StoredValuesAreReadLeniently) {
    struct Case {
        Json hours;
        double weekly;
    };
    // Number text is read as a number; negative, blank, unreadable and null values count as 0.
    const Case cases[] = {{"29.25", 29.25}, {-5, 0}, {"", 0}, {"abc", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        // The profile's 40 hours show that an unusable value in a period gives 0 and does not fall
        // back to the profile.
        Json state = schoolYear2026(Json::array({period("V", "2026-08-14", "", c.hours)}), {{"contractHours", 40}});
        EXPECT_EQ(contractHoursForDate(state, "2026-09-15"), c.weekly) << c.hours;
    }
    for (const auto& c : cases) {
        // With no period the same values are read from the profile, under the same rules.
        Json state = schoolYear2026(Json::array(), {{"contractHours", c.hours}});
        EXPECT_EQ(contractHoursForDate(state, "2026-09-15"), c.weekly) << c.hours;
    }
}

TEST(RegularWorkdays, ProfileFallbacks) {
    struct Case {
        const char* name;
        Json profile;
        std::vector<int> weekdays;
        // The number of days used as divisor for daily hours. It can be known while the weekdays
        // are not: three declared days without a choice give an empty list but 3 here, and that
        // state is reported as missing configuration.
        double daysPerWeek;
        bool configurationMissing;
    };
    // Chosen weekdays set both list and number, and values outside the week are dropped: {3, 1, 9}
    // becomes {1, 3} with 2 days. Blank, zero or unreadable declarations count as a full week of
    // five days.
    const Case cases[] = {
        {"nothing declared", {{"workDays", ""}}, {1, 2, 3, 4, 5}, 5, false},
        {"three days, none chosen", {{"workDays", 3}}, {}, 3, true},
        {"three days as text", {{"workDays", "3"}}, {}, 3, true},
        {"chosen weekdays win", {{"workDays", 2}, {"workWeekdays", {3, 1, 9}}}, {1, 3}, 2, false},
        {"five declared", {{"workDays", 5}}, {1, 2, 3, 4, 5}, 5, false},
        {"zero declared", {{"workDays", 0}}, {1, 2, 3, 4, 5}, 5, false},
        {"not a number", {{"workDays", "viele"}}, {1, 2, 3, 4, 5}, 5, false},
        {"more than five", {{"workDays", 6}}, {}, 6, false},
    };
    for (const auto& c : cases) {
        Json state = schoolYear2026(Json::array(), c.profile);
        EXPECT_EQ(regularWorkweekDays(state), c.weekdays) << c.name;
        // The state has no period, so asking with a date must give the same answer as asking
        // without one.
        EXPECT_EQ(regularWorkweekDays(state, "2026-09-15"), c.weekdays) << c.name;
        EXPECT_EQ(workDaysPerWeek(state, "2026-09-15"), c.daysPerWeek) << c.name;
        EXPECT_EQ(workdayConfigurationMissing(state), c.configurationMissing) << c.name;
    }
}

TEST(RegularWorkdays, PeriodWeekdaysComeBeforeTheProfile) {
    Json state = schoolYear2026(Json::array({
                                    period("Mo-Mi", "2026-08-14", "2026-12-31", 18, {3, 1, 2}),
                                    period("Leer", "2027-01-01", "", 18, Json::array()),
                                }),
                                {{"workDays", 3}});
    EXPECT_EQ(regularWorkweekDays(state, "2026-09-15"), (std::vector<int>{1, 2, 3}));
    // A period without weekdays falls back to the profile, which here names none.
    EXPECT_EQ(regularWorkweekDays(state, "2027-02-01"), (std::vector<int>{}));
    // No weekday is known, so the divisor is the profile's declared number: 18 / 3 = 6.
    EXPECT_DOUBLE_EQ(dailyContractHours(state, "2027-02-01"), 6);
    // The profile check ignores contract periods.
    EXPECT_TRUE(workdayConfigurationMissing(state));

    struct Case {
        const char* date;
        bool workday;
    };
    const Case cases[] = {
        {"2026-09-14", true},   // Monday
        {"2026-09-16", true},   // Wednesday
        {"2026-09-17", false},  // Thursday, not a contract weekday
        {"2026-09-19", false},  // Saturday
        {"2026-09-20", false},  // Sunday
        {"2027-02-01", false},  // no weekdays chosen anywhere
        {"kein Datum", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isRegularWorkday(state, c.date), c.workday) << c.date;
}

// ---------------------------------------------------------------- accounting frame

TEST(AccountingFrame, BuiltInCalendar2026) {
    // The year is framed by two summer blocks: the one ending on 12 August 2026 puts the first
    // school day on the 13th, and the one ending on 18 August 2027 closes the accounting.
    Json state = schoolYear2026();
    EXPECT_EQ(summerVacationEnd(state, 2026), "2026-08-12");
    EXPECT_EQ(summerVacationEnd(state, 2027), "2027-08-18");
    EXPECT_EQ(firstSchoolDayForSchoolYear(state), "2026-08-13");
    EXPECT_EQ(schoolYearAccountingEnd(state), "2027-08-18");
}

TEST(AccountingFrame, WithoutSummerBlockTheYearEndsOnAugust31) {
    Json state = schoolYear2026();
    // Replaces the default vacations, so that no block starting in the summer window is left.
    state["vacations"] = Json::array();
    addRange(state["vacations"], "2026-10-12", "2026-10-24");
    addRange(state["vacations"], "2027-06-01", "2027-06-14");  // starts one day before the window
    EXPECT_EQ(summerVacationEnd(state, 2026), "2026-08-31");
    EXPECT_EQ(summerVacationEnd(state, 2027), "2027-08-31");
    EXPECT_EQ(firstSchoolDayForSchoolYear(state), "2026-09-01");
    EXPECT_EQ(schoolYearAccountingEnd(state), "2027-08-31");
}

TEST(AccountingFrame, LongestSummerBlockWinsAndTiesGoToTheEarlierOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> blocks;
        const char* end;
    };
    // The block with the most days decides: 42 days from 8 July beat 3 days in June, and of two
    // blocks of 4 days the earlier is taken. What matters for the window is where a block starts;
    // one starting on 15 August still counts with its end on the 20th, one starting on the 16th
    // does not and leaves 31 August.
    const Case cases[] = {
        {"longer later block", {{"2027-06-20", "2027-06-22"}, {"2027-07-08", "2027-08-18"}}, "2027-08-18"},
        {"equal length", {{"2027-06-20", "2027-06-23"}, {"2027-07-10", "2027-07-13"}}, "2027-06-23"},
        {"block starting on the window's last day", {{"2027-08-15", "2027-08-20"}}, "2027-08-20"},
        {"block starting after the window", {{"2027-08-16", "2027-08-20"}}, "2027-08-31"},
    };
    for (const auto& c : cases) {
        Json state = schoolYear2026();
        state["vacations"] = Json::array();
        for (const auto& [from, to] : c.blocks) addRange(state["vacations"], from, to);
        EXPECT_EQ(summerVacationEnd(state, 2027), c.end) << c.name;
    }
}

TEST(AccountingFrame, FirstSchoolDaySkipsWeekendsHolidaysAndVacations) {
    Json state = schoolYear2026();
    state["vacations"] = Json::array();
    addRange(state["vacations"], "2026-08-01", "2026-08-13");  // ends on a Thursday
    state["vacations"].push_back("2026-08-18");                // a lone vacation day after the block
    state["holidays"] = {"2026-08-14", "2026-08-17"};          // Friday and Monday
    EXPECT_EQ(summerVacationEnd(state, 2026), "2026-08-13");   // the lone day is a block of its own
    // The search begins after the 13-day block: Friday 14 is a holiday, then the weekend, Monday
    // 17 a holiday and Tuesday 18 a vacation day, which leaves Wednesday 19.
    EXPECT_EQ(firstSchoolDayForSchoolYear(state), "2026-08-19");

    state["vacations"].erase(state["vacations"].size() - 1);
    EXPECT_EQ(firstSchoolDayForSchoolYear(state), "2026-08-18");  // past Friday, weekend and Monday
}

TEST(AccountingFrame, ExclusionReasons) {
    Json state = schoolYear2026(Json::array({period("V", "2026-09-01", "", 27)}));
    struct Case {
        const char* date;
        bool within;
        const char* reason;
    };
    // Being within the year and having a reason are separate answers: a day before the contract is
    // within the year and still excluded. An empty date is not within the year but gets no reason,
    // while an impossible date counts as outside. The year starts on 1 August here, not on the
    // first school day.
    const Case cases[] = {
        {"", false, ""},
        {"2026-07-31", false, "outside-school-year"},
        {"2026-08-01", true, "before-contract"},
        {"2026-08-31", true, "before-contract"},
        {"2026-09-01", true, ""},
        {"2027-08-18", true, ""},
        {"2027-08-19", false, "outside-school-year"},
        {"2026-13-01", false, "outside-school-year"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWithinAccountingSchoolYear(state, c.date), c.within) << c.date;
        EXPECT_EQ(entryAccountingExclusionReason(state, c.date), c.reason) << c.date;
    }
    // With no contract period there is no start to lie before, so the same 1 August is not
    // excluded.
    EXPECT_EQ(entryAccountingExclusionReason(schoolYear2026(), "2026-08-01"), "");
}

// ---------------------------------------------------------------- accounting dates

std::vector<std::string> range(const std::string& from, const std::string& to, bool weekdaysOnly = true) {
    // Both ends are included. By default weekends are left out, which matches the accounting dates
    // of a Monday to Friday week without holidays.
    std::vector<std::string> dates;
    for (std::string date = from; date <= to; date = addDays(date, 1)) {
        if (!weekdaysOnly || !isWeekend(date)) dates.push_back(date);
    }
    return dates;
}

TEST(AccountingDates, FrameOfTheSchoolYear) {
    Json state = schoolYear2026();
    // The school year touches two Augusts: this one begins on the first school day, and august2 is
    // the next calendar year's August, cut at the end of the summer vacation.
    auto august = getAccountingDates(state, getMonthMeta(state, "august"));
    EXPECT_EQ(august, range("2026-08-13", "2026-08-31"));

    auto august2 = getAccountingDates(state, getMonthMeta(state, "august2"));
    EXPECT_EQ(august2, range("2027-08-01", "2027-08-18"));

    // Vacation weekdays accrue target time.
    auto october = getAccountingDates(state, getMonthMeta(state, "oktober"));
    // The holidays on 3 and 31 October are Saturdays in 2026, so the plain weekdays up to Friday
    // 30 are the full answer.
    EXPECT_EQ(october, range("2026-10-01", "2026-10-30"));

    // Holidays do not; 24 and 31 December are Thursdays, 25 a Friday.
    std::vector<std::string> december;
    for (const auto& date : range("2026-12-01", "2026-12-31")) {
        // The holiday on 26 December needs no check here, as it is a Saturday and range has left
        // it out.
        if (date != "2026-12-24" && date != "2026-12-25" && date != "2026-12-31") december.push_back(date);
    }
    EXPECT_EQ(getAccountingDates(state, getMonthMeta(state, "dezember")), december);
}

// Weekdays are taken from the period in force on the date, not once for the month: Wednesday 9,
// Monday 14 and Wednesday 16 come from the first period, and from the 21st Fridays count, which
// gives the 25th. August lies wholly before the first start and stays empty.
TEST(AccountingDates, ContractStartAndWeekdaysOfEachDate) {
    Json state = schoolYear2026(Json::array({
        period("Mo/Mi", "2026-09-09", "2026-09-20", 10, {1, 3}),
        period("Fr", "2026-09-21", "", 5, {5}),
    }));
    auto september = getAccountingDates(state, getMonthMeta(state, "september"));
    EXPECT_EQ(september, (std::vector<std::string>{"2026-09-09", "2026-09-14", "2026-09-16", "2026-09-25"}));
    EXPECT_TRUE(getAccountingDates(state, getMonthMeta(state, "august")).empty());
}

TEST(AccountingDates, GivenDatesAreFilteredAndSorted) {
    Json state = schoolYear2026();
    std::vector<std::string> given = {"2026-09-16", "2026-09-14", "2026-09-14", "2026-09-19", "2026-10-01",
                                      "unsinn"};
    // The given dates replace the month's own: the repeated 14th stays once, Saturday 19, the day
    // in October and the text that is no date are dropped, and the rest is sorted.
    EXPECT_EQ(getAccountingDates(state, getMonthMeta(state, "september"), given),
              (std::vector<std::string>{"2026-09-14", "2026-09-16"}));
    // The month row's own calendar month bounds the dates, also for a row read from JSON.
    MonthMeta row = monthMetaFromJson(Json{{"key", "august"}, {"year", 2026}, {"month", 8}});
    EXPECT_EQ(getAccountingDates(state, row, {"2026-08-12", "2026-08-13"}), (std::vector<std::string>{"2026-08-13"}));
}

// ---------------------------------------------------------------- dated periods

TEST(NextDateAfterPeriods, ProposesTheDayAfterTheLatestEnd) {
    Json twoClosed = Json::array({period("A", "2026-08-14", "2027-01-31", 1), period("B", "2027-02-01", "2027-07-31", 1)});
    struct Case {
        const char* name;
        Json periods;
        // Proposed if no period has an end date to continue from. An empty maximum means no upper
        // limit, and an empty proposal means there is no day to offer.
        std::string fallback;
        std::string maximum;
        std::string proposal;
    };
    // The latest end, 31 July 2027, gives 1 August. A maximum of 31 July lies before that day, so
    // nothing is proposed, and nothing can follow an open-ended period. An end counts even without
    // a start, but an unreadable start with no end is not taken for an open-ended period. After
    // 9999-12-31 there is no next day.
    const Case cases[] = {
        {"after the latest end", twoClosed, "2026-08-13", "2027-08-31", "2027-08-01"},
        {"no maximum", twoClosed, "", "", "2027-08-01"},
        {"latest end reaches the maximum", twoClosed, "2026-08-13", "2027-07-31", ""},
        {"latest end past the maximum", twoClosed, "", "2027-06-30", ""},
        {"open-ended period", Json::array({period("A", "2026-08-14", "2027-01-31", 1), period("B", "2027-02-01", "", 1)}),
         "2026-08-13", "2027-08-31", ""},
        {"no dated period", Json::array({period("A", "", "", 1), period("B", "kaputt", "", 1)}), "2026-08-13",
         "2027-08-31", "2026-08-13"},
        {"empty list", Json::array(), "2026-08-01", "", "2026-08-01"},
        {"end without start", Json::array({period("A", "", "2026-09-30", 1)}), "2026-08-01", "", "2026-10-01"},
        {"end of the calendar", Json::array({period("A", "2026-08-01", "9999-12-31", 1)}), "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextDateAfterPeriods(c.periods, c.fallback, c.maximum), c.proposal) << c.name;
    }
}

TEST(FindPeriodOverlaps, PairsInStartOrder) {
    Json a = period("A", "2026-08-01", "2026-12-31", 1);
    Json b = period("B", "2026-12-31", "2027-07-31", 1);
    Json c = period("C", "2027-08-01", "2027-08-31", 1);

    // Periods are sorted by start before pairing, so A becomes the left one although B stands
    // first in the list. Sharing the single day 31 December is an overlap; B ending on 31 July and
    // C starting on 1 August is not.
    Json shared = findPeriodOverlaps(Json::array({b, a, c}));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0], (Json{{"left", a}, {"right", b}, {"overlapStart", "2026-12-31"}, {"overlapEnd", "2026-12-31"}}));

    // Without a validTo of date form a period runs open-ended; the form alone counts, not the real day.
    Json open = period("Offen", "2026-09-01", "bis Juli", 1);
    Json formOnly = period("Form", "2027-02-30", "2027-03-05", 1);
    // Pairs come ordered by the start of the left period, then of the right one, so Form stands
    // before C. An overlap runs from the later start to the earlier end, and the period without a
    // start takes no part.
    Json found = findPeriodOverlaps(Json::array({a, open, c, formOnly, period("Ohne", "", "2027-01-01", 1)}));
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> pairs;
    for (const auto& overlap : found) {
        pairs.emplace_back(overlap["left"]["label"], overlap["right"]["label"], overlap["overlapStart"],
                           overlap["overlapEnd"]);
    }
    using Row = std::tuple<std::string, std::string, std::string, std::string>;
    EXPECT_EQ(pairs, (std::vector<Row>{{"A", "Offen", "2026-09-01", "2026-12-31"},
                                       {"Offen", "Form", "2027-02-30", "2027-03-05"},
                                       {"Offen", "C", "2027-08-01", "2027-08-31"}}));

    // Same start: the shorter period sorts first and is the left one.
    Json longer = period("Lang", "2026-08-01", "2027-07-31", 1);
    Json shorter = period("Kurz", "2026-08-01", "2026-08-31", 1);
    Json sameStart = findPeriodOverlaps(Json::array({longer, shorter}));
    ASSERT_EQ(sameStart.size(), 1u);
    EXPECT_EQ(sameStart[0]["left"]["label"], "Kurz");
    EXPECT_EQ(sameStart[0]["overlapEnd"], "2026-08-31");

    EXPECT_EQ(findPeriodOverlaps(Json::array({a, c})), Json::array());
    EXPECT_EQ(findPeriodOverlaps(Json("keine Liste")), Json::array());
}

}  // namespace
}  // namespace arvelo
