/*
 * Checks how stored observations become display texts, which values a new draft starts with, what
 * saving refuses or stores, and when a record is handed back in normal form. The tests build their
 * state from entry() and stateWith(), so nothing carries over from one to the next. Saving and
 * normalising receive the id source and the time as arguments, which lets the stamps be compared
 * exactly. A save returns the new observations in its result; a caller that wants to continue from
 * them has to put them into the state, as the last test does with the normal form.
 */
#include "arvelo/observation_view.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace arvelo {
namespace {

using Texts = std::vector<std::string>;

// The date status is "valid" and the school year 2026 whatever date is passed, so a test that
// needs an impossible date or another year has to overwrite those fields itself.
Json entry(const std::string& id, const std::string& type, const std::string& person, const std::string& date,
           Json answers = Json::object(), Json period = "") {
    return {{"id", id},        {"type", type},           {"studentId", person}, {"studentNameSnapshot", ""},
            {"date", date},    {"dateStatus", "valid"},  {"schoolYearStart", 2026}, {"period", std::move(period)},
            {"questionnaireVersion", 1}, {"answers", std::move(answers)}, {"createdAt", "2026-10-01T08:00:00.000Z"},
            {"updatedAt", "2026-10-01T08:00:00.000Z"}};
}

// Entries go in exactly as given, unsorted and unchecked. The two children are fixed, so an active
// id other than s1 or s2 stands for a person who is missing from the master data.
Json stateWith(Json entries, Json active = "s1") {
    return {{"schoolYearStart", 2026},
            {"profile", {{"students", {{{"id", "s1"}, {"name", "Mia"}}, {{"id", "s2"}, {"name", "Ben"}}}}}},
            {"observations", {{"version", 1}, {"activeStudentId", std::move(active)}, {"entries", std::move(entries)}}}};
}

TEST(ObservationWorkspace, ScopeCardsAndEntryTexts) {
    // Only a1 has a score; a2 has a support level alone. That is why this entry counts as 1 of 15
    // below although two answers are stored.
    Json t1 = entry("a", "t1", "s1", "2027-03-04",
                    {{"a1", {{"score", "2"}, {"support", ""}, {"note", "ruhig"}}}, {"a2", {{"score", ""}, {"support", "erinn"}, {"note", ""}}}},
                    "maerz");
    Json t3 = entry("b", "t3", "s1", "2026-11-02", {{"t3a1", {{"effect", "0"}, {"note", ""}}}});
    Json t2 = entry("c", "t2", "s1", "2026-12-01", Json::object(), "halbjahr-1");
    Json bad = entry("d", "t2", "s1", "2026-02-30");
    // entry() has already written "valid", and the display relies on this stored status, so the
    // impossible 30 February must be marked by hand.
    bad["dateStatus"] = "invalid";
    Json newer = entry("e", "t1", "s1", "2026-10-01");
    newer["questionnaireVersion"] = 2;
    Json unknown = entry("f", "t9", "s1", "2026-09-01");
    Json otherYear = entry("g", "t1", "s1", "2025-10-01");
    otherYear["schoolYearStart"] = 2025;
    Json otherChild = entry("h", "t1", "s2", "2026-10-01");
    // The entries are passed out of order, so the sequence checked below has to come from the
    // function and not from the input.
    Json figures = observationWorkspaceFigures(stateWith({otherChild, unknown, t3, bad, newer, otherYear, t2, t1}));

    EXPECT_EQ(figures["schoolYearText"], "2026/2027");
    EXPECT_EQ(figures["personId"], "s1");
    EXPECT_EQ(figures["personLabel"], "Mia");
    Texts ids;
    for (const auto& row : figures["entries"]) ids.push_back(row["id"]);
    // Newest date first, with d last because its date is invalid. The entries g and h are absent:
    // g belongs to school year 2025, h to the other child.
    EXPECT_EQ(ids, Texts({"a", "c", "b", "e", "f", "d"}));

    // An empty period is not filled in from the date: e is dated 1 October yet shows just "Monat".
    // An unknown type uses its key as title, an unsupported version or type replaces the count
    // with a notice, and an invalid date is shown as stored instead of being reformatted.
    struct Row {
        std::string id, title, period, date, completion, note;
    } rows[] = {
        {"a", "Beobachtungsbogen", "März 2027", "4.3.2027", "1/15 ausgefüllt", ""},
        {"c", "Schülerperspektive", "1. Halbjahr", "1.12.2026", "0/14 ausgefüllt", ""},
        {"b", "Umfeldanalyse", "anlassbezogen", "2.11.2026", "1/23 ausgefüllt", ""},
        {"e", "Beobachtungsbogen", "Monat", "1.10.2026", "Nicht unterstützte Fragebogenversion 2", ""},
        {"f", "t9", "ohne Halbjahresangabe", "1.9.2026", "Unbekannter Fragebogentyp t9", ""},
        {"d", "Schülerperspektive", "ohne Halbjahresangabe", "2026-02-30 · Datum prüfen", "0/14 ausgefüllt",
         "Das gespeicherte Datum ist ungültig. Bitte Datum prüfen."},
    };
    // The index pairs both lists, which works because the order of the ids was checked above.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Json& row = figures["entries"][i];
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(row["title"], rows[i].title);
        EXPECT_EQ(row["periodText"], rows[i].period);
        EXPECT_EQ(row["dateText"], rows[i].date);
        EXPECT_EQ(row["completionText"], rows[i].completion);
        EXPECT_EQ(row["statusNote"], rows[i].note);
    }

    // Answer values: labels of the matching fields, "Keine Angabe" for an answer without support level.
    const Json& answers = figures["entries"][0]["answers"]["rows"];
    // There is a row for each of the 15 questions, answered or not. The check is fatal because the
    // next lines index into the rows.
    ASSERT_EQ(answers.size(), 15u);
    EXPECT_EQ(answers[0], Json({{"text", "Hält die Aufmerksamkeit über einen für die Aufgabe erforderlichen Zeitraum aufrecht."},
                                {"values", "stabil · Keine Angabe"},
                                {"note", "ruhig"}}));
    // Without a score only the support label appears, with no separator. The next row has no
    // stored answer at all and becomes a dash.
    EXPECT_EQ(answers[1]["values"], "Erinnerung");
    EXPECT_EQ(answers[2]["values"], "-");
    // Levels nobody chose stay in the list with 0. The answer a2 has no score and is therefore
    // counted nowhere.
    EXPECT_EQ(figures["entries"][0]["summary"]["lists"][0],
              Json({{"heading", "Verteilung"},
                    {"rows", {{{"label", "stabil"}, {"count", 1}}, {{"label", "wechselhaft"}, {"count", 0}},
                              {{"label", "eingeschränkt"}, {"count", 0}}, {{"label", "nicht beobachtbar"}, {"count", 0}}}}}));
    EXPECT_EQ(figures["entries"][1]["summary"]["lists"][1]["heading"], "Selbsteinschätzung");
    EXPECT_EQ(figures["entries"][3]["answers"]["warning"],
              "Nicht unterstützte Fragebogenversion 2. Antworten bleiben gespeichert.");
    EXPECT_EQ(figures["entries"][4]["summary"]["warning"],
              "Unbekannter Fragebogentyp. Die gespeicherten Daten bleiben erhalten und können mit dieser Programmversion nicht bearbeitet werden.");

    // Type cards: the latest validly dated entry of each type in the scope.
    EXPECT_EQ(figures["types"][0]["latestText"], "Letzte Erhebung: 4.3.2027 · 1/15 ausgefüllt");
    // Of the two t2 entries in scope, d is invalid, which leaves c.
    EXPECT_EQ(figures["types"][1]["latestId"], "c");
    EXPECT_EQ(figures["types"][2]["itemCountLabel"], "23 Umweltfaktoren");

    // Another person on request (the export card), and a stored active person that is no option.
    Json ben = observationWorkspaceFigures(stateWith(Json::array({otherChild})), "s2");
    // The second argument takes precedence over the stored active person s1, so the one entry of
    // s2 is found.
    EXPECT_EQ(ben["entries"].size(), 1u);
    // Empty braces make a null value here, not an array, so these two calls also cover a state
    // whose entries are null.
    EXPECT_EQ(observationWorkspaceFigures(stateWith({}, "weg"))["personId"], "s1");
    EXPECT_EQ(observationWorkspaceFigures(stateWith({}))["types"][0]["latestText"], "Noch keine Erhebung");
}

TEST(ObservationWorkspace, DraftDefaultsAndDateChanges) {
    Json state = stateWith(Json::array());
    // The month argument is only a fallback for t1 when today lies outside the school year. For t2
    // the half-year follows the date, with 15 January still in the first and 1 February in the
    // second; t3 gets no period.
    struct Case {
        std::string type, today, month;
        std::string date, period;
    } cases[] = {
        {"t1", "2027-03-10", "oktober", "2027-03-10", "maerz"},
        {"t1", "2027-09-01", "oktober", "", "oktober"},  // today outside the school year
        {"t2", "2027-01-15", "oktober", "2027-01-15", "halbjahr-1"},
        {"t2", "2027-02-01", "oktober", "2027-02-01", "halbjahr-2"},
        {"t2", "2027-09-01", "oktober", "", ""},
        {"t3", "2026-11-01", "oktober", "2026-11-01", ""},
    };
    for (const auto& c : cases) {
        // The draft is made for s2 while s1 is active, so the snapshot "Ben" shows that the
        // argument decides.
        Json draft = newObservationDraft(state, c.type, "s2", c.month, c.today);
        EXPECT_EQ(draft["date"], c.date) << c.type << " " << c.today;
        EXPECT_EQ(draft["period"], c.period) << c.type << " " << c.today;
        EXPECT_EQ(draft["studentNameSnapshot"], "Ben");
        EXPECT_EQ(draft["questionnaireVersion"], 1);
    }

    // A t1 period follows the new date as long as that lies in the school year. A t2 period is
    // filled only while it is empty, and t3 keeps what it has.
    struct Change {
        std::string type;
        Json period, date;
        std::string expected;
    } changes[] = {
        {"t1", "maerz", "2026-11-20", "november"},
        {"t1", "maerz", "2028-01-01", "maerz"},  // outside the school year: unchanged
        {"t2", "", "2027-02-10", "halbjahr-2"},
        {"t2", "halbjahr-1", "2027-02-10", "halbjahr-1"},  // a chosen half-year stays
        {"t3", "halbjahr-2", "2026-09-01", "halbjahr-2"},
    };
    for (const auto& c : changes) {
        EXPECT_EQ(observationPeriodAfterDateChange(c.type, c.period, c.date, 2026), c.expected) << c.type << " " << c.date;
    }
}

TEST(ObservationWorkspace, SavingRefusesAndStores) {
    Json stored = entry("a", "t1", "s1", "2026-10-01", {{"a1", {{"score", "1"}, {"support", ""}, {"note", ""}}}});
    Json newer = entry("n", "t1", "s1", "2026-10-02");
    newer["questionnaireVersion"] = 3;
    Json state = stateWith({stored, newer});
    SequentialIdSource ids;
    // An empty edited id saves a new entry; otherwise it names the stored entry to replace.
    auto save = [&](const Json& draft, const std::string& edited = "") {
        return saveObservationDraft(state, draft, edited, "s1", ids, fixtures::NOW);
    };
    Json draft = newObservationDraft(state, "t1", "s1", "oktober", "2026-11-20");

    // A draft without content is refused with an empty error text, so callers must look at "ok"
    // and not at the message. In the last row the draft itself has version 1; the refusal comes
    // from the stored entry n with version 3.
    struct Refusal {
        const char* what;
        Json change;
        std::string edited;
        std::string error;
    } refusals[] = {
        {"no answer", Json::object(), "", ""},
        {"only blank notes", {{"answers", {{"a1", {{"note", "  "}}}}}}, "", ""},
        {"empty date", {{"date", ""}, {"answers", {{"a1", {{"score", "2"}}}}}}, "",
         "Beobachtung nicht gespeichert: Das gewählte Datum liegt nicht im ausgewählten Schuljahr."},
        {"unknown type", {{"type", "t9"}, {"answers", {{"a1", {{"score", "2"}}}}}}, "",
         "Beobachtung nicht gespeichert: Unbekannter Fragebogentyp. Die gespeicherten Daten bleiben erhalten."},
        {"stored version not supported", {{"answers", {{"a1", {{"score", "2"}}}}}}, "n",
         "Beobachtung nicht gespeichert: Diese Fragebogenversion wird von dieser Programmversion nicht unterstützt."},
    };
    for (const auto& c : refusals) {
        Json changed = draft;
        // Replaces whole top-level fields, so a changed "answers" drops whatever the draft held
        // there.
        for (const auto& [key, value] : c.change.items()) changed[key] = value;
        Json result = save(changed, c.edited);
        EXPECT_EQ(result, Json({{"ok", false}, {"error", c.error}})) << c.what;
    }

    // A note alone is content; the new entry takes its date's place.
    Json noted = draft;
    noted["answers"] = {{"b2", {{"note", " nur eine Notiz "}}}};
    Json added = save(noted);
    ASSERT_TRUE(added["ok"]);
    const Json& list = added["observations"]["entries"];
    ASSERT_EQ(list.size(), 3u);
    // 20 November is later than both stored dates, so the new entry comes first.
    EXPECT_EQ(list[0]["id"], added["entryId"]);
    EXPECT_EQ(list[0]["period"], "november");
    EXPECT_EQ(list[0]["studentNameSnapshot"], "Mia");
    // The note is trimmed and the missing fields are filled with empty strings.
    EXPECT_EQ(list[0]["answers"], Json({{"b2", {{"score", ""}, {"support", ""}, {"note", "nur eine Notiz"}}}}));
    EXPECT_EQ(list[0]["createdAt"], fixtures::NOW);

    // Editing keeps id and createdAt and sets a new updatedAt.
    Json edit = stored;
    edit["answers"]["a1"]["score"] = "0";
    // The draft's createdAt must not win: the stored value is expected back below.
    edit["createdAt"] = "anders";
    Json changed = save(edit, "a");
    ASSERT_TRUE(changed["ok"]);
    const Json& entries = changed["observations"]["entries"];
    // Two entries, not three, since the earlier save did not change the state. The entry n, dated
    // one day later, stays in front of a.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["id"], "a");
    EXPECT_EQ(entries[1]["answers"]["a1"]["score"], "0");
    EXPECT_EQ(entries[1]["createdAt"], "2026-10-01T08:00:00.000Z");
    EXPECT_EQ(entries[1]["updatedAt"], fixtures::NOW);
}

TEST(ObservationWorkspace, NormalFormOfTheRecordOnlyWhenItChanges) {
    SequentialIdSource ids;
    Json state = stateWith(Json::array({entry("a", "t1", "s1", "2026-10-01")}), "s2");
    Json normalized = normalizedStateObservations(state, ids, fixtures::NOW);
    ASSERT_TRUE(normalized.is_object());
    EXPECT_EQ(normalized["activeStudentId"], "s2");
    state["observations"] = normalized;
    // Null means the record already is its own normal form, so a caller can tell that there is
    // nothing to write.
    EXPECT_TRUE(normalizedStateObservations(state, ids, fixtures::NOW).is_null());
}

}  // namespace
}  // namespace arvelo
