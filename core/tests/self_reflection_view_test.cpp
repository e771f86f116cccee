/*
 * Tests how stored self-reflections become finished German display texts, bar widths and an export
 * selection, and how drafts are checked and saved. Two helpers build raw entries and a state
 * around them; the first test hands these to selfReflectionWorkspaceFigures and reads the texts
 * back. The second follows a draft from newSelfReflectionDraft through saveSelfReflectionDraft
 * into a new sub-state, once as an addition and once as an edit. The edited sub-state then goes
 * through normalizedStateSelfReflection to show that saving leaves nothing to normalise.
 */
#include "arvelo/self_reflection_view.hpp"

#include <string>

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace arvelo {
namespace {

// The entry is written as if already stored: dateStatus is "valid" whatever the date says, so a
// test with an impossible date has to overwrite it itself.
Json reflection(const std::string& id, const std::string& type, const std::string& date, Json answers = Json::object(),
                Json version = 1) {
    return {{"id", id}, {"type", type}, {"date", date}, {"dateStatus", "valid"}, {"questionnaireVersion", std::move(version)},
            {"answers", std::move(answers)}, {"note", ""}, {"createdAt", "2026-12-01T08:00:00.000Z"},
            {"updatedAt", "2026-12-01T08:00:00.000Z"}};
}

Json stateWith(Json entries) {
    return {{"selfReflection", {{"version", 1}, {"activeType", "fachkraefte"}, {"entries", std::move(entries)}}}};
}

TEST(SelfReflectionWorkspace, CardsEntriesBarsAndExport) {
    // f-1 has both competence and importance and counts as complete; f-2 and f-3 have a competence
    // alone and count as partial. That gives "1/18 vollständig · 2 teilweise" below.
    Json answered = reflection("a", "fachkraefte", "2026-12-10",
                               {{"f-1", {{"competence", "k4"}, {"importance", "w2"}, {"note", "gut"}}},
                                {"f-2", {{"competence", "k4"}, {"importance", ""}, {"note", ""}}},
                                {"f-3", {{"competence", "k0"}, {"importance", ""}, {"note", ""}}}});
    Json invalid = reflection("b", "resilienz", "2026-02-29");
    invalid["dateStatus"] = "invalid";
    Json newer = reflection("c", "resilienz", "2026-11-01", Json::object(), 2);
    Json unknown = reflection("d", "tagebuch", "2026-10-01");
    Json figures = selfReflectionWorkspaceFigures(stateWith({answered, newer, unknown, invalid}), "resilienz");

    EXPECT_EQ(figures["types"][0]["countText"], "18 Aussagen");
    EXPECT_EQ(figures["types"][0]["latestText"], "Letzte gültig datierte Reflexion: 10.12.2026 · 1/18 vollständig beantwortet");
    EXPECT_EQ(figures["types"][1]["countText"], "20 Aussagen");
    // Entry c is the latest although its questionnaire version is unsupported, because its date is
    // valid. Entry b is passed over for its invalid date.
    EXPECT_EQ(figures["types"][1]["latestId"], "c");
    // A lone invalid entry still counts as a stored reflection, so the text says "keine" instead
    // of the one for an empty list. Json::array is spelled out because braces around a single Json
    // value may be read as a copy of that value.
    EXPECT_EQ(selfReflectionWorkspaceFigures(stateWith(Json::array({invalid})))["types"][1]["latestText"],
              "Letzte gültig datierte Reflexion: keine");
    EXPECT_EQ(selfReflectionWorkspaceFigures(stateWith(Json::array()))["types"][0]["latestText"],
              "Noch keine Reflexion gespeichert");

    const Json& first = figures["entries"][0];
    EXPECT_EQ(first["listLine"], "10.12.2026 · 1/18 vollständig · 2 teilweise");
    ASSERT_EQ(first["bars"].size(), 2u);
    const Json& competence = first["bars"][0];
    EXPECT_EQ(competence["label"], "Passt gerade");
    EXPECT_EQ(competence["totalText"], "3 Antworten");
    // Widths are rounded percentages of the answers given, not of the 18 statements: k0 has 1 of
    // 3, so 33, and k4 has 2 of 3, so 67.
    EXPECT_EQ(competence["segments"][0], Json({{"value", "k0"}, {"label", "trifft nicht zu"}, {"count", 1}, {"width", 33},
                                                {"position", 0}, {"color", "#8b5d70"}, {"tooltip", "trifft nicht zu: 1"}}));
    EXPECT_EQ(competence["segments"][4]["width"], 67);
    EXPECT_EQ(first["bars"][1]["totalText"], "1 Antwort");
    EXPECT_EQ(first["rows"][0], Json({{"number", 1}, {"text", "Ich kann gut mit schwierigen Situationen im Berufsalltag umgehen."},
                                      {"competence", "trifft zu"}, {"importance", "mittel"}, {"note", "gut"}}));
    // Row index 3 is the fourth statement, which has no answer; it is still listed, with a dash.
    EXPECT_EQ(first["rows"][3]["competence"], "-");

    EXPECT_EQ(figures["entries"][1]["listLine"], "1.11.2026 · Typ resilienz · Fragebogenversion 2");
    EXPECT_EQ(figures["entries"][1]["detailWarning"], "Nicht unterstützte Fragebogenversion 2. Antworten bleiben gespeichert.");
    EXPECT_EQ(figures["entries"][1]["bars"], Json::array());
    EXPECT_EQ(figures["entries"][2]["title"], "Unbekannter Fragebogentyp");
    EXPECT_EQ(figures["entries"][2]["printWarning"], "Unbekannter Fragebogentyp – die gespeicherten Daten wurden erhalten.");
    EXPECT_EQ(figures["entries"][3]["dateText"], "2026-02-29 (Datum prüfen)");

    EXPECT_EQ(figures["export"]["contextLine"], "Private Selbstreflexion · Resilienz & Selbstfürsorge · 2 Einträge");
    // The export follows the chosen type and keeps the entries with an unsupported version or an
    // invalid date.
    EXPECT_EQ(figures["export"]["entryIds"], Json({"c", "b"}));
    // An unknown type as the filter falls back to exporting everything.
    Json all = selfReflectionWorkspaceFigures(stateWith(Json::array({answered})), "irgendwas");
    EXPECT_EQ(all["export"]["selection"], "all");
    EXPECT_EQ(all["export"]["contextLine"], "Private Selbstreflexion · alle Bögen · 1 Eintrag");
    EXPECT_EQ(selfReflectionWorkspaceFigures(stateWith(Json::array()))["export"]["contextLine"],
              "Private Selbstreflexion · alle Bögen · 0 Einträge");
    EXPECT_EQ(all["export"]["printSubtitle"], "Private Selbstreflexion · Alle Reflexionsbögen");
}

TEST(SelfReflectionWorkspace, DraftsAndSaving) {
    Json draft = newSelfReflectionDraft("unbekannt", "2026-12-15", fixtures::NOW);
    EXPECT_EQ(draft["type"], "fachkraefte");
    EXPECT_EQ(draft["date"], "2026-12-15");
    EXPECT_EQ(draft["createdAt"], fixtures::NOW);

    Json stored = reflection("a", "fachkraefte", "2026-12-10", {{"f-1", {{"competence", "k4"}, {"importance", ""}, {"note", ""}}}});
    Json state = stateWith(Json::array({stored}));
    SequentialIdSource ids;
    // The first date does not exist, as 2026 is no leap year; the second exists but lies too
    // early. In the last row a note and an answer made of blanks count as empty.
    struct Refusal {
        Json change;
        std::string error;
    } refusals[] = {
        {{{"date", "2026-02-29"}, {"note", "x"}}, "Selbstreflexion nicht gespeichert: Bitte ein gültiges Datum auswählen."},
        {{{"date", "1899-12-31"}, {"note", "x"}}, "Selbstreflexion nicht gespeichert: Bitte ein gültiges Datum auswählen."},
        {{{"note", "  "}, {"answers", {{"f-1", {{"note", " "}}}}}}, "Selbstreflexion nicht gespeichert: Bitte mindestens eine Auswahl oder Notiz erfassen."},
    };
    for (const auto& c : refusals) {
        Json changed = draft;
        // Whole top-level keys are replaced, so a change to "answers" drops the draft's own
        // answers instead of merging with them.
        for (const auto& [key, value] : c.change.items()) changed[key] = value;
        EXPECT_EQ(saveSelfReflectionDraft(state, changed, "", ids, fixtures::NOW), Json({{"ok", false}, {"error", c.error}})) << c.change;
    }

    // A note alone is saved, on 2028-02-29.
    Json noted = draft;
    noted["date"] = "2028-02-29";
    noted["note"] = " nur eine Notiz ";
    Json added = saveSelfReflectionDraft(state, noted, "", ids, fixtures::NOW);
    ASSERT_TRUE(added["ok"]);
    // The note comes back trimmed, and the new entry of 2028 stands before the stored one of 2026.
    EXPECT_EQ(added["selfReflection"]["entries"][0]["note"], "nur eine Notiz");
    EXPECT_EQ(added["selfReflection"]["entries"][0]["id"], added["entryId"]);

    // Editing keeps id and createdAt.
    Json edit = stored;
    edit["answers"]["f-1"]["importance"] = "w4";
    edit["createdAt"] = "anders";
    // The id "a" makes this an edit, where the empty id above made an addition. The entry is
    // replaced in place, so the list keeps its single element, and the draft's own createdAt is
    // ignored.
    Json changed = saveSelfReflectionDraft(state, edit, "a", ids, fixtures::NOW);
    ASSERT_TRUE(changed["ok"]);
    const Json& entries = changed["selfReflection"]["entries"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["id"], "a");
    EXPECT_EQ(entries[0]["createdAt"], "2026-12-01T08:00:00.000Z");
    EXPECT_EQ(entries[0]["updatedAt"], fixtures::NOW);
    EXPECT_EQ(entries[0]["answers"]["f-1"]["importance"], "w4");

    // The saved sub-state is in normal form already; a stored one that is not comes back normalised.
    EXPECT_TRUE(normalizedStateSelfReflection({{"selfReflection", changed["selfReflection"]}}, ids, fixtures::NOW).is_null());
    // Null above means nothing had to change. A state without the sub-state gets a default one
    // instead of null.
    EXPECT_EQ(normalizedStateSelfReflection(Json::object(), ids, fixtures::NOW)["activeType"], "fachkraefte");
}

}  // namespace
}  // namespace arvelo
