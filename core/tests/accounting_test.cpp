/*
 * Exercises the monthly hours accounting on small in-memory records: target, actual and balance of
 * a month, the running balance across the school year, and the rules for closing and reopening
 * months. Where a test needs a full record it builds its own with `makeState`, alters the JSON
 * directly or through `addEntry` and `closeMonths`, and then computes from it, so no test depends
 * on another. Nearly all expected hours go back to one rate: 27 h a week over five weekdays is 5.4
 * h a day. Closing stores a snapshot inside the record, and later computations read that snapshot
 * instead of the live entries as long as it is complete.
 */
#include "arvelo/accounting.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/assignments.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/load.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

using fixtures::oneChildTimetable;
using fixtures::weekMoFr;

using Keys = std::vector<std::string>;

// With this date August and September 2026 are over and can be closed, while October is still
// running. It is also a Monday, which the October tests use as an ordinary school day.
constexpr const char* TODAY = "2026-10-05";


// 2026/2027, built-in calendar, 27 h over Monday to Friday from `validFrom` on; optionally a plan of
// 08:00-13:40 on every school day.
Json makeState(const char* validFrom = "2026-08-01", bool withPlan = false) {
    // `contractPeriods` needs its extra pair of braces: it is a list holding one object, and tests
    // reach that object as `contractPeriods[0]`.
    Json record = {
        {"schoolYearStart", 2026},
        {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"firstName", "Anna"}, {"lastName", "Berg"}}},
        {"contractPeriods",
         {{{"validFrom", validFrom}, {"validTo", ""}, {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}}},
    };
    // The plan goes in before normalization, so it passes through `normalizeState` like the rest
    // of the record. Tests that leave it out see bare contract figures, without plan hours mixed
    // in.
    if (withPlan) {
        record["schedulePeriods"] = oneChildTimetable("A", "08:00", "13:40");
    }
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

using fixtures::addEntry;
using fixtures::timeEntry;

// `at` throws when the key is missing and `get<double>` throws on null or text, so a missing or
// mistyped figure fails the test instead of being read as 0. Whole numbers are converted.
double number(const Json& record, const char* key) { return record.at(key).get<double>(); }

// Name the months oldest first and without gaps from the start of the contract, because closing is
// refused while an earlier month is open. The settings and snapshots end up in `state` itself.
void closeMonths(Json& state, const Keys& keys) { fixtures::closeMonthsInOrder(state, keys, TODAY, "2026-10-05T08:00:00.000Z"); }

// ---------------------------------------------------------------- month result

TEST(AccountingMonth, SeptemberWithoutEntriesOwesTheWholeTarget) {
    // September 2026 has 30 days and 22 weekdays from Monday to Friday, so the target is 22 × 5.4
    // = 118.8 h. With no entries the actual hours are 0 and the balance is the full target below
    // zero.
    const Json month = computeMonth(makeState(), "september", TODAY);
    EXPECT_EQ(month["key"], "september");
    EXPECT_EQ(month["label"], "September 2026");
    // Day lists, credits and plan cover all 30 calendar days, while `accountingDates` holds just
    // the 22 days that carry target hours.
    EXPECT_EQ(month["dates"].size(), 30u);
    EXPECT_EQ(month["accountingDates"].size(), 22u);
    EXPECT_DOUBLE_EQ(number(month, "contractTargetHours"), 118.8);
    EXPECT_DOUBLE_EQ(number(month, "targetHours"), 118.8);
    EXPECT_DOUBLE_EQ(number(month, "actualHours"), 0);
    EXPECT_DOUBLE_EQ(number(month, "monthSaldo"), -118.8);
    EXPECT_DOUBLE_EQ(number(month, "contractHoursPerWeek"), 27);
    EXPECT_EQ(month["workWeekdays"], Json({1, 2, 3, 4, 5}));
    EXPECT_EQ(month["contractHoursPerWeekVariants"], Json({27}));
    EXPECT_EQ(month["calculationVersion"], CURRENT_CALCULATION_VERSION);
    EXPECT_EQ(month["closed"], false);
    EXPECT_EQ(month["dailyCredits"].size(), 30u);
    EXPECT_EQ(month["planByDate"].size(), 30u);
    EXPECT_EQ(month["byAssignment"].size(), ASSIGNMENTS.size());
    EXPECT_TRUE(month["warnings"].is_array());
}

// The school year has two Augusts, told apart by key: `august` opens it in 2026 and `august2` ends
// it in 2027. The first starts on Thursday the 13th and so has 2 + 5 + 5 + 1 = 13 accounting days,
// worth 70.2 h. The overview tests below reuse that figure.
TEST(AccountingMonth, AugustFramesOfTheSchoolYear) {
    const Json state = makeState();
    const Json august = computeMonth(state, "august", TODAY);
    ASSERT_FALSE(august["accountingDates"].empty());
    EXPECT_EQ(august["accountingDates"].front(), "2026-08-13");
    EXPECT_EQ(august["accountingDates"].size(), 13u);
    const Json august2 = computeMonth(state, "august2", TODAY);
    EXPECT_EQ(august2["label"], "August 2027");
    ASSERT_FALSE(august2["accountingDates"].empty());
    EXPECT_EQ(august2["accountingDates"].back(), "2027-08-18");
}

// Each case changes October and names the expected differences from the empty October.
TEST(AccountingMonth, FiguresMoveWithEntriesAndSettings) {
    // October without entries is the reference, so the cases need not spell out its target and
    // balance, which depend on the calendar.
    const Json baseline = computeMonth(makeState(), "oktober", TODAY);
    // `target` and `saldo` are differences from the baseline; `actual`, `plannedAbsence` and
    // `urlaubDays` are the absolute values of the changed month.
    struct Case {
        const char* label;
        std::function<void(Json&)> change;
        double target, actual, plannedAbsence, saldo;
        int urlaubDays;
    } cases[] = {
        // The vacation weekday already counts in the target; the entry adds its credit on top.
        {"vacation day in the autumn vacation",
         [](Json& s) { addEntry(s, "oktober", timeEntry("2026-10-12", "Urlaub")); },
         0, 5.4, 5.4, 5.4, 1},
        {"vacation on a Saturday counts nowhere",
         [](Json& s) { addEntry(s, "oktober", timeEntry("2026-10-10", "Urlaub")); },
         0, 0, 0, 0, 0},
        {"vacation cancelled by sickness", [](Json& s) {
             // Both entries share one date. Sickness takes away the vacation credit and the
             // counted vacation day, so actual hours and `urlaubDays` are 0, yet the planned
             // absence stays at 5.4 h.
             addEntry(s, "oktober", timeEntry("2026-10-12", "Urlaub"));
             addEntry(s, "oktober", timeEntry("2026-10-12", "Krank"));
         }, 0, 0, 5.4, 0, 0},
        {"paid plus hours", [](Json& s) { s["monthSettings"]["oktober"] = {{"paidPlusHours", 5}}; }, 0, 0, 0, -5, 0},
        {"negative paid plus hours read as 0", [](Json& s) { s["monthSettings"]["oktober"] = {{"paidPlusHours", -5}}; },
         0, 0, 0, 0, 0},
        {"entry stored under another month key",
         [](Json& s) { addEntry(s, "august", timeEntry("2026-10-13", "Urlaub")); },
         0, 5.4, 5.4, 5.4, 1},
    };
    for (const Case& c : cases) {
        // A fresh record per case keeps one change from leaking into the next.
        Json state = makeState();
        c.change(state);
        const Json month = computeMonth(state, "oktober", TODAY);
        EXPECT_NEAR(number(month, "targetHours") - number(baseline, "targetHours"), c.target, 1e-9) << c.label;
        EXPECT_NEAR(number(month, "actualHours"), c.actual, 1e-9) << c.label;
        EXPECT_NEAR(number(month, "plannedAbsenceHours"), c.plannedAbsence, 1e-9) << c.label;
        // Paid plus hours show up only here: 5 paid hours lower the balance by 5 while target and
        // actual hours stay as they were.
        EXPECT_NEAR(number(month, "monthSaldo") - number(baseline, "monthSaldo"), c.saldo, 1e-9) << c.label;
        EXPECT_EQ(month["absenceDays"]["urlaub"], c.urlaubDays) << c.label;
    }
}

// Views change the one record in place and compute again: nothing derived may outlive a call.
TEST(AccountingMonth, SameRecordChangedInPlaceIsComputedAfresh) {
    Json state = makeState("2026-08-01", true);
    const Json before = computeOverview(state, TODAY);
    // This refers into `before`, a separate result, so the changes made to `state` below cannot
    // alter the figures being compared.
    const Json& octoberBefore = before[2];
    ASSERT_EQ(octoberBefore["key"], "oktober");

    // The 6th is a Tuesday, so the new holiday removes exactly one accounting day and empties that
    // day's plan.
    state["holidays"].push_back("2026-10-06");
    addEntry(state, "oktober", timeEntry("2026-10-07", "Krank"));
    // Monday is shortened in both the even and the odd week, so the check on Monday the 5th holds
    // whichever week that date falls in.
    state["schedulePeriods"][0]["children"][0]["evenWeek"]["Mo"]["to"] = "12:40";
    state["schedulePeriods"][0]["children"][0]["oddWeek"]["Mo"]["to"] = "12:40";
    const Json after = computeOverview(state, TODAY);
    const Json& octoberAfter = after[2];

    EXPECT_EQ(octoberAfter["accountingDates"].size() + 1, octoberBefore["accountingDates"].size());
    EXPECT_EQ(octoberAfter["planByDate"]["2026-10-06"]["hours"], 0);
    EXPECT_EQ(octoberAfter["planByDate"]["2026-10-05"]["to"], "12:40");
    EXPECT_EQ(octoberAfter["absenceDays"]["krank"], 1);
    // The plan shrinks for two reasons at once, the lost Tuesday and the shorter Mondays, so only
    // the direction is checked.
    EXPECT_LT(number(octoberAfter, "schedulePlanHours"), number(octoberBefore, "schedulePlanHours"));
}

TEST(AccountingMonth, AssignmentHoursGiveUpTheExtraBreak) {
    Json state = makeState("2026-08-01", true);
    Json automatic = timeEntry("2026-09-07", "Schulassistenz", "08:00", "13:40");
    automatic["scheduleDerived"] = true;
    // 08:00 to 13:40 is 340 minutes, or 5.67 h once rounded to two decimals.
    automatic["scheduleHours"] = 340.0 / 60;
    addEntry(state, "september", automatic);
    addEntry(state, "september", timeEntry("2026-09-07", "DB", "14:00", "15:00"));
    const Json month = computeMonth(state, "september", TODAY);
    EXPECT_DOUBLE_EQ(number(month["byAssignment"], "Schulassistenz"), 5.67);
    // The ten minutes of extra break come off the manual entry, not the one derived from the
    // schedule: 60 − 10 = 50 minutes, and 50 / 60 rounds to 0.83.
    EXPECT_DOUBLE_EQ(number(month["byAssignment"], "DB"), 0.83);
    EXPECT_EQ(month["entries"].size(), 2u);
}

// With a plan on school days: absences there are already plan time; counters take distinct dates.
TEST(AccountingMonth, CountersAndPlannedAbsenceWithAPlan) {
    Json state = makeState("2026-08-01", true);
    addEntry(state, "oktober", timeEntry("2026-10-05", "Urlaub"));        // school day: in the plan already
    addEntry(state, "oktober", timeEntry("2026-10-13", "Urlaub"));        // autumn vacation: planned absence
    addEntry(state, "oktober", timeEntry("2026-10-14", "Kind krank"));
    addEntry(state, "oktober", timeEntry("2026-10-15", "eigenes Kind krank"));
    // "Schüler krank" and "SbA" both count as student absence. They fall on the same date, so
    // together they make one day.
    addEntry(state, "oktober", timeEntry("2026-10-06", "Schüler krank"));
    addEntry(state, "oktober", timeEntry("2026-10-06", "SbA"));
    addEntry(state, "oktober", timeEntry("2026-10-07", "Vertretung", "07:30", "14:30"));
    // Without an end time this substitution adds neither a day nor hours, which is why
    // `substitutionDays` below is 1 and not 2.
    addEntry(state, "oktober", timeEntry("2026-10-08", "Vertretung", "09:00", ""));
    const Json month = computeMonth(state, "oktober", TODAY);
    // Only the vacation entry on the 13th contributes. The one on the 5th is covered by that day's
    // plan, and the two child sickness entries in the autumn vacation add nothing to planned
    // absence.
    EXPECT_NEAR(number(month, "plannedAbsenceHours"), 5.4, 1e-9);
    // The tolerance is just above one hundredth of an hour, so a rounding difference in the second
    // decimal passes and anything larger fails.
    EXPECT_NEAR(number(month, "planHours"), number(month, "schedulePlanHours") + 5.4, 0.011);
    EXPECT_EQ(month["absenceDays"]["urlaub"], 2);
    // "Kind krank" and "eigenes Kind krank" share one counter, so the 14th and the 15th give two
    // days.
    EXPECT_EQ(month["absenceDays"]["kindKrank"], 2);
    EXPECT_EQ(month["studentAbsenceDays"], 1);
    EXPECT_EQ(month["substitutionDays"], 1);
    EXPECT_DOUBLE_EQ(number(month["byAssignment"], "Vertretung"), number(month, "substitutionHours"));
    EXPECT_EQ(month["planByDate"]["2026-10-05"]["from"], "08:00");
    // The 13th lies in the vacation: it still has a plan record, but with an empty start time.
    EXPECT_EQ(month["planByDate"]["2026-10-13"]["from"], "");
}

TEST(AccountingMonth, AssignmentHoursPerDayRule) {
    // The entries bring finished `hours`, so only the rule for combining a day is tested. Sickness
    // at 5.4 h beats special leave at 2 h and also sets the DB hour of that day to 0. Against
    // vacation size does not matter: 6 h of vacation still yield to 5.4 h of sickness. A class
    // trip of 14 h is cut to 12 and pushes out the other entry of its day.
    struct Case {
        const char* label;
        std::vector<Json> entries;
        std::vector<std::pair<std::string, double>> expected;
    } cases[] = {
        {"largest full-day absence only",
         {{{"date", "2026-09-07"}, {"assignment", "Sonderurlaub"}, {"hours", 2}},
          {{"date", "2026-09-07"}, {"assignment", "Krank"}, {"hours", 5.4}},
          {{"date", "2026-09-07"}, {"assignment", "DB"}, {"hours", 1}, {"from", "14:00"}, {"to", "15:00"}}},
         {{"Krank", 5.4}, {"Sonderurlaub", 0}, {"DB", 0}}},
        {"vacation does not count beside sickness",
         {{{"date", "2026-09-07"}, {"assignment", "Urlaub"}, {"hours", 6}},
          {{"date", "2026-09-07"}, {"assignment", "Krank"}, {"hours", 5.4}}},
         {{"Krank", 5.4}, {"Urlaub", 0}}},
        {"class trip capped at twelve",
         {{{"date", "2026-09-07"}, {"assignment", "Klassenfahrt"}, {"hours", 14}},
          {{"date", "2026-09-07"}, {"assignment", "DB"}, {"hours", 1}}},
         {{"Klassenfahrt", 12}, {"DB", 0}}},
        {"unknown assignment after the catalogue",
         {{{"date", "2026-09-07"}, {"assignment", "Pause"}, {"hours", 1.5}},
          {{"date", "2026-09-08"}, {"assignment", "DB"}, {"hours", 1}}},
         {{"Pause", 1.5}, {"DB", 1}}},
    };
    for (const Case& c : cases) {
        const Json hours = buildAssignmentHours(Json(c.entries));
        for (const auto& [name, value] : c.expected) {
            // This must stop the test before the next line: reading a missing key from a constant
            // JSON object with `[]` is undefined.
            ASSERT_TRUE(hours.contains(name)) << c.label << " " << name;
            EXPECT_DOUBLE_EQ(hours[name].get<double>(), value) << c.label << " " << name;
        }
    }
    // Index 3 is the case with the unknown assignment, so a case inserted before it would have to
    // move this index too.
    const Json withUnknown = buildAssignmentHours(Json(cases[3].entries));
    // The order of keys is part of the result: catalogue entries first, beginning with
    // "Schulassistenz", then unknown names. Sorted by name, "Pause" would come before
    // "Schulassistenz".
    EXPECT_EQ(std::prev(withUnknown.end()).key(), "Pause");
    EXPECT_EQ(withUnknown.begin().key(), "Schulassistenz");
}

// ---------------------------------------------------------------- overview

TEST(AccountingOverview, RunningBalanceFromTheOpeningBalance) {
    Json state = makeState();
    // The opening balance is credited once, before August, and not month by month.
    state["profile"]["openingBalance"] = 10;
    const Json overview = computeOverview(state, TODAY);
    ASSERT_EQ(overview.size(), 13u);
    EXPECT_EQ(overview[0]["key"], "august");
    EXPECT_EQ(overview[12]["key"], "august2");
    // The sum is rebuilt here from the monthly balances, so each row is checked against its own
    // predecessor and not just the last one.
    double running = 10;
    for (const auto& row : overview) {
        running += number(row, "monthSaldo");
        EXPECT_NEAR(number(row, "cumulativeSaldo"), running, 1e-6) << row["key"];
    }
    // August has 13 × 5.4 = 70.2 h of target and no entries, so its row ends at 10 − 70.2 = −60.2.
    EXPECT_NEAR(number(overview[0], "cumulativeSaldo"), 10 - 70.2, 1e-9);
}

TEST(AccountingOverview, PaidPlusHoursLowerThisAndEveryLaterMonth) {
    const Json before = computeOverview(makeState(), TODAY);
    Json state = makeState();
    state["monthSettings"]["november"] = {{"paidPlusHours", 5}};
    const Json after = computeOverview(state, TODAY);
    for (std::size_t i = 0; i < 13; ++i) {
        // Index 3 is November, counting from August at 0. Rows 0 to 2 keep their balance, and from
        // November on each row is 5 lower, not 5 more with every month.
        double expected = i >= 3 ? -5 : 0;
        EXPECT_NEAR(number(after[i], "cumulativeSaldo") - number(before[i], "cumulativeSaldo"), expected, 1e-9) << i;
    }
}

TEST(AccountingOverview, ClosedMonthFreezesTheRunningBalance) {
    Json state = makeState();
    state["profile"]["openingBalance"] = 10;
    closeMonths(state, {"august", "september"});
    const Json& snapshot = state["monthSettings"]["september"]["closedSnapshot"];
    // Closing stores the running balance up to and including that month: 10 − 70.2 − 118.8 = −179.
    EXPECT_NEAR(number(snapshot, "cumulativeSaldo"), 10 - 70.2 - 118.8, 1e-9);

    // No calculation would give 5 here, so finding it in the overview proves that the stored value
    // is read and not worked out again.
    state["monthSettings"]["september"]["closedSnapshot"]["cumulativeSaldo"] = 5;
    // Neither the opening balance nor September's entries pass the closed months any more.
    state["profile"]["openingBalance"] = 100;
    addEntry(state, "september", timeEntry("2026-09-07", "Urlaub"));
    const Json overview = computeOverview(state, TODAY);
    // August keeps its own snapshot and still ends at −60.2, although the opening balance is now
    // 100.
    EXPECT_NEAR(number(overview[0], "cumulativeSaldo"), 10 - 70.2, 1e-9);
    EXPECT_NEAR(number(overview[1], "cumulativeSaldo"), 5, 1e-9);
    EXPECT_NEAR(number(overview[1], "actualHours"), 0, 1e-9);
    // The open month after the closed ones continues from the stored 5.
    EXPECT_NEAR(number(overview[2], "cumulativeSaldo"), 5 + number(overview[2], "monthSaldo"), 1e-9);
}

TEST(AccountingOverview, CountersAccumulate) {
    Json state = makeState("2026-08-01", true);
    addEntry(state, "september", timeEntry("2026-09-07", "Schüler krank"));
    addEntry(state, "oktober", timeEntry("2026-10-05", "SbA"));
    addEntry(state, "oktober", timeEntry("2026-10-06", "Vertretung", "07:30", "14:30"));
    const Json overview = computeOverview(state, TODAY);
    // September's student absence gives 1 and October's "SbA" makes it 2, so the counter runs on
    // across months.
    EXPECT_EQ(overview[1]["cumulativeStudentAbsenceDays"], 1);
    EXPECT_EQ(overview[2]["cumulativeStudentAbsenceDays"], 2);
    EXPECT_EQ(overview[2]["substitutionDays"], 1);
    EXPECT_EQ(overview[12]["cumulativeSubstitutionDays"], 1);
    // 07:30 to 14:30 is 7 h, of which 6.5 h count after half an hour is taken off.
    EXPECT_DOUBLE_EQ(number(overview[2], "substitutionHours"), 6.5);
    // The last row of the school year still carries October's hours, since later months add none.
    EXPECT_DOUBLE_EQ(number(overview[12], "cumulativeSubstitutionHours"), 6.5);
}

TEST(AccountingOverview, RowsUpToAMonthAreTheOverviewsFigures) {
    Json state = makeState("2026-08-01", true);
    state["profile"]["openingBalance"] = 10;
    addEntry(state, "september", timeEntry("2026-09-07", "Schüler krank"));
    addEntry(state, "oktober", timeEntry("2026-10-06", "Vertretung", "07:30", "14:30"));
    // One closed month makes both functions pass through a stored snapshot as well as through live
    // months.
    closeMonths(state, {"august"});
    const Json overview = computeOverview(state, TODAY);
    struct Case {
        const char* lastKey;
        std::size_t count;
    };
    // The last key is included, so "oktober" gives three rows and "mai" ten. A key that matches no
    // month, empty or with different capitals like "Mai", does not fail but returns all 13 rows.
    for (const Case& c : {Case{"august", 1}, Case{"oktober", 3}, Case{"august2", 13}, Case{"mai", 10}, Case{"", 13}, Case{"Mai", 13}}) {
        const auto rows = computeOverviewRows(state, TODAY, c.lastKey);
        ASSERT_EQ(rows.size(), c.count) << c.lastKey;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].key, overview[i]["key"]) << c.lastKey;
            // The comparison has no tolerance: the rows and the overview must reach the very same
            // number, not just a close one.
            EXPECT_EQ(Json(rows[i].cumulativeSaldo), overview[i]["cumulativeSaldo"]) << c.lastKey << i;
            EXPECT_EQ(rows[i].cumulativeStudentAbsenceDays, overview[i]["cumulativeStudentAbsenceDays"]);
            EXPECT_EQ(rows[i].cumulativeSubstitutionDays, overview[i]["cumulativeSubstitutionDays"]);
            EXPECT_EQ(Json(rows[i].cumulativeSubstitutionHours), overview[i]["cumulativeSubstitutionHours"]);
        }
    }

    // A closed month's stored snapshot counts as closed whatever it says of itself, as its month result does.
    closeMonths(state, {"september"});
    Json& snapshot = state["monthSettings"]["september"]["closedSnapshot"];
    snapshot["closed"] = false;
    snapshot["cumulativeSaldo"] = 5;
    const auto rows = computeOverviewRows(state, TODAY, "oktober");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[1].cumulativeSaldo, 5);
    // October has to continue from the altered 5 in both functions. A version that trusted the
    // stored `closed` flag would compute September again and differ here.
    EXPECT_EQ(Json(rows[2].cumulativeSaldo), computeOverview(state, TODAY)[2]["cumulativeSaldo"]);
}

// ---------------------------------------------------------------- snapshots

TEST(AccountingSnapshot, ClosedMonthIgnoresLaterChanges) {
    Json state = makeState();
    closeMonths(state, {"august", "september"});
    // Computed live, 40 h a week would be 8 h a day and 22 × 8 = 176 h, so the 118.8 below can
    // only come from the snapshot.
    state["contractPeriods"][0]["hoursPerWeek"] = 40;
    state["vacations"] = Json::array();
    const Json month = computeMonth(state, "september", TODAY);
    EXPECT_DOUBLE_EQ(number(month, "contractTargetHours"), 118.8);
    EXPECT_EQ(month["closed"], true);
    EXPECT_EQ(month["headerSnapshot"]["firstName"], "Anna");
    // The snapshot keeps its own copy of the calendar, so it still has vacations after the
    // record's list was emptied.
    EXPECT_FALSE(month["calendarSnapshot"]["vacations"].empty());
    EXPECT_EQ(state["monthSettings"]["september"]["closedAt"], "2026-10-05T08:00:00.000Z");
}

TEST(AccountingSnapshot, IncompleteSnapshotIsComputedLive) {
    Json state = makeState();
    closeMonths(state, {"august", "september"});
    Json& snapshot = state["monthSettings"]["september"]["closedSnapshot"];
    // One missing catalogue key is enough to make the whole snapshot count as incomplete.
    snapshot["byAssignment"].erase("DB");
    // 50 is a marker: if any part of the broken snapshot were still used, it would appear below in
    // place of the live 5.4 from the vacation entry.
    snapshot["actualHours"] = 50;
    addEntry(state, "september", timeEntry("2026-09-07", "Urlaub"));

    const Json live = computeMonth(state, "september", TODAY);
    EXPECT_EQ(live["closed"], true);
    EXPECT_DOUBLE_EQ(number(live, "actualHours"), 5.4);
    // A single month knows nothing of the months before it, so its live result has no running
    // balance. Only the repair, which walks through the closed months, adds one.
    EXPECT_FALSE(live.contains("cumulativeSaldo"));

    // The next repair replaces it by the live result, with header, calendar and running balance.
    ensureClosedMonthSnapshots(state, TODAY);
    const Json& repaired = state["monthSettings"]["september"]["closedSnapshot"];
    EXPECT_TRUE(closedSnapshotIsComplete(repaired));
    EXPECT_DOUBLE_EQ(number(repaired, "actualHours"), 5.4);
    EXPECT_TRUE(repaired.contains("headerSnapshot"));
    EXPECT_TRUE(repaired.contains("calendarSnapshot"));
    // August's balance comes first, then September with its new vacation credit: −70.2 − 118.8 +
    // 5.4 = −183.6.
    EXPECT_NEAR(number(repaired, "cumulativeSaldo"), -70.2 - 118.8 + 5.4, 1e-9);

    // A record coming in (unlock, backup, recovery) gets the same repair when it is loaded.
    Json incoming = state;
    // A different part is removed from a copy, so the repair is shown for another gap and `state`
    // keeps its repaired snapshot.
    incoming["monthSettings"]["september"]["closedSnapshot"].erase("dailyCredits");
    SequentialIdSource ids;
    const Json normalized = loadStoredState(incoming, ids, fixtures::NOW);
    const Json& again = normalized["monthSettings"]["september"]["closedSnapshot"];
    EXPECT_TRUE(closedSnapshotIsComplete(again));
    EXPECT_EQ(normalized["monthSettings"]["september"]["closed"], true);
    EXPECT_DOUBLE_EQ(number(again, "actualHours"), 5.4);
}

// The version and the running balance may be absent, but if present they must have the right form:
// 1.5 and "5" are rejected. The monthly balance may be negative, unlike hours. Lists must also
// agree with each other, so a target of 118.8 h without accounting dates fails, as do 29 day
// credits for 30 days.
TEST(AccountingSnapshot, CompletenessRules) {
    Json state = makeState();
    closeMonths(state, {"august", "september"});
    // This is a copy, not a reference, so every case can start from the same complete snapshot.
    const Json complete = state["monthSettings"]["september"]["closedSnapshot"];
    ASSERT_TRUE(closedSnapshotIsComplete(complete));

    struct Case {
        const char* label;
        std::function<void(Json&)> change;
        bool expected;
    } cases[] = {
        {"without version", [](Json& s) { s.erase("calculationVersion"); }, true},
        {"without running balance", [](Json& s) { s.erase("cumulativeSaldo"); }, true},
        {"negative balance", [](Json& s) { s["monthSaldo"] = -3.5; }, true},
        {"list instead of record", [](Json& s) { s = Json::array({s}); }, false},
        {"empty label", [](Json& s) { s["label"] = ""; }, false},
        {"fractional version", [](Json& s) { s["calculationVersion"] = 1.5; }, false},
        {"negative actual hours", [](Json& s) { s["actualHours"] = -1; }, false},
        {"balance as text", [](Json& s) { s["monthSaldo"] = "-118.8"; }, false},
        {"running balance as text", [](Json& s) { s["cumulativeSaldo"] = "5"; }, false},
        {"weekday 6 in a variant", [](Json& s) { s["workWeekdayVariants"] = {{1, 6}}; }, false},
        {"no dates", [](Json& s) { s["dates"] = Json::array(); }, false},
        {"accounting date outside the month", [](Json& s) { s["accountingDates"].push_back("2026-10-01"); }, false},
        {"target without accounting dates", [](Json& s) { s["accountingDates"] = Json::array(); }, false},
        {"one day credit missing", [](Json& s) { s["dailyCredits"].erase(s["dailyCredits"].size() - 1); }, false},
        {"day credit without mode", [](Json& s) { s["dailyCredits"][0].erase("mode"); }, false},
        {"entry with negative hours",
         [](Json& s) { s["entries"].push_back({{"date", "2026-09-07"}, {"assignment", "DB"}, {"hours", -1}}); }, false},
        {"entry without assignment", [](Json& s) { s["entries"].push_back({{"date", "2026-09-07"}}); }, false},
        {"warning not text", [](Json& s) { s["warnings"].push_back(3); }, false},
        {"plan day missing", [](Json& s) { s["planByDate"].erase("2026-09-30"); }, false},
        {"plan day without hours", [](Json& s) { s["planByDate"]["2026-09-01"].erase("hours"); }, false},
        {"catalogue key missing", [](Json& s) { s["byAssignment"].erase("DB"); }, false},
        {"negative assignment hours", [](Json& s) { s["byAssignment"]["Pause"] = -1; }, false},
        {"absence counter missing", [](Json& s) { s["absenceDays"].erase("kindKrank"); }, false},
        {"fractional absence counter", [](Json& s) { s["absenceDays"]["extra"] = 0.5; }, false},
    };
    for (const Case& c : cases) {
        // Each change works on its own copy. Two cases add a key outside the fixed set, "Pause"
        // and "extra", which shows that additional keys are allowed to be checked and rejected for
        // bad values too.
        Json snapshot = complete;
        c.change(snapshot);
        EXPECT_EQ(closedSnapshotIsComplete(snapshot), c.expected) << c.label;
    }
    // A null value, as for a month without a snapshot, counts as incomplete and does not throw.
    EXPECT_FALSE(closedSnapshotIsComplete(Json()));
}

// ---------------------------------------------------------------- settings and closing

TEST(AccountingSettings, NormalForm) {
    // Settings that are not an object at all are replaced by an empty one.
    EXPECT_EQ(normalizeMonthSettings(Json::array({1})), Json::object());
    EXPECT_EQ(normalizeMonthSettings(Json("x")), Json::object());
    // `paidPlusHours` always comes out as a number of at least 0: the text "4" becomes 4, while
    // −3, "viel", null and a missing value become 0.
    struct Case {
        Json stored;
        Json expected;
    } cases[] = {
        {Json::object(), 0},
        {{{"paidPlusHours", -3}}, 0},
        {{{"paidPlusHours", "4"}}, 4},
        {{{"paidPlusHours", 2.5}}, 2.5},
        {{{"paidPlusHours", "viel"}}, 0},
        {{{"paidPlusHours", nullptr}}, 0},
    };
    for (const Case& c : cases) {
        const Json result = normalizeMonthSettings({{"mai", c.stored}});
        EXPECT_EQ(result["mai"]["paidPlusHours"], c.expected) << c.stored.dump();
    }
    // The closing fields pass through unchanged, even a `closedAt` that is no timestamp.
    const Json kept = normalizeMonthSettings({{"mai", {{"closed", true}, {"closedAt", "x"}}}});
    EXPECT_EQ(kept["mai"]["closed"], true);
    EXPECT_EQ(kept["mai"]["closedAt"], "x");
}

TEST(AccountingClosing, MonthOrder) {
    // With a contract from the middle of September, August is not an open month that has to be
    // closed first, while the partly covered September is.
    Json state = makeState("2026-09-15");
    EXPECT_EQ(earlierOpenMonthKeys(state, "oktober"), Keys({"september"}));
    EXPECT_EQ(earlierOpenMonthKeys(state, "august"), Keys());
    EXPECT_EQ(earlierOpenMonthKeys(state, "nonsense"), Keys());
    // The flags are set directly because `closeMonth` would refuse November while October is open,
    // and the gap is needed for the checks below.
    state["monthSettings"]["september"] = {{"closed", true}};
    state["monthSettings"]["november"] = {{"closed", true}};
    EXPECT_EQ(earlierOpenMonthKeys(state, "dezember"), Keys({"oktober"}));
    EXPECT_EQ(laterClosedMonthKeys(state, "august"), Keys({"september", "november"}));
    // Only strictly later months are listed, so November does not name itself. An unknown key
    // gives an empty list and no error.
    EXPECT_EQ(laterClosedMonthKeys(state, "november"), Keys());
    EXPECT_EQ(laterClosedMonthKeys(state, "nonsense"), Keys());
    // October is open itself but lies before the closed November, so it must not be edited.
    // December has no closed month after it.
    EXPECT_TRUE(isMonthReadOnly(state, "oktober"));
    EXPECT_FALSE(isMonthReadOnly(state, "dezember"));
}

TEST(AccountingClosing, Refusals) {
    // Several cases break more than one rule, so the texts also fix the order of the checks.
    // September 2035 is not over either, yet the missing calendar is reported. On 30 September
    // August is still open too, yet the unfinished month is named first.
    struct Case {
        const char* label;
        std::function<void(Json&)> change;
        const char* key;
        const char* today;
        std::string refusal;
    } cases[] = {
        {"no vacation calendar", [](Json& s) { s["schoolYearStart"] = 2035; }, "september", TODAY,
         "Monat kann nicht gesperrt werden: Für 2035/2036 ist kein vollständiger Ferienkalender hinterlegt. Bitte in "
         "den Stammdaten einen vollständigen Ferien-iCal importieren oder das Schuljahr deaktivieren."},
        {"month not over", [](Json&) {}, "september", "2026-09-30",
         "Monat kann noch nicht gesperrt werden: September 2026 endet erst am 30.9.2026."},
        {"earlier month open", [](Json&) {}, "oktober", "2026-11-02",
         "Monat kann noch nicht gesperrt werden. Zuerst die vorherigen Monate abschließen: August 2026, September "
         "2026."},
        {"blocking error", [](Json& s) { addEntry(s, "august", timeEntry("2026-08-17", "DB", "10:00", "")); }, "august",
         TODAY, "Monat kann nicht gesperrt werden: 1 Fehler muss zuerst korrigiert werden."},
        {"two blocking errors",
         [](Json& s) {
             // A start time without an end is a blocking error. August is used because no earlier
             // month can stop the closing before the entries are checked.
             addEntry(s, "august", timeEntry("2026-08-17", "DB", "10:00", ""));
             addEntry(s, "august", timeEntry("2026-08-18", "DB", "10:00", ""));
         },
         "august", TODAY, "Monat kann nicht gesperrt werden: 2 Fehler müssen zuerst korrigiert werden."},
    };
    for (const Case& c : cases) {
        Json state = makeState();
        c.change(state);
        const MonthSettingsChange change = closeMonth(state, c.key, c.today, "2026-11-02T08:00:00.000Z");
        EXPECT_FALSE(change.accepted) << c.label;
        EXPECT_EQ(change.refusal, c.refusal) << c.label;
        // A refusal hands back null settings, so a caller must look at `accepted` before storing
        // them.
        EXPECT_TRUE(change.settings.is_null()) << c.label;
    }
}

TEST(AccountingClosing, ReopenBackwardsOnly) {
    Json state = makeState();
    // The paid hours are set before closing to show that they survive both closing and reopening.
    state["monthSettings"]["september"] = {{"paidPlusHours", 2}};
    closeMonths(state, {"august", "september"});

    // September is still closed and its running balance builds on August's, so months can be
    // reopened only from the latest backwards.
    const MonthSettingsChange refused = reopenMonth(state, "august");
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.refusal,
              "Monat kann nicht entsperrt werden, solange spätere Monate abgeschlossen sind: September 2026. Zuerst "
              "die späteren Monate rückwärts entsperren.");

    const MonthSettingsChange reopened = reopenMonth(state, "september");
    ASSERT_TRUE(reopened.accepted);
    // The comparison covers the whole object: the flag and time are reset, the paid hours stay,
    // and no `closedSnapshot` is left over.
    EXPECT_EQ(reopened.settings, Json({{"paidPlusHours", 2}, {"closed", false}, {"closedAt", ""}}));
}

}  // namespace
}  // namespace arvelo
