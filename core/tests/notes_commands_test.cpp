/*
 * Runs the commands for observations, self-reflections and acknowledged notices against a loaded
 * record and checks the answer, the paths reported as changed and what the record holds
 * afterwards. The fixture builds a small record, normalizes it and loads it into the held state;
 * the tests then send commands by name with JSON arguments and read the record back. Successful
 * commands may touch only their own place, and refused ones have to leave the serialized record
 * exactly as it was loaded.
 */
#include <string>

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

// The keys join a year, a month key and the notice's text with bars. This one has to match word
// for word what the rules produce for the entry on 3 October, otherwise it would count as stale
// too.
const std::string CURRENT_NOTICE = "2026|oktober|3.10.2026: Eintrag liegt auf einem Feiertag.";
const std::string STALE_NOTICE = "2026|dezember|24.12.2026: Eintrag liegt auf einem Feiertag.";
// Nothing in the record produces this notice either, yet it has to survive, because only keys of
// the record's own school year are cleared.
const std::string EARLIER_YEAR = "2025|oktober|3.10.2025: Eintrag liegt auf einem Feiertag.";

// The name snapshot is filled only for the person called gone, who is not in the student list, so
// the name has no other source there.
json observation(const std::string& id, const std::string& person, const std::string& date, json answers) {
    return {{"id", id}, {"type", "t3"}, {"studentId", person}, {"studentNameSnapshot", person == "gone" ? "Lena" : ""},
            {"date", date}, {"schoolYearStart", 2026}, {"period", ""}, {"questionnaireVersion", 1},
            {"answers", std::move(answers)}, {"createdAt", "2026-11-05T09:00:00.000Z"}, {"updatedAt", "2026-11-05T09:00:00.000Z"}};
}

// Two children and one who left master data but keeps an observation; one reflection; one acknowledged notice
// that still occurs (the entry on the holiday 3 October), one that no longer does and one of an earlier year.
struct NotesCommandTest : ::testing::Test, arvelo::fixtures::HeldRecord {
    NotesCommandTest() : HeldRecord("2027-03-10", "2027-03-10T08:30:00.000Z") {}
    // The normalized record as it was loaded. Tests of refused commands compare the held text with
    // its dump, so it must stay unchanged after loading.
    json record;

    // Builds and loads the whole record anew, so table tests can also call it by hand to undo what
    // the previous case changed.
    void SetUp() override {
        json state = {
            {"schoolYearStart", 2026},
            {"profile", {{"students", {{{"id", "s1"}, {"name", "AB"}}, {{"id", "s2"}, {"name", "CD"}}}}}},
            {"observations",
             {{"version", 1},
              {"activeStudentId", "s1"},
              {"entries",
               {observation("o1", "s1", "2026-11-05", {{"t3a1", {{"effect", "0"}, {"note", ""}}}}),
                observation("o2", "gone", "2026-10-01", {{"t3a2", {{"effect", "1"}, {"note", ""}}}})}}}},
            {"selfReflection",
             {{"version", 1},
              {"activeType", "fachkraefte"},
              {"entries",
               {{{"id", "r1"}, {"type", "fachkraefte"}, {"date", "2026-12-01"}, {"questionnaireVersion", 1},
                 {"answers", {{"f-1", {{"competence", "k4"}, {"importance", "w2"}, {"note", ""}}}}}, {"note", "Start"},
                 {"createdAt", "2026-12-01T08:00:00.000Z"}, {"updatedAt", "2026-12-01T08:00:00.000Z"}}}}}},
            {"warningAcknowledgements",
             {{CURRENT_NOTICE, "2026-10-05T08:00:00.000Z"}, {STALE_NOTICE, "2026-12-28T09:00:00.000Z"},
              {EARLIER_YEAR, "2025-10-06T08:00:00.000Z"}}},
        };
        // 3 October is a public holiday, so this entry raises CURRENT_NOTICE again and keeps its
        // acknowledgement from being stale.
        arvelo::fixtures::addEntry(state, "oktober", arvelo::fixtures::timeEntry("2026-10-03", "Schulassistenz", "09:00", "10:00", "e1"));
        record = arvelo::normalizeState(state, ids, arvelo::fixtures::NOW);
        // When GoogleTest calls SetUp, a failure here skips the test body. Called from a loop, it
        // only leaves SetUp and the case goes on.
        ASSERT_TRUE(held.load(record.dump()).ok);
    }

    json storedAt(const std::string& pointer) const { return stored()[json::json_pointer(pointer)]; }
    // Searches the entries of the named part by id. An unknown id gives JSON null instead of an
    // exception, so tests of new entries check is_object before they read fields.
    json storedEntry(const std::string& part, const std::string& id) const {
        const json current = stored();
        for (const auto& entry : current[part]["entries"]) {
            if (entry["id"] == id) return entry;
        }
        return nullptr;
    }
};

// The update replaces top-level keys whole: passing an empty answers object removes a1 instead of
// merging with it.
json observationDraft(json changes) {
    json draft = {{"id", ""}, {"type", "t1"}, {"studentId", "s2"}, {"studentNameSnapshot", ""}, {"date", "2027-03-09"},
                  {"schoolYearStart", 2026}, {"period", ""}, {"questionnaireVersion", 1},
                  {"answers", {{"a1", {{"score", "1"}, {"support", "erinn"}, {"note", "  ruhig gearbeitet "}}}}}};
    draft.update(changes);
    return draft;
}

// With no answers, the note alone makes this draft worth storing, so a blank note leaves nothing
// to save.
json reflectionDraft(json changes) {
    json draft = {{"id", ""}, {"type", "resilienz"}, {"date", "2027-03-10"}, {"questionnaireVersion", 1},
                  {"answers", json::object()}, {"note", "Neu"}};
    draft.update(changes);
    return draft;
}

TEST_F(NotesCommandTest, EachChoiceAndRemovalChangesOnlyItsPlace) {
    // A path ending in 0 names the position a removed entry had; once o1 is gone, o2 has moved up
    // to it. Choosing the active child again reports no change. An unknown reflection type is no
    // error: the type in force is returned and nothing changes. The result of forgetting is the
    // number of keys dropped.
    struct Case {
        const char* op;
        json args;
        json result;
        const char* paths;
        const char* pointer;  // a place of the record and what it holds afterwards
        json value;
    } cases[] = {
        {"chooseObservationStudent", {"s2"}, nullptr, R"([["observations","activeStudentId"]])", "/observations/activeStudentId", "s2"},
        // A child who left master data stays a choice while an observation of the school year names them.
        {"chooseObservationStudent", {"gone"}, nullptr, R"([["observations","activeStudentId"]])", "/observations/activeStudentId", "gone"},
        {"chooseObservationStudent", {""}, nullptr, R"([["observations","activeStudentId"]])", "/observations/activeStudentId", ""},
        {"chooseObservationStudent", {"s1"}, nullptr, "[]", "/observations/activeStudentId", "s1"},
        {"removeObservation", {"o1"}, nullptr, R"([["observations","entries",0]])", "/observations/entries/0/id", "o2"},
        {"chooseSelfReflectionType", {"resilienz"}, "resilienz", R"([["selfReflection","activeType"]])", "/selfReflection/activeType", "resilienz"},
        {"chooseSelfReflectionType", {"tagebuch"}, "fachkraefte", "[]", "/selfReflection/activeType", "fachkraefte"},
        {"removeSelfReflection", {"r1"}, nullptr, R"([["selfReflection","entries",0]])", "/selfReflection/entries", json::array()},
        {"forgetStaleAcknowledgements", json::array(), 1, R"([["warningAcknowledgements","2026|dezember|24.12.2026: Eintrag liegt auf einem Feiertag."]])",
         "/warningAcknowledgements", {{CURRENT_NOTICE, "2026-10-05T08:00:00.000Z"}, {EARLIER_YEAR, "2025-10-06T08:00:00.000Z"}}},
    };
    // SetUp puts the record back, so the cases do not build on one another. The case that forgets
    // acknowledgements has to stay last, because the check after the loop runs on the record it
    // leaves.
    for (const auto& c : cases) {
        SetUp();
        json answer = run(c.op, c.args);
        EXPECT_EQ(answer["result"], c.result) << c.op << c.args;
        EXPECT_EQ(changedPaths(answer), json::parse(c.paths)) << c.op << c.args;
        EXPECT_EQ(storedAt(c.pointer), c.value) << c.op << c.args;
    }
    // Once forgotten, nothing is left to forget.
    EXPECT_EQ(run("forgetStaleAcknowledgements", json::array()), json::parse(R"({"changes":[],"result":0})"));
}

TEST_F(NotesCommandTest, ANewObservationIsStoredForItsChildWhoBecomesTheChosenOne) {
    // The arguments are the draft, the id of the stored entry to change and the workspace's
    // person. The empty id asks for a new entry, and the draft's own child s2 wins over the
    // workspace's s1.
    json answer = run("saveObservation", {observationDraft(json::object()), "", "s1"});
    const std::string id = answer["result"]["entryId"];
    EXPECT_EQ(answer["result"], json({{"ok", true}, {"error", ""}, {"entryId", id}}));
    EXPECT_EQ(changedPaths(answer), json::parse(R"([["observations","activeStudentId"],["observations","entries"]])"));
    // Only the leading part of the id is compared, so the test does not depend on how many ids
    // were drawn before.
    EXPECT_EQ(id.rfind("00000000-0000-4000-8000-", 0), 0u) << id;
    json saved = storedEntry("observations", id);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["studentId"], "s2");
    // The draft left the name and the period empty; saving fills in the name from the student list
    // and the month key maerz.
    EXPECT_EQ(saved["studentNameSnapshot"], "CD");
    EXPECT_EQ(saved["period"], "maerz");
    EXPECT_EQ(saved["answers"], json::parse(R"({"a1":{"score":"1","support":"erinn","note":"ruhig gearbeitet"}})"));
    EXPECT_EQ(saved["createdAt"], clock.now);
    EXPECT_EQ(saved["updatedAt"], clock.now);
    EXPECT_EQ(storedAt("/observations/activeStudentId"), "s2");
    // Newest first: the March observation leads the list.
    EXPECT_EQ(storedAt("/observations/entries/0/id"), id);

    // A draft that names no child is stored for the workspace's person.
    json unnamed = run("saveObservation", {observationDraft({{"studentId", ""}, {"date", "2027-03-08"}}), "", "s1"});
    EXPECT_EQ(storedEntry("observations", unnamed["result"]["entryId"])["studentId"], "s1");
}

TEST_F(NotesCommandTest, ChangingASavedEntrySendsOnlyThatEntry) {
    struct Case {
        const char* op;
        const char* part;
        const char* id;
        json changes;  // to the stored entry, which is the draft
        const char* field;
        json value;
    } cases[] = {
        {"saveObservation", "observations", "o1", {{"answers", {{"t3a1", {{"effect", "2"}, {"note", "laut"}}}}}}, "answers",
         json::parse(R"({"t3a1":{"effect":"2","note":"laut"}})")},
        {"saveSelfReflection", "selfReflection", "r1", {{"note", "  Später "}}, "note", "Später"},
    };
    for (const auto& c : cases) {
        SetUp();
        // The stored entry itself serves as the draft. The copy in before lets the test show that
        // createdAt survives while updatedAt moves to the request's time.
        json draft = storedEntry(c.part, c.id);
        json before = draft;
        draft.update(c.changes);
        json args = {draft, c.id};
        if (std::string(c.op) == "saveObservation") args.push_back("s1");
        json answer = run(c.op, args);
        EXPECT_EQ(answer["result"], json({{"ok", true}, {"error", ""}, {"entryId", c.id}})) << c.op;
        // Both o1 and r1 sit at position 0 of their lists, so one expected path fits both cases.
        EXPECT_EQ(changedPaths(answer), json::array({json::array({c.part, "entries", 0})})) << c.op;
        json saved = storedEntry(c.part, c.id);
        EXPECT_EQ(saved[c.field], c.value) << c.op;
        EXPECT_EQ(saved["createdAt"], before["createdAt"]) << c.op;
        EXPECT_EQ(saved["updatedAt"], clock.now) << c.op;
    }
}

TEST_F(NotesCommandTest, ANewReflectionIsStoredWithTheRequestsTime) {
    json answer = run("saveSelfReflection", {reflectionDraft(json::object()), ""});
    const std::string id = answer["result"]["entryId"];
    EXPECT_EQ(answer["result"]["ok"], true);
    // Unlike a new observation, a new reflection leaves the active choice alone: the type in force
    // stays fachkraefte although the draft is of type resilienz.
    EXPECT_EQ(changedPaths(answer), json::parse(R"([["selfReflection","entries"]])"));
    json saved = storedEntry("selfReflection", id);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["type"], "resilienz");
    EXPECT_EQ(saved["note"], "Neu");
    EXPECT_EQ(saved["createdAt"], clock.now);
    EXPECT_EQ(storedAt("/selfReflection/entries/0/id"), id);
}

TEST_F(NotesCommandTest, ARefusedSaveKeepsTheRecordAndSaysWhy) {
    // 31 July 2026 is the day before the school year's first month, August, and 30 February does
    // not exist.
    struct Case {
        const char* op;
        json args;
        const char* error;
    } cases[] = {
        {"saveObservation", {observationDraft({{"date", "2026-07-31"}}), "", "s1"},
         "Beobachtung nicht gespeichert: Das gewählte Datum liegt nicht im ausgewählten Schuljahr."},
        // Nothing answered: the view says it in its own words.
        {"saveObservation", {observationDraft({{"answers", json::object()}}), "", "s1"}, ""},
        {"saveSelfReflection", {reflectionDraft({{"note", " "}}), ""},
         "Selbstreflexion nicht gespeichert: Bitte mindestens eine Auswahl oder Notiz erfassen."},
        {"saveSelfReflection", {reflectionDraft({{"date", "2027-02-30"}}), ""},
         "Selbstreflexion nicht gespeichert: Bitte ein gültiges Datum auswählen."},
    };
    // There is no reload between cases: a refused save must leave nothing behind, and the
    // comparison after the loop would show a trace left by any of them.
    for (const auto& c : cases) {
        json answer = run(c.op, c.args);
        // A refused save is still a regular answer with ok set to false and no entry id, not a
        // failed request.
        EXPECT_EQ(answer["result"], json({{"ok", false}, {"error", c.error}, {"entryId", ""}})) << c.op;
        EXPECT_TRUE(answer["changes"].empty()) << c.op;
    }
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(NotesCommandTest, WhatTheRecordDoesNotHoldIsRefused) {
    // These calls fail as requests instead of answering with ok false. Both r1 and o1 exist, but
    // in the other list, so a removal has to search only its own part. The last two cases cover
    // the type and the number of arguments.
    struct Case {
        const char* op;
        json args;
        const char* error;
    } cases[] = {
        {"removeObservation", {"r1"}, "removeObservation: Eintrag nicht gefunden"},
        {"removeSelfReflection", {"o1"}, "removeSelfReflection: Eintrag nicht gefunden"},
        {"chooseObservationStudent", {"s9"}, "chooseObservationStudent: Person nicht gefunden"},
        {"saveObservation", {"o1", "", "s1"}, "saveObservation: Argument 1 muss ein Objekt sein"},
        {"forgetStaleAcknowledgements", {"2026"}, "forgetStaleAcknowledgements erwartet 0 Argument(e), erhalten 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.op, c.args), c.error) << c.op;
    EXPECT_EQ(held.text(), record.dump());
}

}  // namespace
