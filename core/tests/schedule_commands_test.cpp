/*
 * Runs the schedule commands against a held record and checks the answer, the changed paths and
 * what is stored afterwards. The fixture builds a state, normalises it into `record` and loads its
 * text into `held`; run() then changes the held record, while `record` stays as the picture from
 * before the command. A test that needs another starting point edits `record` and calls load()
 * again, otherwise the command would still work on the old text. Refused input is checked by
 * comparing held.text() with record.dump(), so a stray write anywhere in the record would show.
 */
#include <regex>

#include <gtest/gtest.h>

#include "arvelo/contracts.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/state.hpp"
#include "dispatch.hpp"
#include "command_fixture.hpp"
#include "fixtures.hpp"

namespace {

using arvelo::bindings::HeldState;
using arvelo::bindings::json;
using arvelo::fixtures::changedPaths;

// Expected when exactly one of the two times is blank, for example 08:00 with an empty end. The
// slot stored before is kept.
const char* const INCOMPLETE = "Stundenplanzeit nicht gespeichert: Von und Bis müssen beide ausgefüllt oder beide leer sein.";
// Expected when both times are filled but one is not accepted, for example 24:30, which has the
// right shape but lies past the end of the day.
const char* const UNREADABLE = "Stundenplanzeit nicht gespeichert: Uhrzeiten bitte wie 8, 13.40 oder 13:40 eingeben.";

// School year 2026/2027 with the built-in calendar, two students (AB, CD) and one timetable "p1" over the whole
// year: AB planned 08:00-12:00 every school day, CD blank.
struct ScheduleCommandTest : ::testing::Test, arvelo::fixtures::HeldRecord {
    ScheduleCommandTest() : HeldRecord("2026-10-05", "2026-10-05T08:00:00.000Z") {}
    // The normalised state as last loaded. Commands do not write to it, so it serves as the
    // expected value for whatever a command must leave alone.
    json record;

    void SetUp() override {
        json state = {
            {"schoolYearStart", 2026},
            {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"students", {{{"id", "s1"}, {"name", "AB"}}, {{"id", "s2"}, {"name", "CD"}}}}}},
            {"contractPeriods", {{{"validFrom", "2026-08-01"}, {"validTo", ""}, {"hoursPerWeek", 20}, {"workWeekdays", {1, 2, 3, 4, 5}}}}},
            {"schedulePeriods", arvelo::fixtures::oneChildTimetable("AB", "08:00", "12:00")},
        };
        record = arvelo::normalizeState(state, ids, arvelo::fixtures::NOW);
        load();
    }
    // ASSERT_TRUE returns from the function it stands in and so needs a void one. When the load
    // fails inside SetUp, GoogleTest skips the test body.
    void load() { ASSERT_TRUE(held.load(record.dump()).ok); }

    // Reads the held record anew on each call, so it shows the effect of the commands run so far;
    // a copy taken earlier does not follow later commands.
    json periods() const { return stored()["schedulePeriods"]; }
    // Takes the id from `record`, since normalising may assign ids that the tests cannot know
    // beforehand. The index counts the children of the first period: 0 is AB, 1 is CD.
    std::string childId(std::size_t index) const { return record["schedulePeriods"][0]["children"][index]["id"]; }
};

// Guards the assumptions of the other cases: "k1" is written out as an id below, child 1 must
// exist for CD, and the certificate test counts on two days. If normalising changes, this fails
// first and names the cause.
TEST_F(ScheduleCommandTest, TheStoredRecordHasWhatTheCasesRelyOn) {
    const json children = record["schedulePeriods"][0]["children"];
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]["id"], "k1");
    EXPECT_EQ(children[1]["name"], "CD");
    EXPECT_EQ(record["certificateDays"].size(), 2u);
}

// Two times store the slot, two blanks clear it, and a mixture or an unaccepted time is refused
// with the old slot kept. Clearing a slot that does not exist still answers "cleared".
TEST_F(ScheduleCommandTest, ASlotIsStoredOrClearedOnlyAsAWholePairOfTimes) {
    struct Case {
        std::size_t child;
        const char* week;
        const char* day;
        const char* from;
        const char* to;
        const char* outcome;
        const char* message;
        json day_after;  // the child's day afterwards; null when it holds none
    } cases[] = {
        // The day's pause stays, as a number.
        {0, "evenWeek", "Di", "07:30", "11:00", "stored", "", {{"from", "07:30"}, {"to", "11:00"}, {"pauseMinutes", 15}}},
        {0, "oddWeek", "Mo", "", "", "cleared", "Stundenplanzeit gelöscht", nullptr},
        {1, "oddWeek", "Di", "11:00", "13:00", "stored", "", {{"from", "11:00"}, {"to", "13:00"}, {"pauseMinutes", 0}}},
        {1, "evenWeek", "Fr", "", "", "cleared", "Stundenplanzeit gelöscht", nullptr},  // nothing there to clear
        {0, "evenWeek", "Mo", "08:00", "", "incomplete", INCOMPLETE, {{"from", "08:00"}, {"to", "12:00"}, {"pauseMinutes", 0}}},
        {0, "evenWeek", "Mo", "", "12:00", "incomplete", INCOMPLETE, {{"from", "08:00"}, {"to", "12:00"}, {"pauseMinutes", 0}}},
        {0, "evenWeek", "Mo", "8", "12:00", "invalid", UNREADABLE, {{"from", "08:00"}, {"to", "12:00"}, {"pauseMinutes", 0}}},
        {0, "evenWeek", "Mo", "08:00", "24:30", "invalid", UNREADABLE, {{"from", "08:00"}, {"to", "12:00"}, {"pauseMinutes", 0}}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh record; otherwise the slot stored or cleared by one case
        // would be the starting point of the next.
        SetUp();
        // A pause on AB's even Tuesday, stored as text as older records hold it.
        for (json* holder : {&record["schedulePeriods"][0], &record["schedulePeriods"][0]["children"][0]}) {
            (*holder)["evenWeek"]["Di"]["pauseMinutes"] = "15";
        }
        // SetUp has already loaded the record without the pause, so the edited one must be loaded
        // again. The pause is put on the period as well as on its first child because the two
        // weeks are compared with each other below.
        load();
        const std::string label = std::string(c.week) + " " + c.day + " " + c.from + "-" + c.to;
        json answer = run("setScheduleSlot", {"p1", childId(c.child), c.week, c.day, c.from, c.to});
        EXPECT_EQ(answer["result"]["outcome"], c.outcome) << label;
        EXPECT_EQ(answer["result"]["message"], c.message) << label;
        const json period = periods()[0];
        const json week = period["children"][c.child][c.week];
        // The week is const, and operator[] on a const object requires the key to be present, so
        // contains() has to come first. A missing day becomes null, which is how the table marks a
        // cleared slot.
        EXPECT_EQ(week.contains(c.day) ? week[c.day] : json(), c.day_after) << label;
        // The period's own weeks follow its first child.
        EXPECT_EQ(period["evenWeek"], period["children"][0]["evenWeek"]) << label;
        EXPECT_EQ(period["oddWeek"], period["children"][0]["oddWeek"]) << label;
        // A refusal must not even tidy the record: the pause is still the text "15" in
        // record.dump(), so turning it into a number on the way would already fail here.
        if (std::string(c.outcome) == "incomplete" || std::string(c.outcome) == "invalid") {
            EXPECT_TRUE(answer["changes"].empty()) << label;
            EXPECT_EQ(held.text(), record.dump()) << label;
        }
        // Another child's edit leaves the first child's weeks, and so the period's, as they were.
        if (c.child == 1) {
            // A path reads "schedulePeriods", period index, member, and so on, so element 2 names
            // the member of the period. Anything but "children" would mean that the period's own
            // weeks were rewritten for a child they do not mirror.
            for (const auto& path : changedPaths(answer)) EXPECT_EQ(path[2], "children") << label << path;
        }
    }
}

// The week object is absent rather than empty here. The command has to create it, and it then
// holds the new day alone, with a pause of 0 because there was none to keep.
TEST_F(ScheduleCommandTest, AMissingWeekIsMadeForItsFirstSlot) {
    record["schedulePeriods"][0]["children"][1].erase("oddWeek");
    load();
    EXPECT_EQ(run("setScheduleSlot", {"p1", childId(1), "oddWeek", "Mi", "09:00", "10:00"})["result"]["outcome"], "stored");
    EXPECT_EQ(periods()[0]["children"][1]["oddWeek"],
              json::parse(R"({"Mi":{"from":"09:00","to":"10:00","pauseMinutes":0}})"));
}

// The answer carries the value as stored, not as typed: 20 is capped to 15, 2.6 rounds to 3 and -4
// rises to 0. The changed path must name that one field of the child and nothing else.
TEST_F(ScheduleCommandTest, LeadAndLagAreRoundedAndHeldTo0To15) {
    struct Case {
        const char* field;
        json typed;
        int stored;
    } cases[] = {{"preLeadMinutes", 20, 15}, {"postLeadMinutes", 2.6, 3}, {"preLeadMinutes", -4, 0}, {"postLeadMinutes", 7, 7}};
    for (const auto& c : cases) {
        json answer = run("setScheduleChildMinutes", {"p1", "k1", c.field, c.typed});
        EXPECT_EQ(answer["result"], c.stored) << c.typed;
        EXPECT_EQ(changedPaths(answer), json::array({json::array({"schedulePeriods", 0, "children", 0, c.field})})) << c.typed;
        EXPECT_EQ(periods()[0]["children"][0][c.field], c.stored) << c.typed;
    }
}

// A label keeps its outer spaces, while a date that does not exist (2027-02-30) or has another
// format (31.08.2027) is stored as blank. The warning belongs to the start field: blanking validTo
// gives no message, although validFrom is still blank from the case before.
TEST_F(ScheduleCommandTest, APeriodsLabelIsStoredAsTypedAndItsDatesOnlyAsDates) {
    const char* const MISSING_START = "Warnung: Beim Stundenplan fehlt gültig von; Zeitraum bitte prüfen";
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;
        const char* message;
    } cases[] = {
        {"label", " Herbst ", " Herbst ", ""},
        {"validFrom", "2026-09-01", "2026-09-01", ""},
        {"validFrom", "2027-02-30", "", MISSING_START},
        {"validFrom", "", "", MISSING_START},
        {"validTo", "31.08.2027", "", ""},
        {"validTo", "2027-07-31", "2027-07-31", ""},
    };
    for (const auto& c : cases) {
        json answer = run("setSchedulePeriodField", {"p1", c.field, c.typed});
        EXPECT_EQ(answer["result"], json({{"value", c.stored}, {"message", c.message}})) << c.field << " " << c.typed;
        // The path is expected even when the value stays the same, as when a blank validFrom is
        // set to blank again.
        EXPECT_EQ(changedPaths(answer), json::array({json::array({"schedulePeriods", 0, c.field})}));
        EXPECT_EQ(periods()[0][c.field], c.stored) << c.field << " " << c.typed;
    }
}

TEST_F(ScheduleCommandTest, AnAddedPeriodContinuesAfterTheOthersOrLeavesItsDatesToTheUser) {
    // A version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // The only period runs past the end of the accounting year: nothing is left to continue into.
    json answer = run("addSchedulePeriod", json::array());
    const std::string id = answer["result"]["id"];
    EXPECT_TRUE(std::regex_match(id, uuid)) << id;
    EXPECT_EQ(answer["result"]["message"],
              "Neuer Stundenplan angelegt: Gültigkeitszeitraum bitte festlegen; eine überschneidungsfreie Fortsetzung war "
              "nicht eindeutig ableitbar");
    // The new period goes to the front and moves the others up by one index, so the list is
    // reported as a whole and not as one added element.
    EXPECT_EQ(changedPaths(answer), json::parse(R"([["schedulePeriods"]])"));
    json added = periods()[0];
    EXPECT_EQ(added["id"], id);
    EXPECT_EQ(added["label"], "Stundenplan 2");
    EXPECT_EQ(added["validFrom"], "");
    EXPECT_EQ(added["validTo"], "");
    EXPECT_EQ(periods()[1], record["schedulePeriods"][0]);
    // One blank child per student.
    ASSERT_EQ(added["children"].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(added["children"][i]["studentId"], i == 0 ? "s1" : "s2");
        EXPECT_EQ(added["children"][i]["evenWeek"], json::object());
    }

    // A period that ends in January is continued from the next day to the end of the accounting year.
    SetUp();
    // Ending the only period on 2027-01-31 leaves the rest of the year free, so the new one can
    // start on 2027-02-01 without an overlap.
    record["schedulePeriods"][0]["validTo"] = "2027-01-31";
    load();
    answer = run("addSchedulePeriod", json::array());
    EXPECT_EQ(answer["result"]["message"], "");
    added = periods()[0];
    EXPECT_EQ(added["label"], "Stundenplan 2");
    EXPECT_EQ(added["validFrom"], "2027-02-01");
    const std::string accountingEnd = arvelo::schoolYearAccountingEnd(arvelo::RecordFacts(record));
    // Makes the next comparison meaningful: two blank dates would be equal as well.
    EXPECT_FALSE(accountingEnd.empty());
    EXPECT_EQ(added["validTo"], accountingEnd);
}

// Removing the only period answers false and changes nothing; it is not an error. Once a second
// period exists, the same call succeeds.
TEST_F(ScheduleCommandTest, TheLastPeriodStays) {
    json answer = run("removeSchedulePeriod", {"p1"});
    EXPECT_EQ(answer["result"], false);
    EXPECT_TRUE(answer["changes"].empty());
    EXPECT_EQ(held.text(), record.dump());

    const std::string added = run("addSchedulePeriod", json::array())["result"]["id"];
    answer = run("removeSchedulePeriod", {"p1"});
    EXPECT_EQ(answer["result"], true);
    // The added period took index 0, so p1 was at index 1 when it was removed.
    EXPECT_EQ(changedPaths(answer), json::parse(R"([["schedulePeriods",1]])"));
    ASSERT_EQ(periods().size(), 1u);
    EXPECT_EQ(periods()[0]["id"], added);
}

// Without a history entry for the year before 2026 the command answers false. With one, the copy
// replaces the present periods instead of joining them, and its dates move on by one year.
TEST_F(ScheduleCommandTest, LastYearsTimetableIsTakenOverIntoThisYearWhenThereIsOne) {
    json answer = run("copyPreviousSchedule", json::array());
    EXPECT_EQ(answer["result"], false);
    EXPECT_TRUE(answer["changes"].empty());

    json previous = record["schedulePeriods"];
    previous[0]["validFrom"] = "2025-08-01";
    previous[0]["validTo"] = "2026-07-31";
    previous[0]["label"] = "Vorjahr";
    // The history is keyed by the starting year as text, so "2025" is the year before this
    // record's 2026.
    record["scheduleHistory"]["2025"] = previous;
    load();
    answer = run("copyPreviousSchedule", json::array());
    EXPECT_EQ(answer["result"], true);
    EXPECT_EQ(changedPaths(answer), json::parse(R"([["schedulePeriods"]])"));
    ASSERT_EQ(periods().size(), 1u);
    const json copied = periods()[0];
    EXPECT_EQ(copied["label"], "Vorjahr");
    EXPECT_EQ(copied["validFrom"], "2026-08-01");
    EXPECT_EQ(copied["validTo"], "2027-07-31");
    // The source was taken from the present list and still has the id p1, so an equal id here
    // would mean that it was carried over.
    EXPECT_NE(copied["id"], "p1");
    ASSERT_EQ(copied["children"].size(), 2u);
    EXPECT_EQ(copied["children"][0]["studentId"], "s1");
    EXPECT_EQ(copied["children"][0]["evenWeek"]["Mo"], previous[0]["children"][0]["evenWeek"]["Mo"]);
}

// The time must have the form HH:MM. A blank and "7:30" with its single-digit hour both fall back
// to 10:40 instead of keeping the 11:15 stored by the first case.
TEST_F(ScheduleCommandTest, TheCertificateDaysCarryTheEndTime) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"11:15", "11:15"}, {"", "10:40"}, {"7:30", "10:40"}, {"09:05", "09:05"}};
    for (const auto& c : cases) {
        json answer = run("setCertificateEndTime", {c.typed});
        EXPECT_EQ(answer["result"], c.stored) << c.typed;
        // The days hold a copy of the end time, so both members have to be written by the same
        // command.
        EXPECT_EQ(changedPaths(answer), json::parse(R"([["certificateEndTime"],["certificateDays"]])")) << c.typed;
        const json state = stored();
        EXPECT_EQ(state["certificateEndTime"], c.stored) << c.typed;
        // What is stored is what the record's calendar gives with the new time.
        EXPECT_EQ(state["certificateDays"], arvelo::computeCertificateDays(arvelo::RecordFacts(state))) << c.typed;
        // Without this the loop below would pass on an empty list.
        ASSERT_EQ(state["certificateDays"].size(), 2u);
        for (const auto& day : state["certificateDays"]) EXPECT_EQ(day["endTime"], c.stored) << c.typed;
    }
}

// These calls end in an error, unlike the refusals above that come back as a result. The messages
// count arguments from 1. A blank period id is reported as not found even though p1 is the last
// period, so the lookup comes before the rule that the last period stays.
TEST_F(ScheduleCommandTest, ARefusedCommandLeavesTheRecordAsItWas) {
    struct Case {
        const char* op;
        json args;
        const char* error;
    } cases[] = {
        {"setScheduleSlot", {"p9", "k1", "evenWeek", "Mo", "08:00", "12:00"}, "setScheduleSlot: Stundenplan nicht gefunden"},
        {"setScheduleSlot", {"p1", "k9", "evenWeek", "Mo", "08:00", "12:00"}, "setScheduleSlot: Kind nicht gefunden"},
        {"setScheduleSlot", {"p1", "k1", "week", "Mo", "08:00", "12:00"},
         "setScheduleSlot: Argument 3 muss \"evenWeek\" oder \"oddWeek\" sein"},
        {"setScheduleSlot", {"p1", "k1", "evenWeek", "Sa", "08:00", "12:00"},
         "setScheduleSlot: Argument 4 muss ein Wochentag von Mo bis Fr sein"},
        {"setScheduleChildMinutes", {"p1", "k1", "pauseMinutes", 5},
         "setScheduleChildMinutes: Argument 3 muss \"preLeadMinutes\" oder \"postLeadMinutes\" sein"},
        {"setSchedulePeriodField", {"p1", "id", "p2"},
         "setSchedulePeriodField: Argument 2 muss \"label\", \"validFrom\" oder \"validTo\" sein"},
        {"removeSchedulePeriod", {""}, "removeSchedulePeriod: Stundenplan nicht gefunden"},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.op, c.args), c.error) << c.op;
    // One comparison after the loop is enough, because the same held record goes through all the
    // cases and would keep a change made by any of them.
    EXPECT_EQ(held.text(), record.dump());
}

}  // namespace
