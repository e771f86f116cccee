/*
 * Tests how normalizeState turns any stored value into a complete record and how that record moves
 * between school years. The helpers build a timetable period and a well-filled record, and
 * normalized runs the normal form with an id source of its own. The first tests check defaults,
 * coercion and repeated runs. The later ones pass a normalised record through switchSchoolYear,
 * copyPreviousSchedule and createEmptyUserState, and compare what is carried over, archived,
 * restored or emptied. Observations and self-reflections stay in one list across the years, unlike
 * entries and timetables.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "arvelo/load.hpp"
#include "arvelo/observations.hpp"
#include "arvelo/self_reflection.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

using namespace arvelo;

namespace {

// Monday is set in the even week alone, and the odd week stays empty. Leaving out studentId gives
// the shape of older data, where a child can be matched to a student by name only.
Json periodWithMonday(const std::string& from, const std::string& to, const std::string& validFrom,
                      const std::string& validTo, const std::string& childName, const std::string& studentId = "") {
    Json child = {{"id", "c-" + childName},
                  {"studentId", studentId},
                  {"name", childName},
                  {"preLeadMinutes", 0},
                  {"postLeadMinutes", 0},
                  {"evenWeek", {{"Mo", {{"from", from}, {"to", to}, {"pauseMinutes", 0}}}}},
                  {"oddWeek", Json::object()}};
    return {{"id", "p-" + childName}, {"label", "Stundenplan 1"}, {"validFrom", validFrom}, {"validTo", validTo},
            {"children", Json::array({child})}};
}

// A record with something in every year-bound part.
Json richRecord() {
    // contractHours and openingBalance are numbers written as text on purpose; the normal form has
    // to turn them into 29.25 and -3.5. legacyKey stands for a key the program does not know.
    return {
        {"schoolYearStart", 2026},
        {"enabledSchoolYears", {2026, 2027}},
        {"profile",
         {{"firstName", "Alex"},
          {"students", {{{"id", "s1"}, {"name", "AB"}}}},
          {"contractHours", "29.25"},
          {"workWeekdays", {1, 2, 3, 4, 5}},
          {"openingBalance", "-3.5"}}},
        {"contractPeriods",
         {{{"id", "k1"}, {"label", "Vertrag 1"}, {"validFrom", "2026-08-14"}, {"validTo", ""}, {"hoursPerWeek", 29.25},
           {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"schedulePeriods", {periodWithMonday("08:00", "13:40", "2026-08-01", "2027-08-31", "AB", "s1")}},
        {"entries",
         {{"oktober",
           {{{"id", "e1"}, {"date", "2026-10-05"}, {"from", "08:00"}, {"to", "13:00"}, {"pauseMinutes", 0},
             {"activity", ""}, {"assignment", "Schulassistenz"}, {"note", ""}}}}}},
        {"monthSettings", {{"oktober", {{"paidPlusHours", 2}}}}},
        {"legacyKey", {{"kept", true}}},
    };
}

Json normalized(const Json& record) {
    // A fresh id source per call. The tests that switch years hold on to one source instead, so
    // that ids made in later steps do not repeat earlier ones.
    SequentialIdSource ids;
    return normalizeState(record, ids, fixtures::NOW);
}

}  // namespace

TEST(StateDefaults, NullBecomesTheDefaultRecordForTheFirstYear) {
    // Null stands for nothing stored yet, and the result has to be a usable record, with one
    // student and a timetable period for that student.
    Json state = normalized(Json(nullptr));
    EXPECT_EQ(state["schoolYearStart"], 2026);
    EXPECT_EQ(state["enabledSchoolYears"], Json({2026}));
    EXPECT_EQ(state["holidays"].size(), 12u);
    EXPECT_EQ(state["holidays"][0], "2026-10-03");
    EXPECT_EQ(state["vacations"].size(), 102u);
    EXPECT_EQ(state["certificateEndTime"], "10:40");
    ASSERT_EQ(state["schedulePeriods"].size(), 1u);
    const Json& period = state["schedulePeriods"][0];
    EXPECT_EQ(period["label"], "Stundenplan 1");
    EXPECT_EQ(period["validFrom"], "2026-08-01");
    // A period runs to the end of the following August, so it overlaps the next school year, which
    // starts on 2027-08-01.
    EXPECT_EQ(period["validTo"], "2027-08-31");
    ASSERT_EQ(period["children"].size(), 1u);
    EXPECT_EQ(period["children"][0]["name"], "Kind 1");
    // The link between child and student is the generated id, not the name.
    EXPECT_EQ(period["children"][0]["studentId"], state["profile"]["students"][0]["id"]);
    EXPECT_EQ(state["profile"]["openingBalance"], 0);
    EXPECT_EQ(state["profile"]["students"].size(), 1u);
    EXPECT_EQ(state["observations"], createEmptyObservationsState());
    EXPECT_EQ(state["selfReflection"], createEmptySelfReflectionState());
    EXPECT_EQ(state["scheduleHistory"], Json::object());
}

TEST(StateNormalForm, NeverRejectsAndIsIdempotent) {
    // Each known key holds a value of the wrong type or, like "25:00", one that cannot be a time.
    Json wrongTypes = {{"profile", 5},       {"schoolYearStart", "abc"}, {"enabledSchoolYears", "2027"},
                       {"entries", Json::array()}, {"contractPeriods", Json::object()}, {"schedulePeriods", 7},
                       {"schoolYearData", Json::array()}, {"scheduleHistory", 3}, {"warningAcknowledgements", Json::array()},
                       {"certificateEndTime", "25:00"}, {"monthSettings", "x"}, {"observations", nullptr},
                       {"vacations", "none"}, {"holidays", 1}};
    // The record itself may also be a list, a number or a text instead of an object.
    Json records[] = {Json(nullptr), Json::array({1, 2}), Json(5), Json("state"), Json::object(), wrongTypes,
                      richRecord()};
    for (const auto& record : records) {
        SequentialIdSource ids;
        Json once = normalizeState(record, ids, fixtures::NOW);
        ASSERT_TRUE(once.is_object()) << record;
        EXPECT_TRUE(once["profile"]["students"].is_array() && !once["profile"]["students"].empty()) << record;
        EXPECT_TRUE(once["schedulePeriods"].is_array() && !once["schedulePeriods"].empty()) << record;
        EXPECT_TRUE(once["entries"].is_object()) << record;
        EXPECT_TRUE(once["contractPeriods"].is_array()) << record;
        EXPECT_TRUE(once["warningAcknowledgements"].is_object()) << record;
        EXPECT_EQ(once["certificateEndTime"], "10:40") << record;
        // The same id source goes on here, so a second run that handed out new ids would not match
        // the first. Equality therefore also shows that existing ids are kept.
        Json twice = normalizeState(once, ids, fixtures::NOW);
        EXPECT_EQ(twice, once) << "not idempotent for " << record;
    }
}

TEST(StateNormalForm, ProfileFields) {
    // Day 7 is outside the working week and the double 1 is dropped, so {5, 1, 1, 7} becomes {1,
    // 5} with a count of 2. An empty list with a count of 5, as number or text, means Monday to
    // Friday. A count of 3 does not say which days, so the list stays empty and the count is kept;
    // 7 is out of range and becomes an empty text. In the last row "2" is read as a number, while
    // 2.5 and true are dropped.
    struct Case {
        Json profile;
        Json workWeekdays;
        Json workDays;
    } cases[] = {
        {{{"workWeekdays", {5, 1, 1, 7}}}, {1, 5}, 2},
        {{{"workWeekdays", Json::array()}, {"workDays", 5}}, {1, 2, 3, 4, 5}, 5},
        {{{"workWeekdays", Json::array()}, {"workDays", "5"}}, {1, 2, 3, 4, 5}, 5},
        {{{"workWeekdays", Json::array()}, {"workDays", 7}}, Json::array(), ""},
        {{{"workWeekdays", Json::array()}, {"workDays", 3}}, Json::array(), 3},
        {{{"workWeekdays", {"2", 2.5, true, 4}}}, {2, 4}, 2},
    };
    for (const auto& c : cases) {
        Json state = normalized({{"profile", c.profile}});
        EXPECT_EQ(state["profile"]["workWeekdays"], c.workWeekdays) << c.profile;
        EXPECT_EQ(state["profile"]["workDays"], c.workDays) << c.profile;
    }
    // Three ways to fall back: an empty balance becomes 0, unreadable contract hours become an
    // empty text, and negative vacation days are raised to 0.
    Json coerced = normalized({{"profile", {{"openingBalance", ""}, {"contractHours", "abc"}, {"vacationDays", "-2"}}}});
    EXPECT_EQ(coerced["profile"]["openingBalance"], 0);
    EXPECT_EQ(coerced["profile"]["contractHours"], "");
    EXPECT_EQ(coerced["profile"]["vacationDays"], 0);
}

TEST(StateNormalForm, StudentsAndTheirTimetables) {
    // Once trimmed, " a1 " collides with the second student's "a1", and the first keeps the id.
    // The bare 7 is not dropped but becomes a student without a name.
    Json duplicates = normalized(
        {{"profile", {{"students", {{{"id", " a1 "}, {"name", " AB "}}, {{"id", "a1"}, {"name", "CD"}}, 7}}}}});
    const Json& students = duplicates["profile"]["students"];
    ASSERT_EQ(students.size(), 3u);
    EXPECT_EQ(students[0], Json({{"id", "a1"}, {"name", "AB"}}));
    EXPECT_NE(students[1]["id"], "a1");
    EXPECT_EQ(students[2]["name"], "");
    // The nameless third student leaves no trailing comma in the joined text.
    EXPECT_EQ(duplicates["profile"]["studentName"], "AB, CD");
    // One child per student in every period.
    EXPECT_EQ(duplicates["schedulePeriods"][0]["children"].size(), 3u);

    // Older data: names only in the profile text and the timetable.
    Json older = normalized({{"profile", {{"studentName", "AB"}}},
                             {"schedulePeriods",
                              {periodWithMonday("08:00", "12:00", "2026-08-01", "2027-08-31", "AB"),
                               periodWithMonday("09:00", "12:00", "2026-09-01", "2027-08-31", "CD")}}});
    Json names = Json::array();
    // "AB" comes from the profile text and "CD" from the second timetable period alone, so names
    // are gathered from both places.
    for (const auto& student : older["profile"]["students"]) names.push_back(student["name"]);
    EXPECT_EQ(names, Json({"AB", "CD"}));
    // The child "AB" keeps its times under the student of that name.
    const Json& firstChild = older["schedulePeriods"][0]["children"][0];
    EXPECT_EQ(firstChild["name"], "AB");
    EXPECT_EQ(firstChild["studentId"], older["profile"]["students"][0]["id"]);
    EXPECT_EQ(firstChild["evenWeek"]["Mo"]["from"], "08:00");
}

TEST(StateNormalForm, SchoolYearsAndUnknownKeys) {
    // 2025 lies before the first year and is raised to 2026; the enabled years come back sorted.
    Json below = normalized({{"schoolYearStart", 2025}, {"enabledSchoolYears", {2027, 2026}}});
    EXPECT_EQ(below["schoolYearStart"], 2026);
    EXPECT_EQ(below["enabledSchoolYears"], Json({2026, 2027}));

    SequentialIdSource laterIds;
    Json later = loadStoredState({{"schoolYearStart", 2030}}, laterIds, fixtures::NOW);
    // The first year and the current one are enabled, and the years between them are not filled
    // in.
    EXPECT_EQ(later["enabledSchoolYears"], Json({2026, 2030}));
    // Without an imported calendar 2030 has no vacations, but its public holidays are still there,
    // 12 as for 2026.
    EXPECT_EQ(later["vacations"], Json::array());
    EXPECT_EQ(later["holidays"].size(), 12u);
    EXPECT_EQ(later["certificateDays"], Json::array());

    Json kept = normalized(richRecord());
    // An unknown key passes through the normal form untouched, so loading a record does not lose
    // it.
    EXPECT_EQ(kept["legacyKey"], Json({{"kept", true}}));
    EXPECT_EQ(kept["profile"]["firstName"], "Alex");
    EXPECT_EQ(kept["profile"]["contractHours"], 29.25);
    EXPECT_EQ(kept["profile"]["openingBalance"], -3.5);
}

TEST(StateNormalForm, SchoolFreeDaysOfAnImportLiveAndGoWithIt) {
    // A complete 2030/2031 calendar by its events, with one day taken as school-free besides.
    Json import = {{"fileName", "ferien.ics"},
                   {"blocks",
                    {{{"start", "2030-07-11"}, {"end", "2030-08-21"}},
                     {{"start", "2030-10-14"}, {"end", "2030-10-25"}},
                     {{"start", "2030-12-23"}, {"end", "2031-01-04"}},
                     {{"start", "2031-02-03"}, {"end", "2031-02-04"}},
                     {{"start", "2031-04-07"}, {"end", "2031-04-18"}},
                     {{"start", "2031-07-17"}, {"end", "2031-08-27"}}}},
                   {"schoolFreeDays", {"2031-05-23"}}};
    // The import gives neither "complete" nor "dates"; the normal form works out completeness from
    // the blocks. Imports are keyed by the starting year as text.
    Json state = normalized({{"schoolYearStart", 2030}, {"vacationCalendarImports", {{"2030", import}}}});
    ASSERT_EQ(state["vacationCalendarImports"]["2030"]["complete"], true);
    auto vacation = [](const Json& record, const std::string& date) {
        const auto& days = record["vacations"];
        return std::find(days.begin(), days.end(), Json(date)) != days.end();
    };
    EXPECT_TRUE(vacation(state, "2031-05-23"));
    // The day before is checked too, to show that the chosen day stands by itself and is not part
    // of a longer vacation.
    EXPECT_FALSE(vacation(state, "2031-05-22"));
    EXPECT_EQ(state["vacationCalendarImports"]["2030"]["schoolFreeDays"], Json({"2031-05-23"}));

    // The import removed, its chosen day is a school day again.
    state["vacationCalendarImports"].erase("2030");
    // The state still carries its earlier vacations list here, yet the result is empty: the list
    // is built anew from the import instead of being trusted as stored.
    Json withoutImport = normalized(state);
    EXPECT_FALSE(vacation(withoutImport, "2031-05-23"));
    EXPECT_EQ(withoutImport["vacations"], Json::array());
}

TEST(StateNormalForm, EntryIdsStayWithTheFirstInStoredOrder) {
    Json record = {{"entries",
                    {{"september", {{{"id", "same"}, {"date", "2026-09-07"}, {"assignment", "DB"}}}},
                     {"august", {{{"id", "same"}, {"date", "2026-08-20"}, {"assignment", "DB"}}}}}}};
    // September is stored before August, though August comes first both by name and by calendar.
    // That September keeps the id shows that the stored order decides, so Json has to preserve the
    // order of keys.
    Json state = normalized(record);
    EXPECT_EQ(state["entries"]["september"][0]["id"], "same");
    EXPECT_NE(state["entries"]["august"][0]["id"], "same");
}

TEST(StateSwitching, NewYearCarriesMasterDataAndBackRestoresIt) {
    SequentialIdSource ids;
    // The record is normalised before the switch, so differences found below come from switching
    // and not from coercion.
    Json before = normalizeState(richRecord(), ids, fixtures::NOW);
    Json in2027 = switchSchoolYear(before, 2027, ids, fixtures::NOW);

    EXPECT_EQ(in2027["schoolYearStart"], 2027);
    EXPECT_EQ(in2027["profile"], before["profile"]);
    EXPECT_EQ(in2027["contractPeriods"], before["contractPeriods"]);
    EXPECT_EQ(in2027["entries"], Json::object());
    EXPECT_EQ(in2027["monthSettings"], Json::object());
    // 2027 has its own vacation days, 109 against the 102 of 2026; they are not copied over.
    EXPECT_EQ(in2027["vacations"].size(), 109u);
    const Json& copied = in2027["schedulePeriods"][0];
    // The timetable is copied, not shared: its dates move to the new year and the period gets a
    // new id, while the week's times and the link to the student stay.
    EXPECT_EQ(copied["validFrom"], "2027-08-01");
    EXPECT_EQ(copied["validTo"], "2028-08-31");
    EXPECT_NE(copied["id"], before["schedulePeriods"][0]["id"]);
    EXPECT_EQ(copied["children"][0]["evenWeek"], before["schedulePeriods"][0]["children"][0]["evenWeek"]);
    EXPECT_EQ(copied["children"][0]["studentId"], "s1");
    EXPECT_TRUE(in2027["schoolYearData"].contains("2026"));
    EXPECT_TRUE(in2027["scheduleHistory"].contains("2026"));

    Json back = switchSchoolYear(in2027, 2026, ids, fixtures::NOW);
    // These parts have to come back exactly. schoolYearData and scheduleHistory are not compared,
    // because switching writes to them.
    for (const char* key : {"profile", "contractPeriods", "certificateEndTime", "entries", "monthSettings",
                            "schedulePeriods", "vacations", "holidays", "certificateDays"}) {
        EXPECT_EQ(back[key], before[key]) << key;
    }
    // The archive survives a normalisation unchanged.
    EXPECT_EQ(normalizeState(back, ids, fixtures::NOW), back);
}

TEST(StateSwitching, ObservationsStayInPlaceAndTakeTheYearTheyWereMadeIn) {
    Json record = richRecord();
    // The second entry has no date and is dropped, which leaves one. In the first, the student id
    // is trimmed, and the score 2 becomes the text "2" beside empty support and note.
    record["observations"] = {
        {"activeStudentId", "s1"},
        {"entries",
         {{{"type", "t1"}, {"studentId", " s1 "}, {"date", "2027-08-15"}, {"answers", {{"a1", {{"score", 2}}}}}},
          {{"type", "t1"}, {"studentId", "s1"}}}}};
    // "tagebuch" is not a known type and falls back to "fachkraefte". The unknown choice "k9"
    // leaves its answer empty, so the answer is removed.
    record["selfReflection"] = {
        {"activeType", "tagebuch"},
        {"entries", {{{"type", "resilienz"}, {"date", "2026-12-15"}, {"answers", {{"r-1", {{"competence", "k9"}}}}}}}}};
    SequentialIdSource ids;
    Json state = normalizeState(record, ids, fixtures::NOW);
    ASSERT_EQ(state["observations"]["entries"].size(), 1u);
    // A copy and not a reference, since the push_back below can move the list's elements and the
    // entry is compared again after the switch.
    const Json entry = state["observations"]["entries"][0];
    EXPECT_EQ(entry["studentNameSnapshot"], "AB");
    EXPECT_EQ(entry["schoolYearStart"], 2026);
    // 2027-08-15 falls in the second August of 2026/2027, hence "august2". The year comes from the
    // record's current school year and not from the date alone.
    EXPECT_EQ(entry["period"], "august2");
    EXPECT_EQ(entry["answers"], Json({{"a1", {{"score", "2"}, {"support", ""}, {"note", ""}}}}));
    EXPECT_EQ(entry["createdAt"], fixtures::NOW);
    EXPECT_EQ(state["observations"]["activeStudentId"], "s1");
    EXPECT_EQ(state["selfReflection"]["activeType"], "fachkraefte");
    EXPECT_EQ(state["selfReflection"]["entries"][0]["answers"], Json::object());

    // A switch keeps the one list and files a new entry under the year it is made in.
    state["observations"]["entries"].push_back({{"id", "neu"}, {"type", "t1"}, {"studentId", "s1"}, {"date", "2027-08-20"}});
    // The new entry has no school year yet and takes 2027, where its day in August 2027 is the
    // first August. The old entry, dated five days earlier, keeps 2026 because its year was
    // already set. The later date comes first in the list.
    Json in2027 = switchSchoolYear(state, 2027, ids, fixtures::NOW);
    const Json& entries = in2027["observations"]["entries"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["id"], "neu");
    EXPECT_EQ(entries[0]["schoolYearStart"], 2027);
    EXPECT_EQ(entries[0]["period"], "august");
    EXPECT_EQ(entries[1], entry);
    // The archive of the year left behind must not hold a second copy of the observations.
    EXPECT_FALSE(in2027["schoolYearData"]["2026"].contains("observations"));
    EXPECT_EQ(in2027["selfReflection"], state["selfReflection"]);
    EXPECT_EQ(normalizeState(in2027, ids, fixtures::NOW), in2027);
}

TEST(StateSwitching, PreviousScheduleAndReset) {
    SequentialIdSource ids;
    Json state = normalizeState(richRecord(), ids, fixtures::NOW);
    // The record knows no earlier year's timetable, so there is nothing to copy.
    EXPECT_FALSE(copyPreviousSchedule(state, ids).copied);

    Json in2027 = switchSchoolYear(state, 2027, ids, fixtures::NOW);
    // The switch has already copied the timetable; it is emptied so that what appears next can
    // only come from copyPreviousSchedule.
    in2027["schedulePeriods"] = Json::array();
    auto copy = copyPreviousSchedule(in2027, ids);
    ASSERT_TRUE(copy.copied);
    EXPECT_EQ(copy.state["schedulePeriods"][0]["validFrom"], "2027-08-01");
    EXPECT_EQ(copy.state["schedulePeriods"][0]["children"][0]["evenWeek"]["Mo"]["to"], "13:40");

    in2027["vacationCalendarImports"] = {{"2031", {{"fileName", "ferien.ics"}, {"dates", {"2031-10-13", "2031-10-14"}}}}};
    // Null as the year keeps the current one, 2027. Enabled years and imported calendars survive
    // the reset, while the entries, contract periods, archive and first name are emptied.
    Json reset = createEmptyUserState(in2027, Json(nullptr), ids, fixtures::NOW);
    EXPECT_EQ(reset["schoolYearStart"], 2027);
    EXPECT_EQ(reset["enabledSchoolYears"], Json({2026, 2027}));
    EXPECT_EQ(reset["vacationCalendarImports"]["2031"]["fileName"], "ferien.ics");
    EXPECT_EQ(reset["vacationCalendarImports"]["2031"]["dates"], Json({"2031-10-13", "2031-10-14"}));
    EXPECT_EQ(reset["entries"], Json::object());
    EXPECT_EQ(reset["contractPeriods"], Json::array());
    EXPECT_EQ(reset["schoolYearData"], Json::object());
    EXPECT_EQ(reset["profile"]["firstName"], "");
    // A value that is no year does not fall back to the current 2027 but to the first year, 2026.
    EXPECT_EQ(createEmptyUserState(in2027, Json("kein Jahr"), ids, fixtures::NOW)["schoolYearStart"], 2026);
}
