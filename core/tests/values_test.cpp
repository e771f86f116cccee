/*
 * Pins how loosely typed JSON values turn into numbers, dates, times and record ids, by comparing
 * exact results for single inputs. Blank, null and unreadable input get much of the attention,
 * since the number functions do not treat them alike. The id test passes one set of seen ids and
 * one sequential source through a row of calls, so its expectations hold only in that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

using namespace arvelo;

TEST(Values, ReadingNumbersAsTyped) {
    // An empty optional stands for text or objects that cannot be read as a number; blank text,
    // null and an empty array read as 0 instead.
    struct Case {
        Json value;
        std::optional<double> number;
    } cases[] = {
        {Json(5), 5},           {Json(-2.5), -2.5},         {Json("12"), 12},       {Json(" 7,5 "), std::nullopt},
        {Json(" 7.5 "), 7.5},   {Json(""), 0},              {Json(nullptr), 0},     {Json(true), 1},
        {Json("1e3"), 1000},    {Json("0x10"), 16},         {Json("abc"), std::nullopt},
        {Json("Infinity"), std::nullopt}, {Json("."), std::nullopt}, {Json(".5"), 0.5}, {Json("5."), 5},
        {Json::array(), 0},     {Json::array({"3"}), 3},    {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(toNumber(c.value), c.number) << c.value;
}

TEST(Values, FallbacksForValuesNotSet) {
    EXPECT_EQ(finiteNumber(Json(""), 4), 4);
    EXPECT_EQ(finiteNumber(Json(nullptr), 4), 4);
    EXPECT_EQ(finiteNumber(Json("abc"), 4), 4);
    EXPECT_EQ(finiteNumber(Json("-3"), 4), -3);
    EXPECT_EQ(nonNegativeNumber(Json("-3")), 0);
    EXPECT_EQ(normalizeFiniteNumber(Json(""), 0), Json(0));
    // The third argument works as a lower bound: 2.5 is raised to 3.
    EXPECT_EQ(normalizeFiniteNumber(Json("2.5"), 0, 3.0), Json(3));
    EXPECT_EQ(normalizeOptionalNonNegativeNumber(Json("abc")), Json(""));
    EXPECT_EQ(normalizeOptionalNonNegativeNumber(Json(nullptr)), Json(""));
    EXPECT_EQ(normalizeOptionalNonNegativeNumber(Json("-4")), Json(0));
    EXPECT_EQ(normalizeOptionalNonNegativeNumber(Json("27.5")), Json(27.5));
    // Whole numbers are stored as integers so they print as the page prints them.
    EXPECT_EQ(jsNumber(27.0).dump(), "27");
    EXPECT_EQ(jsNumber(5.85).dump(), "5.85");
}

TEST(Values, DatesAndTimesInStoredRecords) {
    EXPECT_TRUE(isValidIsoDateString(Json("2028-02-29")));
    EXPECT_FALSE(isValidIsoDateString(Json("2027-02-29")));
    EXPECT_FALSE(isValidIsoDateString(Json(20260801)));
    EXPECT_EQ(normalizeIsoDate(Json("2026-13-01")), Json(""));
    EXPECT_EQ(normalizeIsoDate(Json("2026-08-01")), Json("2026-08-01"));
    EXPECT_EQ(normalizeTimeOrDefault(Json("7:30"), Json("10:40")), Json("10:40"));
    EXPECT_EQ(normalizeTimeOrDefault(Json("07:30"), Json("10:40")), Json("07:30"));
}

TEST(Ids, FirstHolderKeepsItsIdLaterDuplicatesAndBlanksGetNewOnes) {
    SequentialIdSource ids;
    std::set<std::string> seen;
    EXPECT_EQ(uniqueStableId(Json(" a1 "), seen, ids), "a1");
    EXPECT_EQ(uniqueStableId(Json("a1"), seen, ids), "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(uniqueStableId(Json(""), seen, ids), "00000000-0000-4000-8000-000000000002");
    // Number 0 counts as blank, while 42 becomes the text "42" and uses up no sequential id, so
    // the null after it gets the fourth one.
    EXPECT_EQ(uniqueStableId(Json(0), seen, ids), "00000000-0000-4000-8000-000000000003");
    EXPECT_EQ(uniqueStableId(Json(42), seen, ids), "42");
    EXPECT_EQ(uniqueStableId(Json(nullptr), seen, ids), "00000000-0000-4000-8000-000000000004");
}

TEST(Ids, SystemSourceGivesVersion4Uuids) {
    auto& ids = systemIdSource();
    std::set<std::string> distinct;
    for (int i = 0; i < 50; ++i) {
        std::string id = ids.newUuid();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_EQ(id[14], '4') << id;
        // The variant digit of a version 4 UUID has the top bits 10, which leaves 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), 50u);
}
