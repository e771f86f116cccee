/*
 * Checks the values a month page is drawn from: dates found in warning texts, shortened date
 * lists, and the figures per day, entry and warning. The figure tests start from one normalized
 * school year, put entries straight into the state under a month key and read the JSON that
 * monthViewFigures returns for that state, month and current date. The test of closed months
 * closes them in order first and only then alters the state behind the snapshots.
 */
#include "arvelo/month_view.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

using Texts = std::vector<std::string>;

// A fixed current date keeps the results independent of the clock. The whole of October 2026,
// which the figure tests look at, lies before it.
constexpr const char* TODAY = "2026-11-20";


// 2026/2027 with the built-in calendar, 27 h Monday to Friday, a plan of 08:00-13:00 on every school day.
Json makeState() {
    Json record = {
        {"schoolYearStart", 2026},
        {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"firstName", "Anna"}, {"lastName", "Berg"}}},
        {"contractPeriods",
         {{{"validFrom", "2026-08-01"}, {"validTo", ""}, {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"schedulePeriods", fixtures::oneChildTimetable("A", "08:00", "13:00")},
    };
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

Json entry(const std::string& id, const std::string& date, const std::string& assignment, const std::string& from = "",
           const std::string& to = "") {
    return fixtures::timeEntry(date, assignment, from, to, id);
}

// Returns a reference into figures, so the caller has to keep that value in a variable while using
// the day. A missing date throws, which fails the test and names the date.
const Json& dayOf(const Json& figures, const std::string& date) {
    for (const auto& day : figures["days"]) {
        if (day["date"] == date) return day;
    }
    throw std::runtime_error("no day " + date);
}

Texts lines(const Json& list) {
    Texts texts;
    for (const auto& item : list) texts.push_back(item["text"].get<std::string>());
    return texts;
}

// Dates come back in ISO form and in the order of the text, and the calendar is checked, so
// 31.2.2026 gives nothing. The fourth text holds near misses: a letter or digit directly before
// the date, a fifth year digit and a two-digit year.
TEST(MonthViewText, DatesWrittenInAText) {
    const struct {
        const char* text;
        Texts dates;
    } cases[] = {
        {"1.10.2026: zeitlicher Konflikt", {"2026-10-01"}},
        {"erwartet 12.10.2026, 13.10.2026.", {"2026-10-12", "2026-10-13"}},
        {"05.06.2027 und 31.2.2026 (kein Tag)", {"2027-06-05"}},
        {"a12.10.2026 3.4.20261 1.2.26 112.10.2026", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(datesFromText(c.text), c.dates) << c.text;
}

// The switch lies between four and five dates: five become their count with the first and last
// date, four stay as they are. Words before the list, including a BV prefix, are kept.
TEST(MonthViewText, LongVacationListsAreCompacted) {
    const std::string five =
        "Herbstferien: nach Betriebsvereinbarung erwartet 12.10.2026, 13.10.2026, 14.10.2026, 15.10.2026, 16.10.2026.";
    const std::string four = "Herbstferien: nach Betriebsvereinbarung erwartet 12.10.2026, 13.10.2026, 14.10.2026, 15.10.2026.";
    EXPECT_EQ(compactWarning(five), "Herbstferien: nach Betriebsvereinbarung erwartet 5 Tage: 12.10.2026 - 16.10.2026.");
    EXPECT_EQ(compactWarning(four), four);
    EXPECT_EQ(compactWarning("BV: " + five), "BV: Herbstferien: nach Betriebsvereinbarung erwartet 5 Tage: 12.10.2026 - 16.10.2026.");
    EXPECT_EQ(compactWarning("1.10.2026: Pause fehlt"), "1.10.2026: Pause fehlt");
}

TEST(MonthViewFigures, DaysCarryPlanActualMarksAndRelevance) {
    Json state = makeState();
    state["entries"]["oktober"] = Json::array({entry("a", "2026-10-01", "Schulassistenz", "08:00", "12:00")});
    const Json figures = monthViewFigures(state, "oktober", TODAY);
    EXPECT_EQ(figures["label"], "Oktober 2026");
    EXPECT_FALSE(figures["readOnly"]);
    ASSERT_EQ(figures["days"].size(), 31u);

    // The entry runs only four hours, 08:00 to 12:00, yet the day counts the planned five, so the
    // deviation has no sign.
    const Json& first = dayOf(figures, "2026-10-01");
    EXPECT_EQ(first["dateText"], "1.10.2026");
    EXPECT_EQ(first["weekday"], "Do");
    EXPECT_EQ(first["planLabel"], "5,00 h");
    EXPECT_EQ(first["actualText"], "5,00 h");  // the plan is credited
    EXPECT_EQ(first["deviationSign"], "");
    EXPECT_TRUE(first["relevant"]);
    const Json& empty = dayOf(figures, "2026-10-02");
    EXPECT_EQ(empty["actualText"], "0,00 h");
    EXPECT_EQ(empty["deviationText"], "-5,00 h");
    EXPECT_EQ(empty["deviationSign"], "negative");

    // A weekend without entries is no "relevant" day; a school day whose plan is not met is.
    const Json& saturday = dayOf(figures, "2026-10-03");
    EXPECT_TRUE(saturday["weekend"]);
    EXPECT_TRUE(saturday["holiday"]);  // Tag der Deutschen Einheit
    EXPECT_FALSE(saturday["relevant"]);
    EXPECT_TRUE(empty["relevant"]);
    // 12 October is a Monday without an entry, like Friday the 2nd, but it falls in a vacation and
    // so is not relevant.
    EXPECT_TRUE(dayOf(figures, "2026-10-12")["vacation"]);
    EXPECT_FALSE(dayOf(figures, "2026-10-12")["relevant"]);
}

TEST(MonthViewFigures, EntryCellsFollowTimesAndAssignment) {
    Json state = makeState();
    // Cells are looked up by entry id below, while the flag after this list is set by position:
    // index 3 is the entry called short.
    state["entries"]["oktober"] = {
        entry("none", "2026-10-05", "Krank"),
        entry("trip", "2026-10-06", "Klassenfahrt", "07:00", "21:00"),
        entry("leave", "2026-10-07", "Klassenfahrt Abreise", "07:00", "15:00"),
        entry("short", "2026-10-08", "Schulassistenz", "08:00", "12:00"),
        entry("long", "2026-10-09", "Schulassistenz", "07:00", "15:00"),
    };
    state["entries"]["oktober"][3]["scheduleDerived"] = true;
    const Json figures = monthViewFigures(state, "oktober", TODAY);
    const Json& cells = figures["cells"];

    EXPECT_EQ(lines(cells["none"]["pause"]), Texts{"-"});
    EXPECT_EQ(lines(cells["none"]["duration"]), Texts{});
    // The trip lasts 14 hours, 07:00 to 21:00, so its text names the 12 h limit. The eight hours
    // of the departure day are shown as actual time. Neither loses a pause.
    EXPECT_EQ(lines(cells["trip"]["pause"]), (Texts{"keine Automatikpause", "Klassenfahrt"}));
    EXPECT_EQ(lines(cells["trip"]["duration"]), (Texts{"eingetragene Zeit, max. 12 h", "ohne Pausenabzug"}));
    EXPECT_EQ(lines(cells["leave"]["duration"]), (Texts{"tatsächliche Zeit", "ohne Pausenabzug"}));
    EXPECT_EQ(lines(cells["short"]["pause"]), (Texts{"keine Pflichtpause", "bis 6:00 h Arbeitszeit"}));
    EXPECT_EQ(lines(cells["short"]["duration"]), (Texts{"Brutto 4,00 h", "minus 0 min Pause"}));
    EXPECT_TRUE(cells["short"]["scheduleBadge"]);
    EXPECT_FALSE(cells["long"]["scheduleBadge"]);
    // Only a required pause makes the cells explain themselves in full.
    for (const auto& [id, applies] : std::vector<std::pair<std::string, bool>>{
             {"none", false}, {"trip", false}, {"short", false}, {"long", true}}) {
        EXPECT_EQ(cells[id]["pauseApplies"], applies) << id;
    }

    // Eight hours at a stretch need their break: the cell says how much and where it came from.
    const Texts longPause = lines(cells["long"]["pause"]);
    ASSERT_EQ(longPause.size(), 3u);
    EXPECT_EQ(longPause[0], "30 min Pflichtpause");
    EXPECT_EQ(longPause[1], "0 min durch Zwischenzeit");
    EXPECT_EQ(longPause[2], "30 min hier automatisch abgezogen");
    EXPECT_TRUE(cells["long"]["pause"][2].value("highlight", false));
    // 07:00 to 15:00 is 8 h, and the 30 min pause leaves 7,50 h.
    EXPECT_EQ(cells["long"]["hoursText"], "7,50 h");
}

TEST(MonthViewFigures, ClosedAndChainLockedMonths) {
    Json state = makeState();
    state["entries"]["september"] = Json::array({entry("s", "2026-09-01", "Schulassistenz", "08:00", "13:00")});
    // October is closed as well, and with a closed month behind it a September forced open stays
    // read-only.
    fixtures::closeMonthsInOrder(state, {"august", "september", "oktober"}, TODAY, "2026-11-02T08:00:00.000Z");
    // Reopening September is refused by the rules; forcing it open makes it chain-locked.
    state["monthSettings"]["september"]["closed"] = false;
    const Json september = monthViewFigures(state, "september", TODAY);
    EXPECT_FALSE(september["closed"]);
    EXPECT_TRUE(september["chainLocked"]);
    EXPECT_TRUE(september["readOnly"]);

    // A closed month shows what closing froze, even after the stored entries changed.
    state["entries"]["oktober"] = Json::array();
    const Json october = monthViewFigures(state, "oktober", TODAY);
    EXPECT_TRUE(october["closed"]);
    EXPECT_EQ(october["closedAt"], "2026-11-02T08:00:00.000Z");
    // The note is empty while the snapshot carries the current calculation version; one version
    // lower is enough to bring it up.
    EXPECT_EQ(october["versionNote"], "");
    state["monthSettings"]["oktober"]["closedSnapshot"]["calculationVersion"] = CURRENT_CALCULATION_VERSION - 1;
    EXPECT_NE(monthViewFigures(state, "oktober", TODAY)["versionNote"].get<std::string>().find("älteren Berechnungslogik"),
              std::string::npos);
}

TEST(MonthViewFigures, WarningsCarryTheirActions) {
    Json state = makeState();
    state["entries"]["oktober"] = Json::array({entry("a", "2026-10-05", "Schulassistenz", "08:00", "")});
    const Json figures = monthViewFigures(state, "oktober", TODAY);
    ASSERT_FALSE(figures["warnings"].empty());
    // Without this flag the loop would pass even if no warning belonged to 5 October.
    bool sawDate = false;
    for (const auto& warning : figures["warnings"]) {
        const std::string text = warning["text"];
        // rfind at position 0 is a prefix test: bv has to be true exactly when the text begins
        // with the BV mark.
        EXPECT_EQ(warning["bv"], text.rfind("BV: ", 0) == 0) << text;
        // A warning is a notice exactly when it has a key under which it can be acknowledged.
        EXPECT_EQ(warning["notice"].get<bool>(), !warning["acknowledgementKey"].get<std::string>().empty()) << text;
        if (warning["date"] == "2026-10-05") {
            sawDate = true;
            EXPECT_TRUE(dayOf(figures, "2026-10-05")["warned"]);
        }
    }
    EXPECT_TRUE(sawDate);
}

}  // namespace
}  // namespace arvelo
