/*
 * Checks the lists and figures a school year is shown with, from a state held as JSON. Each test
 * takes a fresh state from makeState, patches single fields, and passes it with a fixed day to
 * schoolYearWarningItems or dashboardFigures. Expected values are either literal German texts or
 * rows of computeOverview for the same state and day; in the second case a test pins which row and
 * field is shown, not the hours themselves. The overview rows run from August 2026 at index 0 to
 * August 2027 at index 12, so October is row 2.
 */
#include "arvelo/year_view.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "arvelo/warnings.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

using Texts = std::vector<std::string>;

// Falls in October 2026, so row 2 is the running month and row 3, November, the first future one.
constexpr const char* TODAY = "2026-10-08";

// 2026/2027, built-in calendar, 27 h from August, one child planned 08:00-13:00, 30 days of vacation.
Json makeState() {
    // Nested braces decide the JSON shape: a list of pairs that start with a string becomes an
    // object, and one more pair of braces around it makes a list. Dropping a level in students or
    // contractPeriods would turn the list into a single object.
    Json record = {
        {"schoolYearStart", 2026},
        {"profile",
         {{"firstName", "Anna"},
          {"lastName", "Berg"},
          {"students", {{{"id", "s1"}, {"name", "AB"}}}},
          {"workWeekdays", {1, 2, 3, 4, 5}},
          {"vacationDays", 30}}},
        {"contractPeriods",
         {{{"id", "c1"}, {"label", "Vertrag 1"}, {"validFrom", "2026-08-01"}, {"validTo", ""}, {"hoursPerWeek", 27},
           {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"schedulePeriods", fixtures::oneChildTimetable("AB", "08:00", "13:00")},
    };
    // Each call has its own id source and the fixed NOW, so tests share no ids and do not depend
    // on the clock.
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

// Finds the first item whose warning contains the given part, or nullptr. The pointer leads into
// the list passed in, so that list must outlive it, and callers assert it is not null before
// reading through it.
const Json* itemWith(const Json& items, const std::string& part) {
    for (const auto& item : items) {
        if (item["warning"].get<std::string>().find(part) != std::string::npos) return &item;
    }
    return nullptr;
}

TEST(YearWarningItems, PeriodsWithoutStartComeFirstAndLeadToTheirView) {
    Json state = makeState();
    // Added after normalizeState has run, so the empty validFrom reaches the warnings exactly as
    // written here.
    state["contractPeriods"].push_back({{"id", "c2"}, {"label", "Vertrag 2"}, {"validFrom", ""}, {"hoursPerWeek", 20}});
    // With an empty label the warning starts with the general word "Stundenplan", while the
    // contract above is named by its own label.
    state["schedulePeriods"].push_back({{"id", "p2"}, {"label", ""}, {"validFrom", ""}, {"validTo", ""}});
    const Json items = schoolYearWarningItems(state, TODAY)["items"];
    // Further items may follow the two configuration ones, hence a lower bound. It must be an
    // ASSERT, because indexing a const list past its end is undefined.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0]["warning"], "Vertrag 2: Gültig-von-Datum fehlt; Vertragszeitraum bitte prüfen.");
    EXPECT_EQ(items[0]["monthLabel"], "Stammdaten");
    EXPECT_EQ(items[0]["targetView"], "settings");
    EXPECT_EQ(items[0]["id"], "config-contract-c2");
    EXPECT_EQ(items[0]["areas"], Json::array({"contract"}));
    EXPECT_EQ(items[1]["warning"], "Stundenplan: Gültig-von-Datum fehlt; Stundenplanzeitraum bitte prüfen.");
    EXPECT_EQ(items[1]["targetView"], "schedule");
    EXPECT_TRUE(items[1]["configuration"]);
}

TEST(YearWarningItems, MonthItemsCarrySeverityDateAndTheirKey) {
    Json state = makeState();
    // 3 October is a public holiday and has both times, so it gives a notice; the entry of 5
    // October has no times and gives an error.
    state["entries"]["oktober"] = {fixtures::timeEntry("2026-10-03", "DB", "09:00", "10:00"),
                                   fixtures::timeEntry("2026-10-05", "DB")};
    const Json result = schoolYearWarningItems(state, TODAY);
    const Json& items = result["items"];
    const Json* holiday = itemWith(items, "Eintrag liegt auf einem Feiertag.");
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ((*holiday)["severity"], "notice");
    EXPECT_EQ((*holiday)["monthKey"], "oktober");
    EXPECT_EQ((*holiday)["monthLabel"], "Oktober 2026");
    EXPECT_EQ((*holiday)["date"], "2026-10-03");
    EXPECT_EQ((*holiday)["dateText"], "3.10.2026");
    // The key is made of year, month and full warning text, as in "2026|oktober|...", so an
    // acknowledgement stops matching once the text changes.
    EXPECT_EQ((*holiday)["acknowledgementKey"], warningAcknowledgementKey(2026, "oktober", (*holiday)["warning"].get<std::string>()));
    const Json* missingTimes = itemWith(items, "5.10.2026: DB");
    ASSERT_NE(missingTimes, nullptr);
    EXPECT_EQ((*missingTimes)["severity"], "error");
    // An error has an empty key, unlike the notice above.
    EXPECT_EQ((*missingTimes)["acknowledgementKey"], "");
    const Json* autumn = itemWith(items, "Herbstferien: nach Betriebsvereinbarung erwartet");
    ASSERT_NE(autumn, nullptr);
    // The week from Monday 12 to Friday 16 October has no vacation entered, so all five working
    // days are expected and the compact form joins them into one range.
    EXPECT_EQ((*autumn)["compact"], "Herbstferien: nach Betriebsvereinbarung erwartet 5 Tage: 12.10.2026 - 16.10.2026.");
    EXPECT_FALSE(result["acknowledgementsChanged"]);

    // Acknowledged: gone from the items; an acknowledgement whose notice no longer occurs is pruned.
    state["warningAcknowledgements"] = {{(*holiday)["acknowledgementKey"].get<std::string>(), "2026-10-08T09:00:00.000Z"},
                                        {"2026|oktober|9.10.2026: längst erledigt.", "2026-10-08T09:00:00.000Z"},
                                        {"2025|mai|aus einem anderen Jahr", "2026-01-01T00:00:00.000Z"}};
    // Of the three acknowledgements, the first still matches a notice, the second matches none in
    // this school year, and the third belongs to 2025.
    const Json after = schoolYearWarningItems(state, TODAY);
    EXPECT_EQ(itemWith(after["items"], "Eintrag liegt auf einem Feiertag."), nullptr);
    EXPECT_TRUE(after["acknowledgementsChanged"]);
    // 3 - 1 = 2: the hidden holiday notice keeps its acknowledgement, or it would show up again
    // next time, and the one from 2025 stays because this run looks at 2026 only.
    EXPECT_EQ(after["acknowledgements"].size(), 2u);
    EXPECT_FALSE(after["acknowledgements"].contains("2026|oktober|9.10.2026: längst erledigt."));
}

TEST(DashboardFigures, TilesRowsAndSummaryFollowTheOverview) {
    Json state = makeState();
    state["entries"]["oktober"] = Json::array({fixtures::timeEntry("2026-10-01", "Schulassistenz", "08:00", "13:00")});
    const Json figures = dashboardFigures(state, "oktober", TODAY);
    const Json overview = computeOverview(state, TODAY);
    const Json& october = overview[2];
    ASSERT_EQ(figures["tiles"].size(), 5u);
    EXPECT_EQ(figures["tiles"][0]["text"], formatHours(october["cumulativeSaldo"]));
    EXPECT_EQ(figures["tiles"][1]["text"], formatHours(october["monthSaldo"]));
    // A balance of exactly zero counts as positive.
    EXPECT_EQ(figures["tiles"][1]["sign"], october["monthSaldo"].get<double>() < 0 ? "negative" : "positive");
    EXPECT_EQ(figures["tiles"][2]["text"], formatHours(october["actualHours"]));
    // Two rows feed this line: October for the balance so far, row 12 for the forecast at the end
    // of the year.
    EXPECT_EQ(figures["yearSummary"], "Stand bis Oktober 2026 " + formatHours(october["cumulativeSaldo"]) +
                                          " · Prognose Schuljahr " + formatHours(overview[12]["cumulativeSaldo"]));
    ASSERT_EQ(figures["rows"].size(), 13u);
    EXPECT_FALSE(figures["rows"][2]["future"]);
    EXPECT_TRUE(figures["rows"][3]["future"]);
    EXPECT_EQ(figures["rows"][2]["cells"]["Ist"], formatHours(october["actualHours"]));
    EXPECT_EQ(figures["rows"][2]["cells"]["Abschluss"], "");

    // An unknown month key reads as the last month.
    EXPECT_EQ(dashboardFigures(state, "nirgends", TODAY)["tiles"][2]["text"], formatHours(overview[12]["actualHours"]));
}

// The forecast wording stays up to and including 31 August 2027 and is dropped the day after. The
// second tile, the balance so far, exists only on days within the year: on 15 July 2026 no month
// has begun, and on 1 September 2027 the total is final.
TEST(DashboardFigures, TheYearPrintoutMarksTheForecastWhileTheYearRuns) {
    const Json state = makeState();
    struct Case {
        const char* today;
        Texts labels;
        int untilIndex;  // the overview row of the second tile, -1 without one
    } cases[] = {
        {"2026-07-15", {"Saldo gesamt · Prognose zum Schuljahresende"}, -1},
        {"2026-10-08", {"Saldo gesamt · Prognose zum Schuljahresende", "Saldo bis Oktober 2026"}, 2},
        {"2027-08-31", {"Saldo gesamt · Prognose zum Schuljahresende", "Saldo bis August 2027"}, 12},
        {"2027-09-01", {"Saldo gesamt"}, -1},
    };
    for (const Case& c : cases) {
        const Json overview = computeOverview(state, c.today);
        // The month passed stays "oktober" in each case, yet the second tile moves to row 12 for
        // 31 August 2027: these tiles follow the day, not the chosen month.
        const Json tiles = dashboardFigures(state, "oktober", c.today)["yearPrintTiles"];
        // Stops the test on a differing count, since the loop below indexes labels by the tiles'
        // size.
        ASSERT_EQ(tiles.size(), c.labels.size()) << c.today;
        for (std::size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i]["label"], c.labels[i]) << c.today;
        EXPECT_EQ(tiles[0]["value"], formatHours(overview[12]["cumulativeSaldo"])) << c.today;
        if (c.untilIndex >= 0) {
            EXPECT_EQ(tiles[1]["value"], formatHours(overview[c.untilIndex]["cumulativeSaldo"])) << c.today;
        }
    }
}

TEST(DashboardFigures, SetupStripAndVacationCheck) {
    Json state = makeState();
    Json figures = dashboardFigures(state, "oktober", TODAY);
    EXPECT_EQ(figures["setup"], Json({{"Stammdaten", true}, {"Vertrag", true}, {"Kinder", true}, {"Stundenplan", true},
                                      {"Ferienkalender", true}}));
    EXPECT_TRUE(figures["bv"]["openAtFirst"]);
    // Nothing is entered, so 30 expected days less 0 entered leaves 30 missing.
    EXPECT_EQ(figures["bv"]["summary"], "30 Tage fehlen");
    EXPECT_EQ(figures["bv"]["figures"][0], "Anspruch 30 Tage");
    EXPECT_EQ(figures["bv"]["rules"][0]["label"], "Herbstferien");
    EXPECT_EQ(figures["bv"]["rules"][0]["statusText"], "fehlt");
    EXPECT_EQ(figures["bv"]["rules"][0]["line"],
              "Soll: 12.10.2026, 13.10.2026, 14.10.2026, 15.10.2026, 16.10.2026 · Ist: -");

    // A lone space counts as blank, so the master data are no longer complete.
    state["profile"]["lastName"] = " ";
    // One student remains in the list, but without a name it does not tick the children step.
    state["profile"]["students"] = Json::array({{{"id", "s1"}, {"name", ""}}});
    state["contractPeriods"][0]["validFrom"] = "";
    figures = dashboardFigures(state, "oktober", TODAY);
    EXPECT_FALSE(figures["setup"]["Stammdaten"]);
    EXPECT_FALSE(figures["setup"]["Kinder"]);
    EXPECT_FALSE(figures["setup"]["Vertrag"]);
}

// A small entitlement plans only the first autumn vacation day, 12.10.2026.
TEST(DashboardFigures, VacationCheckCountsOneDayInTheSingular) {
    // One row of the table: entitlement and entered days go in, the texts come out. The figures
    // list holds only the leading ones, in display order.
    struct Case {
        const char* name;
        double entitlement;
        Texts vacationDates;
        const char* summary;
        Texts figures;
        const char* profileDays;
    } cases[] = {
        {"one day missing", 1, {}, "1 Tag fehlt",
         {"Anspruch 1 Tag", "Ferienurlaub erwartet 1 Tag", "Ferienurlaub eingetragen 0 Tage", "fehlend 1 Tag",
          "Urlaub verbraucht gesamt 0 Tage", "über Anspruch 0 Tage"},
         "1 Tag"},
        {"one day over", 1, {"2026-10-12", "2026-10-13"}, "1 Tag über Anspruch",
         {"Anspruch 1 Tag", "Ferienurlaub erwartet 1 Tag", "Ferienurlaub eingetragen 2 Tage", "fehlend 0 Tage",
          "Urlaub verbraucht gesamt 2 Tage", "über Anspruch 1 Tag"},
         "1 Tag"},
        {"half a day over", 1.5, {"2026-10-12", "2026-10-13"}, "0,5 Tage über Anspruch",
         {"Anspruch 1,5 Tage", "Ferienurlaub erwartet 1 Tag", "Ferienurlaub eingetragen 2 Tage", "fehlend 0 Tage",
          "Urlaub verbraucht gesamt 2 Tage", "über Anspruch 0,5 Tage"},
         "1,5 Tage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json state = makeState();
        state["profile"]["vacationDays"] = c.entitlement;
        // 12 October fills the one planned day; 13 October goes beyond it. With 1.5 days of
        // entitlement, 2 - 1.5 = 0.5 day is over, written "0,5 Tage" in the plural, and still only
        // one whole day is expected.
        for (const auto& date : c.vacationDates) state["entries"]["oktober"].push_back(fixtures::timeEntry(date, "Urlaub"));
        const Json figures = dashboardFigures(state, "oktober", TODAY);
        const Json& bv = figures["bv"];
        EXPECT_EQ(bv["summary"], c.summary);
        // Three more figures follow those listed in the case and are only counted here. Both sizes
        // are asserted first because the loop indexes figures and tiles together.
        ASSERT_EQ(bv["figures"].size(), c.figures.size() + 3);
        ASSERT_EQ(bv["tiles"].size(), c.figures.size() + 3);
        for (std::size_t i = 0; i < c.figures.size(); ++i) {
            EXPECT_EQ(bv["figures"][i], c.figures[i]);
            // A tile shows its figure's count under the figure's label.
            const std::string tile = bv["tiles"][i]["label"].get<std::string>() + " " + bv["tiles"][i]["value"].get<std::string>();
            EXPECT_EQ(tile, c.figures[i]);
        }
        EXPECT_EQ(figures["profile"]["vacationDays"], c.profileDays);
    }
}

}  // namespace
}  // namespace arvelo
