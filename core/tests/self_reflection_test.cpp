/*
 * Pins the behaviour of the self-reflection functions: the questionnaire catalogue, date
 * validation, normalising of stored entries and whole states, and the figures derived from
 * entries. Most tests run tables of raw JSON through one function and compare the result with
 * literal JSON, so a changed text, key or default shows up as a failure. The normalising tests go
 * through two small wrappers that supply a new id source and a fixed time per call. Generated ids
 * and stamps are therefore reproducible, and no state is carried from one call to the next.
 */
#include "arvelo/self_reflection.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace arvelo {
namespace {

using Texts = std::vector<std::string>;

Texts idsOf(const Json& items) {
    Texts ids;
    for (const auto& item : items) ids.push_back(item["id"]);
    return ids;
}

// Counts from 1 and includes the end, so numbered("f-", 18) yields f-1 to f-18.
Texts numbered(const std::string& prefix, int count) {
    Texts ids;
    for (int i = 1; i <= count; ++i) ids.push_back(prefix + std::to_string(i));
    return ids;
}

// The id source is created inside the call, so the first id generated is the same in each call.
// Expected values can then spell it out. An empty optional means the record was dropped.
std::optional<Json> normalizedEntry(const Json& raw) {
    SequentialIdSource ids;
    return normalizeSelfReflectionEntry(raw, ids, fixtures::NOW);
}

// One id source serves the whole state, so entries that need a generated id draw successive ones
// from the same sequence.
Json normalizedState(const Json& raw) {
    SequentialIdSource ids;
    return normalizeSelfReflectionState(raw, ids, fixtures::NOW);
}

TEST(SelfReflectionCatalogue, BothQuestionnairesAndScales) {
    struct Case {
        std::string type, title, subtitle;
        Texts ids;
        // The complete first item, compared as a whole so that a missing or additional key fails
        // too.
        Json first;
    } cases[] = {
        {"fachkraefte", "Fachkräfte-Reflexion", "Berufsalltag, Grenzen, Unterstützung und Erholung", numbered("f-", 18),
         {{"id", "f-1"},
          {"text", "Ich kann gut mit schwierigen Situationen im Berufsalltag umgehen."},
          {"example", "Wenn ein Kind laut oder unruhig ist, bleibe ich ruhig und klar."}}},
        {"resilienz", "Resilienz & Selbstfürsorge", "Kraft, Grenzen, Erholung und Umgang mit Belastung",
         numbered("r-", 20),
         {{"id", "r-1"},
          {"text", "Ich kann nach belastenden Erlebnissen wieder neue Kraft schöpfen."},
          {"example", "Ich finde Wege, um mich nach schwierigen Zeiten zu erholen."}}},
    };
    // The loop below pairs types[i] with cases[i], so the order of the types is part of the check.
    // The size is asserted first because the loop indexes both entries.
    Json types = selfReflectionTypesToJson();
    ASSERT_EQ(types.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(idsOf(selfReflectionItemsForType(c.type)), c.ids);
        EXPECT_EQ(selfReflectionItemsForType(c.type)[0], c.first);
        EXPECT_EQ(types[i], Json({{"key", c.type}, {"title", c.title}, {"subtitle", c.subtitle}, {"cadence", "nach Bedarf"},
                                  {"currentVersion", 1}, {"itemCount", c.ids.size()}}));
        EXPECT_EQ(currentSelfReflectionVersion(c.type), 1);
    }
    // Indexes are zero-based: 19 is r-20, the last resilienz item, and 16 is f-17. Together with
    // the first items checked above, they catch texts that have shifted against their ids.
    EXPECT_EQ(selfReflectionItemsForType("resilienz")[19]["text"], "Ich nehme meine Erfolge und Fortschritte bewusst wahr.");
    EXPECT_EQ(selfReflectionItemsForType("fachkraefte")[16]["example"],
              "Ich biete Hilfe an, wenn Kolleg*innen überfordert wirken.");
    // A type outside the catalogue still gets a version, the general constant, rather than an
    // error.
    EXPECT_EQ(currentSelfReflectionVersion("tagebuch"), SELF_REFLECTION_VERSION);

    Json scales = selfReflectionQuestionnaire("fachkraefte")["scales"];
    // Scales are arrays, so the order from lowest to highest value is compared as well as the
    // labels and colours.
    EXPECT_EQ(scales["competence"],
              Json({{{"value", "k0"}, {"label", "trifft nicht zu"}, {"color", "#8b5d70"}},
                    {{"value", "k1"}, {"label", "trifft eher nicht zu"}, {"color", "#b27b79"}},
                    {{"value", "k2"}, {"label", "teils / teils"}, {"color", "#d6b77d"}},
                    {{"value", "k3"}, {"label", "trifft eher zu"}, {"color", "#7aa891"}},
                    {{"value", "k4"}, {"label", "trifft zu"}, {"color", "#24706f"}}}));
    EXPECT_EQ(scales["importance"],
              Json({{{"value", "w0"}, {"label", "gar nicht"}, {"color", "#8b5d70"}},
                    {{"value", "w1"}, {"label", "eher nicht"}, {"color", "#b27b79"}},
                    {{"value", "w2"}, {"label", "mittel"}, {"color", "#d6b77d"}},
                    {{"value", "w3"}, {"label", "wichtig"}, {"color", "#7aa891"}},
                    {{"value", "w4"}, {"label", "sehr wichtig"}, {"color", "#24706f"}}}));

    // A null version counts as renderable, and the text "1" is accepted like the number. "1.0" is
    // not, nor is version 2, and an unknown type fails even with version 1. Both functions must
    // give the same answer for each row.
    for (auto [type, version, renders] : {std::tuple{"fachkraefte", Json(), true}, std::tuple{"resilienz", Json("1"), true},
                                          std::tuple{"resilienz", Json(2), false}, std::tuple{"fachkraefte", Json("1.0"), false},
                                          std::tuple{"t1", Json(1), false}}) {
        EXPECT_EQ(selfReflectionCanRender(type, version), renders) << type << " " << version;
        EXPECT_EQ(selfReflectionQuestionnaire(type, version)["canRender"], renders) << type << " " << version;
    }
}

TEST(SelfReflectionDates, Validity) {
    struct Case {
        // Held as JSON rather than a string so that a non-text value such as the number 20261215
        // can be tried. The rows also show that surrounding spaces are tolerated, that 1900-01-01
        // is the lower bound, that months and days need two digits, and that 29 February depends
        // on the year: valid in 2028, invalid in 2026.
        Json date;
        bool valid;
    } cases[] = {
        {"2026-12-15", true}, {" 2028-02-29 ", true}, {"1900-01-01", true}, {"9999-12-31", true},
        {"1899-12-31", false}, {"2026-02-29", false}, {"2026-13-01", false}, {"2026-1-5", false},
        {"", false},          {20261215, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidSelfReflectionDate(c.date), c.valid) << c.date;
}

TEST(SelfReflectionEntry, StoredRecordsTable) {
    // value() throws if the record was dropped, which fails the test before the comparison. The
    // input leaves out id, createdAt and several answer fields, and adds an unknown key x.
    Json full = normalizedEntry({{"note", "  Gut  "},
                                 {"x", 1},
                                 {"type", "resilienz"},
                                 {"date", " 2026-12-15 "},
                                 {"answers", {{"r-2", {{"competence", "k4"}}}, {"r-1", {{"importance", " w0 "}, {"note", 3}}}}},
                                 {"updatedAt", "2026-12-15T09:00:00.000Z"}})
                    .value();
    // Comparing the whole object proves that x is gone, texts are trimmed, the numeric note 3
    // became "3" and omitted answer fields were filled in. The missing createdAt takes the current
    // time even though the supplied updatedAt is kept.
    EXPECT_EQ(full, Json({{"id", "00000000-0000-4000-8000-000000000001"},
                          {"type", "resilienz"},
                          {"date", "2026-12-15"},
                          {"dateStatus", "valid"},
                          {"questionnaireVersion", 1},
                          {"answers", {{"r-1", {{"competence", ""}, {"importance", "w0"}, {"note", "3"}}},
                                       {"r-2", {{"competence", "k4"}, {"importance", ""}, {"note", ""}}}}},
                          {"note", "Gut"},
                          {"createdAt", fixtures::NOW},
                          {"updatedAt", "2026-12-15T09:00:00.000Z"}}));

    // An impossible date is kept and marked invalid, while a missing or blank one drops the
    // record. In the scales row f-1 has its k and w values swapped, so nothing usable remains and
    // it disappears; r-1 belongs to the other questionnaire, which leaves f-2. For an unknown type
    // or a newer version the answers cannot be checked against a catalogue, so free-form content
    // such as "frei" survives. A missing updatedAt follows createdAt, not the current time.
    struct Case {
        const char* what;
        Json raw;
        Json expected;  // the fields checked; null when dropped
    } cases[] = {
        {"no object", "Reflexion", nullptr},
        {"no type", {{"date", "2026-12-15"}}, nullptr},
        {"blank date", {{"type", "fachkraefte"}, {"date", " "}}, nullptr},
        {"invalid date kept", {{"type", "fachkraefte"}, {"date", "1899-12-31"}},
         {{"date", "1899-12-31"}, {"dateStatus", "invalid"}}},
        {"answers outside the scales and other keys",
         {{"type", "fachkraefte"}, {"date", "2026-12-15"},
          {"answers", {{"f-1", {{"competence", "w1"}, {"importance", "k1"}}}, {"f-2", {{"competence", "k1"}}},
                       {"r-1", {{"competence", "k1"}}}}}},
         {{"answers", {{"f-2", {{"competence", "k1"}, {"importance", ""}, {"note", ""}}}}}}},
        {"unknown type kept with its answers",
         {{"id", " e1 "}, {"type", "tagebuch"}, {"date", "2026-12-15"}, {"answers", {{"", 1}, {"frei", {{"k", 5}}}}}},
         {{"id", "e1"}, {"type", "tagebuch"}, {"answers", {{"frei", {{"k", 5}}}}}}},
        {"newer version kept",
         {{"type", "resilienz"}, {"date", "2026-12-15"}, {"questionnaireVersion", 3}, {"answers", {{"r-1", "frei"}}}},
         {{"questionnaireVersion", 3}, {"answers", {{"r-1", "frei"}}}}},
        {"version as text", {{"type", "resilienz"}, {"date", "2026-12-15"}, {"questionnaireVersion", "1"}},
         {{"questionnaireVersion", 1}}},
        {"stamps", {{"type", "resilienz"}, {"date", "2026-12-15"}, {"createdAt", "2026-01-01T00:00:00.000Z"}},
         {{"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}, {"note", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = normalizedEntry(c.raw);
        if (c.expected.is_null()) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        // Must stop the test here, because the lines below dereference the optional.
        ASSERT_TRUE(entry.has_value());
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ((*entry)[key], value) << key;
        // Normalising a stored result again must change nothing, otherwise records would drift
        // with repeated loading.
        EXPECT_EQ(normalizedEntry(*entry), entry);
    }
}

TEST(SelfReflectionState, IdsOrderActiveTypeAndIdempotence) {
    // Covers an invalid date, a duplicate id a, two entries sharing 2026-12-01, and a last entry
    // without a date that gets dropped.
    Json raw = {{"activeType", "resilienz"},
                {"entries",
                 {{{"id", "a"}, {"type", "fachkraefte"}, {"date", "2026-02-29"}},
                  {{"id", "b"}, {"type", "fachkraefte"}, {"date", "2026-12-01"}, {"updatedAt", "2026-12-01T08:00:00.000Z"}},
                  {{"id", "a"}, {"type", "resilienz"}, {"date", "2026-12-01"}},
                  {{"id", "c"}, {"type", "resilienz"}, {"date", "2026-12-10"}},
                  {{"type", "resilienz"}}}}};
    Json state = normalizedState(raw);
    EXPECT_EQ(state["version"], 1);
    EXPECT_EQ(state["activeType"], "resilienz");
    // Newest date first, with the invalid date last. The first a keeps its id, and the later one
    // gets a generated suffix. That entry precedes b on the same date although it follows b in the
    // input, so the date alone does not settle the order.
    EXPECT_EQ(idsOf(state["entries"]), Texts({"c", "a-00000000-0000-4000-8000-000000000001", "b", "a"}));
    EXPECT_EQ(normalizedState(state), state);

    // The active type has to match exactly: " resilienz " is not trimmed, unlike entry ids and
    // dates, and falls back to fachkraefte.
    for (Json active : {Json("tagebuch"), Json(nullptr), Json(" resilienz ")}) {
        EXPECT_EQ(normalizedState({{"activeType", active}})["activeType"], "fachkraefte") << active;
    }
    EXPECT_EQ(normalizedState(Json::array()), createEmptySelfReflectionState());
    EXPECT_EQ(createEmptySelfReflectionState(),
              Json({{"version", 1}, {"activeType", "fachkraefte"}, {"entries", Json::array()}}));
}

TEST(SelfReflectionFigures, CompletionSummaryLatestContent) {
    // f-1 and f-3 rate both scales and count as answered, f-2 rates competence alone and is
    // partial, and f-4 has just a note and counts as neither. The total is the 18 catalogue items,
    // not the four present.
    Json entry = {{"type", "fachkraefte"},
                  {"answers",
                   {{"f-1", {{"competence", "k4"}, {"importance", "w2"}}},
                    {"f-2", {{"competence", "k4"}, {"importance", ""}}},
                    {"f-3", {{"competence", "k0"}, {"importance", "w2"}}},
                    {"f-4", {{"note", "nur Notiz"}}}}}};
    EXPECT_EQ(selfReflectionCompletion(entry), Json({{"answered", 2}, {"partial", 1}, {"total", 18}}));
    // Tallies ratings per scale value, including those of partial answers: k4 comes from f-1 and
    // f-2, k0 from f-3, w2 from f-1 and f-3. Values nobody chose are still listed with 0.
    EXPECT_EQ(summarizeSelfReflectionEntry(entry),
              Json({{"competence", {{"k0", 1}, {"k1", 0}, {"k2", 0}, {"k3", 0}, {"k4", 2}}},
                    {"importance", {{"w0", 0}, {"w1", 0}, {"w2", 2}, {"w3", 0}, {"w4", 0}}}}));
    // The same answers under an unknown type give zeros and an empty summary, since there is no
    // catalogue to count against.
    Json unknown = {{"type", "tagebuch"}, {"answers", entry["answers"]}};
    EXPECT_EQ(selfReflectionCompletion(unknown), Json({{"answered", 0}, {"partial", 0}, {"total", 0}}));
    EXPECT_EQ(summarizeSelfReflectionEntry(unknown), Json::object());

    struct Content {
        Json entry;
        bool content;
    } contents[] = {
        {{{"answers", Json::object()}, {"note", ""}}, false},
        {{{"answers", {{"f-1", {{"competence", ""}, {"note", " "}}}}}, {"note", "  "}}, false},
        {{{"answers", Json::object()}, {"note", "Nur eine Notiz"}}, true},
        {{{"answers", {{"f-1", {{"importance", "w1"}}}}}}, true},
    };
    // Notes made of spaces do not count as content, whether on the entry or on an answer. A single
    // rating does, even when the entry has no note key.
    for (const auto& c : contents) EXPECT_EQ(selfReflectionHasContent(c.entry), c.content) << c.entry;

    // The impossible date 2027-02-29 would be the newest if compared as plain text, so it shows
    // whether invalid dates are passed over. The last two entries tie on both date and createdAt.
    Json entries = {
        {{"id", "bad"}, {"type", "fachkraefte"}, {"date", "2027-02-29"}},
        {{"id", "f-old"}, {"type", "fachkraefte"}, {"date", "2026-11-01"}},
        {{"id", "r-first"}, {"type", "resilienz"}, {"date", "2026-12-01"}, {"createdAt", "2026-12-01T08:00:00.000Z"}},
        {{"id", "r-second"}, {"type", "resilienz"}, {"date", "2026-12-01"}, {"createdAt", "2026-12-01T08:00:00.000Z"}},
    };
    EXPECT_EQ(latestSelfReflectionEntry(entries, "fachkraefte")["id"], "f-old");
    // With date and createdAt equal, the entry that comes first in the list wins.
    EXPECT_EQ(latestSelfReflectionEntry(entries, "resilienz")["id"], "r-first");
    EXPECT_EQ(latestSelfReflectionEntry(entries, "")["id"], "r-first");
    // When the sole candidate has an invalid date, the result is a null JSON value.
    EXPECT_TRUE(latestSelfReflectionEntry(Json::array({entries[0]}), "fachkraefte").is_null());
    // A positive result places the first argument after the second, so the invalid date sorts
    // behind a valid one despite its later year.
    EXPECT_GT(compareSelfReflectionEntriesByDateDesc(entries[0], entries[1]), 0);
    EXPECT_EQ(compareSelfReflectionEntriesByDateDesc(entries[2], entries[3]), 0);
}

}  // namespace
}  // namespace arvelo
