/*
 * Runs the settings commands by name against a held record and checks both sides of each: the
 * answer with its result and changes, and the record stored afterwards. The fixture normalizes a
 * school year, keeps a copy in `record` and loads it as text; comparing the held text with that
 * copy later proves that nothing changed. Commands can turn input down through an ordinary answer
 * or through an error text, and the tests keep the two apart.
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

// School year 2026/2027 with two children (the observations chose the second), a timetable for the first
// and one contract period from August to January on Monday to Wednesday.
struct SettingsCommandTest : ::testing::Test, arvelo::fixtures::HeldRecord {
    // Fixes the day and the clock; the import test compares its importedAt stamp with this clock.
    SettingsCommandTest() : HeldRecord("2026-10-05", "2026-10-05T08:00:00.000Z") {}
    // The normalized record as last loaded, and the yardstick for every "nothing changed" check.
    json record;

    void SetUp() override { load(json::array({contract("c1", "2026-08-01", "2027-01-31")})); }

    // 20 h on three weekdays, against 27 h on five in the profile, so a test can see which of the
    // two a value was taken from.
    static json contract(const char* id, const char* from, const char* to) {
        return {{"id", id}, {"label", "Vertrag 1"}, {"validFrom", from}, {"validTo", to}, {"hoursPerWeek", 20},
                {"workWeekdays", {1, 2, 3}}};
    }

    // Can be called again inside a test to start over with other contracts. The chosen child is
    // set after normalizing but before the text goes to `held`, so both copies contain it.
    void load(const json& contracts) {
        json state = {
            {"schoolYearStart", 2026},
            {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"contractHours", 27}, {"openingBalance", 2},
                         {"students", {{{"id", "s1"}, {"name", "AB"}}, {{"id", "s2"}, {"name", "CD"}}}}}},
            {"contractPeriods", contracts},
            {"schedulePeriods", arvelo::fixtures::oneChildTimetable("AB", "08:00", "12:00")},
        };
        record = arvelo::normalizeState(state, ids, arvelo::fixtures::NOW);
        // As the observations view chooses it; the normal form keeps it only for a child with observations.
        record["observations"]["activeStudentId"] = "s2";
        ASSERT_TRUE(held.load(record.dump()).ok);
    }

    json names(const json& list) const {
        json result = json::array();
        for (const auto& item : list) result.push_back(item["name"]);
        return result;
    }
    json timetableChildren() const { return names(stored()["schedulePeriods"][0]["children"]); }
};

// Follows the path on its own copy. A step to a missing key or index gives null there, so a wrong
// path shows as a failed comparison.
json at(json value, const json& path) {
    for (const auto& step : path) value = step.is_string() ? value[step.get<std::string>()] : value[step.get<std::size_t>()];
    return value;
}

TEST_F(SettingsCommandTest, EachFieldEditChangesOnlyItsPlaceAndAnswersWhatIsStored) {
    // Shows what the commands do to their input: the name keeps its blanks, negative hours become
    // 0, an impossible date becomes empty, and the weekdays 5, 1, 5 are stored as 1, 5. Field
    // edits answer the stored value, the weekday edit an accepted answer, the last two commands
    // null.
    struct Case {
        const char* op;
        json args;
        const char* path;   // the only change
        json value;         // stored there
        json result;
    } cases[] = {
        {"setProfileField", {"firstName", " Kim "}, R"(["profile","firstName"])", " Kim ", " Kim "},
        {"setProfileField", {"contractHours", -3}, R"(["profile","contractHours"])", 0, 0},
        {"setProfileField", {"vacationDays", 27.5}, R"(["profile","vacationDays"])", 27.5, 27.5},
        {"setOpeningBalance", {-4.5}, R"(["profile","openingBalance"])", -4.5, -4.5},
        {"setContractPeriodField", {"c1", "label", "Teilzeit"}, R"(["contractPeriods",0,"label"])", "Teilzeit", "Teilzeit"},
        {"setContractPeriodField", {"c1", "validTo", "2027-03-31"}, R"(["contractPeriods",0,"validTo"])", "2027-03-31", "2027-03-31"},
        // No such day: the period then runs without an end, as an emptied field.
        {"setContractPeriodField", {"c1", "validTo", "2027-02-30"}, R"(["contractPeriods",0,"validTo"])", "", ""},
        {"setContractPeriodField", {"c1", "hoursPerWeek", -1}, R"(["contractPeriods",0,"hoursPerWeek"])", 0, 0},
        {"setContractPeriodWeekdays", {"c1", {5, 1, 5}}, R"(["contractPeriods",0,"workWeekdays"])", json({1, 5}),
         json::parse(R"({"accepted":true,"message":""})")},
        {"setIdleLockMinutes", {0}, R"(["idleLockMinutes"])", 0, nullptr},
        {"setAppearance", {"dark"}, R"(["profile","appearance"])", "dark", nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts from the loaded record again; otherwise an earlier edit could hide or
        // alter the changes of the next one.
        SetUp();
        json answer = run(c.op, c.args);
        const json path = json::parse(c.path);
        // Compares the whole list, so a side effect at a second path fails as well.
        EXPECT_EQ(changedPaths(answer), json::array({path})) << c.op << " " << c.args;
        EXPECT_EQ(at(stored(), path), c.value) << c.op << " " << c.args;
        EXPECT_EQ(answer["result"], c.result) << c.op << " " << c.args;
    }
}

TEST_F(SettingsCommandTest, TheWorkWeekdaysAndTheirCountMoveTogether) {
    // The outer braces are the argument list, the inner ones its single argument. Duplicates fall
    // away before counting: 3, 1, 3 becomes 1, 3 and workDays 2.
    json answer = run("setWorkWeekdays", {{3, 1, 3}});
    EXPECT_EQ(answer["result"]["accepted"], true);
    EXPECT_EQ(stored()["profile"]["workWeekdays"], json({1, 3}));
    EXPECT_EQ(stored()["profile"]["workDays"], 2);
}

TEST_F(SettingsCommandTest, AChoiceThatWouldLeaveNothingIsRefusedWithItsReason) {
    // json::array({json::array()}) is one argument that is an empty list. Written with braces
    // alone, a single json element can be taken for a copy, and the outer level is lost.
    struct Case {
        const char* op;
        json args;
        json result;
    } cases[] = {
        {"setWorkWeekdays", json::array({json::array()}),
         {{"accepted", false}, {"message", "Mindestens ein regelmäßiger Arbeitstag muss ausgewählt sein"}}},
        {"setContractPeriodWeekdays", {"c1", json::array()},
         {{"accepted", false}, {"message", "Mindestens ein Arbeitstag für Sollzeit und Urlaub muss je Vertragszeitraum ausgewählt sein"}}},
        {"setEnabledSchoolYears", json::array({json::array()}),
         {{"accepted", false}, {"message", "Mindestens ein Schuljahr muss aktiv bleiben"}, {"switched", false}}},
    };
    for (const auto& c : cases) {
        json answer = run(c.op, c.args);
        EXPECT_EQ(answer["result"], c.result) << c.op;
        // These refusals are ordinary answers, so they are read with run; the empty change list
        // says that nothing was written.
        EXPECT_TRUE(answer["changes"].empty()) << c.op;
    }
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(SettingsCommandTest, ARefusedCommandLeavesTheRecordAsItWas) {
    // Errors start with the command's name and count arguments from 1. studentName exists in the
    // profile but is not editable here: the commands on children derive it. The text "12" is not
    // converted to a number, 6 would be Saturday, and the idle lock takes 0 to 1440 minutes, one
    // full day.
    struct Case {
        const char* op;
        json args;
        const char* error;
    } cases[] = {
        {"setProfileField", {"studentName", "X"}, "setProfileField: unbekanntes Feld studentName"},
        {"setProfileField", {"contractHours", "12"}, "setProfileField: Argument 2 muss eine Zahl sein"},
        {"setWorkWeekdays", {{1, 6}}, "setWorkWeekdays: Wochentage sind 1 (Montag) bis 5 (Freitag)"},
        {"renameStudent", {"s9", "EF"}, "renameStudent: Kind nicht gefunden"},
        {"removeStudent", {"s9"}, "removeStudent: Kind nicht gefunden"},
        {"setContractPeriodField", {"c9", "label", "X"}, "setContractPeriodField: Vertragszeitraum nicht gefunden"},
        {"setContractPeriodField", {"c1", "id", "X"}, "setContractPeriodField: unbekanntes Feld id"},
        {"removeContractPeriod", {"c9"}, "removeContractPeriod: Vertragszeitraum nicht gefunden"},
        {"setIdleLockMinutes", {-1}, "setIdleLockMinutes: Minuten von 0 bis 1440"},
        {"setAppearance", {"night"}, "setAppearance: system, light oder dark"},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.op, c.args), c.error) << c.op;
    // The cases run without a reload between them, so one comparison covers them all.
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(SettingsCommandTest, TheTimetableAndTheJoinedNamesFollowTheChildren) {
    EXPECT_EQ(timetableChildren(), json({"AB", "CD"}));

    json added = run("addStudent", json::array());
    const json students = stored()["profile"]["students"];
    ASSERT_EQ(students.size(), 3u);
    EXPECT_EQ(students[2], json({{"id", added["result"]}, {"name", ""}}));
    EXPECT_NE(added["result"], "");
    EXPECT_EQ(timetableChildren().size(), 3u);

    // One rename has to reach three places: the student, the timetable and the joined studentName.
    run("renameStudent", {added["result"], "EF"});
    EXPECT_EQ(names(stored()["profile"]["students"]), json({"AB", "CD", "EF"}));
    EXPECT_EQ(timetableChildren(), json({"AB", "CD", "EF"}));
    EXPECT_EQ(stored()["profile"]["studentName"], "AB, CD, EF");

    // The child the observations chose goes: the first remaining one becomes theirs.
    EXPECT_EQ(run("removeStudent", {"s2"})["result"], true);
    EXPECT_EQ(names(stored()["profile"]["students"]), json({"AB", "EF"}));
    EXPECT_EQ(stored()["observations"]["activeStudentId"], "s1");
    EXPECT_EQ(timetableChildren(), json({"AB", "EF"}));
    EXPECT_EQ(stored()["profile"]["studentName"], "AB, EF");

    // Another child's removal leaves the observations' choice.
    run("removeStudent", json::array({added["result"]}));
    EXPECT_EQ(stored()["observations"]["activeStudentId"], "s1");

    // The last child stays.
    json last = run("removeStudent", {"s1"});
    // Answered with false instead of an error: the id exists, but removing it would leave no
    // child.
    EXPECT_EQ(last["result"], false);
    EXPECT_TRUE(last["changes"].empty());
    EXPECT_EQ(names(stored()["profile"]["students"]), json({"AB"}));
}

TEST_F(SettingsCommandTest, ANewContractPeriodContinuesAfterTheLastOne) {
    struct Case {
        const char* name;
        json contracts;
        const char* validFrom;
        json workWeekdays;
    } cases[] = {
        // After the last period ends, with the weekdays that then apply.
        {"continued", json::array({contract("c1", "2026-08-01", "2027-01-31")}), "2027-02-01", json({1, 2, 3})},
        // No period yet: from the school year's first school day, on the profile's weekdays.
        {"first", json::array(), "2026-08-13", json({1, 2, 3, 4, 5})},
        // An open period leaves the start to the user.
        {"open", json::array({contract("c1", "2026-08-01", "")}), "", json({1, 2, 3, 4, 5})},
    };
    for (const auto& c : cases) {
        load(c.contracts);
        json answer = run("addContractPeriod", json::array());
        const json periods = stored()["contractPeriods"];
        ASSERT_EQ(periods.size(), c.contracts.size() + 1) << c.name;
        const json& period = periods.back();
        EXPECT_EQ(answer["result"], json({{"id", period["id"]}, {"validFrom", c.validFrom}})) << c.name;
        EXPECT_NE(period["id"], "") << c.name;
        // Numbered by the count after adding: "Vertrag 2" when c1 exists, "Vertrag 1" when there
        // was no period.
        EXPECT_EQ(period["label"], "Vertrag " + std::to_string(periods.size())) << c.name;
        EXPECT_EQ(period["validFrom"], c.validFrom) << c.name;
        EXPECT_EQ(period["validTo"], "") << c.name;
        // Hours come from the profile (27) even when the period before has 20, while the weekdays
        // can come from that period.
        EXPECT_EQ(period["hoursPerWeek"], 27) << c.name;
        EXPECT_EQ(period["workWeekdays"], c.workWeekdays) << c.name;
    }
    // Works on what the last case left: c1 and the period added after it.
    run("removeContractPeriod", {"c1"});
    ASSERT_EQ(stored()["contractPeriods"].size(), 1u);
    EXPECT_NE(stored()["contractPeriods"][0]["id"], "c1");
}

TEST_F(SettingsCommandTest, LeavingTheCurrentSchoolYearBringsUpTheFirstEnabledOne) {
    // Stored sorted and without the duplicate. 2026, the current year, is still among them, so
    // nothing switches; the next call drops it and 2027 becomes current.
    json added = run("setEnabledSchoolYears", {{2027, 2026, 2027}});
    EXPECT_EQ(added["result"], json::parse(R"({"accepted":true,"message":"","switched":false})"));
    EXPECT_EQ(stored()["enabledSchoolYears"], json({2026, 2027}));
    EXPECT_EQ(stored()["schoolYearStart"], 2026);

    json left = run("setEnabledSchoolYears", {{2027}});
    EXPECT_EQ(left["result"]["switched"], true);
    EXPECT_EQ(stored()["enabledSchoolYears"], json({2027}));
    EXPECT_EQ(stored()["schoolYearStart"], 2027);
    // The year left is archived with its children.
    EXPECT_EQ(names(stored()["schoolYearData"]["2026"]["profile"]["students"]), json({"AB", "CD"}));
}

// The vacations of 2031/2032 as a file gives them; without Easter the year is incomplete.
json calendar2031(bool withEaster, json schoolFreeDays = json::array()) {
    // Keep the blocks in date order: erase(4) counts from 0 and so removes 22 March to 6 April,
    // the Easter block. `dates` holds one day only, which lets the import test tell whether the
    // stored days were worked out from the blocks.
    json blocks = json::parse(R"([{"start":"2031-07-08","end":"2031-08-18"},{"start":"2031-10-13","end":"2031-10-25"},
        {"start":"2031-12-23","end":"2032-01-07"},{"start":"2032-02-01","end":"2032-02-03"},
        {"start":"2032-03-22","end":"2032-04-06"},{"start":"2032-07-08","end":"2032-08-19"}])");
    if (!withEaster) blocks.erase(4);
    return {{"year", 2031}, {"blocks", blocks}, {"dates", {"2031-10-13"}}, {"schoolFreeDays", schoolFreeDays}};
}

TEST_F(SettingsCommandTest, AnImportedCalendarIsStoredForItsYearAndCanBeTakenBack) {
    json answer = run("storeVacationCalendars", {"ferien.ics", {2031, 2032}, {calendar2031(true, {"2031-11-03"})}});
    EXPECT_EQ(answer["result"], nullptr);
    json state = stored();
    // Both years of the file are enabled, though only the one the user took is stored.
    EXPECT_EQ(state["enabledSchoolYears"], json({2026, 2031, 2032}));
    EXPECT_EQ(state["vacationCalendarImports"].size(), 1u);
    const json& imported = state["vacationCalendarImports"]["2031"];
    EXPECT_EQ(imported["fileName"], "ferien.ics");
    EXPECT_EQ(imported["importedAt"], clock.now);
    EXPECT_EQ(imported["complete"], true);
    EXPECT_EQ(imported["schoolFreeDays"], json({"2031-11-03"}));
    // The days come from the blocks, not from the list handed in.
    EXPECT_EQ(imported["dates"].front(), "2031-08-01");
    // The list handed in has a single date, in October. The stored days begin on 1 August although
    // the first block starts on 8 July, so days before the school year are cut off.
    EXPECT_GT(imported["dates"].size(), 50u);

    // Without chosen school-free days the key is left out.
    run("storeVacationCalendars", {"neu.ics", {2031}, {calendar2031(true)}});
    EXPECT_FALSE(stored()["vacationCalendarImports"]["2031"].contains("schoolFreeDays"));
    // A second import for the same year replaces the entry rather than merging into it.
    EXPECT_EQ(stored()["vacationCalendarImports"]["2031"]["fileName"], "neu.ics");

    run("removeVacationCalendar", {2031});
    EXPECT_FALSE(stored()["vacationCalendarImports"].contains("2031"));
    EXPECT_EQ(stored()["enabledSchoolYears"], json({2026, 2031, 2032}));

    // A save that fails puts both back as they were.
    run("restoreVacationCalendars", {record["enabledSchoolYears"], record["vacationCalendarImports"]});
    // Restoring gets the two values from before the first import. The whole text matches again, so
    // the imports left nothing behind elsewhere.
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(SettingsCommandTest, AnIncompleteCalendarIsNotStored) {
    // Comes back as an error, and the year 2031 is not enabled either, since the held text stays
    // the same.
    EXPECT_EQ(error("storeVacationCalendars", {"ohne-ostern.ics", {2031}, {calendar2031(false)}}),
              "storeVacationCalendars: Ferienkalender für 2031 ist unvollständig");
    EXPECT_EQ(held.text(), record.dump());
}

}  // namespace
