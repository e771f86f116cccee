/*
 * Tests the planning, checking and entering of vacation days and the generation of suggested
 * entries, on one synthetic school year held as JSON. yearState builds and normalizes that year,
 * withEntries adds hand-made entries to it, and the functions under test take such a state and
 * return a status, a date list or a changed state. The date constants below are the shared
 * expected result: 5 + 5 + 5 + 15 workdays add up to the default entitlement of 30. Each test
 * builds its own state, so the tests can run in any order. The helpers ruleOf, entriesOn and
 * datesOf pick the parts of a result that a test compares.
 */
#include "arvelo/vacation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

using Dates = std::vector<std::string>;

// Monday to Friday of one week, so no weekend or holiday has to be skipped here.
const Dates AUTUMN = {"2026-10-12", "2026-10-13", "2026-10-14", "2026-10-15", "2026-10-16"};
// 24, 25 and 31 December and 1 January are holidays.
const Dates CHRISTMAS = {"2026-12-23", "2026-12-28", "2026-12-29", "2026-12-30", "2027-01-04"};
// Good Friday and Easter Monday are holidays.
const Dates EASTER = {"2027-03-22", "2027-03-23", "2027-03-24", "2027-03-25", "2027-03-30"};
// Starts on a Thursday and runs over 15 workdays. Shortened entitlements cut this list from its
// end, because summer is the last rule to be served.
const Dates SUMMER = {"2027-07-08", "2027-07-09", "2027-07-12", "2027-07-13", "2027-07-14",
                      "2027-07-15", "2027-07-16", "2027-07-19", "2027-07-20", "2027-07-21",
                      "2027-07-22", "2027-07-23", "2027-07-26", "2027-07-27", "2027-07-28"};

// Keeps the order of its arguments. Tests pass the vacations chronologically, so the result can be
// compared directly with sorted date lists.
Dates concat(std::initializer_list<Dates> parts) {
    Dates all;
    for (const Dates& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The zero pause makes the hours equal to the clock span: 08:00 to 13:40 is 340 minutes.
Json slot(const std::string& from, const std::string& to) {
    return {{"from", from}, {"to", to}, {"pauseMinutes", 0}};
}

// Saturday and Sunday get no key, so the timetable has no slot on weekends.
Json weekTemplate(const std::string& from, const std::string& to) {
    Json week = Json::object();
    for (const char* day : {"Mo", "Di", "Mi", "Do", "Fr"}) week[day] = slot(from, to);
    return week;
}

// 27 hours over Monday to Friday, one child planned 08:00-13:40 every school day.
Json yearState(Json vacationDays = 30, int year = 2026) {
    // Contract and timetable both begin on 1 August. The timetable ends on 31 August of the next
    // year, while the contract has an empty end and still covers the summer days expected in July.
    const std::string start = std::to_string(year) + "-08-01";
    const std::string end = std::to_string(year + 1) + "-08-31";
    // Both week tables are equal and the lead times are zero, so every school day has the same
    // slot whether its week is even or odd. A test that changes the timetable has to change both
    // tables.
    Json child = {{"id", "c1"},           {"studentId", "s1"},  {"name", "AB"},
                  {"preLeadMinutes", 0},  {"postLeadMinutes", 0},
                  {"evenWeek", weekTemplate("08:00", "13:40")}, {"oddWeek", weekTemplate("08:00", "13:40")}};
    // The extra brace level around students and contractPeriods makes each a list with one object;
    // without it the pairs would form a plain object. For children, Json::array says the same
    // explicitly.
    Json record = {
        {"schoolYearStart", year},
        {"enabledSchoolYears", {year}},
        {"profile",
         {{"students", {{{"id", "s1"}, {"name", "AB"}}}},
          {"contractHours", 27},
          {"workWeekdays", {1, 2, 3, 4, 5}},
          {"vacationDays", std::move(vacationDays)}}},
        {"contractPeriods",
         {{{"id", "k1"}, {"label", "Vertrag"}, {"validFrom", start}, {"validTo", ""}, {"hoursPerWeek", 27},
           {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"schedulePeriods",
         {{{"id", "p1"}, {"label", "Stundenplan"}, {"validFrom", start}, {"validTo", end},
           {"children", Json::array({child})}}}},
    };
    // A new id source on each call and the fixed fixture time make two calls with equal arguments
    // return equal states. Tests rely on this when they compare against a second yearState().
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

// The default id joins date and assignment, so it is unique as long as an assignment occurs once
// per date. Pass an id when a test must recognize the entry later.
Json entry(const std::string& date, const std::string& assignment, const std::string& id = "") {
    return {{"id", id.empty() ? "m-" + date + "-" + assignment : id},
            {"date", date}, {"from", ""}, {"to", ""}, {"pauseMinutes", ""}, {"activity", ""},
            {"assignment", assignment}, {"note", ""}};
}

// Adds entries to the state, each into its own month.
Json withEntries(Json state, const std::vector<Json>& added) {
    // Works on a copy of the entries. The new ones are collected under "zz", which is not a month,
    // and the normalization then sorts them into months by their dates.
    Json all = state["entries"];
    for (const Json& item : added) all["zz"].push_back(item);
    state["entries"] = normalizeEntriesForSchoolYear(state, &all);
    return state;
}

// Each group pairs a list of dates with one assignment. Listing a date in two groups puts two
// entries on that day, as the scenario with sickness and vacation on 13 October does.
Json dated(const std::vector<std::pair<Dates, std::string>>& groups) {
    std::vector<Json> entries;
    for (const auto& [dates, assignment] : groups) {
        for (const std::string& date : dates) entries.push_back(entry(date, assignment));
    }
    return entries;
}

// Returns a reference into status, so status must outlive it. The static null value gives the
// fallback a lifetime beyond the call when no rule has this kind.
const Json& ruleOf(const Json& status, const std::string& kind) {
    for (const Json& rule : status["rules"]) {
        if (rule["kind"] == kind) return rule;
    }
    static const Json none;
    return none;
}

// All entries of the state, in month order.
std::vector<Json> allEntries(const Json& state) {
    std::vector<Json> result;
    for (const auto& [key, list] : state["entries"].items()) {
        for (const Json& item : list) result.push_back(item);
    }
    return result;
}

// Keeps the stored order within the day, which lets a test check that a manual entry comes before
// an automatic one.
std::vector<Json> entriesOn(const Json& state, const std::string& date) {
    std::vector<Json> result;
    for (const Json& item : allEntries(state)) {
        if (item["date"] == date) result.push_back(item);
    }
    return result;
}

Dates datesOf(const std::vector<Json>& entries, const std::string& assignment) {
    Dates dates;
    for (const Json& item : entries) {
        if (item["assignment"] == assignment) dates.push_back(item["date"].get<std::string>());
    }
    // Sorting makes the result independent of the order of months and of entries within them. ISO
    // dates sort chronologically as text.
    std::sort(dates.begin(), dates.end());
    return dates;
}

// ---------------------------------------------------------------- status of the example year

TEST(VacationRuleStatus, ExampleYearWithoutEntriesExpectsThirtyDaysAtTheStartOfEachVacation) {
    Json status = computeVacationRuleStatus(yearState());

    // The order matters: the rules of a status are compared by index, in the order in which the
    // vacations occur in the school year.
    const std::pair<std::string, Dates> rules[] = {
        {"autumn", AUTUMN}, {"christmas", CHRISTMAS}, {"easter", EASTER}, {"summer", SUMMER}};
    // Must stop the test on failure, since the loop below indexes four rules.
    ASSERT_EQ(status["rules"].size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        const Json& rule = status["rules"][index];
        EXPECT_EQ(rule["kind"], rules[index].first);
        EXPECT_EQ(rule["status"], "missing") << rules[index].first;
        EXPECT_EQ(rule["expectedDates"], Json(rules[index].second)) << rules[index].first;
        EXPECT_EQ(rule["missingDates"], Json(rules[index].second)) << rules[index].first;
        EXPECT_EQ(rule["actualDates"], Json::array());
        EXPECT_EQ(rule["displacedDates"], Json::array());
    }
    EXPECT_EQ(status["rules"][0]["label"], "Herbstferien");
    EXPECT_EQ(status["rules"][3]["label"], "Sommerferien");
    EXPECT_EQ(status["source"]["label"], "BV_2023-04 Schulassistenz");
    // The totals count days over all four rules: 5 + 5 + 5 + 15. With no entries, all of them are
    // missing too.
    EXPECT_EQ(status["expectedTotal"], 30);
    EXPECT_EQ(status["missingTotal"], 30);
    EXPECT_EQ(status["actualTotal"], 0);
    EXPECT_EQ(status["overbookedTotal"], 0);
    EXPECT_EQ(status["status"], "missing");
    EXPECT_EQ(status["expectedDates"], Json(concat({AUTUMN, CHRISTMAS, EASTER, SUMMER})));
}

TEST(VacationDefaultDates, PlansTheExampleYear) {
    // In a year without entries the plan equals the expectedDates of the status. The next test
    // shows where the two differ.
    EXPECT_EQ(computeDefaultVacationDates(yearState()), concat({AUTUMN, CHRISTMAS, EASTER, SUMMER}));
}

TEST(VacationDefaultDates, KeepsSickDaysAndFollowsTheEntitlement) {
    // The plan ignores sickness (the status does not); flexible days and the entitlement shrink it.
    Json sick = withEntries(yearState(), dated({{{"2026-10-13"}, "Krank"}}));
    // 13 October stays in the plan even though the day is sick. The status would drop it and
    // expect 19 October instead.
    EXPECT_EQ(computeDefaultVacationDates(sick), concat({AUTUMN, CHRISTMAS, EASTER, SUMMER}));
    // The rules are served in order until the entitlement is used up: 5 of 7 days go to autumn,
    // the remaining 2 to Christmas, and Easter and summer get none.
    EXPECT_EQ(computeDefaultVacationDates(yearState(7)),
              concat({AUTUMN, {"2026-12-23", "2026-12-28"}}));
    // An empty entitlement plans nothing; it does not fall back to 30.
    EXPECT_EQ(computeDefaultVacationDates(yearState("")), Dates());
    // Two flexible days reduce the entitlement of 6 to 4, so autumn loses its Friday.
    Json flexible = withEntries(yearState(6), dated({{{"2026-09-07", "2026-09-08"}, "Urlaub flexibel"}}));
    EXPECT_EQ(computeDefaultVacationDates(flexible), Dates({"2026-10-12", "2026-10-13", "2026-10-14", "2026-10-15"}));
}

// A partial expectation: top-level keys, or "rule:KIND" with keys of that rule.
struct StatusCase {
    std::string name;
    // Kept as JSON because the entitlement may be a whole number, a fraction, a text such as "12"
    // or empty.
    Json vacationDays;
    // An array as built by dated(), or an empty array for a year without entries.
    Json entries;
    Json expected;
};

TEST(VacationRuleStatus, Scenarios) {
    // Second week of the autumn vacation: workdays inside the vacation, but not the first five
    // that the rule expects. Taking them fills displacedDates while the first week stays missing.
    const Dates late = {"2026-10-19", "2026-10-20", "2026-10-21", "2026-10-22", "2026-10-23"};
    const Dates all = concat({AUTUMN, CHRISTMAS, EASTER, SUMMER});
    // Some numbers traced: with 13 October sick, the fifth autumn day moves over the weekend to 19
    // October and the total stays 30. Two flexible days leave 28, so summer shrinks from 15 to 13.
    // A flexible day that shares its date with regular vacation is not deducted again, so 30
    // remain and one is used. With 29.5 days, 29 are expected; taking 30 overbooks by 0.5 and
    // names the last date. One day too many changes the overall status, while the summer rule
    // itself stays ok.
    const StatusCase cases[] = {
        {"sick day is skipped, the next vacation day takes its place", 30, dated({{{"2026-10-13"}, "Krank"}}),
         {{"rule:autumn",
           {{"expectedDates", {"2026-10-12", "2026-10-14", "2026-10-15", "2026-10-16", "2026-10-19"}},
            {"status", "missing"}}},
          {"expectedTotal", 30}}},
        {"vacation on a sick day does not count", 30,
         dated({{{"2026-10-13"}, "Krank"}, {{"2026-10-13"}, "Urlaub"}}),
         {{"actualPlannedDates", Json::array()}, {"actualTotal", 0}, {"status", "missing"}}},
        {"vacation taken a week late", 30, dated({{late, "Urlaub"}}),
         {{"rule:autumn",
           {{"status", "abweichend"}, {"missingDates", AUTUMN}, {"displacedDates", late}, {"actualDates", late}}},
          {"rule:christmas", {{"status", "missing"}}},
          {"nonBvVacationDates", late},
          {"status", "abweichend"}}},
        {"two flexible days on school days", 30, dated({{{"2026-09-07", "2026-09-08"}, "Urlaub flexibel"}}),
         {{"rule:summer", {{"expectedDates", Dates(SUMMER.begin(), SUMMER.begin() + 13)}}},
          {"expectedTotal", 28},
          {"flexibleTotal", 2},
          {"flexibleOutsideVacationDates", {"2026-09-07", "2026-09-08"}},
          {"flexibleOutsideVacationTotal", 2},
          {"usedTotal", 2}}},
        {"flexible day inside the vacations is not outside", 30, dated({{{"2026-10-12"}, "Urlaub flexibel"}}),
         {{"flexibleOutsideVacationTotal", 0}, {"expectedTotal", 29}}},
        {"flexible day on a regular vacation day is not consumed", 30,
         dated({{{"2026-10-12"}, "Urlaub flexibel"}, {{"2026-10-12"}, "Urlaub"}}),
         {{"expectedTotal", 30}, {"usedTotal", 1}, {"flexibleTotal", 1}}},
        {"entitlement of three days", 3, Json::array(),
         {{"rule:autumn", {{"expectedDates", {"2026-10-12", "2026-10-13", "2026-10-14"}}}},
          {"rule:christmas", {{"expectedDates", Json::array()}, {"status", "ok"}}},
          {"rule:summer", {{"expectedDates", Json::array()}, {"status", "ok"}}},
          {"expectedTotal", 3}}},
        {"no entitlement expects nothing", "", Json::array(), {{"expectedTotal", 0}, {"status", "ok"}}},
        {"entitlement as text", "12", Json::array(), {{"expectedTotal", 12}}},
        {"everything taken as planned", 30, dated({{all, "Urlaub"}}),
         {{"rule:autumn", {{"status", "ok"}, {"missingDates", Json::array()}}},
          {"rule:summer", {{"status", "ok"}, {"actualDates", SUMMER}}},
          {"missingTotal", 0},
          {"actualTotal", 30},
          {"status", "ok"}}},
        {"one day over the entitlement", 30, dated({{all, "Urlaub"}, {{"2027-07-29"}, "Urlaub"}}),
         {{"usedTotal", 31},
          {"overbookedTotal", 1},
          {"overbookedDates", {"2027-07-29"}},
          {"rule:summer", {{"status", "ok"}}},
          {"status", "abweichend"}}},
        {"fractional entitlement", 29.5, dated({{all, "Urlaub"}}),
         {{"overbookedTotal", 0.5}, {"overbookedDates", {"2027-07-28"}}, {"expectedTotal", 29}}},
        {"weekend, holiday and outside days do not count", 30,
         dated({{{"2026-10-17", "2026-12-24", "2027-09-01"}, "Urlaub"}}),
         {{"actualTotal", 0}, {"usedTotal", 0}}},
        {"regeneration and special leave on accounting dates", 30,
         dated({{{"2026-09-07", "2026-09-12"}, "Regenerationstag"}, {{"2026-09-08"}, "Sonderurlaub"}}),
         {{"regenerationTotal", 1}, {"specialLeaveTotal", 1}}},
    };
    for (const StatusCase& test : cases) {
        // Each case gets a fresh state, so entries of one scenario never reach the next.
        Json state = withEntries(yearState(test.vacationDays), test.entries.get<std::vector<Json>>());
        Json status = computeVacationRuleStatus(state);
        for (const auto& [key, value] : test.expected.items()) {
            // A prefix test: rfind with position 0 can only match at the start. The five
            // characters of "rule:" are then cut off to get the kind.
            if (key.rfind("rule:", 0) == 0) {
                const Json& rule = ruleOf(status, key.substr(5));
                // Compares only the keys the case lists, so a scenario says nothing about other
                // fields of the rule.
                for (const auto& [ruleKey, ruleValue] : value.items()) {
                    EXPECT_EQ(rule[ruleKey], ruleValue) << test.name << ": " << key << "." << ruleKey;
                }
            } else {
                EXPECT_EQ(status[key], value) << test.name << ": " << key;
            }
        }
    }
}

TEST(VacationRuleStatus, WithoutVacationCalendarNothingIsExpected) {
    Json state = yearState();
    // Removed after normalization, so the year really has no vacations. The entitlement is still
    // 30, but without a block there is no day to expect, and nothing counts as missing.
    state["vacations"] = Json::array();
    Json status = computeVacationRuleStatus(state);
    EXPECT_EQ(status["expectedTotal"], 0);
    EXPECT_EQ(status["status"], "ok");
    for (const Json& rule : status["rules"]) EXPECT_EQ(rule["status"], "ok");
}

// ---------------------------------------------------------------- blocks and their days

TEST(VacationBlocks, FirstWorkdaysSkipWeekendsHolidaysExclusionsAndTheTimeBeforeTheContract) {
    Json state = yearState();
    // Seven calendar days with three workdays: 24 and 25 December are holidays, 26 and 27 December
    // a weekend.
    const Dates block = {"2026-12-23", "2026-12-24", "2026-12-25", "2026-12-26", "2026-12-27", "2026-12-28",
                         "2026-12-29"};
    EXPECT_EQ(firstVacationWorkdays(block, 2, state), Dates({"2026-12-23", "2026-12-28"}));
    // A limit above the number of workdays returns what the block has. The excluded 28 December is
    // left out and not counted.
    EXPECT_EQ(firstVacationWorkdays(block, 99, state, {"2026-12-28"}), Dates({"2026-12-23", "2026-12-29"}));
    // Zero and negative limits both give an empty list.
    EXPECT_EQ(firstVacationWorkdays(block, 0, state), Dates());
    EXPECT_EQ(firstVacationWorkdays(block, -1, state), Dates());

    // The changes to the contract add up: first its start removes 23 December, then the weekday
    // limit also removes Monday, 28 December.
    state["contractPeriods"][0]["validFrom"] = "2026-12-28";
    EXPECT_EQ(firstVacationWorkdays(block, 5, state), Dates({"2026-12-28", "2026-12-29"}));
    state["contractPeriods"][0]["workWeekdays"] = {2};  // Tuesdays only
    EXPECT_EQ(firstVacationWorkdays(block, 5, state), Dates({"2026-12-29"}));
}

TEST(VacationBlocks, RuleTakesTheBlockWithTheMostVacationWorkdaysInItsWindow) {
    Json state = yearState();
    // Dereferenced without a check, so the test depends on "autumn" being a known kind.
    const VacationRule& autumn = *findVacationRule("autumn");
    struct Case {
        std::string name;
        Json vacations;
        // Empty when no block may be chosen for the rule.
        std::optional<std::string> firstDate;
    };
    // Shows the ranking step by step. 12 and 13 October give two workdays against one on Friday, 2
    // October. Friday and Saturday, 9 and 10 October, tie on workdays but win with two dates
    // against one. The start of a block decides whether it belongs to the window: the August block
    // reaches 1 September and is still not taken.
    const Case cases[] = {
        {"more workdays win over an earlier block", {"2026-10-02", "2026-10-12", "2026-10-13"}, "2026-10-12"},
        // A Saturday-only block has more dates but no workday.
        {"equal workdays: more dates win", {"2026-10-02", "2026-10-09", "2026-10-10"}, "2026-10-09"},
        {"full tie: the earlier block", {"2026-10-02", "2026-10-09"}, "2026-10-02"},
        {"a block starting before the window is not the rule's", {"2026-08-28", "2026-08-31", "2026-09-01"},
         std::nullopt},
        {"no vacations", Json::array(), std::nullopt},
    };
    for (const Case& test : cases) {
        // Replaces the calendar of the previous case completely, so the shared state carries
        // nothing over.
        state["vacations"] = test.vacations;
        auto block = vacationGroupForRule(state, autumn, vacationBlocksForSchoolYear(state));
        // After this check, test.firstDate holds a value whenever block does, which the comparison
        // below needs.
        ASSERT_EQ(block.has_value(), test.firstDate.has_value()) << test.name;
        if (block) {
            EXPECT_EQ(block->front(), *test.firstDate) << test.name;
        }
    }
}

// ---------------------------------------------------------------- entering missing vacation

TEST(VacationApplyMissing, EntersTheThirtyDaysOnceAndThenEverythingIsOk) {
    // Shared by both runs below, so the second run could not reuse ids of the first.
    SequentialIdSource ids;
    Json state = yearState();
    GeneratedEntries first = applyMissingBvVacationEntries(state, ids);
    EXPECT_EQ(first.created, 30);
    EXPECT_EQ(first.dates, concat({AUTUMN, CHRISTMAS, EASTER, SUMMER}));
    // Works because yearState is deterministic. It shows that the function returns a changed copy
    // in first.state.
    EXPECT_EQ(state, yearState()) << "the input must stay unchanged";

    std::vector<Json> added = allEntries(first.state);
    ASSERT_EQ(added.size(), 30u);
    // Generated vacation has empty times, pause and activity, in the same form that entry() writes
    // by hand.
    for (const Json& item : added) {
        EXPECT_EQ(item["assignment"], "Urlaub");
        EXPECT_EQ(item["note"], "Urlaub laut Betriebsvereinbarung, Ferienbeginn");
        EXPECT_EQ(item["from"], "");
        EXPECT_EQ(item["to"], "");
        EXPECT_EQ(item["pauseMinutes"], "");
        EXPECT_EQ(item["activity"], "");
        EXPECT_EQ(item["id"].get<std::string>().size(), 36u);
    }
    // All five autumn days fall in October, which shows that entries are stored under the month of
    // their date.
    EXPECT_EQ(first.state["entries"]["oktober"].size(), 5u);

    Json status = computeVacationRuleStatus(first.state);
    EXPECT_EQ(status["status"], "ok");
    EXPECT_EQ(status["missingTotal"], 0);
    for (const Json& rule : status["rules"]) EXPECT_EQ(rule["status"], "ok") << rule["kind"];

    // Running again on the result must change nothing: no date is missing any more, so no
    // duplicates appear.
    GeneratedEntries second = applyMissingBvVacationEntries(first.state, ids);
    EXPECT_EQ(second.created, 0);
    EXPECT_TRUE(second.dates.empty());
    EXPECT_EQ(second.state, first.state);
}

TEST(VacationApplyMissing, LeavesOccupiedDatesAndClosedMonthsAlone) {
    SequentialIdSource ids;
    // Both dates are the first expected day of their vacation. Neither entry is vacation, but each
    // occupies its day, and an occupied day gets no vacation.
    Json state = withEntries(yearState(), dated({{{"2026-10-12"}, "Sonderurlaub"}, {{"2027-03-22"}, "DB"}}));
    state["monthSettings"]["dezember"] = {{"paidPlusHours", 0}, {"closed", true}};
    GeneratedEntries result = applyMissingBvVacationEntries(state, ids);

    // Four Christmas days lie in the closed December; 4 January is in an open month.
    EXPECT_EQ(result.created, 30 - 1 - 1 - 4);
    EXPECT_EQ(datesOf(entriesOn(result.state, "2026-10-12"), "Urlaub"), Dates());
    EXPECT_EQ(datesOf(entriesOn(result.state, "2027-03-22"), "Urlaub"), Dates());
    EXPECT_EQ(datesOf(entriesOn(result.state, "2027-01-04"), "Urlaub"), Dates({"2027-01-04"}));
    // The closed month does not even get an empty list.
    EXPECT_EQ(result.state["entries"].count("dezember"), 0u);
    EXPECT_EQ(result.dates.front(), "2026-10-13");
    // The four remaining autumn days take indexes 0 to 3, and December is skipped, so index 4 is 4
    // January.
    EXPECT_EQ(result.dates[4], "2027-01-04");

    Json status = computeVacationRuleStatus(result.state);
    // Special leave, unlike sickness, does not move the expectation to a later day. 12 October
    // stays missing, and with the other four days taken the rule deviates.
    EXPECT_EQ(ruleOf(status, "autumn")["missingDates"], Json({"2026-10-12"}));
    EXPECT_EQ(ruleOf(status, "autumn")["status"], "abweichend");
    EXPECT_EQ(ruleOf(status, "christmas")["missingDates"].size(), 4u);
}

// ---------------------------------------------------------------- suggested entries

bool isAutomatic(const Json& item) { return isAutomaticScheduleEntry(item); }

TEST(SuggestEntries, FillsTheYearOnceFromPlanAndVacationRules) {
    SequentialIdSource ids;
    Json state = yearState();
    GeneratedEntries first = generateSuggestedEntries(state, {}, ids);
    // Taken from the state before generation, as the independent expectation for the vacation
    // part.
    const Dates planned = computeDefaultVacationDates(state);

    int schoolDays = 0;
    // Walks through every day of the school year and sorts it into one of three kinds: planned
    // vacation, school day or empty day. The base year must match the default of yearState.
    for (const MonthRow& row : MONTH_SEQUENCE) {
        for (const std::string& date : getMonthDates(2026 + row.yearOffset, row.month)) {
            std::vector<Json> onDate = entriesOn(first.state, date);
            // Binary search needs sorted dates; the plan is chronological, so it is.
            bool isPlannedVacation = std::binary_search(planned.begin(), planned.end(), date);
            Json slotOfDate = scheduleSlotForDate(state, date);
            if (isPlannedVacation) {
                ASSERT_EQ(onDate.size(), 1u) << date;
                EXPECT_EQ(onDate[0]["assignment"], "Urlaub") << date;
            } else if (slotOfDate.is_object()) {
                ++schoolDays;
                ASSERT_EQ(onDate.size(), 1u) << date;
                EXPECT_TRUE(isAutomatic(onDate[0])) << date;
                EXPECT_EQ(onDate[0]["from"], slotOfDate["from"]) << date;
                EXPECT_EQ(onDate[0]["to"], slotOfDate["to"]) << date;
                EXPECT_EQ(onDate[0]["note"], "Automatisch aus Stundenplan");
                EXPECT_EQ(onDate[0]["scheduleHours"], slotOfDate["hours"]) << date;
            } else {
                // Covers weekends, holidays and vacation days beyond the planned 30.
                EXPECT_TRUE(onDate.empty()) << date;
            }
        }
    }
    // About 190 school days remain in a year of Lower Saxony.
    EXPECT_GT(schoolDays, 150);
    EXPECT_EQ(first.created, 30 + schoolDays);
    // No date gets two new entries here, so the number of dates equals the number of entries.
    EXPECT_EQ(first.dates.size(), static_cast<std::size_t>(first.created));
    EXPECT_TRUE(std::is_sorted(first.dates.begin(), first.dates.end()));
    // 340 minutes are stored as unrounded hours, about 5.667, not as 5.67.
    EXPECT_EQ(entriesOn(first.state, "2026-10-05")[0]["scheduleHours"], Json(340.0 / 60));

    // A second run finds every day filled and its automatic entries still matching the timetable,
    // so it returns an equal state.
    GeneratedEntries second = generateSuggestedEntries(first.state, {}, ids);
    EXPECT_EQ(second.created, 0);
    EXPECT_TRUE(second.dates.empty());
    EXPECT_EQ(second.state, first.state);
}

TEST(SuggestEntries, SchoolAssistanceOnlyLeavesVacationAlone) {
    SequentialIdSource ids;
    // The first option is for vacation, the second for school assistance.
    GeneratedEntries result = generateSuggestedEntries(yearState(), {false, true}, ids);
    EXPECT_TRUE(datesOf(allEntries(result.state), "Urlaub").empty());
    // Equal counts show that school assistance is the only thing created.
    EXPECT_EQ(result.created, static_cast<int>(datesOf(allEntries(result.state), "Schulassistenz").size()));

    GeneratedEntries vacationOnly = generateSuggestedEntries(yearState(), {true, false}, ids);
    EXPECT_EQ(vacationOnly.created, 30);
    EXPECT_EQ(datesOf(allEntries(vacationOnly.state), "Urlaub"), concat({AUTUMN, CHRISTMAS, EASTER, SUMMER}));
}

TEST(SuggestEntries, OptionsReadOnlyAnExplicitFalse) {
    // Null, an empty object and a missing key all leave an option switched on, so each option can
    // be turned off without naming the other.
    const std::tuple<Json, bool, bool> cases[] = {
        {Json(), true, true},
        {Json::object(), true, true},
        {{{"includeVacation", false}}, false, true},
        {{{"includeSchoolAssistance", false}, {"includeVacation", true}}, true, false},
    };
    for (const auto& [options, vacation, assistance] : cases) {
        SuggestOptions read = suggestOptionsFromJson(options);
        EXPECT_EQ(read.includeVacation, vacation) << options;
        EXPECT_EQ(read.includeSchoolAssistance, assistance) << options;
    }
}

TEST(SuggestEntries, ExistingEntriesDecideWhetherADayGetsSchoolAssistance) {
    struct Case {
        std::string assignment;
        bool getsAutomatic;
    };
    // Entries with true leave room for the child's lesson and get an automatic entry beside them.
    // Those with false stand for the whole day, including an existing school assistance entry,
    // which must not be doubled.
    const Case cases[] = {
        {"DB", true},           {"Fahrzeiten", true},   {"Fortbildung", true},  {"Vertretung", true},
        {"Abw. Schul-Schülerbedingt", true},            {"Krank", false},       {"Kind krank", false},
        {"Klassenfahrt", false}, {"Urlaub", false},     {"Regenerationstag", false},
        {"Schüler krank", false}, {"SbA", false},       {"Abweichung IA-bedingt", false},
        {"Schulassistenz", false},
    };
    // One school day per case, all in one run.
    std::vector<Json> manual;
    Dates days;
    // Gives each case its own weekday from 1 September on. The 14 cases fill the weekdays up to 18
    // September, well before the autumn vacation.
    for (std::string date = "2026-09-01"; days.size() < std::size(cases); date = addDays(date, 1)) {
        if (isWeekend(date)) continue;
        days.push_back(date);
        // The date was just added, so size minus one is its case. This keeps days and cases in
        // step for the checks below.
        manual.push_back(entry(date, cases[days.size() - 1].assignment, "manual-" + date));
    }
    SequentialIdSource ids;
    // Vacation is switched off so that the only new entries are automatic school assistance.
    GeneratedEntries result = generateSuggestedEntries(withEntries(yearState(), manual), {false, true}, ids);
    for (std::size_t index = 0; index < days.size(); ++index) {
        const Case& test = cases[index];
        const std::string& date = days[index];
        std::vector<Json> onDate = entriesOn(result.state, date);
        // Must hold before front() is called below.
        ASSERT_FALSE(onDate.empty()) << test.assignment;
        int automatic = static_cast<int>(std::count_if(onDate.begin(), onDate.end(), isAutomatic));
        EXPECT_EQ(automatic, test.getsAutomatic ? 1 : 0) << test.assignment;
        EXPECT_EQ(onDate.front()["id"], "manual-" + date) << test.assignment << ": the manual entry stays first";
        // Also checks the reported dates: once for a day that got an entry, not at all for the
        // others.
        EXPECT_EQ(std::count(result.dates.begin(), result.dates.end(), date), test.getsAutomatic ? 1 : 0)
            << test.assignment;
    }
}

TEST(SuggestEntries, ReplacesExactlyTheAutomaticEntriesTheTimetableNoLongerMatches) {
    SequentialIdSource ids;
    GeneratedEntries first = generateSuggestedEntries(yearState(), {}, ids);

    // Mondays now end at 12:00.
    Json changed = first.state;
    // Both week tables change, otherwise only every other Monday would be outdated.
    for (Json& child : changed["schedulePeriods"][0]["children"]) {
        child["evenWeek"]["Mo"] = slot("08:00", "12:00");
        child["oddWeek"]["Mo"] = slot("08:00", "12:00");
    }
    // A manual school day and an automatic entry on a day that lost its slot.
    Json manual = entry("2026-09-14", "Schulassistenz", "manual-monday");
    // The times match the old Monday slot, not the new one. The entry must survive anyway, because
    // only automatic entries may be replaced.
    manual["from"] = "08:00";
    manual["to"] = "13:40";
    manual["pauseMinutes"] = 0;
    // September is rebuilt from the first result without the automatic entry of 14 September, so
    // the manual one is alone on that day.
    changed["entries"]["september"] = Json::array();
    for (const Json& item : first.state["entries"]["september"]) {
        if (item["date"] != "2026-09-14") changed["entries"]["september"].push_back(item);
    }
    changed["entries"]["september"].push_back(manual);
    // Created for a school day so that it carries the marks of an automatic entry, then moved to a
    // date without a slot.
    Json stray = defaultEntry(changed, "2026-09-15", "Schulassistenz", ids);
    stray["date"] = "2026-09-19";  // a Saturday
    stray["id"] = "stray";
    changed["entries"]["september"].push_back(stray);
    // Stored hours: a drift beyond 0.005 h is outdated, one within it is not.
    for (Json& item : changed["entries"]["september"]) {
        // Only the stored hours drift here; the times still match the timetable. 0.01 h is over
        // the limit, so the entry is renewed, while 0.004 h on the next day is tolerated.
        if (item["date"] == "2026-09-15") item["scheduleHours"] = item["scheduleHours"].get<double>() + 0.01;
        if (item["date"] == "2026-09-16") item["scheduleHours"] = item["scheduleHours"].get<double>() + 0.004;
    }
    changed["entries"] = normalizeEntriesForSchoolYear(changed);

    GeneratedEntries second = generateSuggestedEntries(changed, {}, ids);
    // Expected replacements: Mondays with an automatic entry, apart from the manual one. Mondays
    // on vacation drop out because their entries are not automatic.
    Dates mondays;
    for (const Json& item : allEntries(first.state)) {
        std::string date = item["date"];
        if (isAutomatic(item) && weekdayNumber(date) == 1 && date != "2026-09-14") mondays.push_back(date);
    }
    // Added for the drifted hours, then sorted into place, since the reported dates are
    // chronological.
    mondays.push_back("2026-09-15");
    std::sort(mondays.begin(), mondays.end());
    EXPECT_EQ(second.dates, mondays);
    // Only new entries count as created; removing the stray one does not add to the number.
    EXPECT_EQ(second.created, static_cast<int>(mondays.size()));
    EXPECT_TRUE(entriesOn(second.state, "2026-09-19").empty()) << "the stray automatic entry goes";
    std::vector<Json> manualDay = entriesOn(second.state, "2026-09-14");
    ASSERT_EQ(manualDay.size(), 1u);
    EXPECT_EQ(manualDay[0]["id"], "manual-monday");
    for (const std::string& date : mondays) {
        std::vector<Json> onDate = entriesOn(second.state, date);
        ASSERT_EQ(onDate.size(), 1u) << date;
        // Mondays take the new end, while the drifted Tuesday gets its unchanged slot again.
        EXPECT_EQ(onDate[0]["to"], date == "2026-09-15" ? "13:40" : "12:00") << date;
    }
    // Other days keep their entries and ids.
    EXPECT_EQ(entriesOn(second.state, "2026-09-16"), entriesOn(changed, "2026-09-16"));
}

TEST(SuggestEntries, ClosedMonthsStayUntouched) {
    SequentialIdSource ids;
    Json state = yearState();
    // Closes the month that holds the whole autumn vacation, so both vacation and school
    // assistance would have entries to add there.
    state["monthSettings"]["oktober"] = {{"paidPlusHours", 0}, {"closed", true}};
    GeneratedEntries result = generateSuggestedEntries(state, {}, ids);
    EXPECT_EQ(result.state["entries"].count("oktober"), 0u);
    EXPECT_FALSE(result.state["entries"]["september"].empty());
    for (const std::string& date : result.dates) EXPECT_NE(date.substr(0, 7), "2026-10") << date;
}

TEST(SuggestEntries, WithoutVacationCalendarNothingIsGenerated) {
    SequentialIdSource ids;
    Json state = yearState(30, 2031);  // no built-in calendar and no import
    // Makes sure normalization kept the requested year; otherwise the checks below would run on a
    // different one.
    ASSERT_EQ(state["schoolYearStart"], 2031);
    // Contract and timetable cover this year as well, yet even school assistance is not generated
    // without a vacation calendar.
    GeneratedEntries result = generateSuggestedEntries(state, {}, ids);
    EXPECT_EQ(result.created, 0);
    EXPECT_TRUE(result.dates.empty());
    EXPECT_EQ(result.state, state);
}

TEST(SuggestEntries, CreatedDatesAreThoseOfNewIds) {
    Json before = {{"oktober", {entry("2026-10-05", "DB", "a")}}};
    // Entries are compared by id, so the known "a" is not reported. "c" and "d" share 2 November,
    // which gives one date, and the result is chronological across months.
    Json after = {{"oktober", {entry("2026-10-05", "DB", "a"), entry("2026-10-06", "DB", "b")}},
                  {"november", {entry("2026-11-02", "DB", "c"), entry("2026-11-02", "Krank", "d")}}};
    EXPECT_EQ(createdDatesFromEntries(before, after), Dates({"2026-10-06", "2026-11-02"}));
    EXPECT_EQ(createdDatesFromEntries(after, after), Dates());
    // Null and a plain text count as having no entries and do not cause an error.
    EXPECT_EQ(createdDatesFromEntries(Json(), Json("x")), Dates());
}

}  // namespace
}  // namespace arvelo
