/*
 * Checks the printed month sheet that monthSheetFigures builds from a state: title, header, a
 * block of rows per date, and the footer tables cover, account and absences. A test takes a
 * normalized state from makeState, edits it or adds entries, then asks for the figures as of one
 * fixed day. Expected values are literal German text or the numbers of computeMonth for the same
 * state, put through formatHours, so sheet and calculation must agree. Tests of closed months run
 * closeMonths first and edit the state afterwards, which lets them tell the stored snapshot from
 * the live record.
 */
#include "arvelo/month_sheet.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

using fixtures::oneChildTimetable;

using Texts = std::vector<std::string>;

// Lies after October, so the months the tests fill are over. closeMonths uses the same day in its
// time stamp; move both together.
constexpr const char* TODAY = "2026-11-05";


// An empty `to` leaves the contract open-ended. Weekdays count from 1 for Monday, so the default
// is Monday to Friday.
Json contract(const char* from, const char* to, double hours, Json weekdays = {1, 2, 3, 4, 5}) {
    return {{"validFrom", from}, {"validTo", to}, {"hoursPerWeek", hours}, {"workWeekdays", std::move(weekdays)}};
}

// 2026/2027 with the built-in calendar; two students (one unnamed), 27 h Monday to Friday unless `contracts`
// says otherwise; optionally a plan of 08:00-13:40 on every school day.
Json makeState(bool withPlan = false, Json contracts = Json()) {
    // `contracts` defaults to JSON null, which is no array and selects the 27 h contract; an
    // array, even an empty one, is taken as given. The middle student's name is a single blank, so
    // a list of names has to skip it and join the first and third: "Mia, Ben".
    Json record = {
        {"schoolYearStart", 2026},
        {"profile",
         {{"workWeekdays", {1, 2, 3, 4, 5}},
          {"firstName", "Anna"},
          {"lastName", "Berg"},
          {"students", {{{"id", "s1"}, {"name", "Mia"}}, {{"id", "s2"}, {"name", " "}}, {{"id", "s3"}, {"name", "Ben"}}}}}},
        {"contractPeriods", contracts.is_array() ? contracts : Json::array({contract("2026-08-01", "", 27)})},
    };
    if (withPlan) {
        record["schedulePeriods"] = oneChildTimetable("Mia", "08:00", "13:40");
    }
    SequentialIdSource ids;
    // Normalizing comes last, so whatever a test edits afterwards reaches the sheet exactly as
    // written, stray blanks included.
    return normalizeState(record, ids, fixtures::NOW);
}

using fixtures::addEntry;
using fixtures::timeEntry;

void closeMonths(Json& state, const Texts& keys) { fixtures::closeMonthsInOrder(state, keys, TODAY, "2026-11-05T08:00:00.000Z"); }

// The result may point into `figures`, so keep those in a variable for as long as the day is used.
const Json& dayOf(const Json& figures, const std::string& date) { return fixtures::itemWhere(figures["days"], "date", date); }

const Json& lineOf(const Json& lines, const std::string& label) { return fixtures::itemWhere(lines, "label", label); }

// A label without a line gives an empty text instead of an exception, so a missing or renamed line
// shows up as a plain mismatch with the expected value.
std::string valueOf(const Json& lines, const std::string& label) {
    const Json& line = lineOf(lines, label);
    return line.is_null() ? std::string() : line["value"].get<std::string>();
}

Texts row(const Json& day, std::size_t index) { return day["rows"].at(index).get<Texts>(); }

// Cells of a row in order: from, to, pause, hours, activity or note, assignment.
const Texts EMPTY_ROW(6, "");

// ---------------------------------------------------------------- header

TEST(MonthSheetHeader, NamesFromTheProfile) {
    // `change` runs on the already normalized state, so "  Anna " arrives with its blanks and the
    // sheet itself has to trim it. A last name that is empty or blank drops out, and "-" stands in
    // the header when neither name is left.
    struct Case {
        const char* label;
        std::function<void(Json&)> change;
        const char* name;
        const char* students;
    } cases[] = {
        {"both names, named students only", [](Json&) {}, "Anna Berg", "Mia, Ben"},
        {"names trimmed, one missing",
         [](Json& s) {
             s["profile"]["firstName"] = "  Anna ";
             s["profile"]["lastName"] = "";
         },
         "Anna", "Mia, Ben"},
        {"no names at all",
         [](Json& s) {
             s["profile"].erase("firstName");
             s["profile"]["lastName"] = " ";
         },
         "-", "Mia, Ben"},
        {"student name field when no student is named",
         [](Json& s) {
             // The list holds one student without a name, so nothing can be joined from it and the
             // profile's studentName steps in.
             s["profile"]["students"] = {{{"id", "s1"}, {"name", ""}}};
             s["profile"]["studentName"] = "Lea";
         },
         "Anna Berg", "Lea"},
        {"no student names", [](Json& s) {
             s["profile"]["students"] = Json::array();
             s["profile"]["studentName"] = "";
         }, "Anna Berg", "-"},
    };
    for (const Case& c : cases) {
        Json state = makeState();
        c.change(state);
        const Json figures = monthSheetFigures(state, "oktober", TODAY);
        const Json& header = figures["header"];
        EXPECT_EQ(header["name"], c.name) << c.label;
        EXPECT_EQ(header["studentNames"], c.students) << c.label;
        // The title and the cover table carry the same name, or none.
        const std::string name = c.name == std::string("-") ? "" : std::string(" ") + c.name;
        // For "-" the local name is empty, so the title is expected as the bare word without a
        // trailing blank.
        EXPECT_EQ(figures["title"], "Stundennachweis" + name) << c.label;
        EXPECT_EQ(figures["coverTitle"], "Deckblatt" + name) << c.label;
    }
}

TEST(MonthSheetHeader, ClosedMonthKeepsItsNames) {
    Json state = makeState();
    closeMonths(state, {"august", "september"});
    // The profile changes only after closing; done earlier, the new names would be part of what
    // September was closed with.
    state["profile"]["firstName"] = "Clara";
    state["profile"]["students"] = {{{"id", "s9"}, {"name", "Tom"}}};

    const Json closed = monthSheetFigures(state, "september", TODAY);
    EXPECT_EQ(closed["title"], "Stundennachweis Anna Berg");
    EXPECT_EQ(closed["coverTitle"], "Deckblatt Anna Berg");
    EXPECT_EQ(closed["header"]["name"], "Anna Berg");
    EXPECT_EQ(closed["header"]["studentNames"], "Mia, Ben");
    EXPECT_EQ(closed["header"]["monthName"], "September");
    EXPECT_EQ(closed["header"]["year"], "2026");

    // March is still open and follows the edited profile: only the first name was replaced, hence
    // Clara Berg. Its key is plain ASCII while the sheet shows the umlaut, and it falls in the
    // second calendar year, 2027.
    const Json open = monthSheetFigures(state, "maerz", TODAY);
    EXPECT_EQ(open["header"]["name"], "Clara Berg");
    EXPECT_EQ(open["title"], "Stundennachweis Clara Berg");
    EXPECT_EQ(open["header"]["studentNames"], "Tom");
    EXPECT_EQ(open["header"]["monthName"], "März");
    EXPECT_EQ(open["header"]["year"], "2027");
}

TEST(MonthSheetHeader, ContractHoursAndWorkDays) {
    // Labels describe the contracts in force during the month. With 27 h to 15 October and 19.5 h
    // from the 16th, October has two values and reads "wechselnd"; November sees only the second
    // and reads "19,5". Weekdays are compared as sets, not by count: 1 to 4 and 2 to 5 both have
    // four days, yet the label is "wechselnd".
    struct Case {
        const char* label;
        Json contracts;
        const char* month;
        const char* hours;
        const char* workDays;
    } cases[] = {
        {"one contract", Json::array({contract("2026-08-01", "", 27)}), "oktober", "27", "5"},
        {"hours change within the month",
         Json::array({contract("2026-08-01", "2026-10-15", 27), contract("2026-10-16", "", 19.5)}), "oktober",
         "wechselnd", "5"},
        {"month after the change", Json::array({contract("2026-08-01", "2026-10-15", 27), contract("2026-10-16", "", 19.5)}),
         "november", "19,5", "5"},
        {"two decimals", Json::array({contract("2026-08-01", "", 19.25)}), "oktober", "19,25", "5"},
        {"four weekdays", Json::array({contract("2026-08-01", "", 20, {1, 2, 3, 4})}), "oktober", "20", "4"},
        {"weekdays change within the month",
         Json::array({contract("2026-08-01", "2026-10-15", 27), contract("2026-10-16", "", 27, {1, 2, 3})}), "oktober",
         "27", "wechselnd"},
        {"same number of other weekdays",
         Json::array({contract("2026-08-01", "2026-10-15", 20, {1, 2, 3, 4}), contract("2026-10-16", "", 20, {2, 3, 4, 5})}),
         "oktober", "20", "wechselnd"},
    };
    for (const Case& c : cases) {
        // Kept as a copy: the figures are a temporary, and a reference to their header would
        // dangle after this line.
        const Json header = monthSheetFigures(makeState(false, c.contracts), c.month, TODAY)["header"];
        EXPECT_EQ(header["contractHoursLabel"], c.hours) << c.label;
        EXPECT_EQ(header["workDaysLabel"], c.workDays) << c.label;
    }
}

// Without any weekdays the sheet shows the declared day count, or 5.
TEST(MonthSheetHeader, WorkDaysWithoutWeekdays) {
    Json open = makeState();
    // The profile's and the contract's lists are both emptied, so neither can supply a count and
    // the declared 3 remains.
    open["profile"]["workWeekdays"] = Json::array();
    open["profile"]["workDays"] = 3;
    open["contractPeriods"][0]["workWeekdays"] = Json::array();
    EXPECT_EQ(monthSheetFigures(open, "oktober", TODAY)["header"]["workDaysLabel"], "3");

    Json closed = makeState();
    closeMonths(closed, {"august", "september"});
    Json& snapshot = closed["monthSettings"]["september"]["closedSnapshot"];
    snapshot["workWeekdayVariants"] = Json::array();
    snapshot.erase("workWeekdays");
    for (const auto& [declared, label] : {std::pair<Json, const char*>{"", "5"}, {4, "4"}}) {
        // The count is set on the live profile after closing, so it does not come from the
        // snapshot. An empty text counts as undeclared and gives "5", while 4 gives "4".
        closed["profile"]["workDays"] = declared;
        EXPECT_EQ(monthSheetFigures(closed, "september", TODAY)["header"]["workDaysLabel"], label) << declared;
    }
}

// ---------------------------------------------------------------- day grid

TEST(MonthSheetDays, EveryDateHasABlockOfAtLeastSixRows) {
    Json state = makeState();
    // Seven half-hour entries, 01:00-01:30 to 07:00-07:30, which do not overlap. The leading "0"
    // works as long as i + 1 has one digit.
    for (int i = 0; i < 7; ++i) {
        const std::string from = "0" + std::to_string(i + 1) + ":00";
        const std::string to = "0" + std::to_string(i + 1) + ":30";
        Json item = timeEntry("2026-10-06", "DB", from, to);
        // Entry 0 has an activity and a note, the others only a note: the shared text cell prefers
        // the activity and falls back to the note.
        item["activity"] = i == 0 ? "Elterngespräch" : "";
        item["note"] = "Notiz " + std::to_string(i);
        addEntry(state, "oktober", item);
    }
    const Json figures = monthSheetFigures(state, "oktober", TODAY);
    const Json month = computeMonth(state, "oktober", TODAY);
    ASSERT_EQ(figures["days"].size(), month["dates"].size());

    const Json& empty = dayOf(figures, "2026-10-05");
    ASSERT_EQ(empty["rows"].size(), 6u);
    // Row 0 is the plan row. Without a plan it still shows a pause of "0"; the other five rows
    // only pad the block to six.
    EXPECT_EQ(row(empty, 0), Texts({"", "", "0", "", "", ""}));
    for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(row(empty, i), EMPTY_ROW) << i;
    EXPECT_EQ(empty["dateText"], "5.10.2026");
    EXPECT_EQ(empty["weekday"], "Mo");

    const Json& busy = dayOf(figures, "2026-10-06");
    // One plan row plus seven entry rows make 8, above the minimum, so no padding is added and
    // entry i sits in row i + 1.
    ASSERT_EQ(busy["rows"].size(), 8u);
    const Json& computed = month["entries"];
    for (std::size_t i = 0; i < 7; ++i) {
        const Texts cells = row(busy, i + 1);
        EXPECT_EQ(cells[0], computed[i]["from"]) << i;
        EXPECT_EQ(cells[3], formatHours(computed[i]["hours"])) << i;
        EXPECT_EQ(cells[4], i == 0 ? "Elterngespräch" : "Notiz " + std::to_string(i)) << i;
        EXPECT_EQ(cells[5], "DB") << i;
    }
}

TEST(MonthSheetDays, PlanAndEntryRows) {
    Json state = makeState(true);
    Json work = timeEntry("2026-10-07", "Schulassistenz", "07:00", "15:00");
    work["activity"] = "Unterricht";
    addEntry(state, "oktober", work);
    Json unmatched = timeEntry("2026-10-07", "Sonstiges", "16:00", "17:00");
    unmatched["id"] = "";  // no computed counterpart
    addEntry(state, "oktober", unmatched);
    const Json figures = monthSheetFigures(state, "oktober", TODAY);
    const Json month = computeMonth(state, "oktober", TODAY);

    const Json& plan = month["planByDate"]["2026-10-07"];
    const Json& day = dayOf(figures, "2026-10-07");
    EXPECT_EQ(row(day, 0), Texts({"08:00", "13:40", "0", formatHours(plan["hours"]), "", "Schulassistenz"}));

    const Json& computed = month["entries"][0];
    // Row 1 is expected to show minutes, which holds only if a pause was computed, so that is
    // checked first.
    ASSERT_GT(computed["pauseMinutes"].get<double>(), 0);
    EXPECT_EQ(row(day, 1), Texts({"07:00", "15:00", computed["pauseMinutes"].dump() + " min",
                                  formatHours(computed["hours"]), "Unterricht", "Schulassistenz"}));
    // Without a computed counterpart the typed times still appear, but the hours read 0,00 h and
    // the pause stays blank.
    EXPECT_EQ(row(day, 2), Texts({"16:00", "17:00", "", "0,00 h", "", "Sonstiges"}));

    // The day's credit against its plan.
    double credited = 0;
    for (const auto& credit : month["dailyCredits"]) {
        if (credit["date"] == "2026-10-07") credited = credit["creditedHours"].get<double>();
    }
    EXPECT_EQ(day["actualText"], formatHours(Json(credited)));
    // Deviation is credit minus plan. The 07:00-15:00 entry outweighs the 08:00-13:40 plan, so the
    // sign, given in a field of its own, is "positive".
    EXPECT_EQ(day["deviationText"], formatHours(Json(credited - plan["hours"].get<double>())));
    EXPECT_EQ(day["deviationSign"], "positive");

    // A school day without entries owes its plan; a vacation day has none.
    EXPECT_EQ(dayOf(figures, "2026-10-08")["deviationSign"], "negative");
    // 13 October is a Tuesday in the autumn vacation: the timetable does not apply, so there is
    // neither a deviation sign nor a plan time.
    EXPECT_EQ(dayOf(figures, "2026-10-13")["deviationSign"], "");
    EXPECT_EQ(row(dayOf(figures, "2026-10-13"), 0), Texts({"", "", "0", "", "", ""}));
}

TEST(MonthSheetDays, DayMarks) {
    const Json figures = monthSheetFigures(makeState(), "oktober", TODAY);
    // The three marks are independent. 3 October 2026 is a Saturday and the Day of German Unity,
    // so two are set; 17 October is a Saturday inside the autumn vacation; 10 October is a weekend
    // only.
    struct Case {
        const char* date;
        bool weekend, holiday, vacation;
    } cases[] = {
        {"2026-10-05", false, false, false},
        {"2026-10-10", true, false, false},
        {"2026-10-03", true, true, false},
        {"2026-10-13", false, false, true},
        {"2026-10-17", true, false, true},
    };
    for (const Case& c : cases) {
        const Json& day = dayOf(figures, c.date);
        EXPECT_EQ(day["weekend"], c.weekend) << c.date;
        EXPECT_EQ(day["holiday"], c.holiday) << c.date;
        EXPECT_EQ(day["vacation"], c.vacation) << c.date;
    }
}

// A closed month draws from what it was closed with: its calendar, plan and computed entries.
TEST(MonthSheetDays, ClosedMonthDrawsFromItsSnapshot) {
    Json state = makeState(true);
    addEntry(state, "september", timeEntry("2026-09-08", "DB", "14:00", "15:00"));
    closeMonths(state, {"august", "september"});
    // Refers into `state` and is read again in the last check, so the lines between must leave the
    // snapshot in place.
    Json& snapshot = state["monthSettings"]["september"]["closedSnapshot"];
    // Only the snapshot's calendar gets 7 September as a vacation day, which shows which calendar
    // is used. Timetable and entries are then emptied in the live record, so the 08:00 plan and
    // the DB row can come only from the snapshot.
    snapshot["calendarSnapshot"]["vacations"].push_back("2026-09-07");
    state["schedulePeriods"] = Json::array();
    state["entries"]["september"] = Json::array();

    const Json figures = monthSheetFigures(state, "september", TODAY);
    EXPECT_EQ(dayOf(figures, "2026-09-07")["vacation"], true);
    const Json& day = dayOf(figures, "2026-09-08");
    EXPECT_EQ(row(day, 0)[0], "08:00");
    EXPECT_EQ(row(day, 1), Texts({"14:00", "15:00", "", formatHours(snapshot["entries"][0]["hours"]), "", "DB"}));
}

// ---------------------------------------------------------------- footer

TEST(MonthSheetFooter, HoursFollowTheComputedMonth) {
    Json state = makeState(true);
    state["profile"]["openingBalance"] = 10;
    state["monthSettings"]["oktober"] = {{"paidPlusHours", 2}};
    addEntry(state, "oktober", timeEntry("2026-10-05", "Schulassistenz", "08:00", "13:40"));
    addEntry(state, "oktober", timeEntry("2026-10-06", "DB", "14:00", "15:30"));
    addEntry(state, "oktober", timeEntry("2026-10-13", "Urlaub"));
    // Two assignments share one line: the cover adds their days and hours (14 and 15 October give
    // "2 Tage"), and the absence list names both dates.
    addEntry(state, "oktober", timeEntry("2026-10-14", "Kind krank"));
    addEntry(state, "oktober", timeEntry("2026-10-15", "eigenes Kind krank"));
    addEntry(state, "oktober", timeEntry("2026-10-07", "Vertretung", "07:30", "14:30"));
    const Json figures = monthSheetFigures(state, "oktober", TODAY);
    const Json month = computeMonth(state, "oktober", TODAY);
    const Json& hours = month["byAssignment"];
    auto h = [](const Json& value) { return formatHours(value); };

    const Json& cover = figures["cover"];
    EXPECT_EQ(valueOf(cover, "Schulassistenz mit Planzeit"), h(month["planHours"]));
    EXPECT_EQ(valueOf(cover, "Schulassistenz gel. Std."), h(hours["Schulassistenz"]));
    EXPECT_EQ(valueOf(cover, "DB"), h(hours["DB"]));
    EXPECT_EQ(valueOf(cover, "Urlaub"), "1 Tag · " + h(hours["Urlaub"]));
    EXPECT_EQ(valueOf(cover, "Kind krank"),
              "2 Tage · " + h(Json(hours["Kind krank"].get<double>() + hours["eigenes Kind krank"].get<double>())));
    EXPECT_EQ(valueOf(cover, "Summe Ist"), h(month["actualHours"]));

    const Json& account = figures["account"];
    // front() and back() below need at least one accounting date; the open contract from August
    // covers October.
    EXPECT_EQ(valueOf(account, "Soll-Arbeitstage"), std::to_string(month["accountingDates"].size()));
    EXPECT_EQ(valueOf(account, "von"), formatDate(month["accountingDates"].front().get<std::string>()));
    EXPECT_EQ(valueOf(account, "bis"), formatDate(month["accountingDates"].back().get<std::string>()));
    EXPECT_EQ(valueOf(account, "Soll-Stunden"), h(month["contractTargetHours"]));
    EXPECT_EQ(valueOf(account, "Ist-Stunden"), h(month["actualHours"]));
    EXPECT_EQ(valueOf(account, "ausbezahlte Plusstunden"), "2,00 h");
    EXPECT_EQ(valueOf(account, "Stundensaldo"), h(month["monthSaldo"]));
    EXPECT_EQ(lineOf(account, "Stundensaldo")["sign"], month["monthSaldo"].get<double>() < 0 ? "negative" : "positive");
    // Index 2 is October, counted from August as 0.
    EXPECT_EQ(valueOf(account, "Stundensaldo gesamt"), h(computeOverview(state, TODAY)[2]["cumulativeSaldo"]));

    const Json& absences = figures["absences"];
    EXPECT_EQ(valueOf(absences, "SK/SbA Stunden"), h(month["studentAbsenceHours"]));
    EXPECT_EQ(valueOf(absences, "Vertretung"), "1 Tag · " + h(month["substitutionHours"]));
    EXPECT_EQ(valueOf(absences, "Eigenes Kind krank"), "2 Tage · 14.10.2026, 15.10.2026");
}

TEST(MonthSheetFooter, ClosedMonthKeepsItsRunningBalance) {
    Json state = makeState();
    closeMonths(state, {"august", "september"});
    // Put into the snapshot by hand: months without entries would not add up to 12.5 h, so "12,50
    // h" shows that the stored value is read.
    state["monthSettings"]["september"]["closedSnapshot"]["cumulativeSaldo"] = 12.5;
    const Json account = monthSheetFigures(state, "september", TODAY)["account"];
    EXPECT_EQ(valueOf(account, "Stundensaldo gesamt"), "12,50 h");
    EXPECT_EQ(lineOf(account, "Stundensaldo gesamt")["sign"], "positive");
    // September has no entries against 27 h a week and is negative, while the total is positive:
    // each line takes its sign from its own value.
    EXPECT_EQ(lineOf(account, "Stundensaldo")["sign"], "negative");
}

TEST(MonthSheetFooter, AbsenceDateLists) {
    Json state = makeState();
    // Of the three "Urlaub" entries only 16 October counts: the 13th loses to the sickness entry
    // on the same day and the 17th is a Saturday, giving "1 Tag · 16.10.2026". A sick student's
    // Saturday does count, so SK lists 10 October.
    addEntry(state, "oktober", timeEntry("2026-10-16", "Urlaub"));
    addEntry(state, "oktober", timeEntry("2026-10-13", "Urlaub"));
    addEntry(state, "oktober", timeEntry("2026-10-13", "Krank"));      // vacation cancelled by sickness
    addEntry(state, "oktober", timeEntry("2026-10-17", "Urlaub"));     // Saturday: no accounting date
    addEntry(state, "oktober", timeEntry("2026-10-10", "Schüler krank"));  // Saturday still counts
    addEntry(state, "oktober", timeEntry("2026-10-06", "SbA"));
    addEntry(state, "oktober", timeEntry("2026-10-14", "Regenerationstag"));  // autumn vacation
    addEntry(state, "oktober", timeEntry("2026-10-27", "Regenerationstag"));
    addEntry(state, "oktober", timeEntry("2026-10-28", "Sonderurlaub"));
    addEntry(state, "oktober", timeEntry("2026-10-29", "Urlaub flexibel"));
    const Json absences = monthSheetFigures(state, "oktober", TODAY)["absences"];
    // One day reads "Tag", zero and two read "Tage". The two regeneration entries are listed
    // together and also split into vacation (14th) and school time (27th), where only the count is
    // shown. An assignment without entries gets "-" in place of dates.
    struct Case {
        const char* label;
        const char* value;
    } cases[] = {
        {"Urlaub", "1 Tag · 16.10.2026"},
        {"Urlaub flexibel", "1 Tag · 29.10.2026"},
        {"Regeneration", "2 Tage · 14.10.2026, 27.10.2026"},
        {"Reg. in Ferien", "1 Tag"},
        {"Reg. in Schulzeit", "1 Tag"},
        {"Sonderurlaub", "1 Tag · 28.10.2026"},
        {"Krank", "1 Tag · 13.10.2026"},
        {"Eigenes Kind krank", "0 Tage · -"},
        {"SK", "1 Tag · 10.10.2026"},
        {"SbA", "1 Tag · 6.10.2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(valueOf(absences, c.label), c.value) << c.label;
}

TEST(MonthSheetFooter, MonthWithoutEntriesListsNoDates) {
    const Json absences = monthSheetFigures(makeState(), "oktober", TODAY)["absences"];
    for (const char* label :
         {"Urlaub", "Urlaub flexibel", "Regeneration", "Sonderurlaub", "Krank", "Eigenes Kind krank", "SK", "SbA"}) {
        EXPECT_EQ(valueOf(absences, label), "0 Tage · -") << label;
    }
    EXPECT_EQ(valueOf(absences, "Reg. in Ferien"), "0 Tage");
    EXPECT_EQ(valueOf(absences, "Reg. in Schulzeit"), "0 Tage");
}

}  // namespace
}  // namespace arvelo
