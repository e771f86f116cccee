/*
 * Checks what becomes of numbers that an integer type cannot hold, first in the conversion itself
 * and then where stored records and engine requests bring them in. toInteger gives an empty
 * optional for such a value, and the later tests show what follows from an unusable one: a default
 * year, an empty date, a dropped weekday, a count of zero or a refused request. Snapshots of
 * closed months are altered only after closing, because their counts are read when the overview is
 * computed.
 */
#include "arvelo/numbers.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/backup.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/ical.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"
#include "arvelo/state.hpp"
#include "arvelo/vacation.hpp"
#include "arvelo/year_view.hpp"
#include "dispatch.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int INT_LOW = std::numeric_limits<int>::min();
constexpr int INT_HIGH = std::numeric_limits<int>::max();
constexpr long long LONG_LOW = std::numeric_limits<long long>::min();
constexpr unsigned UNSIGNED_HIGH = std::numeric_limits<unsigned>::max();

// ---------------------------------------------------------------- the conversion

struct ConversionCase {
    const char* name;
    double value;
    std::optional<int> asInt;
    std::optional<long long> asLongLong;
    std::optional<unsigned> asUnsigned;
};

// The fraction is cut off before the range counts: 2147483647.75 still gives the largest int, and
// -0.5 gives 0 even for unsigned, while -2.9 becomes -2 and is refused there. The rows around 2^63
// matter because the largest long long has no exact double. Converted, it rounds up to 2^63, so a
// plain "not greater than" comparison would let 2^63 through.
const ConversionCase CONVERSIONS[] = {
    {"zero", 0.0, 0, 0, 0u},
    {"negative zero", -0.0, 0, 0, 0u},
    {"ordinary", 5.0, 5, 5, 5u},
    {"fraction truncates", 2.9, 2, 2, 2u},
    {"negative fraction truncates", -2.9, -2, -2, std::nullopt},
    {"above minus one truncates to zero", -0.5, 0, 0, 0u},
    {"smallest denormal", 5e-324, 0, 0, 0u},
    {"int max", 2147483647.0, INT_HIGH, 2147483647LL, 2147483647u},
    {"int max with fraction", 2147483647.75, INT_HIGH, 2147483647LL, 2147483647u},
    {"just past int max", 2147483648.0, std::nullopt, 2147483648LL, 2147483648u},
    {"int min", -2147483648.0, INT_LOW, -2147483648LL, std::nullopt},
    {"int min with fraction", -2147483648.75, INT_LOW, -2147483648LL, std::nullopt},
    {"just below int min", -2147483649.0, std::nullopt, -2147483649LL, std::nullopt},
    {"unsigned max", 4294967295.0, std::nullopt, 4294967295LL, UNSIGNED_HIGH},
    {"just past unsigned max", 4294967296.0, std::nullopt, 4294967296LL, std::nullopt},
    {"largest double below 2^63", 9223372036854774784.0, std::nullopt, 9223372036854774784LL, std::nullopt},
    {"2^63", 9223372036854775808.0, std::nullopt, std::nullopt, std::nullopt},
    {"-2^63", -9223372036854775808.0, std::nullopt, LONG_LOW, std::nullopt},
    {"1e20", 1e20, std::nullopt, std::nullopt, std::nullopt},
    {"-1e20", -1e20, std::nullopt, std::nullopt, std::nullopt},
    {"1e300", 1e300, std::nullopt, std::nullopt, std::nullopt},
    {"-1e300", -1e300, std::nullopt, std::nullopt, std::nullopt},
    {"largest double", std::numeric_limits<double>::max(), std::nullopt, std::nullopt, std::nullopt},
    {"infinity", INF, std::nullopt, std::nullopt, std::nullopt},
    {"minus infinity", -INF, std::nullopt, std::nullopt, std::nullopt},
    {"NaN", NaN, std::nullopt, std::nullopt, std::nullopt},
};

// In C++ casting a double whose truncated value does not fit the target type is undefined
// behaviour, so the refusal has to come before the cast. Each value is tried with three types
// because their ranges end in different places.
TEST(ToInteger, ConvertsWhatTheTypeHoldsAndRefusesTheRest) {
    for (const auto& c : CONVERSIONS) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toInteger<int>(c.value), c.asInt);
        EXPECT_EQ(toInteger<long long>(c.value), c.asLongLong);
        EXPECT_EQ(toInteger<unsigned>(c.value), c.asUnsigned);
    }
}

// The first value is 2^64 - 2048, the last double before 2^64, so these limits assume a 64-bit
// size_t. The short cases show that a range narrower than int is kept too.
TEST(ToInteger, OtherWidthsStopAtTheirOwnRange) {
    EXPECT_EQ(toInteger<std::size_t>(18446744073709549568.0), 18446744073709549568ULL);  // largest below 2^64
    EXPECT_EQ(toInteger<std::size_t>(18446744073709551616.0), std::nullopt);             // 2^64
    EXPECT_EQ(toInteger<std::size_t>(-1.0), std::nullopt);
    EXPECT_EQ(toInteger<short>(32767.0), 32767);
    EXPECT_EQ(toInteger<short>(32768.0), std::nullopt);
    EXPECT_EQ(toInteger<short>(-32768.0), -32768);
}

// ---------------------------------------------------------------- stored values no integer type holds

Json normalized(const Json& record) {
    // Each call starts with a fresh id source, so the ids handed out do not depend on earlier
    // calls.
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

TEST(StoredHugeNumbers, ContractWeekdaysOutsideEveryIntAreNoWeekdays) {
    // Json::array keeps the lone 1e20 a list. In the second period 4294967298 is 2^32 + 2, which
    // cut to 32 bits would pass as weekday 2.
    Json state = normalized({
        {"profile", {{"workWeekdays", {1, 3}}}},
        {"contractPeriods",
         {{{"id", "c1"}, {"validFrom", "2026-08-01"}, {"validTo", "2026-12-31"}, {"workWeekdays", Json::array({1e20})}},
          {{"id", "c2"},
           {"validFrom", "2027-01-01"},
           {"workWeekdays", Json::array({2, -1e20, 1e300, -1e300, "1e20", 4294967298.0, 4})}}}},
    });
    ASSERT_EQ(state["contractPeriods"].size(), 2u);
    // Nothing usable left: the period falls back to the profile's weekdays.
    EXPECT_EQ(state["contractPeriods"][0]["workWeekdays"], Json({1, 3}));
    // The usable weekdays survive in their order, and since some are left, the profile's 1 and 3
    // are not brought in.
    EXPECT_EQ(state["contractPeriods"][1]["workWeekdays"], Json({2, 4}));
    // A second normalization has to find nothing more to change.
    EXPECT_EQ(normalized(state), state);
}

TEST(StoredHugeNumbers, SchoolYearStartOutsideEveryIntReadsAsUnusable) {
    // The ends of int too: the rules step to the year before and after.
    for (const Json& start : {Json(1e20), Json(-1e300), Json("1e20"), Json(4294967296.0), Json(2147483647),
                              Json(-2147483648LL)}) {
        SCOPED_TRACE(start.dump());
        const Json stored = {{"schoolYearStart", start}};
        // This reads the record before it is normalized, so the fallback to 2026 has to hold there
        // too. January of that school year lies in 2027.
        EXPECT_EQ(schoolYearStartOf(stored), 2026);
        EXPECT_EQ(computeMonth(stored, "januar", "2027-01-10")["year"], 2027);
        const Json state = normalized(stored);
        EXPECT_EQ(state["schoolYearStart"], 2026);
        EXPECT_EQ(state["enabledSchoolYears"], Json({2026}));
    }
    // One step inside the ends of int a year is usable: the year after 2147483646 and the year
    // before -2147483647 still fit.
    EXPECT_EQ(schoolYearStartOf({{"schoolYearStart", 2031}}), 2031);
    EXPECT_EQ(schoolYearStartOf({{"schoolYearStart", 2147483646}}), 2147483646);
    EXPECT_EQ(schoolYearStartOf({{"schoolYearStart", -2147483647}}), -2147483647);
}

TEST(StoredHugeNumbers, MonthRowYearOutsideEveryIntKeepsTheDefaultYear) {
    struct Case {
        Json year;
        int expected;
    };
    // 2027 is the default expected for this row. 2147483648 is one past the largest int, 2030.5
    // only loses its fraction, and an empty text counts as no year.
    for (const auto& c : {Case{1e20, 2027}, Case{-1e300, 2027}, Case{"-1e20", 2027}, Case{2147483648.0, 2027},
                          Case{2030, 2030}, Case{2030.5, 2030}, Case{"", 2027}}) {
        SCOPED_TRACE(c.year.dump());
        MonthMeta meta = monthMetaFromJson({{"key", "januar"}, {"month", 1}, {"year", c.year}});
        EXPECT_EQ(meta.year, c.expected);
        EXPECT_EQ(meta.month, 1);
    }
}

TEST(StoredHugeNumbers, InstantsOutsideTheFourDigitYearsGiveNoDate) {
    struct Case {
        Json instant;
        const char* date;
    };
    // Instants are milliseconds from the start of 1970 in UTC, so -86400000 is one day earlier,
    // 1969-12-31. Around both ends of the years 0000 to 9999 the last valid and the first invalid
    // millisecond are listed.
    const Case cases[] = {
        {1e300, ""}, {-1e300, ""}, {1e20, ""}, {-1e20, ""},
        {4e17, ""},                  // past the page's Date, where the day count would wrap
        {8.64e15, ""}, {-8.64e15, ""},  // the page's last and first instant, far past four digits
        {2.15e15, ""},               // about the year 70000, which a short year would wrap into 4464
        {253402300800000.0, ""},     // 10000-01-01
        {-62167219200001.0, ""},     // the last millisecond of the year -1
        {253402300799999.0, "9999-12-31"},
        {-62167219200000.0, "0000-01-01"},
        {0, "1970-01-01"},
        {1790000000000.0, "2026-09-21"},
        {-86400000.0, "1969-12-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant.dump());
        EXPECT_EQ(toIsoDate(c.instant), c.date);
        // Local time shifts the boundary days, not the far ones.
        if (std::string(c.date).empty() && std::fabs(c.instant.get<double>()) > 1e15) {
            EXPECT_EQ(toLocalIsoDate(c.instant), "");
        }
    }
}

TEST(StoredHugeNumbers, DayArithmeticPastFourDigitYearsGivesNoDate) {
    // Two billion days are about 5.5 million years, far outside the range in either direction. The
    // calls after these step up to its ends and one day over them.
    EXPECT_EQ(addDays("2026-01-01", 2000000000), "");
    EXPECT_EQ(addDays("2026-01-01", -2000000000), "");
    EXPECT_EQ(addDays("9999-12-30", 1), "9999-12-31");
    EXPECT_EQ(addDays("9999-12-31", 1), "");
    EXPECT_EQ(addDays("0000-01-01", -1), "");
    EXPECT_EQ(isoDate(70000, 1, 1), "");
    EXPECT_EQ(isoDate(-1, 12, 31), "");
    EXPECT_EQ(isoDate(9999, 12, 31), "9999-12-31");
    // A month in a year that has no date form gives no days at all, while February 9999 has 28, as
    // 9999 is not a leap year.
    EXPECT_TRUE(getMonthDates(70000, 2).empty());
    EXPECT_EQ(getMonthDates(9999, 2).size(), 28u);
}

TEST(StoredHugeNumbers, ImportedCalendarKeysOutsideEveryIntAreNoYears) {
    // The same record sits under each key, so only the key decides what is kept. 4294967296 is
    // 2^32, which would wrap to 0.
    const Json record = {{"fileName", "f.ics"}, {"dates", Json::array({"2030-10-13"})}};
    const Json normal = normalizeVacationCalendarImports(
        {{"1e20", record}, {"-1e300", record}, {"4294967296", record}, {"2030", record}});
    std::vector<std::string> keys;
    for (const auto& [key, value] : normal.items()) keys.push_back(key);
    EXPECT_EQ(keys, std::vector<std::string>({"2030"}));
}

TEST(StoredHugeNumbers, BackupSchoolYearOutsideEveryIntIsUnknown) {
    // A text that is no number supplies the message for an unknown year. The huge values then have
    // to give the identical message, so that no wrapped year appears in it.
    const std::string unknown = unsupportedBackupSchoolYear({{"schoolYearStart", "x"}});
    ASSERT_EQ(unknown.rfind("Schuljahr unbekannt wird noch nicht unterstützt.", 0), 0u) << unknown;
    for (const Json& start : {Json(1e20), Json(-1e20), Json(1e300), Json(2147483648.0)}) {
        EXPECT_EQ(unsupportedBackupSchoolYear({{"schoolYearStart", start}}), unknown) << start.dump();
    }
    EXPECT_EQ(unsupportedBackupSchoolYear({{"schoolYearStart", 2026}}), "");
}

// 2026/2027 with the built-in calendar, a contract over Monday to Friday and `vacationDays` of entitlement.
Json vacationState(const Json& vacationDays) {
    return normalized({{"schoolYearStart", 2026},
                       {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"vacationDays", vacationDays}}},
                       {"contractPeriods",
                        {{{"validFrom", "2026-08-01"}, {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}}}});
}

TEST(StoredHugeNumbers, HugeVacationEntitlementPlansLikeAnyEntitlementBeyondTheYear) {
    // An entitlement of 1000 days is more than a school year can use, so this list is the fullest
    // plan. The huge values have to give the same list and must not fall back to none.
    const std::vector<std::string> ample = computeDefaultVacationDates(vacationState(1000));
    ASSERT_GT(ample.size(), 30u);
    // Thirty days give a shorter plan, which shows that the entitlement does limit the result;
    // otherwise the equalities below would prove little.
    EXPECT_LT(computeDefaultVacationDates(vacationState(30)).size(), ample.size());
    EXPECT_EQ(computeDefaultVacationDates(vacationState(1e20)), ample);
    EXPECT_EQ(computeDefaultVacationDates(vacationState(1e300)), ample);
}

TEST(StoredHugeNumbers, SnapshotCountsOutsideEveryIntCountAsNothing) {
    Json state = normalized({{"schoolYearStart", 2026},
                             {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}}},
                             {"contractPeriods",
                              {{{"validFrom", "2026-08-01"}, {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}}},
                             {"schedulePeriods", fixtures::oneChildTimetable("A", "08:00", "13:40")}});
    // September and October get one counted day each. October stays open, so its day is still
    // counted from the entry.
    state["entries"]["september"].push_back(fixtures::timeEntry("2026-09-07", "Schüler krank"));
    state["entries"]["oktober"].push_back(fixtures::timeEntry("2026-10-05", "SbA"));
    fixtures::closeMonthsInOrder(state, {"august", "september"}, "2026-10-05", "2026-10-05T08:00:00.000Z");
    Json& snapshot = state["monthSettings"]["september"]["closedSnapshot"];
    // The count is 1 before it is overwritten, so the 0 expected later comes from the huge value.
    ASSERT_EQ(snapshot["studentAbsenceDays"], 1);
    snapshot["studentAbsenceDays"] = 1e20;
    snapshot["substitutionDays"] = 4294967296.0;  // a month's count is an int, its printed cell a long long
    snapshot["absenceDays"]["urlaub"] = 1e300;
    // The altered snapshot still passes as complete, so the zeros below do not come from a
    // snapshot rejected as incomplete.
    ASSERT_TRUE(closedSnapshotIsComplete(snapshot));

    const Json overview = computeOverview(state, "2026-10-05");
    // Index 1 is September and index 2 October. September's 1e20 adds 0 and October's own day adds
    // 1, so the running count stands at 1.
    EXPECT_EQ(overview[1]["cumulativeStudentAbsenceDays"], 0);
    EXPECT_EQ(overview[1]["cumulativeSubstitutionDays"], 0);
    EXPECT_EQ(overview[2]["cumulativeStudentAbsenceDays"], 1);

    const Json september = dashboardFigures(state, "september", "2026-10-05")["rows"][1]["cells"];
    EXPECT_EQ(september["SK/SbA"], "0");
    EXPECT_EQ(september["SK/SbA Jahr"], "0");
    EXPECT_EQ(september["Urlaub"], "0");
    // The month's own cell can still print 4294967296, while the yearly sum takes the same count
    // as 0.
    EXPECT_EQ(september["Vertretung"], "4294967296");
    EXPECT_EQ(september["Vertretung Jahr"], "0");
}

TEST(StoredHugeNumbers, SnapshotCountsNearTheTopOfIntStillAddUp) {
    Json state = normalized({{"schoolYearStart", 2026},
                             {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}}},
                             {"contractPeriods", {{{"validFrom", "2026-08-01"}, {"hoursPerWeek", 27}}}}});
    fixtures::closeMonthsInOrder(state, {"august", "september"}, "2026-10-05", "2026-10-05T08:00:00.000Z");
    // Each count fits an int, but their sum, 2 x 2147483647 = 4294967294, does not. The running
    // total needs a wider type, in the overview as well as in the printed cell.
    for (const char* key : {"august", "september"}) {
        state["monthSettings"][key]["closedSnapshot"]["studentAbsenceDays"] = 2147483647;
    }
    const Json overview = computeOverview(state, "2026-10-05");
    EXPECT_EQ(overview[1]["cumulativeStudentAbsenceDays"], 4294967294LL);
    EXPECT_EQ(dashboardFigures(state, "september", "2026-10-05")["rows"][1]["cells"]["SK/SbA Jahr"], "4294967294");
}

// ---------------------------------------------------------------- engine arguments

TEST(EngineHugeNumbers, IntervalMinutesOutsideEveryIntAreRefusedOrIgnored) {
    SequentialIdSource ids;
    // The context is given a pointer to ids, so ids has to be declared first and outlive it.
    bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z", &ids};
    struct Case {
        const char* request;
        const char* error;  // "" when answered
        Json result;
    };
    // An end of 10080 minutes is accepted and 10081 refused; from -10080 to 10080 the length is
    // 20160. A fraction is no reason to refuse: 600.4 is cut to 600.
    const Case cases[] = {
        {R"({"op":"mergeIntervals","args":[[[1e20,600]]]})",
         "mergeIntervals: Argument 1 muss eine Liste von Intervallen [Beginn, Ende] sein", nullptr},
        {R"({"op":"intervalMinutes","args":[[[480,-1e300]]]})",
         "intervalMinutes: Argument 1 muss eine Liste von Intervallen [Beginn, Ende] sein", nullptr},
        {R"({"op":"mergeIntervals","args":[[[480,600.4]]]})", "", Json::parse("[[480,600]]")},
        {R"({"op":"breakDetailsForMergedIntervals","args":[[[1e20,600]],60]})",
         "breakDetailsForMergedIntervals: ein Intervall braucht Anfang und Ende in Minuten", nullptr},
        // Within an int, but their length is not: refused before any arithmetic.
        {R"({"op":"intervalMinutes","args":[[[-2e9,2e9]]]})",
         "intervalMinutes: Argument 1 muss eine Liste von Intervallen [Beginn, Ende] sein", nullptr},
        {R"({"op":"mergeIntervals","args":[[[-2000000000,10],[5,2000000000]]]})",
         "mergeIntervals: Argument 1 muss eine Liste von Intervallen [Beginn, Ende] sein", nullptr},
        {R"({"op":"breakDetailsForMergedIntervals","args":[[[-2e9,2e9]],60]})",
         "breakDetailsForMergedIntervals: ein Intervall braucht Anfang und Ende in Minuten", nullptr},
        {R"({"op":"intervalMinutes","args":[[[-10080,10080]]]})", "", Json(20160)},
        {R"({"op":"intervalMinutes","args":[[[0,10081]]]})",
         "intervalMinutes: Argument 1 muss eine Liste von Intervallen [Beginn, Ende] sein", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto response = bindings::handleRequest(c.request, clock);
        const Json answer = Json::parse(response.text);
        // A non-empty expected message selects the refusal branch. The response is then not ok,
        // but its text is still JSON with an error field.
        if (*c.error) {
            EXPECT_FALSE(response.ok);
            EXPECT_EQ(answer.value("error", ""), c.error);
        } else {
            // An unexpected refusal ends the whole test here and prints the response, since there
            // would be no result to compare.
            ASSERT_TRUE(response.ok) << response.text;
            EXPECT_EQ(answer["result"], c.result);
        }
    }
}

}  // namespace
}  // namespace arvelo
