/*
 * Checks the figures behind the month and school-year workbooks against the accounting they come
 * from. makeState builds a normalized record and octoberState adds entries to it; the tests then
 * pass the same state and the same TODAY to the workbook functions and to computeMonth or
 * computeOverview, and compare the results. Few hours are written as literals, so a sheet that
 * drifts from the accounting fails. The closed-month test also compares two sheets of one month,
 * taken before and after edits to the state.
 */
#include "arvelo/workbook.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

using fixtures::addEntry;
using fixtures::timeEntry;

// Handed to the workbook and accounting calls in place of the clock, so the results do not depend
// on the day the tests run. It lies after October, so that whole month is past.
constexpr const char* TODAY = "2026-11-05";

// 2026/2027, 27 h Monday to Friday, a plan of 08:00-13:40 on every school day, Anna Berg with Mia.
Json makeState() {
    // Contract and plan start from different daily values: 27 hours over five weekdays are 5.4 a
    // day, while 08:00 to 13:40 spans 340 minutes, about 5.67 hours. A sheet that takes one for
    // the other shows.
    Json record = {
        {"schoolYearStart", 2026},
        {"profile",
         {{"workWeekdays", {1, 2, 3, 4, 5}},
          {"firstName", "Anna"},
          {"lastName", "Berg"},
          {"openingBalance", 3.5},
          {"students", {{{"id", "s1"}, {"name", "Mia"}}}}}},
        {"contractPeriods",
         {{{"validFrom", "2026-08-01"}, {"validTo", ""}, {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"schedulePeriods", fixtures::oneChildTimetable("Mia", "08:00", "13:40")},
    };
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

// October with odd minutes, so that the days' credited hours are no round figures, two entries on one day, an
// absence and work on a Saturday.
Json octoberState() {
    Json state = makeState();
    state["monthSettings"]["oktober"] = {{"paidPlusHours", 1.25}};
    // 08:07 to 13:41 spans 334 minutes, 5.5666… hours, which two decimals cannot hold; rounding
    // each day before adding would therefore show in the sums.
    addEntry(state, "oktober", timeEntry("2026-10-05", "Schulassistenz", "08:07", "13:41"));
    addEntry(state, "oktober", timeEntry("2026-10-06", "Schulassistenz", "07:53", "13:40"));
    addEntry(state, "oktober", timeEntry("2026-10-06", "DB", "14:00", "15:17"));
    addEntry(state, "oktober", timeEntry("2026-10-13", "Urlaub"));
    addEntry(state, "oktober", timeEntry("2026-10-17", "Sonstiges", "09:00", "10:10"));
    return state;
}

// Adds the numeric cells and skips the rest, so a null cell counts as nothing: 2026-10-06 has two
// rows, but its plan enters the sum once.
double columnSum(const Json& rows, const char* column) {
    double sum = 0;
    for (const auto& row : rows) {
        if (row[column].is_number()) sum += row[column].get<double>();
    }
    return sum;
}

const Json& figureOf(const Json& sheet, const std::string& label) { return fixtures::itemWhere(sheet["figures"], "label", label); }

std::vector<std::string> datesOf(const Json& rows) {
    std::vector<std::string> dates;
    for (const auto& row : rows) dates.push_back(row["date"]);
    return dates;
}

TEST(MonthWorkbook, RowsPerEntryWithTheDaysFiguresOnTheirFirstRow) {
    const Json state = octoberState();
    const Json sheet = monthWorkbookFigures(state, "oktober", TODAY);
    const Json month = computeMonth(state, "oktober", TODAY);
    const Json& rows = sheet["rows"];

    EXPECT_EQ(sheet["sheetName"], "Oktober 2026");
    EXPECT_EQ(sheet["title"], "Stundennachweis Anna Berg");
    EXPECT_EQ(sheet["studentNames"], "Mia");
    EXPECT_EQ(sheet["closed"], false);

    // Every school day has its row (the plan), the Saturday its entry; Sundays and the autumn holiday's days
    // without anything have none. The 6th holds both its entries, in the order stored.
    std::vector<std::string> dates = datesOf(rows);
    EXPECT_EQ(std::count(dates.begin(), dates.end(), "2026-10-06"), 2);
    EXPECT_EQ(std::count(dates.begin(), dates.end(), "2026-10-17"), 1);
    EXPECT_EQ(std::count(dates.begin(), dates.end(), "2026-10-18"), 0);
    // ISO dates compare as text in calendar order, and is_sorted accepts equal neighbours, so the
    // two rows of the 6th pass.
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));

    // `nth` counts from 0 among the rows of one date, so 1 picks the second entry of the 6th.
    const auto at = [&](const std::string& date, std::size_t nth = 0) -> const Json& {
        return fixtures::itemWhere(rows, "date", date, nth);
    };
    const Json& first = at("2026-10-06");
    const Json& second = at("2026-10-06", 1);
    EXPECT_EQ(first["weekday"], "Di");
    EXPECT_EQ(first["assignment"], "Schulassistenz");
    EXPECT_EQ(first["from"], "07:53");
    EXPECT_EQ(second["assignment"], "DB");
    EXPECT_EQ(second["to"], "15:17");
    EXPECT_TRUE(first["planHours"].is_number());
    EXPECT_TRUE(first["actualHours"].is_number());
    EXPECT_TRUE(second["planHours"].is_null()) << "a day's plan is counted once";
    EXPECT_TRUE(second["actualHours"].is_null());
    EXPECT_TRUE(second["hours"].is_number());

    // A planned day without entries: a row with the plan and no entry cells.
    const Json& planned = at("2026-10-07");
    // Without an entry the text cell is an empty string but the number cells are null, which keeps
    // them out of columnSum.
    EXPECT_EQ(planned["assignment"], "");
    EXPECT_TRUE(planned["hours"].is_null());
    EXPECT_TRUE(planned["pauseMinutes"].is_null());
    EXPECT_GT(planned["planHours"].get<double>(), 0);

    // The columns sum to the month's figures, before their rounding.
    EXPECT_NEAR(columnSum(rows, "actualHours"), month["actualHours"].get<double>(), 0.005);
    // The rows' planHours add up to the month's schedulePlanHours, not to its planHours. The
    // tolerance of 0.005 is the most that rounding a sum to two decimals can shift it.
    EXPECT_NEAR(columnSum(rows, "planHours"), month["schedulePlanHours"].get<double>(), 0.005);
    double entryHours = 0;
    for (const auto& entry : month["entries"]) entryHours += entry["hours"].get<double>();
    // Both sides add the same unrounded entry hours, so only floating-point noise is allowed for
    // here.
    EXPECT_NEAR(columnSum(rows, "hours"), entryHours, 1e-9);
}

TEST(MonthWorkbook, FiguresAreTheMonthsNumbers) {
    const Json state = octoberState();
    const Json sheet = monthWorkbookFigures(state, "oktober", TODAY);
    const Json month = computeMonth(state, "oktober", TODAY);
    const Json overview = computeOverview(state, TODAY);

    struct Case {
        const char* label;
        const char* kind;
        double expected;
        const char* total;
    };
    // `total` names the row column whose sum the figure stands for. Mind the names: "Planzeit laut
    // Stundenplan" is the month's schedulePlanHours and goes with the rows' planHours, while the
    // month's own planHours is a separate figure without a column. Index 2 of the overview is
    // October, since the school year starts in August. The one Urlaub entry, on the 13th, makes 1
    // day.
    const Case cases[] = {
        {"Soll-Arbeitstage", "days", static_cast<double>(month["accountingDates"].size()), ""},
        {"Soll-Stunden", "hours", month["contractTargetHours"].get<double>(), ""},
        {"Ist-Stunden", "hours", month["actualHours"].get<double>(), "actualHours"},
        {"ausbezahlte Plusstunden", "hours", 1.25, ""},
        {"Stundensaldo", "hours", month["monthSaldo"].get<double>(), ""},
        {"Stundensaldo gesamt", "hours", overview[2]["cumulativeSaldo"].get<double>(), ""},
        {"Planzeit laut Stundenplan", "hours", month["schedulePlanHours"].get<double>(), "planHours"},
        {"Schulassistenz mit Planzeit", "hours", month["planHours"].get<double>(), ""},
        {"DB", "hours", month["byAssignment"]["DB"].get<double>(), ""},
        {"Sonstiges", "hours", month["byAssignment"]["Sonstiges"].get<double>(), ""},
        {"Urlaub (Tage)", "days", 1, ""},
        {"Urlaub (Stunden)", "hours", month["byAssignment"]["Urlaub"].get<double>(), ""},
        {"Summe Ist", "hours", month["actualHours"].get<double>(), "actualHours"},
    };
    for (const Case& c : cases) {
        const Json& figure = figureOf(sheet, c.label);
        EXPECT_EQ(figure["kind"], c.kind) << c.label;
        // Allows a difference of a few units in the last place only, so a figure rounded again on
        // its way into the sheet would fail.
        EXPECT_DOUBLE_EQ(figure["value"].get<double>(), c.expected) << c.label;
        EXPECT_EQ(figure["total"], c.total) << c.label;
    }
    EXPECT_EQ(figureOf(sheet, "von")["date"], month["accountingDates"].front());
    EXPECT_EQ(figureOf(sheet, "bis")["date"], month["accountingDates"].back());
    EXPECT_EQ(figureOf(sheet, "bis")["kind"], "date");
}

TEST(MonthWorkbook, ClosedMonthIsWrittenFromItsSnapshot) {
    Json state = makeState();
    addEntry(state, "september", timeEntry("2026-09-08", "Schulassistenz", "08:07", "13:41"));
    addEntry(state, "september", timeEntry("2026-09-08", "DB", "14:00", "15:17"));
    fixtures::closeMonthsInOrder(state, {"august", "september"}, TODAY, "2026-11-05T08:00:00.000Z");
    // Taken after closing, so both sheets describe a closed month and only the edits below could
    // make them differ.
    const Json before = monthWorkbookFigures(state, "september", TODAY);
    // What changes after closing (the name, the timetable) does not reach the closed month's sheet.
    state["profile"]["lastName"] = "Neu";
    state["schedulePeriods"] = Json::array();
    const Json after = monthWorkbookFigures(state, "september", TODAY);
    EXPECT_EQ(after["closed"], true);
    EXPECT_EQ(after["title"], "Stundennachweis Anna Berg");
    EXPECT_EQ(after["rows"], before["rows"]);
    EXPECT_EQ(after["figures"], before["figures"]);
    // The timetable is empty by now, so a plan above zero can only come from what was stored at
    // closing. It also keeps the comparison of rows from passing on sheets without any plan.
    EXPECT_GT(columnSum(after["rows"], "planHours"), 0);
    EXPECT_NEAR(columnSum(after["rows"], "actualHours"), computeMonth(state, "september", TODAY)["actualHours"].get<double>(),
                0.005);
}

TEST(SchoolYearWorkbook, OneRowAndOneSheetPerMonthFromTheOverview) {
    const Json state = octoberState();
    const Json figures = schoolYearWorkbookFigures(state, TODAY);
    const Json overview = computeOverview(state, TODAY);
    // These two stop the test on a mismatch, because the loop indexes both lists by the overview's
    // length.
    ASSERT_EQ(figures["rows"].size(), overview.size());
    ASSERT_EQ(figures["months"].size(), overview.size());
    for (std::size_t i = 0; i < overview.size(); ++i) {
        const Json& row = figures["rows"][i];
        const Json& month = overview[i];
        EXPECT_EQ(row["label"], month["label"]);
        // These keys have the same name in both records; vacationDays and dbHours are checked
        // separately because the overview nests them under absenceDays and byAssignment.
        for (const char* key : {"contractTargetHours", "planHours", "actualHours", "paidPlusHours", "monthSaldo",
                                "cumulativeSaldo", "studentAbsenceDays", "substitutionDays"}) {
            EXPECT_EQ(row[key], month[key]) << month["key"] << " " << key;
        }
        EXPECT_EQ(row["vacationDays"], month["absenceDays"]["urlaub"]) << month["key"];
        EXPECT_EQ(row["dbHours"], month["byAssignment"]["DB"]) << month["key"];
        // Each month's sheet is the one the month export writes.
        EXPECT_EQ(figures["months"][i], monthWorkbookFigures(state, month["key"].get<std::string>(), TODAY))
            << month["key"];
    }
}

}  // namespace
}  // namespace arvelo
