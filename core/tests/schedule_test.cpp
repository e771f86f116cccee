/*
 * Checks the schedule calculations on plain JSON states, without commands. Small builders put
 * slots into children, children into periods and periods into a 2026/2027 state, which the tests
 * then query by date. A date is first matched to a period, then to the even or odd week of each
 * child, then widened by lead and lag and joined into one day with break, hours and conflicts;
 * certificate days change the end time on the way. Later tests cover repairing stored periods,
 * matching children to students, copying into another year and the editor's figures. Ids come from
 * a sequential source, so expected ids also fix the order in which they are drawn.
 */
#include "arvelo/schedule.hpp"

#include "arvelo/accounting.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "arvelo/calendar.hpp"
#include "arvelo/ids.hpp"

namespace arvelo {
namespace {

// The first three ids a fresh SequentialIdSource hands out. A test that expects UUID2 for a record
// therefore also states that exactly one id was drawn before it.
constexpr const char* UUID1 = "00000000-0000-4000-8000-000000000001";
constexpr const char* UUID2 = "00000000-0000-4000-8000-000000000002";
constexpr const char* UUID3 = "00000000-0000-4000-8000-000000000003";

// Has the shape of a normalised slot, with the pause as a number, so it can stand both in the
// input and in the expected output.
Json slot(const std::string& from, const std::string& to) {
    return {{"from", from}, {"to", to}, {"pauseMinutes", 0}};
}

Json mondays(const std::string& from, const std::string& to) { return {{"Mo", slot(from, to)}}; }

// The id is derived from the name, which lets a test predict childId as "c-A". The student id is
// blank, so such a child is tied to no student.
Json child(const std::string& name, Json evenWeek, Json oddWeek = Json::object(), int lead = 0, int lag = 0) {
    return {{"id", "c-" + name}, {"studentId", ""}, {"name", name}, {"preLeadMinutes", lead},
            {"postLeadMinutes", lag}, {"evenWeek", std::move(evenWeek)}, {"oddWeek", std::move(oddWeek)}};
}

// A child planned on every Monday, whatever the week kind.
Json mondayChild(const std::string& name, const std::string& from, const std::string& to, int lead = 0, int lag = 0) {
    // The odd week stays empty on purpose: a day missing there falls back to the even week's slot.
    // The date 2026-10-05 used in many tests lies in odd week 41 and so reaches its times through
    // that fallback.
    return child(name, mondays(from, to), Json::object(), lead, lag);
}

// The default range covers the whole school year, so the date seldom decides the result. The id
// depends on the start date alone; periods with the same start need ids of their own where that
// matters.
Json period(Json children, const std::string& from = "2026-08-01", const std::string& to = "2027-08-31") {
    return {{"id", "p-" + from}, {"label", "Stundenplan"}, {"validFrom", from}, {"validTo", to},
            {"children", std::move(children)}, {"evenWeek", Json::object()}, {"oddWeek", Json::object()}};
}

// School year 2026/2027 with the built-in calendar of Lower Saxony.
Json state2026(Json periods, Json contracts = Json::array()) {
    // The calendar functions run once while the state is built, and the vacations are computed
    // from `base` itself, so the year and the imports must be in it first. Without contract
    // periods no day is ruled out by a contract start.
    Json base = {{"schoolYearStart", 2026}, {"vacationCalendarImports", Json::object()}};
    base["vacations"] = niedersachsenVacationsForSchoolYear(2026, base);
    base["holidays"] = niedersachsenHolidaysForSchoolYear(2026);
    base["certificateEndTime"] = "10:40";
    base["contractPeriods"] = std::move(contracts);
    base["schedulePeriods"] = std::move(periods);
    return base;
}

Json stateWithChildren(Json children) { return state2026(Json::array({period(std::move(children))})); }

// Turns intervals into pairs of minutes since midnight, which EXPECT_EQ can compare and print.
std::vector<std::pair<int, int>> pairs(const std::vector<Interval>& intervals) {
    std::vector<std::pair<int, int>> result;
    for (const Interval& interval : intervals) result.emplace_back(interval.start, interval.end);
    return result;
}

// ---------------------------------------------------------------- lead and lag

TEST(ScheduleLeadLag, NormalizesToWholeMinutesFromZeroToFifteen) {
    // Numbers written as text are read, outer spaces included, while null, blank and other text
    // give 0. Halves round up (7.5 to 8, 7.4 to 7), and the result is then held between 0 and 15.
    const std::pair<Json, int> cases[] = {
        {Json(), 0},  {Json(""), 0},   {Json("7"), 7},   {Json(7.5), 8},    {Json(7.4), 7},
        {Json(-3), 0}, {Json(20), 15}, {Json("abc"), 0}, {Json(" 12 "), 12}, {Json(15), 15},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(normalizeLeadLagMinutes(value), expected) << value.dump();
    }
}

// The result gives the widened times as text and as minutes since midnight, with the lead and lag
// that were really applied. For an invalid pair each side is still parsed by itself: "9:00" has no
// two-digit hour and gives a null start, while 10:00 gives 600.
TEST(ScheduleLeadLag, AdjustsTheSpanWithinTheDay) {
    struct Case {
        const char* from;
        const char* to;
        Json holder;
        Json expected;
    };
    // 08:00 less 10 is 07:50, or 470 minutes; 13:40 plus 5 is 13:45, or 825. The last minute of a
    // day is 1439, so a lag of 15 from 23:50 can add only 9.
    const Case cases[] = {
        {"08:00", "13:40", {{"preLeadMinutes", 10}, {"postLeadMinutes", 5}},
         {{"from", "07:50"}, {"to", "13:45"}, {"start", 470}, {"end", 825}, {"preLeadMinutes", 10},
          {"postLeadMinutes", 5}}},
        // Clipped at midnight on both sides: only what was actually added counts.
        {"00:05", "23:50", {{"preLeadMinutes", 15}, {"postLeadMinutes", 15}},
         {{"from", "00:00"}, {"to", "23:59"}, {"start", 0}, {"end", 1439}, {"preLeadMinutes", 5},
          {"postLeadMinutes", 9}}},
        // Lead and lag are read normalised.
        {"08:00", "09:00", {{"preLeadMinutes", 40}, {"postLeadMinutes", "x"}},
         {{"from", "07:45"}, {"to", "09:00"}, {"start", 465}, {"end", 540}, {"preLeadMinutes", 15},
          {"postLeadMinutes", 0}}},
        // An invalid pair comes back unchanged without lead or lag.
        {"09:00", "09:00", {{"preLeadMinutes", 10}, {"postLeadMinutes", 10}},
         {{"from", "09:00"}, {"to", "09:00"}, {"start", 540}, {"end", 540}, {"preLeadMinutes", 0},
          {"postLeadMinutes", 0}}},
        {"9:00", "10:00", {{"preLeadMinutes", 10}},
         {{"from", "9:00"}, {"to", "10:00"}, {"start", nullptr}, {"end", 600}, {"preLeadMinutes", 0},
          {"postLeadMinutes", 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applyScheduleLeadLag(c.from, c.to, c.holder), c.expected) << c.from << "-" << c.to;
    }
}

// ---------------------------------------------------------------- week templates

TEST(ScheduleWeekTemplate, KeepsValidWeekdaySlotsOnly) {
    // Monday shows that the pause "20" becomes a number and the unknown key "room" survives.
    // Wednesday goes although it has a pause, Thursday because 24:00 is not accepted, and Saturday
    // because it is no school day. Friday's negative pause becomes 0.
    Json stored = {
        {"Mo", {{"from", "08:00"}, {"to", "13:40"}, {"pauseMinutes", "20"}, {"room", "B12"}}},
        {"Di", {{"from", "08:00"}, {"to", "08:00"}}},  // end not after start
        {"Mi", {{"from", ""}, {"to", ""}, {"pauseMinutes", 30}}},
        {"Do", {{"from", "08:00"}, {"to", "24:00"}}},
        {"Fr", {{"from", "07:30"}, {"to", "12:00"}, {"pauseMinutes", -5}}},
        {"Sa", slot("08:00", "12:00")},
    };
    Json expected = {
        {"Mo", {{"from", "08:00"}, {"to", "13:40"}, {"pauseMinutes", 20}, {"room", "B12"}}},
        {"Fr", {{"from", "07:30"}, {"to", "12:00"}, {"pauseMinutes", 0}}},
    };
    EXPECT_EQ(normalizeWeekTemplate(stored), expected);
    // Anything that is not an object counts as a template without slots.
    EXPECT_EQ(normalizeWeekTemplate(Json::array({1, 2})), Json::object());
    EXPECT_EQ(normalizeWeekTemplate({{"Mo", {{"from", "08:00"}, {"to", "09:00"}}}})["Mo"]["pauseMinutes"], 0);
}

// The parity of the calendar week picks the template, and the other week is used only where the
// first has no valid slot for that weekday. Parity must come from the week number: week 53 is
// followed by week 1, so simply alternating would be wrong from January on.
TEST(ScheduleWeekTemplate, PrimaryWeekFirstThenTheOtherWeek) {
    // Monday differs between the two weeks, so picking the wrong one shows in the times. The odd
    // Tuesday is present but has no length, which must count the same as missing.
    Json holder = {{"evenWeek", {{"Mo", slot("08:00", "12:00")}, {"Di", slot("09:00", "10:00")}}},
                   {"oddWeek", {{"Mo", slot("10:00", "14:00")}, {"Di", slot("11:00", "11:00")}}}};
    struct Case {
        const char* date;
        Json expected;
    };
    const Case cases[] = {
        {"2026-09-14", slot("08:00", "12:00")},  // week 38: even
        {"2026-10-05", slot("10:00", "14:00")},  // week 41: odd
        // Weeks 53 of 2026 and 1 of 2027 are both odd.
        {"2026-12-28", slot("10:00", "14:00")},
        {"2027-01-04", slot("10:00", "14:00")},
        // Odd Tuesday has no valid range: the even week's slot stands in.
        {"2026-10-06", slot("09:00", "10:00")},
        {"2026-10-07", nullptr},  // Wednesday empty in both weeks
        {"2026-02-30", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scheduleSlotFromWeekTemplates(holder, c.date), c.expected) << c.date;
    }
}

// This is a looser question than whether a slot is valid: one time or a pause alone is enough. A
// pause of 0 counts as nothing, also when it is stored as the text "0".
TEST(ScheduleWeekTemplate, SlotHasTimeWhenAnyFieldIsFilled) {
    const std::pair<Json, bool> cases[] = {
        {{{"from", "08:00"}}, true},
        {{{"to", "12:00"}}, true},
        {{{"from", ""}, {"to", ""}, {"pauseMinutes", 15}}, true},
        {{{"from", ""}, {"to", ""}, {"pauseMinutes", 0}}, false},
        {{{"from", nullptr}, {"pauseMinutes", "0"}}, false},
        {Json::object(), false},
        {Json("08:00"), false},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(scheduleSlotHasTime(value), expected) << value.dump();
}

// ---------------------------------------------------------------- plan slot

TEST(ScheduleSlot, OneChildWithLeadAndLagGivesTheWholeRecord) {
    // The day runs from 07:50 to 13:45, which is 355 minutes and below six hours, so no break is
    // taken off. The child's entry keeps its own times, 480 to 820; lead and lag widen the day
    // only.
    Json state = stateWithChildren(Json::array({mondayChild("A", "08:00", "13:40", 10, 5)}));
    Json slotOfDay = scheduleSlotForDate(state, "2026-10-05");

    Json expectedChild = {{"childId", "c-A"}, {"childName", "A"},      {"from", "08:00"},       {"to", "13:40"},
                          {"baseFrom", "08:00"}, {"baseTo", "13:40"},  {"preLeadMinutes", 10}, {"postLeadMinutes", 5},
                          {"pauseMinutes", 0},    {"start", 480},       {"end", 820},           {"special", ""}};
    Json expected = {{"from", "07:50"},
                     {"to", "13:45"},
                     {"pauseMinutes", 0},
                     {"hours", 355.0 / 60},
                     {"children", {expectedChild}},
                     {"childCount", 1},
                     {"preLeadMinutes", 10},
                     {"postLeadMinutes", 5},
                     {"conflicts", Json::array()},
                     {"special", ""}};
    EXPECT_EQ(slotOfDay, expected);
    // Pins the written form as well: the hours are kept as the full quotient and not rounded to
    // two places.
    EXPECT_EQ(slotOfDay["hours"].dump(), "5.916666666666667");
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(state, "2026-10-05"), 355.0 / 60);
}

TEST(ScheduleSlot, SpanBreakAndHoursOfTheDay) {
    struct Case {
        const char* name;
        std::vector<Json> children;  // a list even of one: `Json x = {child}` copies the child under clang
        const char* from;
        const char* to;
        int pause;
        double hours;
        // `pre` and `post` are how far the day reaches beyond the earliest start and the latest
        // end of the children's own times, not a sum or a maximum of their settings.
        int pre;
        int post;
        int conflicts;
    };
    // Hours are the span less the pause. The long morning of 385 minutes loses 30 and leaves 355.
    // With the gap of 30 the span is 420 minutes and the gap itself is the break, leaving 390. The
    // short gap of 10 is unpaid but no break, so the pause is 10 + 30 = 40 and 450 becomes 410. In
    // the case of the later lead, B starts at 07:50, which is 10 minutes before A's 08:00, so
    // `pre` is 10 although B's lead is 15.
    const Case cases[] = {
        {"lead and lag 15 push the span over six hours", {mondayChild("A", "08:00", "13:40", 15, 15)}, "07:45",
         "13:55", 30, 340.0 / 60, 15, 15, 0},
        {"one long morning", {mondayChild("A", "07:15", "13:40")}, "07:15", "13:40", 30, 355.0 / 60, 0, 0, 0},
        {"touching children are one phase",
         {mondayChild("A", "08:00", "12:00"), mondayChild("B", "12:00", "15:30")}, "08:00", "15:30", 30, 7, 0, 0, 0},
        {"a gap of 30 minutes is the break",
         {mondayChild("A", "08:00", "11:00"), mondayChild("B", "11:30", "15:00")}, "08:00", "15:00", 30, 6.5, 0, 0,
         0},
        {"overlapping children", {mondayChild("A", "08:00", "12:00"), mondayChild("B", "10:00", "13:00")}, "08:00",
         "13:00", 0, 5, 0, 0, 1},
        {"the later child's lead reaches furthest",
         {mondayChild("A", "08:00", "10:00"), mondayChild("B", "08:05", "09:00", 15)}, "07:50", "10:00", 0,
         130.0 / 60, 10, 0, 1},
        // A gap under 15 minutes is no break: one phase of 450 minutes needs 30 on top of the gap.
        {"a short gap does not count as a break",
         {mondayChild("A", "07:30", "11:00"), mondayChild("B", "11:10", "15:00")}, "07:30", "15:00", 40,
         (440.0 - 30) / 60, 0, 0, 0},
        {"lag of the earlier child bridges the gap",
         {mondayChild("A", "08:00", "10:00", 0, 15), mondayChild("B", "10:15", "12:00", 0, 5)}, "08:00", "12:05", 0,
         245.0 / 60, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json result = scheduleSlotForDate(stateWithChildren(c.children), "2026-10-05");
        ASSERT_TRUE(result.is_object());
        EXPECT_EQ(result["from"], c.from);
        EXPECT_EQ(result["to"], c.to);
        EXPECT_EQ(result["pauseMinutes"], c.pause);
        EXPECT_DOUBLE_EQ(result["hours"].get<double>(), c.hours);
        EXPECT_EQ(result["preLeadMinutes"], c.pre);
        EXPECT_EQ(result["postLeadMinutes"], c.post);
        EXPECT_EQ(result["conflicts"].size(), static_cast<std::size_t>(c.conflicts));
        EXPECT_EQ(result["childCount"], c.children.size());
    }
}

// Children are ordered by start and then by end: C (08:00-09:00) comes before A (08:00-12:00)
// although A is first by name. Each overlapping pair gives one conflict for the shared time; B and
// C do not meet and give none.
TEST(ScheduleSlot, ChildrenAreSortedAndConflictsNamed) {
    Json state = stateWithChildren(
        {mondayChild("B", "10:00", "13:00"), mondayChild("A", "08:00", "12:00"), mondayChild("C", "08:00", "09:00")});
    Json result = scheduleSlotForDate(state, "2026-10-05");
    ASSERT_TRUE(result.is_object());
    std::vector<std::string> order;
    for (const Json& c : result["children"]) order.push_back(c["childName"]);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B"}));
    Json expectedConflicts = Json::array({
        {{"from", "08:00"}, {"to", "09:00"}, {"children", {"C", "A"}}},
        {{"from", "10:00"}, {"to", "12:00"}, {"children", {"A", "B"}}},
    });
    EXPECT_EQ(result["conflicts"], expectedConflicts);
    // The direct query must give the same list as the one inside the day's slot.
    EXPECT_EQ(scheduleConflictsForDate(state, "2026-10-05"), expectedConflicts);
}

// The child is planned from Monday to Friday, so a missing slot on a weekday is due to the
// calendar, the contract or the date and not to a gap in the timetable.
TEST(ScheduleSlot, NoSlotWhereNothingIsPlanned) {
    Json contracts = Json::array({{{"id", "v"}, {"validFrom", "2026-09-01"}, {"validTo", ""}}});
    Json planned = state2026(Json::array({period(Json::array({child("A", {{"Mo", slot("08:00", "12:00")},
                                                              {"Di", slot("08:00", "12:00")},
                                                              {"Mi", slot("08:00", "12:00")},
                                                              {"Do", slot("08:00", "12:00")},
                                                              {"Fr", slot("08:00", "12:00")}})}))}),
                             contracts);
    // Confirms that this plan gives a slot on an ordinary day. Without it the checks below would
    // also pass for a state that plans nothing at all.
    ASSERT_TRUE(scheduleSlotForDate(planned, "2026-10-05").is_object());
    const char* dates[] = {
        "2026-10-10",  // Saturday
        "2026-10-12",  // autumn vacation
        "2027-05-06",  // Ascension Day, no vacation
        "2026-08-31",  // before the first contract start
        "2027-08-19",  // after the accounting end 2027-08-18, though the period still runs
        "2026-10-32", "",
    };
    // The three queries must agree on an empty day, each in its own form: null, 0 hours and no
    // intervals. An invalid or blank date counts as such a day and raises no error.
    for (const char* date : dates) {
        EXPECT_TRUE(scheduleSlotForDate(planned, date).is_null()) << date;
        EXPECT_EQ(scheduleHoursForDate(planned, date), 0) << date;
        EXPECT_TRUE(scheduleWorkIntervalsForDate(planned, date).empty()) << date;
    }
    // The first contract day is planned.
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(planned, "2026-09-01"), 4);
}

TEST(ScheduleSlot, PeriodChoice) {
    // The lengths tell the periods apart: 1 hour for `first`, 2 for `second` and 6 for `open`.
    // `open` stands first in the list, so it would win if a missing end counted as unlimited.
    Json first = period(Json::array({mondayChild("A", "08:00", "09:00")}), "2026-09-01", "2026-12-31");
    Json second = period(Json::array({mondayChild("B", "10:00", "12:00")}), "2026-08-01", "2027-08-31");
    Json open = period(Json::array({mondayChild("C", "07:00", "13:00")}), "2026-08-01", "");
    // `second` and `open` start on the same day and would otherwise share the id made from that
    // date.
    first["id"] = "first";
    second["id"] = "second";
    Json state = state2026(Json::array({open, first, second}));
    // A period without an end takes part in nothing; of two covering periods the first in the list wins.
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(state, "2026-10-05"), 1);
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(state, "2026-08-31"), 2);
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(state, "2027-01-11"), 2);
    state["schedulePeriods"] = Json::array({open});
    EXPECT_TRUE(scheduleSlotForDate(state, "2026-10-05").is_null());
}

// With no children list, one child is made from the period's own weeks and lead. Its id is derived
// from the period's id, so repeated queries give the same childId without an id source.
TEST(ScheduleSlot, PeriodWithoutChildrenUsesItsOwnTemplates) {
    Json legacy = {{"id", "alt"},
                   {"validFrom", "2026-08-01"},
                   {"validTo", "2027-08-31"},
                   {"preLeadMinutes", 10},
                   {"evenWeek", Json::object()},
                   {"oddWeek", mondays("08:00", "12:00")}};
    Json implicit = scheduleChildrenForPeriod(legacy);
    ASSERT_EQ(implicit.size(), 1u);
    EXPECT_EQ(implicit[0]["id"], "alt-legacy-child");
    EXPECT_EQ(implicit[0]["name"], "Kind 1");

    Json result = scheduleSlotForDate(state2026(Json::array({legacy})), "2026-10-05");
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result["from"], "07:50");
    EXPECT_EQ(result["children"][0]["childId"], "alt-legacy-child");
    EXPECT_EQ(result["children"][0]["preLeadMinutes"], 10);
}

TEST(ScheduleSlot, ChildWithoutOwnLeadTakesThePeriods) {
    Json c = mondayChild("A", "08:00", "12:00");
    // The key has to be missing. A lead of 0 is a value of the child's own and would win over the
    // period's 15.
    c.erase("preLeadMinutes");
    Json p = period(Json::array({c}));
    p["preLeadMinutes"] = 15;
    Json result = scheduleSlotForDate(state2026(Json::array({p})), "2026-10-05");
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result["from"], "07:45");
}

TEST(ScheduleSlot, WorkIntervalsArePaidAndMerged) {
    // A's lag overlaps B's lead, C's lead touches B's end, D stands apart.
    Json state = stateWithChildren({mondayChild("A", "08:00", "10:00", 0, 10), mondayChild("B", "10:05", "12:00", 5),
                                    mondayChild("C", "12:10", "14:00", 10, 10), mondayChild("D", "14:30", "15:00")});
    // With lead and lag A ends at 10:10, B runs 10:00-12:00 and C 12:00-14:10. Overlapping and
    // touching spans merge into 08:00-14:10, or 480 to 850; D stays apart as 870 to 900.
    EXPECT_EQ(pairs(scheduleWorkIntervalsForDate(state, "2026-10-05")),
              (std::vector<std::pair<int, int>>{{480, 850}, {870, 900}}));
}

// ---------------------------------------------------------------- certificate days

TEST(ScheduleCertificateDays, BuiltInCalendarOf2026) {
    // No children are needed: the days follow from the vacation calendar alone. Each is the last
    // school day before its vacation block, so the dates move when the calendar does.
    Json state = stateWithChildren({});
    Json expected = Json::array({
        {{"id", "certificate-half-year"}, {"label", "Zeugnisausgabe Halbjahr"}, {"date", "2027-01-29"},
         {"endTime", "10:40"}},
        {{"id", "certificate-summer"}, {"label", "Zeugnisausgabe Schuljahresende"}, {"date", "2027-07-07"},
         {"endTime", "10:40"}},
    });
    EXPECT_EQ(computeCertificateDays(state), expected);

    state["certificateEndTime"] = "11:15";
    EXPECT_EQ(computeCertificateDays(state)[1]["endTime"], "11:15");
    // An end time that is no time of day falls back to 10:40, the same value a blank one gets.
    state["certificateEndTime"] = "25:00";
    EXPECT_EQ(computeCertificateDays(state)[0]["endTime"], "10:40");
    // The stored list is never read.
    state["certificateDays"] = Json::array({{{"date", "2027-03-01"}}});
    EXPECT_EQ(computeCertificateDays(state)[0]["date"], "2027-01-29");
}

// The day is the last school day before the first vacation block that starts inside a window. The
// first accepted start for the half-year is 15 January, while 1 March is too late; for the summer
// 14 June is too early, 15 August still counts and 16 August does not.
TEST(ScheduleCertificateDays, OnlyWithAVacationCalendarAndItsBlocks) {
    // 2031 has no built-in calendar and no import.
    Json state = {{"schoolYearStart", 2031},
                  {"vacations", {"2032-02-02", "2032-02-03", "2032-07-01"}},
                  {"holidays", Json::array()}};
    EXPECT_EQ(computeCertificateDays(state), Json::array());

    struct Case {
        Json vacations;
        Json holidays;
        std::vector<std::string> expected;  // "id date"
    };
    // With vacation from Tuesday 2027-07-06 and a holiday on the Monday, the search goes back over
    // the weekend to Friday 2027-07-02. A start on Sunday 2027-08-15 likewise gives Friday the
    // 13th.
    const Case cases[] = {
        // A block starting before 15 January is no half-year block; the next one is.
        {{"2027-01-14", "2027-02-01"}, Json::array(), {"certificate-half-year 2027-01-29"}},
        {{"2027-01-15"}, Json::array(), {"certificate-half-year 2027-01-14"}},
        {{"2027-03-01"}, Json::array(), {}},
        {{"2027-06-14", "2027-07-08", "2027-07-09"}, Json::array(), {"certificate-summer 2027-07-07"}},
        // The day before is a holiday after a weekend.
        {{"2027-07-06"}, {"2027-07-05"}, {"certificate-summer 2027-07-02"}},
        {{"2027-08-15"}, Json::array(), {"certificate-summer 2027-08-13"}},
        {{"2027-08-16"}, Json::array(), {}},
    };
    for (const Case& c : cases) {
        // Starts from the 2026 state because that year has a built-in calendar, then replaces its
        // dates, so each case controls the blocks without losing the calendar.
        Json builtIn = stateWithChildren({});
        builtIn["vacations"] = c.vacations;
        builtIn["holidays"] = c.holidays;
        std::vector<std::string> found;
        for (const Json& day : computeCertificateDays(builtIn)) {
            found.push_back(day["id"].get<std::string>() + " " + day["date"].get<std::string>());
        }
        EXPECT_EQ(found, c.expected) << c.vacations.dump();
    }
}

// The search starts on the day before the given one. From Friday 2027-01-29 it skips the vacation
// day on the 28th and the holiday on the 27th and stops at the 26th. Text that is no date gives a
// blank.
TEST(ScheduleCertificateDays, PreviousSchoolDaySkipsFreeDays) {
    Json state = {{"vacations", {"2027-01-28"}}, {"holidays", {"2027-01-27"}}};
    EXPECT_EQ(previousSchoolDay(state, "2027-02-01"), "2027-01-29");
    EXPECT_EQ(previousSchoolDay(state, "2027-01-29"), "2027-01-26");
    EXPECT_EQ(previousSchoolDay(state, "kein Datum"), "");
}

// The early end replaces the end of the child's lesson before lead and lag are added: 13:40
// becomes 10:40, and the lag of 5 moves the day's end to 10:45. From 07:50 that is 175 minutes.
// baseTo shows the new end as well, so the regular one does not appear in the result.
TEST(ScheduleCertificateDays, PlanEndsEarly) {
    // 2027-01-29 is an odd-week Friday.
    Json fridays = {{"Fr", slot("08:00", "13:40")}};
    Json lateStart = {{"Fr", slot("11:00", "13:00")}};

    Json single =
        scheduleSlotForDate(stateWithChildren(Json::array({child("A", fridays, Json::object(), 10, 5)})), "2027-01-29");
    ASSERT_TRUE(single.is_object());
    EXPECT_EQ(single["from"], "07:50");
    EXPECT_EQ(single["to"], "10:45");
    EXPECT_EQ(single["pauseMinutes"], 0);
    EXPECT_DOUBLE_EQ(single["hours"].get<double>(), 175.0 / 60);
    EXPECT_EQ(single["special"], CERTIFICATE_SPECIAL);
    EXPECT_EQ(single["children"][0]["to"], "10:40");
    EXPECT_EQ(single["children"][0]["baseTo"], "10:40");
    EXPECT_EQ(single["children"][0]["pauseMinutes"], 0);

    // A later end time than the lesson's end lengthens the day.
    Json late = stateWithChildren(Json::array({child("A", fridays)}));
    late["certificateEndTime"] = "14:30";
    // 08:00 to 14:30 is 390 minutes and is counted in full. On an ordinary day more than six hours
    // would lose 30 minutes, but a single child's certificate day has no break.
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(late, "2027-01-29"), 390.0 / 60);

    // A child whose lessons start after the early end has no slot that day.
    Json state = stateWithChildren({child("A", fridays), child("B", lateStart)});
    Json both = scheduleSlotForDate(state, "2027-01-29");
    ASSERT_TRUE(both.is_object());
    EXPECT_EQ(both["childCount"], 1);
    EXPECT_EQ(both["children"][0]["childName"], "A");
    EXPECT_TRUE(scheduleSlotForDate(stateWithChildren(Json::array({child("B", lateStart)})), "2027-01-29").is_null());
    // The Friday before is an ordinary day.
    EXPECT_DOUBLE_EQ(scheduleHoursForDate(state, "2027-01-22"), 340.0 / 60);
    EXPECT_EQ(scheduleSlotForDate(state, "2027-01-22")["special"], "");
}

// One computation asks for a month of slots at once; each date must still get its own day's plan: its week's
// template and its certificate day's early end.
TEST(ScheduleSlot, AMonthAtOnceGivesEachDateItsOwnSlot) {
    // The Mondays differ between the weeks and the Fridays do not, so a slot mixed up between
    // dates shows in the start, and a wrongly applied early end shows in the Friday's end.
    Json state = stateWithChildren(
        Json::array({child("A", {{"Mo", slot("08:00", "12:00")}, {"Fr", slot("08:00", "13:00")}},
                           {{"Mo", slot("10:00", "14:30")}, {"Fr", slot("08:00", "13:00")}})}));
    const Json month = computeMonth(state, "januar", "2027-01-01");
    int mondays = 0, certificateDays = 0;
    for (const auto& [date, plan] : month["planByDate"].items()) {
        const Json alone = scheduleSlotForDate(state, date);
        // The month has an entry for a day without work too, with blank times, where the single
        // query gives null.
        EXPECT_EQ(plan["from"], alone.is_object() ? alone["from"] : Json("")) << date;
        EXPECT_EQ(plan["to"], alone.is_object() ? alone["to"] : Json("")) << date;
        EXPECT_DOUBLE_EQ(plan["hours"].get<double>(), scheduleHoursForDate(state, date)) << date;
        // Adds 1 for each match. The totals checked below make sure that the loop really met
        // planned Mondays and the certificate day and did not compare blank days alone.
        mondays += weekdayNumber(date) == 1 && alone.is_object();
        certificateDays += plan["special"] == CERTIFICATE_SPECIAL;
    }
    EXPECT_EQ(mondays, 3);  // the 4th is still in the Christmas vacation
    EXPECT_EQ(certificateDays, 1);
    EXPECT_EQ(month["planByDate"]["2027-01-18"]["from"], "10:00");  // odd week
    EXPECT_EQ(month["planByDate"]["2027-01-25"]["from"], "08:00");  // even week
    EXPECT_EQ(month["planByDate"]["2027-01-29"]["to"], "10:40");
    // The Friday a week before keeps its normal end, so the early end stays with its own date.
    EXPECT_EQ(month["planByDate"]["2027-01-22"]["to"], "13:00");
}

TEST(ScheduleCertificateDays, SeveralChildrenKeepTheBreakPlan) {
    // With two children the break still applies on a certificate day. The day runs from 04:00 to
    // the early end at 11:00, 420 minutes, less 30 gives 6.5 hours; the single child above had no
    // such deduction.
    Json state = stateWithChildren(
        {child("A", {{"Fr", slot("04:00", "10:00")}}), child("B", {{"Fr", slot("10:00", "12:00")}})});
    state["certificateEndTime"] = "11:00";
    Json result = scheduleSlotForDate(state, "2027-01-29");
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result["to"], "11:00");
    EXPECT_EQ(result["pauseMinutes"], 30);
    EXPECT_DOUBLE_EQ(result["hours"].get<double>(), 6.5);
    EXPECT_EQ(result["special"], CERTIFICATE_SPECIAL);
}

// ---------------------------------------------------------------- aggregation and conflicts on given slots

Json childSlot(const std::string& name, const std::string& from, const std::string& to, int lead = 0, int lag = 0) {
    // Carries the times as text and leaves out the minute values a calculated child entry has, so
    // the functions under test have to work from `from` and `to`.
    return {{"childId", name}, {"childName", name}, {"from", from}, {"to", to}, {"preLeadMinutes", lead},
            {"postLeadMinutes", lag}, {"special", ""}};
}

// Lead and lag do not make a conflict: A's lag reaches 10:15 and B's lead starts at 09:55, but the
// lessons, 08:00-10:00 and 10:10-11:00, do not meet. Touching times are no conflict either.
TEST(ScheduleConflicts, OverlapsOnlyOfUnadjustedTimes) {
    struct Case {
        const char* name;
        Json slots;
        Json expected;
    };
    // A conflict covers just the shared time, so a slot inside another is reported with its own
    // bounds. Names follow the sorted order and not the input order, and the long slot A is
    // compared with C as well, not just with its neighbour B.
    const Case cases[] = {
        {"touching", {childSlot("A", "08:00", "10:00"), childSlot("B", "10:00", "11:00")}, Json::array()},
        {"lead and lag meet", {childSlot("A", "08:00", "10:00", 0, 15), childSlot("B", "10:10", "11:00", 15)},
         Json::array()},
        {"contained", {childSlot("A", "08:00", "12:00"), childSlot("B", "09:00", "10:00")},
         {{{"from", "09:00"}, {"to", "10:00"}, {"children", {"A", "B"}}}}},
        {"unsorted input, same start",
         {childSlot("B", "08:00", "12:00"), childSlot("A", "08:00", "09:30")},
         {{{"from", "08:00"}, {"to", "09:30"}, {"children", {"A", "B"}}}}},
        {"one long slot against two later ones",
         {childSlot("A", "08:00", "12:00"), childSlot("B", "09:00", "09:30"), childSlot("C", "11:00", "13:00")},
         {{{"from", "09:00"}, {"to", "09:30"}, {"children", {"A", "B"}}},
          {{"from", "11:00"}, {"to", "12:00"}, {"children", {"A", "C"}}}}},
        {"single", {childSlot("A", "08:00", "12:00")}, Json::array()},
    };
    for (const Case& c : cases) EXPECT_EQ(findScheduleConflicts(c.slots), c.expected) << c.name;
}

TEST(ScheduleConflicts, AggregationOfGivenSlots) {
    // Given in the wrong order to show that the function sorts for itself. The day runs
    // 07:55-15:00, or 425 minutes; the gap from 11:00 to 11:30 serves as the break and leaves 395.
    Json result = aggregateScheduleSlots({childSlot("B", "11:30", "15:00"), childSlot("A", "08:00", "11:00", 5)});
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result["from"], "07:55");
    EXPECT_EQ(result["to"], "15:00");
    EXPECT_EQ(result["pauseMinutes"], 30);
    EXPECT_DOUBLE_EQ(result["hours"].get<double>(), 395.0 / 60);
    EXPECT_EQ(result["preLeadMinutes"], 5);
    EXPECT_EQ(result["children"][0]["childName"], "A");
    EXPECT_EQ(result["childCount"], 2);
    EXPECT_EQ(result["special"], "");
    EXPECT_TRUE(aggregateScheduleSlots(Json::array()).is_null());
}

// ---------------------------------------------------------------- blank records and normal form

TEST(ScheduleNormalForm, BlankRecords) {
    SequentialIdSource ids;
    Json expectedChild = {{"id", UUID2},        {"name", "Kind 1"},          {"preLeadMinutes", 0},
                          {"postLeadMinutes", 0}, {"evenWeek", Json::object()}, {"oddWeek", Json::object()}};
    Json expected = Json::array({{{"id", UUID1},
                                  {"label", "Stundenplan 1"},
                                  {"validFrom", "2030-08-01"},
                                  {"validTo", "2031-08-31"},
                                  {"evenWeek", Json::object()},
                                  {"oddWeek", Json::object()},
                                  {"children", {expectedChild}}}});
    EXPECT_EQ(blankSchedulePeriods(2030, ids), expected);
    EXPECT_EQ(blankScheduleChild("Kind", ids)["name"], "Kind");
}

// Damaged records are repaired and not dropped, so the result still has three periods and the
// first period three children. Unknown keys such as "note" and "extra" are kept.
TEST(ScheduleNormalForm, RepairsPeriodsChildrenAndIds) {
    SequentialIdSource ids;
    // The faults are a padded id, a date in the wrong format, a Saturday slot, numbers as text or
    // out of range, repeated ids on both levels, and plain text where a child or a period belongs.
    Json stored = Json::array({
        {{"id", " p1 "},
         {"label", "Herbst"},
         {"note", "bleibt"},
         {"validFrom", "2026-08-01"},
         {"validTo", "31.07.2027"},
         {"preLeadMinutes", 12},
         {"children",
          {{{"id", "k"}, {"name", "A"}, {"evenWeek", {{"Mo", slot("08:00", "12:00")}, {"Sa", slot("08:00", "09:00")}}},
            {"postLeadMinutes", "3"}, {"extra", true}},
           {{"id", "k"}, {"studentId", "s2"}, {"name", ""}, {"preLeadMinutes", 99}},
           "kein Kind"}}},
        {{"id", "p1"}, {"evenWeek", mondays("09:00", "10:00")}},
        "kein Zeitraum",
    });
    Json profile = {{"students", {{{"id", "s1"}, {"name", " Mia "}}}}, {"studentName", "Mia"}};

    Json result = normalizeSchedulePeriods(stored, profile, 2026, ids);
    ASSERT_EQ(result.size(), 3u);

    const Json& first = result[0];
    EXPECT_EQ(first["id"], "p1");
    EXPECT_EQ(first["label"], "Herbst");
    EXPECT_EQ(first["note"], "bleibt");
    EXPECT_EQ(first["validTo"], "");
    ASSERT_EQ(first["children"].size(), 3u);
    // This child has no lead of its own and takes the period's 12, while its lag "3" becomes a
    // number. The Saturday slot is gone, and the missing student id and odd week are filled in
    // blank.
    EXPECT_EQ(first["children"][0],
              (Json{{"id", "k"},
                    {"name", "A"},
                    {"evenWeek", {{"Mo", slot("08:00", "12:00")}}},
                    {"postLeadMinutes", 3},
                    {"extra", true},
                    {"studentId", ""},
                    {"preLeadMinutes", 12},
                    {"oddWeek", Json::object()}}));
    // The first child keeps "k" and the second, which repeats it, gets the new id. A blank name is
    // filled from the position, counted from 1, and the lead of 99 is capped at 15.
    EXPECT_EQ(first["children"][1]["id"], UUID1);
    EXPECT_EQ(first["children"][1]["studentId"], "s2");
    EXPECT_EQ(first["children"][1]["name"], "Kind 2");
    EXPECT_EQ(first["children"][1]["preLeadMinutes"], 15);
    EXPECT_EQ(first["children"][2]["id"], UUID2);
    EXPECT_EQ(first["children"][2]["name"], "Kind 3");

    // Without children the period's own templates make one child, named after the first student.
    const Json& second = result[1];
    // The trimmed "p1" came first; duplicates are renamed after all periods and children had their turn.
    EXPECT_EQ(second["id"], "00000000-0000-4000-8000-000000000006");
    ASSERT_EQ(second["children"].size(), 1u);
    EXPECT_EQ(second["children"][0]["name"], "Mia");
    EXPECT_EQ(second["children"][0]["evenWeek"], mondays("09:00", "10:00"));
    EXPECT_EQ(second["evenWeek"], mondays("09:00", "10:00"));
    EXPECT_EQ(result[2]["children"][0]["name"], "Mia");
}

// The name is taken from the first student, then from the older studentName, and last comes the
// numbered default. A blank name counts as missing and passes on to the next source.
TEST(ScheduleNormalForm, NameOfTheChildMadeFromPeriodTemplates) {
    struct Case {
        Json profile;
        const char* name;
    };
    const Case cases[] = {
        {{{"students", {{{"id", "s1"}, {"name", "Ben"}}}}, {"studentName", "Alt"}}, "Ben"},
        {{{"students", {{{"id", "s1"}, {"name", ""}}}}, {"studentName", "Alt"}}, "Alt"},
        {Json::object(), "Kind 1"},
    };
    for (const Case& c : cases) {
        SequentialIdSource ids;
        Json result = normalizeSchedulePeriods(Json::array({Json::object()}), c.profile, 2026, ids);
        EXPECT_EQ(result[0]["children"][0]["name"], c.name) << c.profile.dump();
    }
}

// A value that is not a list is treated like an empty one and gives a blank timetable for the
// given year. With false as the last argument an empty list stays empty.
TEST(ScheduleNormalForm, EmptyListBecomesBlankUnlessArchived) {
    SequentialIdSource ids;
    Json fromNothing = normalizeSchedulePeriods("kaputt", Json::object(), 2027, ids);
    ASSERT_EQ(fromNothing.size(), 1u);
    EXPECT_EQ(fromNothing[0]["validFrom"], "2027-08-01");
    EXPECT_EQ(normalizeSchedulePeriods(Json::array(), Json::object(), 2027, ids, false), Json::array());
}

// The student list decides which children exist and in what order. A match by student id keeps the
// child's id and timetable but takes the student's name; the child tied to "weg" matches no one
// and is dropped.
TEST(ScheduleNormalForm, ChildrenFollowTheStudents) {
    SequentialIdSource ids;
    Json periods = Json::array({{
        {"id", "p"},
        {"evenWeek", Json::object()},
        {"children",
         {{{"id", "x"}, {"studentId", ""}, {"name", "Ben"}, {"evenWeek", mondays("08:00", "09:00")}, {"memo", 1}},
          {{"id", "y"}, {"studentId", "s1"}, {"name", "Alter Name"}, {"oddWeek", mondays("10:00", "11:00")},
           {"preLeadMinutes", 5}},
          {{"id", "x"}, {"studentId", "weg"}, {"name", "Gone"}}}},
    }});
    // The order differs from that of the children, so a result in the old order would fail. The
    // third student has neither a matching child nor a name.
    Json students = {{{"id", "s1"}, {"name", "Mia"}}, {{"id", "s2"}, {"name", "Ben"}}, {{"id", "s3"}, {"name", ""}}};

    Json result = syncScheduleChildrenWithStudents(periods, students, ids);
    ASSERT_EQ(result.size(), 1u);
    Json children = result[0]["children"];
    ASSERT_EQ(children.size(), 3u);
    // By student id, keeping the timetable and lead.
    EXPECT_EQ(children[0]["id"], "y");
    EXPECT_EQ(children[0]["name"], "Mia");
    EXPECT_EQ(children[0]["preLeadMinutes"], 5);
    EXPECT_EQ(children[0]["oddWeek"], mondays("10:00", "11:00"));
    // By name, for a child without student id.
    EXPECT_EQ(children[1]["id"], "x");
    EXPECT_EQ(children[1]["studentId"], "s2");
    EXPECT_EQ(children[1]["memo"], 1);
    // Nobody matches the third student: a blank child named after the position.
    EXPECT_EQ(children[2]["id"], UUID1);
    EXPECT_EQ(children[2]["studentId"], "s3");
    EXPECT_EQ(children[2]["name"], "Kind 3");
    EXPECT_EQ(children[2]["evenWeek"], Json::object());
    // The period mirrors its first child.
    EXPECT_EQ(result[0]["oddWeek"], mondays("10:00", "11:00"));
    EXPECT_EQ(result[0]["evenWeek"], Json::object());

    Json none = syncScheduleChildrenWithStudents(periods, Json::array(), ids);
    EXPECT_EQ(none[0]["children"], Json::array());
    EXPECT_EQ(none[0]["evenWeek"], Json::object());
}

// Both children are called Ben, but the first is tied to another student and must not be taken
// over on the strength of its name, or one student's timetable could pass to another.
TEST(ScheduleNormalForm, NameMatchOnlyForChildrenWithoutStudentId) {
    SequentialIdSource ids;
    Json periods = Json::array({{{"id", "p"},
                                 {"children", {{{"id", "a"}, {"studentId", "other"}, {"name", "Ben"}},
                                               {{"id", "a"}, {"studentId", ""}, {"name", "Ben"}}}}}});
    Json result = syncScheduleChildrenWithStudents(periods, {{{"id", "s2"}, {"name", "Ben"}}}, ids);
    ASSERT_EQ(result[0]["children"].size(), 1u);
    // The second child matched; its id stays unique within the period.
    EXPECT_EQ(result[0]["children"][0]["id"], "a");
}

TEST(ScheduleNormalForm, PruningKeepsTheFirstAndFilledPeriods) {
    SequentialIdSource ids;
    // Builds a period whose own week is blank, so whether it counts as filled depends on its
    // child.
    auto withChild = [](const std::string& id, Json evenWeek) {
        return Json{{"id", id}, {"evenWeek", Json::object()}, {"children", {{{"evenWeek", evenWeek}}}}};
    };
    Json periods = Json::array({
        withChild("first", Json::object()),
        withChild("empty", {{"Mo", {{"from", ""}, {"to", ""}, {"pauseMinutes", 0}}}}),
        withChild("pause", {{"Mo", {{"from", ""}, {"to", ""}, {"pauseMinutes", 10}}}}),
        withChild("half", {{"Di", {{"from", "08:00"}}}}),
        {{"id", "own"}, {"oddWeek", mondays("08:00", "09:00")}},
    });
    // The first period stays although it is empty, and the second is dropped. A pause alone or a
    // single start time is enough to keep one, so half-entered data is not lost. "own" has no
    // children and is judged by its own weeks.
    Json result = pruneEmptySchedulePeriods(periods, 2026, ids);
    std::vector<std::string> kept;
    for (const Json& p : result) kept.push_back(p["id"]);
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "pause", "half", "own"}));

    // Pruning must leave at least one period, so an empty list gives a blank one for the given
    // year.
    Json blank = pruneEmptySchedulePeriods(Json::array(), 2026, ids);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0]["label"], "Stundenplan 1");
}

// ---------------------------------------------------------------- moving into another school year

TEST(ScheduleCopy, ShiftsDatesIntoTheTargetYear) {
    struct Case {
        const char* date;
        int source;
        int target;
        const char* expected;
    };
    const Case cases[] = {
        {"2027-08-01", 2027, 2030, "2030-08-01"}, {"2028-07-31", 2027, 2030, "2031-07-31"},
        {"2028-02-29", 2027, 2029, "2030-02-28"}, {"2027-02-28", 2026, 2027, "2028-02-28"},
        {"2025-10-31", 2026, 2030, "2029-10-31"}, {"kein Datum", 2026, 2030, "kein Datum"},
        {"2026-13-01", 2026, 2030, "2026-13-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shiftSchoolYearDate(c.date, c.source, c.target), c.expected) << c.date;
    }
}

TEST(ScheduleCopy, SourceYearIsTheEarliestSchoolYearOfAllDates) {
    using Dates = std::vector<std::pair<std::string, std::string>>;  // validFrom, validTo per period
    struct Case {
        Dates periods;
        int target;
        Dates expected;
    };
    // In the last case September 2028 belongs to school year 2028, but March 2028 belongs to 2027,
    // which is the earliest. Both periods therefore move by 2030 - 2027 = 3 years and keep their
    // distance from each other.
    const Case cases[] = {
        {{{"2027-08-01", "2028-07-31"}}, 2030, {{"2030-08-01", "2031-07-31"}}},
        {{{"2027-08-01", "2028-02-29"}}, 2029, {{"2029-08-01", "2030-02-28"}}},
        // January lies in the school year that began the August before.
        {{{"2028-01-10", "2028-06-30"}}, 2030, {{"2031-01-10", "2031-06-30"}}},
        {{{"2028-09-01", ""}, {"2028-03-01", "2028-08-31"}}, 2030, {{"2031-09-01", ""}, {"2031-03-01", "2031-08-31"}}},
    };
    for (const Case& c : cases) {
        SequentialIdSource ids;
        Json periods = Json::array();
        for (const auto& [from, to] : c.periods) periods.push_back({{"validFrom", from}, {"validTo", to}});
        Dates shifted;
        for (const Json& period : copySchedulePeriodsToYear(periods, c.target, ids)) {
            shifted.emplace_back(period["validFrom"], period["validTo"]);
        }
        EXPECT_EQ(shifted, c.expected) << periods.dump();
    }
}

// The ids show the order of work: the first period, its child, then the second period. The source
// year is 2027, so the dates move by two years and the leap day becomes 28 February.
TEST(ScheduleCopy, CopiesPeriodsWithFreshIds) {
    SequentialIdSource ids;
    Json periods = Json::array({
        {{"id", "a"}, {"label", "Erster"}, {"validFrom", "2027-08-01"}, {"validTo", "2028-02-29"},
         {"postLeadMinutes", 4}, {"children", {child("A", mondays("08:00", "09:00"))}}},
        {{"id", "b"}, {"validFrom", "2028-03-01"}, {"preLeadMinutes", 30}, {"oddWeek", mondays("08:00", "12:00")}},
    });
    Json result = copySchedulePeriodsToYear(periods, 2029, ids);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]["id"], UUID1);
    EXPECT_EQ(result[0]["label"], "Erster");
    EXPECT_EQ(result[0]["validFrom"], "2029-08-01");
    EXPECT_EQ(result[0]["validTo"], "2030-02-28");
    EXPECT_EQ(result[0]["children"][0]["id"], UUID2);
    EXPECT_EQ(result[0]["children"][0]["name"], "A");
    EXPECT_EQ(result[0]["children"][0]["postLeadMinutes"], 0);  // the child's own value wins
    EXPECT_EQ(result[1]["id"], UUID3);
    EXPECT_EQ(result[1]["validFrom"], "2030-03-01");
    EXPECT_EQ(result[1]["validTo"], "");
    // The second period had no children, so one was made from its own weeks. It takes the period's
    // lead of 30, capped to 15.
    const Json& made = result[1]["children"][0];
    EXPECT_EQ(made["name"], "Kind 1");
    EXPECT_EQ(made["preLeadMinutes"], 15);
    EXPECT_EQ(made["oddWeek"], mondays("08:00", "12:00"));
    EXPECT_EQ(made["evenWeek"], Json::object());
    // The source list is left alone.
    EXPECT_EQ(periods[0]["id"], "a");
}

// Without a valid date there is no source year to shift from, so the texts stay as they are. An
// empty list gives a blank timetable for the target year.
TEST(ScheduleCopy, WithoutDatesOrPeriods) {
    SequentialIdSource ids;
    Json undated = copySchedulePeriodsToYear(Json::array({{{"validFrom", "bald"}, {"validTo", ""}}}), 2030, ids);
    EXPECT_EQ(undated[0]["validFrom"], "bald");
    EXPECT_EQ(undated[0]["validTo"], "");
    Json blank = copySchedulePeriodsToYear(Json::array(), 2030, ids);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0]["validFrom"], "2030-08-01");
    EXPECT_EQ(blank[0]["validTo"], "2031-08-31");
}

// The figures are worked out per child, week and weekday, with inherited days counted like entered
// ones. Conflicts are listed for the period and also noted in the rows of the children concerned.
TEST(ScheduleEditorFigures, RowsTotalsAndOverlapsOfAPeriod) {
    Json period = Json::parse(R"({"children":[
      {"id":"a","name":"A","preLeadMinutes":15,"postLeadMinutes":15,
       "evenWeek":{"Mo":{"from":"08:00","to":"14:00","pauseMinutes":0}},
       "oddWeek":{"Di":{"from":"08:00","to":"12:00","pauseMinutes":0}}},
      {"id":"b","name":"B","evenWeek":{"Mi":{"from":"09:00","to":"","pauseMinutes":0}},
       "oddWeek":{"Di":{"from":"11:00","to":"13:00","pauseMinutes":0},"Do":{"from":"12:00","to":"11:00"}}},
      {"id":"c","name":"","evenWeek":{"Fr":{"from":"07:00","to":"17:00"}},"oddWeek":{}}]})");
    Json figures = scheduleEditorFigures(period);
    const Json& a = figures["children"][0];
    const Json& b = figures["children"][1];
    const Json& c = figures["children"][2];
    // Rows run from Monday to Friday, so day 0 is Mo, 1 is Di and 4 is Fr.
    auto row = [](const Json& child, const char* week, int day) { return child[week]["rows"][day]; };

    // Lead and lag widen the hours (07:45-14:15 less 30 minutes), not the pause note of the own times.
    EXPECT_EQ(row(a, "evenWeek", 0)["hoursText"], "6,00 h");
    // A's own Monday is exactly six hours, which does not yet need a pause. The hours beside it
    // are taken from the widened 390 minutes, which do lose 30, so the two columns rest on
    // different spans.
    EXPECT_EQ(row(a, "evenWeek", 0)["pauseMinutes"], 0);
    // The odd-week Monday inherits: placeholders, the note, and the same hours in both totals.
    EXPECT_EQ(row(a, "oddWeek", 0)["inherited"], true);
    EXPECT_EQ(row(a, "oddWeek", 0)["from"], "");
    // The inherited time stands in the placeholder while `from` stays blank, so a row keeps what
    // was entered apart from what merely applies.
    EXPECT_EQ(row(a, "oddWeek", 0)["placeholderFrom"], "08:00");
    EXPECT_EQ(row(a, "oddWeek", 0)["hoursText"], "6,00 h");
    EXPECT_EQ(a["evenWeek"]["hoursText"], a["oddWeek"]["hoursText"]);
    EXPECT_EQ(a["evenWeek"]["hoursText"], "10,50 h");  // 6,00 + Tuesday 07:45-12:15 = 4,50

    // A and B overlap on Tuesday 11:00-12:00 in both weeks (B's Tuesday is inherited into the even week).
    EXPECT_EQ(row(a, "oddWeek", 1)["conflictNote"], "11:00-12:00 mit B");
    EXPECT_EQ(row(b, "oddWeek", 1)["conflictNote"], "11:00-12:00 mit A");
    EXPECT_EQ(row(b, "evenWeek", 1)["conflictNote"], "11:00-12:00 mit A");
    EXPECT_EQ(a["conflict"], true);
    EXPECT_EQ(b["conflict"], true);
    EXPECT_EQ(c["conflict"], false);
    // The same overlap is listed once for each week, the even week first, because B's Tuesday
    // applies in both.
    ASSERT_EQ(figures["conflicts"].size(), 2u);
    EXPECT_EQ(figures["conflicts"][0], Json::parse(R"({"week":"evenWeek","weekday":"Di","from":"11:00","to":"12:00",
        "childIds":["a","b"],"names":["A","B"]})"));

    // A half-filled slot and an end before the start count nowhere.
    EXPECT_EQ(row(b, "evenWeek", 2)["hours"], 0);
    // Null means that there is no valid span to work out a pause for, which differs from a pause
    // of 0 on Monday.
    EXPECT_EQ(row(b, "evenWeek", 2)["pauseMinutes"], nullptr);
    EXPECT_EQ(row(b, "oddWeek", 3)["hours"], 0);
    EXPECT_EQ(row(b, "oddWeek", 3)["conflictNote"], "");
    // Ten hours: 45 minutes pause; a nameless child is "Kind {n}".
    EXPECT_EQ(row(c, "evenWeek", 4)["pauseMinutes"], 45);
    EXPECT_EQ(row(c, "evenWeek", 4)["hoursText"], "9,25 h");
    EXPECT_EQ(c["name"], "Kind 3");
}

}  // namespace
}  // namespace arvelo
