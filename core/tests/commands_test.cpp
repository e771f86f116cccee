/*
 * Sends edit commands to a record held in memory and checks the answer, the paths listed as
 * changed and the stored record afterwards. The fixture builds and loads a normalised record
 * before a test body runs; tests then call commands by name with a JSON argument list and read the
 * result back. The last test goes without the fixture and writes its requests as raw JSON, to
 * reach the refusals that come before a command runs.
 */
#include <gtest/gtest.h>

#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "dispatch.hpp"
#include "command_fixture.hpp"
#include "fixtures.hpp"

namespace {

using arvelo::bindings::HeldState;
using arvelo::bindings::json;
using arvelo::fixtures::changedPaths;

// A school year with one child planned 08:00-12:00 every school day and one typed entry on Tuesday 6 October.
struct CommandTest : ::testing::Test, arvelo::fixtures::HeldRecord {
    // The acknowledgement case further down expects this exact timestamp as the stored value.
    CommandTest() : HeldRecord("2026-10-05", "2026-10-05T08:00:00.000Z") {}
    json record;

    // One test also calls this between its cases, so it has to rebuild the whole record and not
    // rely on a new fixture object.
    void SetUp() override {
        json state = {
            {"schoolYearStart", 2026},
            {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"firstName", "Anna"}, {"lastName", "Berg"}}},
            {"contractPeriods", {{{"validFrom", "2026-08-01"}, {"validTo", ""}, {"hoursPerWeek", 20}, {"workWeekdays", {1, 2, 3, 4, 5}}}}},
            {"schedulePeriods", arvelo::fixtures::oneChildTimetable("A", "08:00", "12:00")},
        };
        arvelo::fixtures::addEntry(state, "oktober", arvelo::fixtures::timeEntry("2026-10-06", "Schulassistenz", "08:00", "12:00", "e1"));
        // Normalised before loading, because tests compare the held text with record.dump() and
        // need both in the same form.
        record = arvelo::normalizeState(state, ids, arvelo::fixtures::NOW);
        ASSERT_TRUE(held.load(record.dump()).ok);
    }

    json october() const { return stored()["entries"]["oktober"]; }
};

TEST_F(CommandTest, AnAddedEntryTakesTheDaysPlanAndOnlyItsMonthCrosses) {
    // No times are passed: 08:00 and 12:00 come from the timetable. The new entry lands at index
    // 1, behind e1 on the 6th.
    json answer = run("addEntry", {"oktober", "2026-10-07", "Schulassistenz"});
    EXPECT_EQ(answer["result"], json::parse(R"({"outcome":"stored","message":"","replaced":0})"));
    EXPECT_EQ(changedPaths(answer), json::parse(R"([["entries","oktober"]])"));
    ASSERT_EQ(october().size(), 2u);
    EXPECT_EQ(october()[1]["date"], "2026-10-07");
    EXPECT_EQ(october()[1]["from"], "08:00");
    EXPECT_EQ(october()[1]["to"], "12:00");
}

TEST_F(CommandTest, AnAbsenceTakesThePlaceOfTheDaysUntouchedRows) {
    run("addEntry", {"oktober", "2026-10-07", "Schulassistenz"});
    // The first entry still has its planned times, so the absence replaces it and two entries
    // remain, e1 and Krank.
    json answer = run("addEntry", {"oktober", "2026-10-07", "Krank"});
    EXPECT_EQ(answer["result"]["outcome"], "stored");
    EXPECT_EQ(answer["result"]["replaced"], 1);
    ASSERT_EQ(october().size(), 2u);
    EXPECT_EQ(october()[1]["assignment"], "Krank");
}

TEST_F(CommandTest, EachEditChangesOnlyItsPlace) {
    struct Case {
        const char* op;
        json args;
        // How precise the path is depends on the command: a time edit names the entry by index, a
        // text edit the field in it, and a changed assignment the whole month.
        const char* path;
        const char* field;  // the field of entry e1 that now holds `value`, or "" for the value at the path
        // Negative paid plus hours are stored as zero, so the argument -3 is expected as 0.
        json value;
    } cases[] = {
        {"setEntryTimes", {"oktober", "e1", "07:30", "11:15"}, R"([["entries","oktober",0]])", "from", "07:30"},
        {"setEntryText", {"oktober", "e1", "note", "Elterngespräch"}, R"([["entries","oktober",0,"note"]])", "note", "Elterngespräch"},
        {"setEntryAssignment", {"oktober", "e1", "Fortbildung"}, R"([["entries","oktober"]])", "assignment", "Fortbildung"},
        {"setPaidPlusHours", {"oktober", -3}, R"([["monthSettings","oktober","paidPlusHours"]])", "", 0},
        {"acknowledgeNotice", {"oktober:notice"}, R"([["warningAcknowledgements","oktober:notice"]])", "", "2026-10-05T08:00:00.000Z"},
    };
    for (const auto& c : cases) {
        // Starts from the unedited e1 again; edits of earlier cases would otherwise still be in
        // the record.
        SetUp();
        json answer = run(c.op, c.args);
        EXPECT_EQ(changedPaths(answer), json::parse(c.path)) << c.op;
        if (std::string(c.field).empty()) {
            json value = stored();
            // Follows object keys only: a numeric step would throw here, so a case whose path
            // holds a list index has to name a field.
            for (const auto& step : answer["changes"][0]["path"]) value = value[step.get<std::string>()];
            EXPECT_EQ(value, c.value) << c.op;
        } else {
            EXPECT_EQ(october()[0][c.field], c.value) << c.op;
        }
    }
}

TEST_F(CommandTest, WhatIsNotStoredChangesNothing) {
    // The trip goes into record first and is then loaded, so record stays the text to compare with
    // at the end.
    arvelo::fixtures::addEntry(record, "oktober", arvelo::fixtures::timeEntry("2026-10-08", "Klassenfahrt", "", "", "trip"));
    ASSERT_TRUE(held.load(record.dump()).ok);
    struct Case {
        const char* op;
        json args;
        const char* outcome;
    } cases[] = {
        {"setEntryTimes", {"oktober", "e1", "08:00", ""}, "incomplete"},
        {"setEntryTimes", {"oktober", "e1", "12:00", "08:00"}, "invalid"},
        {"addEntry", {"oktober", "2026-10-08", "Schulassistenz"}, "refused"},
    };
    for (const auto& c : cases) {
        json answer = run(c.op, c.args);
        EXPECT_EQ(answer["result"]["outcome"], c.outcome) << c.op;
        EXPECT_TRUE(answer["changes"].empty()) << c.op;
    }
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(CommandTest, ARefusedCommandLeavesTheRecordAsItWas) {
    struct Case {
        const char* op;
        json args;
        // Argument numbers count from 1 with the month key first, so the field name of
        // setEntryText is argument 3.
        const char* error;
    } cases[] = {
        {"removeEntry", {"oktober", "unknown"}, "removeEntry: Eintrag nicht gefunden"},
        {"setEntryText", {"oktober", "e1", "date", "2026-10-09"}, "setEntryText: Argument 3 muss \"activity\" oder \"note\" sein"},
        {"addEntry", {"oktober", "2026-10-07", "Krank", "later"}, "addEntry: Argument 4 muss \"add\" oder \"replace\" sein"},
        {"setPaidPlusHours", {"oktober", "5"}, "setPaidPlusHours: Argument 2 muss eine Zahl sein"},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.op, c.args), c.error) << c.op;
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(CommandTest, AClosedMonthTakesNoEditAndReopensOnlyWithTheUsersWord) {
    // Both months are closed so that reopening august can be refused while september is still
    // closed.
    for (const char* key : {"august", "september"}) EXPECT_TRUE(run("closeMonth", {key})["result"]["accepted"]) << key;
    EXPECT_EQ(stored()["monthSettings"]["september"]["closed"], true);
    const std::string closed = held.text();
    EXPECT_EQ(run("addEntry", {"september", "2026-09-15", "Schulassistenz"})["result"]["outcome"], "refused");
    EXPECT_EQ(run("setPaidPlusHours", {"september", 4})["result"], nullptr);

    // Without true as second argument the command just answers whether it would be accepted and
    // writes nothing.
    json asked = run("reopenMonth", {"september"});
    EXPECT_TRUE(asked["result"]["accepted"]);
    EXPECT_TRUE(asked["changes"].empty());
    EXPECT_EQ(held.text(), closed);
    EXPECT_FALSE(run("reopenMonth", {"august", true})["result"]["accepted"]);  // a later month is still closed
    EXPECT_EQ(changedPaths(run("reopenMonth", {"september", true})), json::parse(R"([["monthSettings","september"]])"));
    EXPECT_NE(stored()["monthSettings"]["september"].value("closed", false), true);
}

TEST_F(CommandTest, FillingInCountsFirstAndThenWritesTheChangedMonths) {
    json counted = run("fillInSchoolYear", {false});
    EXPECT_GT(counted["result"]["created"], 100);
    EXPECT_TRUE(counted["changes"].empty());

    json filled = run("fillInSchoolYear", {false, true});
    EXPECT_EQ(filled["result"]["created"], counted["result"]["created"]);
    for (const auto& path : changedPaths(filled)) EXPECT_EQ(path[0], "entries") << path;
    int entries = 0;
    // Kept in a local, since items() refers to the object it is called on and must not outlive it.
    const json all = stored()["entries"];
    for (const auto& [key, list] : all.items()) entries += static_cast<int>(list.size());
    // The one extra entry is e1 from the fixture.
    EXPECT_EQ(entries, counted["result"]["created"].get<int>() + 1);
    EXPECT_EQ(run("fillInSchoolYear", {false, true})["result"]["created"], 0);
}

TEST(Commands, WorkOnlyOnAHeldRecordTheyAreNotLent) {
    arvelo::bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z", nullptr};
    // Yields an empty text if the answer holds no error, so an accepted command fails the
    // comparison.
    auto refusal = [&](arvelo::bindings::Response response) { return json::parse(response.text).value("error", ""); };
    EXPECT_EQ(refusal(arvelo::bindings::handleRequest(R"({"op":"removeEntry","args":["oktober","e1"]})", clock)),
              "Hier wird kein Zustand gehalten");
    HeldState empty;
    EXPECT_EQ(refusal(empty.handle(R"({"op":"removeEntry","args":["oktober","e1"]})", clock)), "Kein Zustand geladen");
    // The empty record has no e1, yet the refusal names the held state: withState is checked
    // before the entry is looked up.
    ASSERT_TRUE(empty.load("{}").ok);
    EXPECT_EQ(refusal(empty.handle(R"({"op":"removeEntry","withState":true,"args":["oktober","e1"]})", clock)),
              "removeEntry ändert den gehaltenen Zustand selbst");
}

}  // namespace
