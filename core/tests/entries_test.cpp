/*
 * Checks the assignment catalogue and the rules for reading, repairing and editing entries, which
 * are JSON objects grouped in lists by month key. Flags in the catalogue decide whether an entry
 * counts as work, as absence or as a replacement for the plan, and readEntryRecord turns a stored
 * object into typed fields. The normalisers clean up stored months; the editing functions return
 * the changed data with an outcome, and give the data back unchanged when they refuse. Two local
 * helpers build entries and list their ids, and a sequential id source makes new ids predictable.
 */
#include <gtest/gtest.h>

#include "arvelo/assignments.hpp"
#include "arvelo/entries.hpp"

using namespace arvelo;

namespace {

// Builds an entry with its basic fields. An empty pauseMinutes means not set, which differs from
// 0. The plan marks scheduleHours and scheduleDerived are left out, so a test that needs a planned
// row must add them.
Json entry(const std::string& id, const std::string& date, const std::string& assignment, const std::string& from = "",
           const std::string& to = "") {
    return {{"id", id}, {"date", date}, {"from", from}, {"to", to}, {"pauseMinutes", ""}, {"activity", ""},
            {"assignment", assignment}, {"note", ""}};
}

// Keeps the list order, so comparing ids checks the sequence as well as which entries remain.
std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e["id"].get<std::string>());
    return out;
}

}  // namespace

TEST(Assignments, CatalogueAndCategories) {
    // The sizes are pinned so that a new catalogue row or flag has to be acknowledged here. The
    // lists below are compared with their order, not as sets.
    EXPECT_EQ(ASSIGNMENTS.size(), 23u);
    EXPECT_EQ(ABSENCE_ASSIGNMENTS(),
              (std::vector<std::string_view>{"Urlaub", "Urlaub flexibel", "Regenerationstag", "Sonderurlaub"}));
    EXPECT_EQ(STUDENT_ABSENCE_ASSIGNMENTS(), (std::vector<std::string_view>{"Schüler krank", "SbA"}));
    EXPECT_EQ(PLAN_REPLACING_ASSIGNMENTS(),
              (std::vector<std::string_view>{"Abweichung IA-bedingt", "Klassenfahrt", "Klassenfahrt Abreise",
                                             "Übernachtung"}));
    EXPECT_EQ(DIRECT_ASSIGNMENTS().size(), 6u);
    EXPECT_EQ(TIME_REQUIRED_ASSIGNMENTS().size(), 12u);
    EXPECT_EQ(SCHOOL_RELATED_ASSIGNMENTS(),
              (std::vector<std::string_view>{"Schulassistenz", "Vertretung", "Abw. Schul-Schülerbedingt"}));
    EXPECT_EQ(PLAN_EXTENDING_ASSIGNMENTS(), (std::vector<std::string_view>{"Abw. Schul-Schülerbedingt"}));
    // "Fortbildung" belongs to none of the accounting lists.
    const AssignmentInfo* training = findAssignment("Fortbildung");
    ASSERT_NE(training, nullptr);
    EXPECT_FALSE(training->absence || training->direct || training->planReplacing || training->schoolRelated);
    // Both names mean the same case, while plain "Krank" is a different one and must not match.
    EXPECT_TRUE(isOwnChildSick("Kind krank"));
    EXPECT_TRUE(isOwnChildSick("eigenes Kind krank"));
    EXPECT_FALSE(isOwnChildSick("Krank"));
    EXPECT_TRUE(isClassTripAssignment("Klassenfahrt Abreise"));
    EXPECT_FALSE(isClassTripAssignment("Schulveranstaltung"));
}

TEST(Assignments, IdsAndTheColumnsRulesAskByName) {
    // Walking the whole catalogue covers later rows too: id to row to name and back must agree for
    // each.
    for (const AssignmentInfo& info : ASSIGNMENTS) {
        EXPECT_EQ(infoOf(info.id).name, info.name);
        EXPECT_EQ(assignmentIdOf(Json{{"assignment", info.name}}), info.id) << info.name;
        // "Fortbildung" has no direct flag, so this rule has to name it in addition.
        EXPECT_EQ(isDirectOrTraining(info.name), info.direct || info.name == "Fortbildung") << info.name;
        // "Klassenfahrt Abreise" counts as a class trip but is left out of this stricter pair.
        EXPECT_EQ(isExclusiveTwelveHourAssignment(info.name), info.name == "Klassenfahrt" || info.name == "Übernachtung");
    }
    // An unknown name, a number, an absent field and a value that is no object all lead to no id,
    // without an exception.
    for (const Json& unknown : {Json{{"assignment", "Pause"}}, Json{{"assignment", 3}}, Json::object(), Json("x")}) {
        EXPECT_FALSE(assignmentIdOf(unknown).has_value()) << unknown.dump();
        EXPECT_FALSE(isDirectOrTraining(assignmentOf(unknown)));
    }
    EXPECT_TRUE(isVacationDay(Assignment::FlexibleVacation));
    // Regeneration days are in the absence list but do not count as vacation days.
    EXPECT_FALSE(isVacationDay(Assignment::RegenerationDay));
    EXPECT_FALSE(isVacationDay(std::nullopt));
    const Json day = Json::array({Json{{"assignment", "Urlaub"}}, Json{{"assignment", "Krank"}}});
    // One sick entry among others is enough; a sick child does not count as the worker being sick.
    EXPECT_TRUE(hasSickEntry(day));
    EXPECT_FALSE(hasSickEntry(Json::array({Json{{"assignment", "Kind krank"}}})));
}

TEST(Assignments, DerivedClassesOfEntries) {
    struct Case {
        Json entry;
        bool evidence, fullDayAbsence, actualWork;
    } cases[] = {
        {entry("a", "2026-10-05", "Schulassistenz", "08:00", "13:00"), true, false, true},
        {entry("a", "2026-10-05", "Schulassistenz", "13:00", "08:00"), false, false, false},
        {entry("a", "2026-10-05", "Klassenfahrt"), true, false, true},
        {entry("a", "2026-10-05", "Klassenfahrt", "08:00", ""), false, false, false},
        {entry("a", "2026-10-05", "Übernachtung", "22:00", "07:00"), true, false, true},
        {entry("a", "2026-10-05", "Urlaub"), false, true, false},
        {entry("a", "2026-10-05", "Kind krank"), false, true, false},
        {entry("a", "2026-10-05", "Schüler krank", "08:00", "09:00"), false, false, false},
        {entry("a", "2026-10-05", "", "08:00", "09:00"), false, false, false},
        {entry("a", "2026-10-05", "Tanzkurs", "08:00", "09:00"), false, false, false},
    };
    // A class trip with both times empty still counts as work, but with only one time set it does
    // not. The overnight row counts although 07:00 lies before 22:00, whereas school assistance
    // with reversed times proves nothing. Unknown and empty names fall into none of the three
    // classes, even with valid times.
    for (const auto& c : cases) {
        EXPECT_EQ(entryProvidesWorkEvidence(c.entry), c.evidence) << c.entry;
        EXPECT_EQ(isWorkerFullDayAbsence(c.entry), c.fullDayAbsence) << c.entry;
        EXPECT_EQ(isActualWorkEntry(c.entry), c.actualWork) << c.entry;
    }
    Json excluded = entry("a", "2026-10-05", "DB", "08:00", "09:00");
    // The flag outweighs a valid time range: without it this entry would count as work.
    excluded["excludedFromAccounting"] = true;
    EXPECT_FALSE(isActualWorkEntry(excluded));

    Json automatic = entry("a", "2026-10-05", "Schulassistenz");
    // The assignment alone is not enough; an automatic row also needs one of the two plan marks.
    // Each mark is tried by itself, and a different assignment cancels the effect of either.
    EXPECT_FALSE(isAutomaticScheduleEntry(automatic));
    automatic["scheduleHours"] = 5.5;
    EXPECT_TRUE(isAutomaticScheduleEntry(automatic));
    automatic.erase("scheduleHours");
    automatic["scheduleDerived"] = true;
    EXPECT_TRUE(isAutomaticScheduleEntry(automatic));
    automatic["assignment"] = "Vertretung";
    EXPECT_FALSE(isAutomaticScheduleEntry(automatic));
}

TEST(Assignments, EntryRecordReadsEachFieldOnce) {
    Json stored = entry("a", "2026-10-05", "Schulassistenz", "08:00", "13:30");
    stored["hours"] = "4.5";
    stored["excludedFromAccounting"] = true;
    stored["scheduleHours"] = 5;
    const EntryRecord record = readEntryRecord(stored);
    // The record points at the stored object and does not copy it, so that object must outlive any
    // use of source.
    EXPECT_EQ(record.source, &stored);
    EXPECT_EQ(record.date, "2026-10-05");
    EXPECT_EQ(record.assignment, Assignment::SchoolAssistance);
    ASSERT_TRUE(record.range.has_value());
    // 13:30 is minute 810 and 08:00 is minute 480, which leaves 330.
    EXPECT_EQ(record.grossMinutes(), 330);
    EXPECT_FALSE(record.timesUnset);
    // scheduleHours alone makes the entry automatic here, as scheduleDerived is not set.
    EXPECT_TRUE(record.automatic);
    EXPECT_EQ(record.scheduleHours, 5.0);
    EXPECT_TRUE(record.excluded);
    EXPECT_EQ(record.hours, 4.5);

    // What is not the stored type counts as absent: a flag must be true, plan hours a finite number.
    Json loose = entry("a", "", "Fahrzeiten", "", "");
    loose["date"] = 7;
    loose["excludedFromAccounting"] = "true";
    // Plan hours given as text are ignored, which also leaves the entry not automatic. The plain
    // hours field is more lenient: the text "4.5" was read as a number above, and null reads as 0.
    loose["scheduleHours"] = "5";
    loose["hours"] = Json();
    const EntryRecord read = readEntryRecord(loose);
    EXPECT_EQ(read.date, "");
    EXPECT_EQ(read.assignment, Assignment::TravelTime);
    EXPECT_TRUE(read.timesUnset);
    EXPECT_FALSE(read.range.has_value());
    EXPECT_FALSE(read.excluded);
    EXPECT_FALSE(read.scheduleHours.has_value());
    EXPECT_FALSE(read.automatic);
    EXPECT_EQ(read.hours, 0);

    // A value that is no object reads as an entry without an assignment, and a value that is no
    // list gives no records.
    const EntryRecord none = readEntryRecord(Json("x"));
    EXPECT_EQ(none.assignmentName, "");
    EXPECT_FALSE(none.assignment.has_value());
    EXPECT_TRUE(readEntryRecords(Json::object()).empty());
    EXPECT_EQ(readEntryRecords(Json::array({stored, loose})).size(), 2u);
}

TEST(EntriesNormalForm, RegroupsByMonthOfTheSchoolYear) {
    Json state = {{"schoolYearStart", 2026}};
    // "moved" is filed under September but dated in October. The other oddities are a date after
    // the school year, a day that does not exist, an item that is no object and a month that is no
    // list.
    Json stored = {
        {"september", {entry("moved", "2026-10-05", "DB"), entry("late", "2027-09-01", "DB"),
                       entry("bad", "2026-02-30", "DB"), entry("s1", "2026-09-20", "DB"), "not a record"}},
        {"oktober", {entry("o2", "2026-10-02", "HPG")}},
        {"juni", "not a list"},
    };
    // The date decides the month, not the key an entry was stored under. Entries that have no
    // place in the school year are dropped without an error, and so are unusable items.
    Json result = normalizeEntriesForSchoolYear(state, &stored);
    // The months come in the order first met; entries of a date keep their order.
    std::vector<std::string> months;
    for (const auto& [key, list] : result.items()) months.push_back(key);
    EXPECT_EQ(months, (std::vector<std::string>{"oktober", "september"}));
    // Within a month the dates ascend, so "moved" from the 5th follows "o2" from the 2nd.
    EXPECT_EQ(ids(result["oktober"]), (std::vector<std::string>{"o2", "moved"}));
    EXPECT_EQ(ids(result["september"]), (std::vector<std::string>{"s1"}));
}

TEST(EntriesNormalForm, ClassTripsExcludeSchoolAssistanceOnTheirDate) {
    Json state = {{"schoolYearStart", 2026}};
    Json stored = {{"oktober",
                    {entry("sa5", "2026-10-05", "Schulassistenz"), entry("trip", "2026-10-05", "Übernachtung"),
                     entry("sa6", "2026-10-06", "Schulassistenz"), entry("db5", "2026-10-05", "DB")}}};
    // An overnight stay counts as a trip, so it removes school assistance on the 5th but leaves
    // the DB entry of that day and the school assistance of the 6th. Ordering by date also brings
    // db5 ahead of sa6.
    Json result = normalizeEntriesForSchoolYear(state, &stored);
    EXPECT_EQ(ids(result["oktober"]), (std::vector<std::string>{"trip", "db5", "sa6"}));
}

TEST(EntriesNormalForm, PersistedPairsAndIds) {
    SequentialIdSource source;
    // A start without an end: this half pair must lose its times and its tie to the plan.
    Json half = entry("x", "2026-10-05", "Schulassistenz", "08:00", "");
    half["scheduleHours"] = 5;
    half["scheduleDerived"] = true;
    Json empty = entry("y", "2026-10-06", "Schulassistenz");
    empty["scheduleHours"] = 5;
    Json timed = entry("dup", "2026-10-07", "DB", "08:00", "09:00");
    timed["pauseMinutes"] = "-5";
    timed["extra"] = "kept";
    Json stored = {
        {"oktober", {half, empty, timed, entry(" dup ", "2026-10-08", "DB")}},
        {"august", {entry("dup", "2026-08-20", "DB"), entry("", "2026-08-21", "DB"), Json(3)}},
        {"mai", "none"},
    };
    // This pass repairs entries where they are stored. It gets no school year and therefore does
    // not move them between months.
    Json result = normalizePersistedEntries(stored, source);

    const Json& oktober = result["oktober"];
    // Half a pair is cleared completely, along with the pause and both plan marks, so that no plan
    // hours survive on times that cannot be used.
    EXPECT_EQ(oktober[0]["from"], "");
    EXPECT_EQ(oktober[0]["to"], "");
    EXPECT_EQ(oktober[0]["pauseMinutes"], "");
    EXPECT_FALSE(oktober[0].contains("scheduleHours"));
    EXPECT_FALSE(oktober[0].contains("scheduleDerived"));
    EXPECT_EQ(oktober[1]["scheduleHours"], 5);  // both empty: the binding stays
    // The negative pause given as text becomes the number 0, while a field the rules do not know
    // is kept.
    EXPECT_EQ(oktober[2]["pauseMinutes"], 0);
    EXPECT_EQ(oktober[2]["extra"], "kept");
    // The first holder in stored order keeps the id; later ones get new UUIDs.
    EXPECT_EQ(oktober[2]["id"], "dup");
    // The spaces around " dup " do not let it stand beside "dup" as an id of its own.
    EXPECT_EQ(oktober[3]["id"], "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(result["august"][0]["id"], "00000000-0000-4000-8000-000000000002");
    // An empty id is replaced as well, and the bare number after it is dropped, which leaves two
    // entries.
    EXPECT_EQ(result["august"][1]["id"], "00000000-0000-4000-8000-000000000003");
    EXPECT_EQ(result["august"].size(), 2u);
    EXPECT_FALSE(result.contains("mai"));
}

TEST(EntryEditing, CreationWithAndWithoutSlot) {
    SequentialIdSource source;
    Json plain = createEntry("2026-10-05", "Schulassistenz", std::nullopt, source);
    EXPECT_EQ(plain["id"], "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(plain["from"], "");
    // Without a slot the mark is present but false, and scheduleHours is absent, not 0.
    EXPECT_EQ(plain["scheduleDerived"], false);
    EXPECT_FALSE(plain.contains("scheduleHours"));

    // 07:50 to 13:45 is 825 - 470 = 355 minutes. The divisor works on 355.0, because integer
    // division would cut the hours to 5.
    EntrySlot slot{"07:50", "13:45", 0, 355.0 / 60};
    Json planned = createEntry("2026-10-05", "Schulassistenz", slot, source);
    EXPECT_EQ(planned["from"], "07:50");
    EXPECT_EQ(planned["to"], "13:45");
    EXPECT_EQ(planned["pauseMinutes"], 0);
    // This exact wording matters later: absencePlacement treats a planned row with any other note
    // as changed by the user.
    EXPECT_EQ(planned["note"], "Automatisch aus Stundenplan");
    EXPECT_EQ(planned["scheduleDerived"], true);
    EXPECT_DOUBLE_EQ(planned["scheduleHours"].get<double>(), 355.0 / 60);

    // The slot applies to school assistance only; for another assignment it is ignored and the
    // times stay empty.
    Json other = createEntry("2026-10-05", "DB", slot, source);
    EXPECT_EQ(other["from"], "");
    EXPECT_EQ(other["assignment"], "DB");
}

TEST(EntryEditing, TimePairRule) {
    Json automatic = entry("a", "2026-10-05", "Schulassistenz", "08:00", "13:00");
    automatic["pauseMinutes"] = 0;
    automatic["scheduleHours"] = 5;
    automatic["scheduleDerived"] = true;
    struct Case {
        Json from, to;
        TimePairOutcome outcome;
    } cases[] = {
        {"08:15", "13:00", TimePairOutcome::Stored},   {"", "", TimePairOutcome::Stored},
        {"08:15", "", TimePairOutcome::Incomplete},    {"", "8", TimePairOutcome::Incomplete},
        {"13:00", "08:00", TimePairOutcome::Invalid},  {"8:15", "13:00", TimePairOutcome::Invalid},
        {"08:00", "08:00", TimePairOutcome::Invalid},
    };
    // An empty side is judged before the form of the other, so "" with "8" is incomplete and not
    // invalid. Equal times are invalid because the range has no length. Two empty times are a
    // valid way to clear the entry.
    for (const auto& c : cases) {
        auto result = applyEntryTimePair(automatic, c.from, c.to);
        EXPECT_EQ(result.outcome, c.outcome) << c.from << ' ' << c.to;
        if (c.outcome == TimePairOutcome::Stored) {
            EXPECT_EQ(result.entry["from"], c.from);
            EXPECT_EQ(result.entry["to"], c.to);
            // Times stored by hand release the entry from the plan, even when they only clear it.
            EXPECT_FALSE(result.entry.contains("scheduleHours"));
            EXPECT_FALSE(result.entry.contains("scheduleDerived"));
        } else {
            // After a refusal the entry comes back whole, plan marks included, so a caller can put
            // it back without a check.
            EXPECT_EQ(result.entry, automatic);
        }
    }
    // Clearing the times also resets the pause from 0 to not set.
    EXPECT_EQ(applyEntryTimePair(automatic, "", "").entry["pauseMinutes"], "");
}

TEST(EntryEditing, AssignmentChangeRule) {
    Json automatic = entry("a", "2026-10-05", "Schulassistenz", "08:00", "13:00");
    automatic["scheduleHours"] = 5;
    automatic["scheduleDerived"] = true;
    struct Case {
        Json entry;
        const char* previous;
        const char* next;
        bool cleared;
        bool released;
    } cases[] = {
        {automatic, "Schulassistenz", "DB", true, true},
        {automatic, "Schulassistenz", "Vertretung", false, true},
        {automatic, "Schulassistenz", "Urlaub", true, true},
        {entry("b", "2026-10-05", "Vertretung", "08:00", "09:00"), "Vertretung", "Abw. Schul-Schülerbedingt", false, false},
        {entry("b", "2026-10-05", "Vertretung", "08:00", "09:00"), "Vertretung", "DB", false, false},
        {entry("b", "2026-10-05", "Vertretung", "08:00", "09:00"), "Vertretung", "SbA", true, false},
        {entry("b", "2026-10-05", "DB", "08:00", "09:00"), "DB", "", false, false},
    };
    // Leaving school assistance releases a planned row in each case, but its times survive only a
    // move to "Vertretung", which is also school related. Times typed by hand survive a move from
    // "Vertretung" to "DB", yet are cleared for "SbA", a whole-day absence.
    for (const auto& c : cases) {
        Json result = normalizeEntryForAssignmentChange(c.entry, c.previous, c.next);
        EXPECT_EQ(result["from"] == "", c.cleared) << c.previous << " -> " << c.next;
        // Rows that had no plan hours to begin with cannot contain them afterwards, so the second
        // half of the condition covers them.
        EXPECT_EQ(!result.contains("scheduleHours"), c.released || !c.entry.contains("scheduleHours"))
            << c.previous << " -> " << c.next;
    }
}

TEST(EntryEditing, ExclusivityInsideAMonth) {
    // The JSON library turns a brace list into an object only if every element is a pair that
    // starts with a string; two entry objects therefore make an array.
    Json month = {entry("sa", "2026-10-05", "Schulassistenz"), entry("sa2", "2026-10-06", "Schulassistenz")};
    // Adding a trip removes the school assistance of its own date only, so "sa2" on the 6th stays.
    auto trip = addEntryToMonth(month, entry("trip", "2026-10-05", "Klassenfahrt"));
    EXPECT_TRUE(trip.accepted);
    EXPECT_EQ(ids(trip.entries), (std::vector<std::string>{"sa2", "trip"}));

    // The rule is not symmetrical: a trip displaces school assistance, but school assistance added
    // later is refused and the list stays as it was.
    auto refused = addEntryToMonth(trip.entries, entry("sa3", "2026-10-05", "Schulassistenz"));
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.refusal, "school-assistance-excluded");
    EXPECT_EQ(refused.message, "Schulassistenz kann an einem Klassenfahrt-Tag nicht zusätzlich eingetragen werden");
    EXPECT_EQ(refused.entries, trip.entries);

    Json withDb = trip.entries;
    withDb.push_back(entry("db", "2026-10-05", "DB"));
    // Changing an existing entry must not get round the rule for adding one, so both give the same
    // message.
    auto changed = changeEntryAssignment(withDb, "db", "Schulassistenz");
    EXPECT_FALSE(changed.accepted);
    EXPECT_EQ(changed.message, refused.message);
    // Turning the trip itself into school assistance is allowed: no other trip entry on the date.
    EXPECT_TRUE(changeEntryAssignment(withDb, "trip", "Schulassistenz").accepted);

    // The changed entry was itself school assistance on that date. It must not be removed by its
    // own change, and it keeps its id and place.
    auto overnight = changeEntryAssignment(month, "sa2", "Übernachtung");
    EXPECT_TRUE(overnight.accepted);
    EXPECT_EQ(ids(overnight.entries), (std::vector<std::string>{"sa", "sa2"}));
    EXPECT_EQ(overnight.entries[1]["assignment"], "Übernachtung");
    // An id that is not in the month is refused.
    EXPECT_FALSE(changeEntryAssignment(month, "nope", "DB").accepted);
}

TEST(EntryEditing, AWholeDayAbsenceReplacesOnlyRowsNobodyChanged) {
    // A row as the timetable leaves it: bound to the plan, with the automatic note and no
    // activity. The variants below each alter one of these, so each shows by itself that the row
    // was touched.
    auto planned = [](const std::string& id, const std::string& date) {
        Json row = entry(id, date, "Schulassistenz", "08:00", "13:00");
        row["scheduleDerived"] = true;
        row["note"] = "Automatisch aus Stundenplan";
        return row;
    };
    Json typed = planned("typed", "2026-10-07");
    typed["activity"] = "Mathe";
    Json noted = planned("noted", "2026-10-08");
    noted["note"] = "Elterngespräch";
    Json released = planned("released", "2026-10-09");
    released.erase("scheduleDerived");
    const Json month = {planned("p1", "2026-10-05"), planned("p2", "2026-10-06"), entry("db", "2026-10-06", "DB", "14:00", "15:00"),
                        typed, noted, released};
    const std::vector<std::pair<std::string, AbsencePlacement>> cases = {
        {"2026-10-02", AbsencePlacement::Add},               // nothing on the day
        {"2026-10-05", AbsencePlacement::ReplaceUntouched},  // only the timetable's row
        {"2026-10-06", AbsencePlacement::Ask},               // a further activity beside it
        {"2026-10-07", AbsencePlacement::Ask},               // an activity typed
        {"2026-10-08", AbsencePlacement::Ask},               // a note of the user's
        {"2026-10-09", AbsencePlacement::Ask},               // times changed: no longer bound to the plan
    };
    // Only a day made up entirely of untouched planned rows may be replaced without asking. On the
    // 6th the DB entry is enough to require a question, although the planned row beside it is
    // unchanged.
    for (const auto& [date, placement] : cases) EXPECT_EQ(absencePlacement(month, date), placement) << date;

    for (const char* name : {"Urlaub", "Urlaub flexibel", "Regenerationstag", "Sonderurlaub", "Krank", "eigenes Kind krank",
                             "Kind krank", "Schüler krank", "SbA"}) {
        // This set is wider than the four catalogue absences: sick days and the absences of a
        // child or student also take the whole day.
        EXPECT_TRUE(isWholeDayAbsence(name)) << name;
    }
    for (const char* name : {"Schulassistenz", "DB", "Fortbildung", "Klassenfahrt", "Übernachtung", "Klassenfahrt Abreise", ""}) {
        EXPECT_FALSE(isWholeDayAbsence(name)) << name;
    }
    // The departure day's actual time counts instead of the plan: it too takes the planned rows' place.
    EXPECT_TRUE(replacesPlannedDay("Klassenfahrt Abreise"));
    EXPECT_TRUE(replacesPlannedDay("Krank"));
    for (const char* name : {"Klassenfahrt", "Übernachtung", "Fortbildung", "DB"}) EXPECT_FALSE(replacesPlannedDay(name)) << name;

    // Replacing takes every row of the day and keeps the rest of the month in its order.
    auto replaced = replaceDayWithEntry(month, entry("sick", "2026-10-06", "Krank"));
    EXPECT_TRUE(replaced.accepted);
    // The new entry goes to the end, behind rows with later dates; the list is not sorted again.
    EXPECT_EQ(ids(replaced.entries), (std::vector<std::string>{"p1", "typed", "noted", "released", "sick"}));
}
