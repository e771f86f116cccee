/*
 * Checks how a day's working time credit is built up in three stages: computeEntry gives an entry
 * its hours, applyAutomaticDailyBreaks takes the breaks of a date from its work entries, and
 * computeDayCredit chooses the rule that turns entries and timetable into credited hours and a
 * mode. The helpers build a state with one contract and, if wanted, one timetable, and run the
 * stages in that order, the output of one being the input of the next. The break, interval and
 * plan span functions behind the stages are tested by themselves too.
 */
#include "arvelo/credit.hpp"

#include <gtest/gtest.h>

#include "arvelo/calendar.hpp"

namespace arvelo {
namespace {

// A 27-hour contract over Monday to Friday (5.4 hours a day) and one child planned 08:00-13:40.
constexpr double P = 340.0 / 60;
// P is about 5.67 and this is 5.4, so an expected value tells whether timetable or contract was
// credited.
constexpr double DAILY = 5.4;

constexpr const char* MONDAY = "2026-09-07";
constexpr const char* FRIDAY = "2026-09-11";
constexpr const char* SATURDAY = "2026-09-12";
// A weekday inside the autumn vacation. It still counts as an accounting date, but sickness earns
// nothing on it.
constexpr const char* AUTUMN_VACATION_TUESDAY = "2026-10-13";
constexpr const char* CHRISTMAS_EVE = "2026-12-24";  // a Thursday and a holiday
// Lies behind the summer vacation of 2027, with which the accounting of this school year ends.
constexpr const char* AFTER_ACCOUNTING_END = "2027-09-08";

// A weekday that is not listed gets no slot at all, which the state then treats as a day without a
// plan.
Json weekTemplate(const std::string& from, const std::string& to, const std::vector<std::string>& days) {
    Json week = Json::object();
    for (const std::string& day : days) week[day] = {{"from", from}, {"to", to}, {"pauseMinutes", 0}};
    return week;
}

// The defaults give the state described at the top of the namespace. Cases override fields with
// designated initialisers, and C++ wants those in declaration order, so moving a field here can
// break the calls below.
struct StateSetup {
    std::string planFrom = "08:00";
    std::string planTo = "13:40";
    std::vector<std::string> planDays = {"Mo", "Di", "Mi", "Do", "Fr"};
    std::string contractFrom = "2026-08-01";
    Json workWeekdays = {1, 2, 3, 4, 5};
    bool withPlan = true;
};

Json makeState(const StateSetup& setup = {}) {
    Json state = {{"schoolYearStart", 2026}, {"vacationCalendarImports", Json::object()}};
    // Takes the state as an argument, so the school year and the calendar imports are put in place
    // first.
    state["vacations"] = niedersachsenVacationsForSchoolYear(2026, state);
    state["holidays"] = niedersachsenHolidaysForSchoolYear(2026);
    state["certificateEndTime"] = "10:40";
    state["contractPeriods"] = Json::array({{{"id", "v1"},
                                             {"label", "Vertrag"},
                                             {"validFrom", setup.contractFrom},
                                             {"validTo", ""},
                                             {"hoursPerWeek", 27},
                                             {"workWeekdays", setup.workWeekdays}}});
    // Even and odd weeks get the same template, so expected values do not depend on which kind of
    // week a date falls in.
    Json week = weekTemplate(setup.planFrom, setup.planTo, setup.planDays);
    Json child = {{"id", "c1"}, {"studentId", ""}, {"name", "A"}, {"preLeadMinutes", 0},
                  {"postLeadMinutes", 0}, {"evenWeek", week}, {"oddWeek", week}};
    Json period = {{"id", "p1"},         {"label", "Stundenplan 1"},       {"validFrom", "2026-08-01"},
                   {"validTo", "2027-08-31"}, {"children", Json::array({child})}, {"evenWeek", week},
                   {"oddWeek", week}};
    // Leaving out the plan keeps the contract, so such a state differs from the planned one in the
    // timetable alone.
    state["schedulePeriods"] = setup.withPlan ? Json::array({period}) : Json::array();
    return state;
}

// Built once on first use and then shared. It lives until the program ends, so the case tables can
// hold references to it.
const Json& planned() {
    static const Json state = makeState();
    return state;
}

const Json& unplanned() {
    static const Json state = makeState(StateSetup{.withPlan = false});
    return state;
}

// Times are JSON and blank by default, which is how an entry without times is stored. The id is
// made from assignment and start time, so two equal entries of a test share the same id.
Json entry(const std::string& assignment, const Json& from = "", const Json& to = "",
           const std::string& date = MONDAY) {
    return {{"id", "e-" + assignment + "-" + from.dump()}, {"date", date}, {"assignment", assignment},
            {"from", from}, {"to", to}, {"pauseMinutes", ""}};
}

// The timetable entry the suggestion generator writes for the planned day.
Json automaticEntry(const std::string& date = MONDAY) {
    Json result = entry("Schulassistenz", "08:00", "13:40", date);
    result["scheduleDerived"] = true;
    // The flag and a numeric hour value belong together: without the number the entry is treated
    // as ordinary work, worth its time span and open to breaks.
    result["scheduleHours"] = P;
    return result;
}

// Stages 1 and 2 over the given entries.
Json stagedEntries(const Json& state, const std::vector<Json>& entries) {
    // The break stage works on a whole list, as it has to see the entries of a date together. It
    // groups by date, so the result can be in another order than the input.
    Json computed = Json::array();
    for (const Json& item : entries) computed.push_back(computeEntry(item, state));
    return applyAutomaticDailyBreaks(computed);
}

// The date is passed apart from the entries, which carry their own. A case on another day than
// Monday has to set both.
Json creditFor(const Json& state, const std::string& date, const std::vector<Json>& entries) {
    return computeDayCredit(state, date, stagedEntries(state, entries));
}

// Turns intervals into pairs, which can be compared with == and are printed by the test framework
// when they differ.
std::vector<std::pair<int, int>> pairs(const std::vector<Interval>& intervals) {
    std::vector<std::pair<int, int>> result;
    for (const Interval& interval : intervals) result.emplace_back(interval.start, interval.end);
    return result;
}

std::vector<Interval> intervals(const std::vector<std::pair<int, int>>& items) {
    std::vector<Interval> result;
    for (auto [start, end] : items) result.push_back({start, end});
    return result;
}

// ---------------------------------------------------------------- accounting dates and sickness

TEST(CreditAccountingDate, FollowsFrameWorkdaysAndPlan) {
    // Two states with Friday outside the contract weekdays. In the first the timetable has a slot
    // on Friday and that alone makes it an accounting date; in the second neither source names
    // Friday.
    Json fridayPlanOnly = makeState(StateSetup{.planDays = {"Fr"}, .workWeekdays = {1, 2, 3, 4}});
    Json fridayFree = makeState(StateSetup{.planDays = {"Mo"}, .workWeekdays = {1, 2, 3, 4}});
    // The timetable already runs from 1 August, so 20 August is refused because of the contract
    // start and not for lack of a plan.
    Json lateContract = makeState(StateSetup{.contractFrom = "2026-09-01"});
    struct Case {
        const char* label;
        const Json& state;
        std::string date;
        bool expected;
    } cases[] = {
        {"planned workday", planned(), MONDAY, true},
        {"vacation weekday is a workday", planned(), AUTUMN_VACATION_TUESDAY, true},
        {"weekend", planned(), SATURDAY, false},
        {"holiday", planned(), CHRISTMAS_EVE, false},
        {"after the accounting end", planned(), AFTER_ACCOUNTING_END, false},
        {"before the first contract", lateContract, "2026-08-20", false},
        {"not set", planned(), "", false},
        {"not a date", planned(), "2026-02-30", false},
        {"timetable day that is no workday", fridayPlanOnly, FRIDAY, true},
        {"no workday and no plan", fridayFree, FRIDAY, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isAccountingDate(c.state, c.date), c.expected) << c.label;
}

// A planned day earns its 340 planned minutes, a workday without a plan the contract's 27 / 5 =
// 5.4 hours. On a vacation weekday the result is 0 with or without a plan, although that day is an
// accounting date.
TEST(CreditAccountingDate, SicknessCreditPrefersPlanThenContractHours) {
    EXPECT_DOUBLE_EQ(sicknessCreditHoursForDate(planned(), MONDAY), P);
    EXPECT_DOUBLE_EQ(sicknessCreditHoursForDate(unplanned(), MONDAY), DAILY);
    EXPECT_DOUBLE_EQ(sicknessCreditHoursForDate(planned(), AUTUMN_VACATION_TUESDAY), 0);
    EXPECT_DOUBLE_EQ(sicknessCreditHoursForDate(unplanned(), AUTUMN_VACATION_TUESDAY), 0);
    EXPECT_DOUBLE_EQ(sicknessCreditHoursForDate(planned(), SATURDAY), 0);
    EXPECT_DOUBLE_EQ(sicknessCreditHoursForDate(planned(), CHRISTMAS_EVE), 0);
}

// ---------------------------------------------------------------- stage 1

TEST(CreditEntry, HoursByAssignment) {
    Json lateContract = makeState(StateSetup{.contractFrom = "2026-09-01"});
    // Plan hours that differ from the time span of 340 minutes show which of the two is used: 4.5
    // is expected for hours, while grossMinutes stays 340.
    Json automaticOdd = automaticEntry();
    automaticOdd["scheduleHours"] = 4.5;
    // The same number as text is not accepted as plan hours, so the time span counts again.
    Json automaticTextHours = automaticEntry();
    automaticTextHours["scheduleHours"] = "4.5";
    struct Case {
        const char* label;
        const Json& state;
        Json entry;
        // Hours before breaks are taken, so 07:30 to 14:30 is worth the full 7. A class trip
        // without times counts 12 hours, with valid times its span up to 12, so 14 hours become
        // 12; one time alone or an inverted pair gives 0. An overnight stay is worth 12 whatever
        // its times.
        double hours;
        // The plain time span, kept even if the hours do not follow it: special leave from 08:00
        // to 09:00 has 60 here but is worth 5.4 hours, and an excluded entry of four hours keeps
        // 240 while its hours are 0.
        int grossMinutes;
        // Blank means the entry counts. The test derives the expected excludedFromAccounting flag
        // from it, so the two fields have to agree.
        std::string reason;
    } cases[] = {
        {"plain work, stored break not deducted", planned(), entry("Schulassistenz", "07:30", "14:30"), 7, 420, ""},
        {"automatic entry worth its plan hours", planned(), automaticOdd, 4.5, 340, ""},
        {"plan hours as text are no plan hours", planned(), automaticTextHours, P, 340, ""},
        {"unknown assignment worth its time", planned(), entry("Aufsicht", "09:00", "10:30"), 1.5, 90, ""},
        {"invalid pair", planned(), entry("DB", "12:00", "11:00"), 0, 0, ""},
        {"student absence without times", planned(), entry("Schüler krank"), 0, 0, ""},
        {"vacation on a workday", planned(), entry("Urlaub"), DAILY, 0, ""},
        {"vacation with times ignores them", planned(), entry("Sonderurlaub", "08:00", "09:00"), DAILY, 60, ""},
        {"vacation on a Saturday", planned(), entry("Urlaub", "", "", SATURDAY), 0, 0, ""},
        {"vacation on a holiday", planned(), entry("Regenerationstag", "", "", CHRISTMAS_EVE), 0, 0, ""},
        {"sick on a planned day", planned(), entry("Krank"), P, 0, ""},
        {"own child sick on a planned day", planned(), entry("Kind krank"), P, 0, ""},
        {"sick on a workday without plan", unplanned(), entry("eigenes Kind krank"), DAILY, 0, ""},
        {"sick on a vacation weekday", planned(), entry("Krank", "", "", AUTUMN_VACATION_TUESDAY), 0, 0, ""},
        {"class trip without times", planned(), entry("Klassenfahrt"), 12, 0, ""},
        {"class trip capped at twelve", planned(), entry("Klassenfahrt", "06:00", "20:00"), 12, 840, ""},
        {"class trip short", planned(), entry("Klassenfahrt", "09:00", "15:30"), 6.5, 390, ""},
        {"class trip with one side only", planned(), entry("Klassenfahrt", "09:00", ""), 0, 0, ""},
        {"class trip with invalid pair", planned(), entry("Klassenfahrt", "15:00", "09:00"), 0, 0, ""},
        {"overnight stay", planned(), entry("Übernachtung"), 12, 0, ""},
        {"overnight stay with times", planned(), entry("Übernachtung", "20:00", "22:00"), 12, 120, ""},
        {"before the first contract", lateContract, entry("Schulassistenz", "08:00", "12:00", "2026-08-20"), 0, 240,
         "before-contract"},
        {"sick before the first contract", lateContract, entry("Krank", "", "", "2026-08-20"), 0, 0,
         "before-contract"},
        {"after the accounting end", planned(), entry("Übernachtung", "", "", AFTER_ACCOUNTING_END), 0, 0,
         "outside-school-year"},
    };
    for (const Case& c : cases) {
        Json computed = computeEntry(c.entry, c.state);
        EXPECT_NEAR(computed["hours"].get<double>(), c.hours, 1e-9) << c.label;
        EXPECT_EQ(computed["grossMinutes"], c.grossMinutes) << c.label;
        EXPECT_EQ(computed["accountingExclusionReason"], c.reason) << c.label;
        EXPECT_EQ(computed["excludedFromAccounting"], !c.reason.empty()) << c.label;
    }
}

TEST(CreditEntry, KeepsTheRecordAndAddsFieldsInPlace) {
    Json stored = {{"id", "x"},   {"date", MONDAY},        {"assignment", "DB"}, {"from", "14:00"},
                   {"to", "15:30"}, {"pauseMinutes", "15"}, {"note", "Gespräch"}};
    Json computed = computeEntry(stored, planned());
    // Comparing the text also checks the key order: stored keys keep their places, pauseMinutes
    // changes from text to a number where it stands, and the new fields follow at the end. The
    // stored 15 minutes are not taken off the 1.5 hours.
    EXPECT_EQ(computed.dump(),
              R"({"id":"x","date":"2026-09-07","assignment":"DB","from":"14:00","to":"15:30","pauseMinutes":15,)"
              R"("note":"Gespräch","grossMinutes":90,"grossHours":1.5,"hours":1.5,"excludedFromAccounting":false,)"
              R"("accountingExclusionReason":""})");
}

TEST(CreditEntry, BadInputGivesNeutralValues) {
    // Null, text, a list, an empty object and an object with values of the wrong type. None of
    // them may throw; hours and break come out as 0, and a negative break is raised to 0.
    const Json inputs[] = {Json(), Json("text"), Json::array(), Json::object(),
                           Json{{"assignment", 5}, {"from", 7}, {"pauseMinutes", -20}}};
    for (const Json& input : inputs) {
        Json computed = computeEntry(input, planned());
        EXPECT_EQ(computed["hours"], 0) << input.dump();
        EXPECT_EQ(computed["pauseMinutes"], 0) << input.dump();
        EXPECT_EQ(computed["excludedFromAccounting"], false) << input.dump();
    }
    // Without a usable state nothing is excluded and plain work keeps its time.
    Json stateless = computeEntry(entry("DB", "08:00", "09:00"), Json("no state"));
    EXPECT_EQ(stateless["hours"], 1);
    EXPECT_EQ(stateless["excludedFromAccounting"], false);
}

// ---------------------------------------------------------------- stage 2

TEST(CreditBreaks, BreakableEntries) {
    // Run through the first stage because the exclusion mark is set there. The entries in the
    // table are raw, and without that mark they count as not excluded.
    Json excluded = computeEntry(entry("Schulassistenz", "08:00", "12:00", AFTER_ACCOUNTING_END), planned());
    // Has the flag of a timetable entry but no plan hours, so it still takes breaks.
    Json derivedWithoutHours = entry("Schulassistenz", "08:00", "13:40");
    derivedWithoutHours["scheduleDerived"] = true;
    struct Case {
        const char* label;
        Json entry;
        bool expected;
    } cases[] = {
        {"school assistance", entry("Schulassistenz", "08:00", "12:00"), true},
        {"direct work", entry("DB", "14:00", "15:00"), true},
        {"empty assignment with times", entry("", "08:00", "12:00"), true},
        {"unknown assignment with times", entry("Aufsicht", "08:00", "12:00"), true},
        {"deviation", entry("Abweichung IA-bedingt", "08:00", "12:00"), true},
        {"automatic entry with plan hours", automaticEntry(), false},
        {"schedule-derived without plan hours", derivedWithoutHours, true},
        {"excluded", excluded, false},
        {"no times", entry("Schulassistenz"), false},
        {"one time only", entry("Schulassistenz", "08:00", ""), false},
        {"invalid pair", entry("Schulassistenz", "12:00", "08:00"), false},
        {"paid absence", entry("Urlaub", "08:00", "12:00"), false},
        {"student absence", entry("SbA", "08:00", "12:00"), false},
        {"worker sickness", entry("Kind krank", "08:00", "12:00"), false},
        {"class trip", entry("Klassenfahrt", "08:00", "12:00"), false},
        {"class trip departure", entry("Klassenfahrt Abreise", "08:00", "12:00"), false},
        {"overnight", entry("Übernachtung", "20:00", "23:00"), false},
        {"not a record", Json("DB"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isBreakableWorkEntry(c.entry), c.expected) << c.label;
}

struct Timed {
    std::string assignment;
    std::string from;
    std::string to;
};

TEST(CreditBreaks, BreakOfTheDayIsTakenLatestFirst) {
    struct Case {
        const char* label;
        std::vector<Timed> entries;
        // Within a phase the break comes off the latest entry first, and what does not fit goes to
        // the one before. With 07:00 to 13:00 and 13:05 to 13:15 the later entry can give 10 of
        // the 30 minutes, so the earlier one gives 20.
        std::vector<int> pauses;   // per entry, in list order
        // Time span minus the entry's own break. In that same case this is 360 - 20 = 340 and 10 -
        // 10 = 0.
        std::vector<int> netMinutes;
        // Work of more than 360 minutes requires 30 and more than 540 requires 45. Gaps from 15
        // minutes up are existing breaks; shorter ones join the entries to one phase and count as
        // work, so 07:00 to 14:00 with a gap of 5 is 420. Timing is the sum of the breaks that
        // long phases need by themselves. Automatic is the larger of timing and required minus
        // existing: two phases of 390 and 400 minutes give max(45 - 30, 30 + 30) = 60.
        std::vector<int> dayBreak;  // gross, required, existing, automatic, timing
    } cases[] = {
        {"single entry over six hours", {{"Schulassistenz", "07:30", "14:30"}}, {30}, {390}, {420, 30, 0, 30, 30}},
        {"exactly six hours", {{"Schulassistenz", "08:00", "14:00"}}, {0}, {360}, {360, 0, 0, 0, 0}},
        {"one minute over six hours", {{"Schulassistenz", "08:00", "14:01"}}, {30}, {331}, {361, 30, 0, 30, 30}},
        {"over nine hours", {{"Schulassistenz", "07:00", "16:01"}}, {45}, {496}, {541, 45, 0, 45, 45}},
        {"short gap joins the phase",
         {{"Schulassistenz", "07:00", "10:00"}, {"Sonstiges", "10:05", "14:00"}},
         {0, 30},
         {180, 205},
         {420, 30, 0, 30, 30}},
        {"later entry listed first keeps its place",
         {{"Sonstiges", "10:05", "14:00"}, {"Schulassistenz", "07:00", "10:00"}},
         {30, 0},
         {205, 180},
         {420, 30, 0, 30, 30}},
        {"long first phase takes its own break",
         {{"Schulassistenz", "07:00", "13:30"}, {"DB", "14:00", "16:00"}},
         {30, 0},
         {360, 120},
         {510, 30, 30, 30, 30}},
        {"gap short of the legal break",
         {{"Schulassistenz", "07:00", "10:00"}, {"DB", "10:20", "14:30"}},
         {0, 10},
         {180, 240},
         {430, 30, 20, 10, 0}},
        {"gap of fourteen minutes is no break",
         {{"Schulassistenz", "07:00", "10:00"}, {"DB", "10:14", "14:30"}},
         {0, 30},
         {180, 226},
         {450, 30, 0, 30, 30}},
        {"gap of fifteen minutes is a break",
         {{"Schulassistenz", "07:00", "10:00"}, {"DB", "10:15", "14:30"}},
         {0, 15},
         {180, 240},
         {435, 30, 15, 15, 0}},
        {"short later entry gives what it has",
         {{"Schulassistenz", "07:00", "13:00"}, {"DB", "13:05", "13:15"}},
         {20, 10},
         {340, 0},
         {375, 30, 0, 30, 30}},
        {"overlapping entries count once",
         {{"Schulassistenz", "08:00", "12:00"}, {"DB", "11:00", "15:00"}},
         {0, 30},
         {240, 210},
         {420, 30, 0, 30, 30}},
        {"two long phases each take their break",
         {{"Schulassistenz", "06:00", "12:30"}, {"Vertretung", "13:00", "19:40"}},
         {30, 30},
         {360, 370},
         {790, 45, 30, 60, 60}},
        {"three phases, deficit from the latest",
         {{"Schulassistenz", "07:00", "09:00"}, {"DB", "09:20", "12:00"}, {"HPG", "12:20", "15:00"}},
         {0, 0, 0},
         {120, 160, 160},
         {440, 30, 40, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<Json> entries;
        for (const Timed& t : c.entries) entries.push_back(entry(t.assignment, t.from, t.to));
        // The entries share one date, so the break stage treats them as one group.
        Json result = stagedEntries(planned(), entries);
        ASSERT_EQ(result.size(), c.entries.size()) << c.label;
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i]["assignment"], c.entries[i].assignment) << c.label;
            EXPECT_EQ(result[i]["pauseMinutes"], c.pauses[i]) << c.label << " #" << i;
            // Converted back to minutes, as hours such as 205 / 60 have no exact binary value;
            // hence the tolerance.
            EXPECT_NEAR(result[i]["hours"].get<double>() * 60, c.netMinutes[i], 1e-9) << c.label << " #" << i;
            Json expected = {{"grossMinutes", c.dayBreak[0]},          {"requiredBreakMinutes", c.dayBreak[1]},
                             {"existingBreakMinutes", c.dayBreak[2]},  {"automaticBreakMinutes", c.dayBreak[3]},
                             {"timingBreakMinutes", c.dayBreak[4]}};
            // The figures belong to the date, so the same record is expected on its entries,
            // whichever of them gave the break.
            EXPECT_EQ(result[i]["dayBreak"], expected) << c.label << " #" << i;
        }
    }
}

TEST(CreditBreaks, EntriesWithoutBreaksKeepTheirValues) {
    // Only the DB hour takes breaks; the automatic entry keeps its plan hours and stored break.
    Json automatic = automaticEntry();
    automatic["pauseMinutes"] = 0;
    // The two together last 400 minutes and would need a break. As just the DB hour is counted,
    // the gross time is 60 and no break is required.
    Json result = stagedEntries(planned(), {automatic, entry("DB", "14:00", "15:00")});
    EXPECT_NEAR(result[0]["hours"].get<double>(), P, 1e-9);
    EXPECT_EQ(result[1]["hours"], 1);
    Json dayBreak = {{"grossMinutes", 60}, {"requiredBreakMinutes", 0}, {"existingBreakMinutes", 0},
                     {"automaticBreakMinutes", 0}, {"timingBreakMinutes", 0}};
    // The automatic entry takes no break but still carries the record of the day, because another
    // entry of that date was counted.
    EXPECT_EQ(result[0]["dayBreak"], dayBreak);
    EXPECT_EQ(result[1]["dayBreak"], dayBreak);

    // No breaking entry: no day break record, nothing changed.
    Json sick = stagedEntries(planned(), {entry("Krank"), entry("Klassenfahrt", "06:00", "20:00")});
    EXPECT_FALSE(sick[0].contains("dayBreak"));
    EXPECT_FALSE(sick[1].contains("dayBreak"));
    EXPECT_EQ(sick[1]["hours"], 12);

    // The stored break never reduces hours; only the computed one does.
    Json stored = entry("DB", "08:00", "12:00");
    stored["pauseMinutes"] = 30;
    Json once = stagedEntries(planned(), {stored});
    // The stored 30 minutes are overwritten: four hours require no break, so the field becomes 0
    // and the hours stay at 4.
    EXPECT_EQ(once[0]["pauseMinutes"], 0);
    EXPECT_EQ(once[0]["hours"], 4);
}

TEST(CreditBreaks, DailyBreaksGroupByDateInOrderOfFirstAppearance) {
    std::vector<Json> entries({entry("Schulassistenz", "07:00", "11:00", "2026-09-08"),
                                entry("DB", "08:00", "12:00", MONDAY),
                                entry("Sonstiges", "11:05", "14:00", "2026-09-08")});
    // The date seen first leads, so both entries of 8 September come before the one of the 7th:
    // input positions 0, 1, 2 become 0, 2, 1. Dates are not sorted.
    Json result = stagedEntries(planned(), entries);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0]["date"], "2026-09-08");
    EXPECT_EQ(result[1]["date"], "2026-09-08");
    EXPECT_EQ(result[2]["date"], MONDAY);
    EXPECT_EQ(result[0]["pauseMinutes"], 0);
    EXPECT_EQ(result[1]["pauseMinutes"], 30);   // 07:00-14:00 over one phase
    EXPECT_EQ(result[2]["pauseMinutes"], 0);    // the other date's four hours need none
    EXPECT_EQ(result[2]["dayBreak"]["grossMinutes"], 240);
    // A value that is no list gives an empty list instead of an error.
    EXPECT_EQ(applyAutomaticDailyBreaks(Json("x")), Json::array());
}

TEST(CreditBreaks, AllocationWithinEntriesStopsAtEachEntrysRoom) {
    // The entries last 20, 10 and 5 minutes, and an entry can give no more than its own length.
    Json entries = Json::array({entry("DB", "08:00", "08:20"), entry("DB", "09:00", "09:10"),
                                entry("DB", "10:00", "10:05")});
    // The second entry has already given 4 minutes, so it has room for 6 more.
    std::vector<int> allocated = {0, 4, 0};
    // Filled from the last index backwards: 5 from the third, 6 from the second, which brings it
    // to 10, and the remaining 7 from the first. The existing 4 are kept and are not part of the
    // returned 18.
    int spread = allocateBreakMinutesWithinEntries(entries, {0, 1, 2}, 18, allocated);
    EXPECT_EQ(spread, 18);
    EXPECT_EQ(allocated, (std::vector<int>{7, 10, 5}));
    std::vector<int> full = {0, 0, 0};
    // Asking for more than fits returns what was placed, 5 + 10 = 15. The first entry is not in
    // the index list and stays at 0.
    EXPECT_EQ(allocateBreakMinutesWithinEntries(entries, {2, 1}, 100, full), 15);
    EXPECT_EQ(full, (std::vector<int>{0, 10, 5}));
}

TEST(CreditBreaks, DetailsKeepSortedOrderAndPhases) {
    Json entries = Json::array({entry("DB", "14:00", "15:00"), entry("DB", "07:00", "13:30"),
                                entry("DB", "07:00", "09:00"), entry("DB")});
    DayBreak details = breakDetailsForEntries(entries);
    // Holds indexes into the given list, sorted by start and then by end: 07:00 to 09:00 stands
    // before 07:00 to 13:30. The entry without times is left out.
    EXPECT_EQ(details.order, (std::vector<std::size_t>{2, 1, 0}));
    ASSERT_EQ(details.phases.size(), 2u);
    EXPECT_EQ(details.phases[0].members, (std::vector<std::size_t>{2, 1}));
    // The two overlapping entries form one phase from 07:00 to 13:30, which is 390 minutes and
    // over the six-hour limit.
    EXPECT_EQ(details.phases[0].timingBreakMinutes, 30);
    EXPECT_EQ(details.phases[1].members, (std::vector<std::size_t>{0}));
    EXPECT_EQ(details.existingBreakMinutes, 30);
    // The result follows the original list, with one value for each entry. The 30 minutes go to
    // index 1, the last member of the long phase, and not to the later entry at index 0, which is
    // a phase of its own.
    EXPECT_EQ(allocateBreakMinutes(entries, details), (std::vector<int>{0, 30, 0, 0}));
}

// ---------------------------------------------------------------- intervals

TEST(CreditIntervals, MergeAndMeasure) {
    struct Case {
        // Bounds are minutes since midnight, so 480 is 08:00. The input may be unsorted,
        // overlapping or inverted.
        std::vector<std::pair<int, int>> input;
        std::vector<std::pair<int, int>> merged;
        // Measured after merging: 480 to 600 with 500 to 550 inside it is 120 minutes, not 170.
        int minutes;
        // A gap counts as a break from 15 minutes on. A gap of 14 is no break here, yet the
        // intervals stay apart when merged; touching ones become one.
        int existingBreak;
    } cases[] = {
        {{}, {}, 0, 0},
        {{{600, 660}, {480, 540}}, {{480, 540}, {600, 660}}, 120, 60},
        {{{480, 540}, {540, 600}}, {{480, 600}}, 120, 0},  // touching
        {{{480, 600}, {500, 550}}, {{480, 600}}, 120, 0},  // contained
        {{{480, 540}, {554, 600}}, {{480, 540}, {554, 600}}, 106, 0},  // gap of 14
        {{{480, 540}, {555, 600}}, {{480, 540}, {555, 600}}, 105, 15},
        {{{480, 480}, {600, 500}, {480, 490}}, {{480, 490}}, 10, 0},  // empty and inverted pairs dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pairs(mergeIntervals(intervals(c.input))), c.merged);
        EXPECT_EQ(intervalMinutes(intervals(c.input)), c.minutes);
        EXPECT_EQ(existingBreakMinutesForIntervals(intervals(c.input)), c.existingBreak);
    }
}

TEST(CreditIntervals, Subtract) {
    using Pairs = std::vector<std::pair<int, int>>;
    struct Case {
        // Overlapping input is merged before the blockers are cut out: 480 to 600 and 590 to 720
        // become 480 to 720, and without 500 to 520 and 700 to 800 this leaves 480 to 500 and 520
        // to 700.
        Pairs input;
        // Blockers may overlap each other or reach past the input. One that merely touches an end,
        // such as 600 to 700 against 480 to 600, removes nothing.
        Pairs blockers;
        Pairs expected;
    } cases[] = {
        {{{480, 900}}, {{600, 660}}, {{480, 600}, {660, 900}}},
        {{{480, 900}}, {{400, 1000}}, {}},
        {{{480, 600}}, {{600, 700}}, {{480, 600}}},
        {{{480, 600}, {590, 720}}, {{500, 520}, {700, 800}}, {{480, 500}, {520, 700}}},
        {{{480, 900}}, {{600, 650}, {640, 700}, {800, 900}}, {{480, 600}, {700, 800}}},
        {{{480, 600}}, {}, {{480, 600}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pairs(subtractIntervals(intervals(c.input), intervals(c.blockers))), c.expected);
    }
}

// ---------------------------------------------------------------- day figures

TEST(CreditDayFigures, PlanSpanStretchedBySchoolCausedDeviation) {
    // The span is 0 unless the day has a school-caused deviation with both times. Other work, even
    // if longer than the plan, does not stretch it.
    EXPECT_DOUBLE_EQ(combinedPlanSpanHours(planned(), MONDAY, Json::array()), 0);
    EXPECT_DOUBLE_EQ(combinedPlanSpanHours(planned(), MONDAY, Json::array({entry("Schulassistenz", "07:00", "15:00")})), 0);
    EXPECT_DOUBLE_EQ(combinedPlanSpanHours(planned(), MONDAY, Json::array({entry("Abw. Schul-Schülerbedingt", "08:00", "")})), 0);
    // The deviation lies inside the plan, so the span is the plan itself and the credit does not
    // shrink to the three hours worked.
    EXPECT_DOUBLE_EQ(combinedPlanSpanHours(planned(), MONDAY, Json::array({entry("Abw. Schul-Schülerbedingt", "08:00", "11:00")})),
                     P);
    // Plan and deviation together run from 08:00 to 15:00, which is 420 minutes; less 30 minutes
    // of break that is 6.5 hours.
    EXPECT_DOUBLE_EQ(combinedPlanSpanHours(planned(), MONDAY, Json::array({entry("Abw. Schul-Schülerbedingt", "13:40", "15:00")})),
                     6.5);
    // Gaps inside the span count as time; above nine hours the break is 45.
    EXPECT_DOUBLE_EQ(combinedPlanSpanHours(planned(), MONDAY, Json::array({entry("Abw. Schul-Schülerbedingt", "16:00", "17:01")})),
                     (541 - 45) / 60.0);
    // Without a plan slot the entries alone make the span.
    EXPECT_DOUBLE_EQ(
        combinedPlanSpanHours(unplanned(), MONDAY, Json::array({entry("Abw. Schul-Schülerbedingt", "09:00", "10:30")})), 1.5);
}

TEST(CreditDayFigures, PlanPlusDirectWork) {
    // Returns an optional. No value means the rule does not fit the day, which is different from a
    // credit of 0.
    auto unionFor = [](const Json& state, const std::vector<Json>& entries) {
        return combinedPlanAndDirectCreditHours(state, MONDAY, stagedEntries(state, entries));
    };
    // The rule needs a plan slot and direct work with both times. Missing in turn are the direct
    // work, the plan and the end time; the fourth line has a substitution, which is not direct
    // work.
    EXPECT_FALSE(unionFor(planned(), {automaticEntry()}).has_value());
    EXPECT_FALSE(unionFor(unplanned(), {entry("DB", "14:00", "15:00")}).has_value());
    EXPECT_FALSE(unionFor(planned(), {entry("DB", "14:00", "")}).has_value());
    EXPECT_FALSE(unionFor(planned(), {entry("Vertretung", "14:00", "15:00")}).has_value());

    // Plan and work are joined so that shared time counts once, then the missing part of the break
    // is taken off. Plan and DB from 14:00 make 340 + 60 = 400 minutes; 30 are required, the gap
    // from 13:40 covers 20, and 390 minutes or 6.5 hours remain. DB from 13:00 to 14:00 overlaps
    // the plan and gives exactly 360, which needs no break.
    struct Case {
        const char* label;
        const Json& state;
        std::vector<Json> entries;
        double expected;
    } cases[] = {
        {"gap after the plan covers part of the break", planned(), {automaticEntry(), entry("DB", "14:00", "15:00")},
         6.5},
        {"overlap with the plan counts once", planned(), {entry("DB", "13:00", "14:00")}, 360 / 60.0},
        {"training beside the plan", planned(), {automaticEntry(), entry("Fortbildung", "14:00", "17:00")}, 8.5},
        {"manual school time outside the plan is extra", planned(),
         {entry("Schulassistenz", "07:00", "13:40"), entry("DB", "13:40", "14:00")}, (340 + 80 - 30) / 60.0},
    };
    for (const Case& c : cases) {
        auto result = unionFor(c.state, c.entries);
        ASSERT_TRUE(result.has_value()) << c.label;
        EXPECT_NEAR(*result, c.expected, 1e-9) << c.label;
    }

    // A plan of 420 minutes already carries 30 minutes of break that no gap shows; it is not taken twice.
    Json longPlan = makeState(StateSetup{.planFrom = "07:30", .planTo = "14:30"});
    // The direct work starts right at the plan's end, so no gap could stand for a break. The plan
    // is worth 390 of its 420 minutes, and the DB hour is added in full.
    auto opaque = unionFor(longPlan, {entry("DB", "14:30", "15:30")});
    ASSERT_TRUE(opaque.has_value());
    EXPECT_NEAR(*opaque, (390 + 60) / 60.0, 1e-9);
}

TEST(CreditDayFigures, SubstitutionHoursNeverAddPlanAndSubstitution) {
    auto hours = [](const std::vector<Json>& entries) {
        return substitutionHoursForDay(planned(), MONDAY, stagedEntries(planned(), entries));
    };
    // Without a substitution that has times the result is 0, even on a planned day; the plan is
    // not credited from here by itself.
    EXPECT_DOUBLE_EQ(hours({}), 0);
    EXPECT_DOUBLE_EQ(hours({entry("Vertretung")}), 0);
    // Two hours are less than the plan, so the plan's hours are the result and the two are not
    // added up.
    EXPECT_DOUBLE_EQ(hours({entry("Vertretung", "08:00", "10:00")}), P);
    // Seven hours less the break of 30 minutes exceed the plan, so the substitution itself counts.
    EXPECT_DOUBLE_EQ(hours({entry("Vertretung", "07:30", "14:30")}), 6.5);
    // The two parts make 150 + 240 = 390 minutes. The pause of two hours between them covers the
    // required 30, so nothing is taken off.
    EXPECT_DOUBLE_EQ(hours({entry("Vertretung", "07:30", "10:00"), entry("Vertretung", "12:00", "16:00")}), 6.5);
}

// ---------------------------------------------------------------- stage 3

TEST(CreditDay, CreditAndModeByRule) {
    struct Case {
        const char* label;
        const Json& state;
        // Passed to the credit computation; the entries of cases on other days repeat it, because
        // their own default is Monday.
        std::string date;
        // Absences decide first: sickness beside a class trip is credited as sickness, and two
        // absences count once. Vacation is given back when the worker is sick the same day, and as
        // sickness earns nothing on a vacation weekday the day ends at 0. A regeneration day is
        // not given back and keeps its 5.4 hours.
        std::vector<Json> entries;
        // For school work, substitution and student absence the plan is the lower limit: two hours
        // of school work still give P. Class trips, overnight stays, own deviations and training
        // alone replace the plan, so three hours of training give 3. Direct work beside a
        // substitution, and training beside a student absence, are added on top, as in P + 1 and P
        // + 3.
        double credited;
        // Names the rule that produced the credit. A credit of 0 can come from a rule, as with a
        // class trip that has one time, or from having nothing to credit, which is "empty".
        std::string mode;
    } cases[] = {
        {"planned day without entries", planned(), MONDAY, {}, 0, "empty"},
        {"automatic entry alone", planned(), MONDAY, {automaticEntry()}, P, "max-plan-actual"},
        {"automatic entry and direct work", planned(), MONDAY, {automaticEntry(), entry("DB", "14:00", "15:00")},
         6.5, "plan-plus-direct-union"},
        {"manual school time longer than plan", planned(), MONDAY, {entry("Schulassistenz", "07:30", "14:30")}, 6.5,
         "max-plan-actual"},
        {"manual school time shorter than plan", planned(), MONDAY, {entry("Schulassistenz", "09:00", "11:00")}, P,
         "max-plan-actual"},
        {"direct work without plan", unplanned(), MONDAY, {entry("DB", "14:00", "15:00")}, 1, "max-plan-actual"},
        {"sick on a planned day", planned(), MONDAY, {entry("Krank")}, P, "absence"},
        {"sick on a workday without plan", unplanned(), MONDAY, {entry("Krank")}, DAILY, "absence"},
        {"sick on a vacation weekday", planned(), AUTUMN_VACATION_TUESDAY,
         {entry("Krank", "", "", AUTUMN_VACATION_TUESDAY)}, 0, "empty"},
        {"vacation on a workday", planned(), MONDAY, {entry("Urlaub")}, DAILY, "absence"},
        {"vacation and sickness on a vacation weekday", planned(), AUTUMN_VACATION_TUESDAY,
         {entry("Urlaub", "", "", AUTUMN_VACATION_TUESDAY), entry("Krank", "", "", AUTUMN_VACATION_TUESDAY)}, 0,
         "empty"},
        {"flexible vacation also yields to sickness", planned(), AUTUMN_VACATION_TUESDAY,
         {entry("Urlaub flexibel", "", "", AUTUMN_VACATION_TUESDAY),
          entry("Krank", "", "", AUTUMN_VACATION_TUESDAY)},
         0, "empty"},
        {"regeneration day is not given back for sickness", planned(), AUTUMN_VACATION_TUESDAY,
         {entry("Regenerationstag", "", "", AUTUMN_VACATION_TUESDAY),
          entry("Krank", "", "", AUTUMN_VACATION_TUESDAY)},
         DAILY, "absence"},
        {"two absences credited once", planned(), MONDAY, {entry("Urlaub"), entry("Regenerationstag")}, DAILY,
         "absence"},
        {"absence before class trip", planned(), MONDAY, {entry("Krank"), entry("Klassenfahrt")}, P, "absence"},
        {"class trip without times", planned(), MONDAY, {entry("Klassenfahrt")}, 12, "actual-replaces-plan"},
        {"class trip over twelve hours", planned(), MONDAY, {entry("Klassenfahrt", "06:00", "20:00")}, 12,
         "actual-replaces-plan"},
        {"class trip with one time", planned(), MONDAY, {entry("Klassenfahrt", "06:00", "")}, 0,
         "actual-replaces-plan"},
        {"class trip beside direct work", planned(), MONDAY, {entry("Klassenfahrt"), entry("DB", "20:00", "21:00")},
         12, "actual-replaces-plan"},
        {"overnight stay", planned(), MONDAY, {entry("Übernachtung"), entry("DB", "08:00", "09:00")}, 12,
         "actual-replaces-plan"},
        {"own deviation without times", planned(), MONDAY, {entry("Abweichung IA-bedingt")}, 0,
         "actual-replaces-plan"},
        {"own deviation plus direct work", planned(), MONDAY,
         {entry("Abweichung IA-bedingt", "08:00", "10:00"), entry("DB", "14:00", "15:00")}, 3,
         "actual-replaces-plan"},
        {"class trip departure", planned(), MONDAY, {entry("Klassenfahrt Abreise", "06:00", "16:00")}, 10,
         "actual-replaces-plan"},
        {"training alone replaces the plan", planned(), MONDAY, {entry("Fortbildung", "09:00", "12:00")}, 3,
         "actual-replaces-plan"},
        {"training beside school work", planned(), MONDAY,
         {automaticEntry(), entry("Fortbildung", "14:00", "17:00")}, 8.5, "plan-plus-direct-union"},
        {"training beside student absence", planned(), MONDAY,
         {entry("Schüler krank"), entry("Fortbildung", "14:00", "17:00")}, P + 3, "student-absence"},
        {"student absent", planned(), MONDAY, {entry("Schüler krank")}, P, "student-absence"},
        {"student absent, long substitution", planned(), MONDAY,
         {entry("SbA"), entry("Vertretung", "07:30", "14:30")}, 6.5, "student-absence-substitution"},
        {"student absent, short substitution", planned(), MONDAY,
         {entry("Schüler krank"), entry("Vertretung", "08:00", "10:00")}, P, "student-absence-substitution"},
        {"student absent, school work longer than plan", planned(), MONDAY,
         {entry("Schüler krank"), entry("Schulassistenz", "07:00", "15:00")}, 7.5, "student-absence"},
        {"substitution alone", planned(), MONDAY, {entry("Vertretung", "07:30", "14:30")}, 6.5, "substitution"},
        {"short substitution gets the plan", planned(), MONDAY, {entry("Vertretung", "08:00", "10:00")}, P,
         "substitution"},
        {"substitution plus direct work", planned(), MONDAY,
         {entry("Vertretung", "08:00", "10:00"), entry("DB", "14:00", "15:00")}, P + 1, "substitution"},
        {"school-caused cancellation", planned(), MONDAY, {entry("Abw. Schul-Schülerbedingt", "08:00", "11:00")}, P,
         "school-plus-plan"},
        {"school-caused extension", planned(), MONDAY,
         {automaticEntry(), entry("Abw. Schul-Schülerbedingt", "13:40", "15:00")}, 6.5, "school-plus-plan"},
        {"excluded work only", planned(), AFTER_ACCOUNTING_END,
         {entry("Schulassistenz", "08:00", "12:00", AFTER_ACCOUNTING_END)}, 0, "empty"},
        {"times without assignment are no evidence", planned(), MONDAY, {entry("", "08:00", "12:00")}, 0, "empty"},
    };
    for (const Case& c : cases) {
        // Runs the three stages, so the expected credits already include the breaks: 07:30 to
        // 14:30 appears as 6.5.
        Json credit = creditFor(c.state, c.date, c.entries);
        EXPECT_NEAR(credit["creditedHoursRaw"].get<double>(), c.credited, 1e-9) << c.label;
        // The raw value is checked with a tolerance, the shown one against the expected value
        // rounded to two decimals.
        EXPECT_DOUBLE_EQ(credit["creditedHours"].get<double>(), round2(c.credited)) << c.label;
        EXPECT_EQ(credit["mode"], c.mode) << c.label;
    }
}

TEST(CreditDay, SchoolCausedFigures) {
    struct Case {
        const char* label;
        std::vector<Json> entries;
        // The span of plan and school-caused deviation after breaks; 0 on a day without such a
        // deviation.
        double extension;
        // That span minus the hours of the deviation entries, so P - 3 after a cancellation at
        // 11:00. The entries are added up even if they overlap: two of 340 minutes exceed the
        // span, and the result stops at 0.
        double difference;
        // Set while the student's absence stands alone. School work or an own deviation on the
        // same day brings it to 0, even if it lasted just one hour.
        double studentAbsence;
    } cases[] = {
        {"none", {automaticEntry()}, 0, 0, 0},
        {"cancelled after three hours", {entry("Abw. Schul-Schülerbedingt", "08:00", "11:00")}, P, P - 3, 0},
        {"extended", {automaticEntry(), entry("Abw. Schul-Schülerbedingt", "13:40", "15:00")}, 6.5, 6.5 - 80 / 60.0,
         0},
        {"deviation longer than the span never goes negative",
         {entry("Abw. Schul-Schülerbedingt", "08:00", "13:40"), entry("Abw. Schul-Schülerbedingt", "08:00", "13:40")},
         P, 0, 0},
        {"student absent", {entry("Schüler krank")}, 0, 0, P},
        {"student absent beside school work", {entry("Schüler krank"), entry("Schulassistenz", "08:00", "09:00")}, 0, 0,
         0},
        {"student absent beside own deviation",
         {entry("Schüler krank"), entry("Abweichung IA-bedingt", "08:00", "09:00")}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Json credit = creditFor(planned(), MONDAY, c.entries);
        EXPECT_NEAR(credit["planExtendingHoursRaw"].get<double>(), c.extension, 1e-9) << c.label;
        EXPECT_NEAR(credit["planActualDifferenceHoursRaw"].get<double>(), c.difference, 1e-9) << c.label;
        EXPECT_NEAR(credit["studentAbsenceHoursRaw"].get<double>(), c.studentAbsence, 1e-9) << c.label;
    }
}

TEST(CreditDay, RecordShapeAndRounding) {
    // Three hours of a planned day of 340 minutes, so several figures are neither 0 nor whole
    // numbers.
    Json credit = creditFor(planned(), MONDAY, {entry("Abw. Schul-Schülerbedingt", "08:00", "11:00")});
    std::vector<std::string> keys;
    for (const auto& item : credit.items()) keys.push_back(item.key());
    // Checks names and order of the keys together, so adding or moving a field in the credit
    // record shows up here.
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "plannedHoursRaw", "plannedHours", "creditedHoursRaw",
                                              "creditedHours", "planExtendingHoursRaw", "planExtendingHours",
                                              "planActualDifferenceHoursRaw", "planActualDifferenceHours",
                                              "studentAbsenceHoursRaw", "studentAbsenceHours", "mode"}));
    EXPECT_EQ(credit["date"], MONDAY);
    EXPECT_DOUBLE_EQ(credit["plannedHoursRaw"].get<double>(), P);
    // 340 / 60 = 5.666... is rounded up to 5.67, while the raw field keeps the full value. The
    // difference, 2.666..., becomes 2.67 in the same way.
    EXPECT_EQ(credit["plannedHours"], 5.67);
    EXPECT_EQ(credit["planActualDifferenceHours"], 2.67);
    // Compared as text because 0 and 0.0 are equal as numbers; the record is expected to print a
    // plain 0.
    EXPECT_EQ(credit["studentAbsenceHours"].dump(), "0");

    // An unusable state, date and list together still give a full record with mode "empty" and
    // credit 0, not an exception.
    Json bad = computeDayCredit(Json("no state"), "kein Datum", Json("no list"));
    EXPECT_EQ(bad["mode"], "empty");
    EXPECT_EQ(bad["creditedHoursRaw"], 0);
}

}  // namespace
}  // namespace arvelo
