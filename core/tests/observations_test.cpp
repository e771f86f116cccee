/*
 * Checks the questionnaire catalogue, the assignment of dates to school years and periods, the
 * normal form of single entries and of the whole state, and the figures and person labels derived
 * from them. Most tests run a table of inputs through one or two functions, with the failing row
 * named by a trace or message. The normalising helpers supply the same children, a fixed time and
 * a new id source per call, so generated ids and stamps are predictable. Entries are normalised
 * one by one first; the state adds unique ids, the sort order and the active person, and the
 * profile variant makes sure that person can be chosen.
 */
#include "arvelo/observations.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace arvelo {
namespace {

using Texts = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The first id a new SequentialIdSource hands out. Tests can expect it because the helpers below
// create a source per call; a shared source would make the value depend on what ran before.
const std::string FIRST_UUID = "00000000-0000-4000-8000-000000000001";

Texts idsOf(const Json& items) {
    Texts ids;
    for (const auto& item : items) ids.push_back(item["id"]);
    return ids;
}

// Keeps the order of the scale, so comparing the pairs also checks the sequence in which the
// options are offered.
Pairs pairsOf(const Json& scale) {
    Pairs pairs;
    for (const auto& option : scale) pairs.emplace_back(option["value"], option["label"]);
    return pairs;
}

// The padded name and the empty one are deliberate inputs: the first must come out trimmed as
// "Mia", the second leads to a fallback label.
Json students() { return Json::array({{{"id", "s1"}, {"name", " Mia "}}, {{"id", "s2"}, {"name", ""}}}); }

// The year is a Json value so that a case can pass null, meaning that no current school year is
// known.
Json options(Json year = 2026) { return {{"students", students()}, {"schoolYearStart", std::move(year)}}; }

// An empty optional means the record was dropped because it cannot be used as an entry.
std::optional<Json> normalizedEntry(const Json& raw, const Json& with = options()) {
    SequentialIdSource ids;
    return normalizeObservationEntry(raw, with, ids, fixtures::NOW);
}

Json normalizedState(const Json& raw, const Json& with = options()) {
    SequentialIdSource ids;
    return normalizeObservationsState(raw, with, ids, fixtures::NOW);
}

// Only the bare fields are set: no school year, version, period or stamps. Normalising has to
// supply them.
Json t1(const std::string& id, const std::string& person, const std::string& date, Json answers = Json::object()) {
    return {{"id", id}, {"type", "t1"}, {"studentId", person}, {"date", date}, {"answers", std::move(answers)}};
}

// Compares ids, scales and labels with complete lists, so adding, removing or moving a question or
// an option fails here. Stored answers refer to these ids and values, which makes a rename more
// than a change of wording.
TEST(ObservationCatalogue, EveryRegistryInOrder) {
    struct Case {
        std::string type;
        Texts ids;
        std::vector<std::pair<std::string, Pairs>> scales;
        std::string countLabel;
    } cases[] = {
        {"t1",
         {"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4", "b5", "c1", "c2", "c3", "c4", "d1", "d2"},
         {{"score", {{"2", "stabil"}, {"1", "wechselhaft"}, {"0", "eingeschränkt"}, {"na", "nicht beobachtbar"}}},
          {"support",
           {{"", "Keine Angabe"},
            {"selbst", "selbstständig"},
            {"erinn", "Erinnerung"},
            {"anltg", "Anleitung"},
            {"intens", "intensive Hilfe"}}}},
         "15 Beobachtungsfragen"},
        {"t2",
         {"t2-1", "t2-2", "t2-3", "t2-4", "t2-5", "t2-6", "t2-7", "t2-8", "t2-9", "t2-10", "t2-11", "t2-12", "t2-13",
          "t2-14"},
         {{"importance", {{"w1", "am wichtigsten"}, {"w2", "sehr wichtig"}, {"w3", "wichtig"}, {"w4", "nicht so wichtig"}}},
          {"ability", {{"k1", "klappt super"}, {"k2", "klappt gut"}, {"k3", "klappt manchmal"}, {"k4", "klappt kaum"}}}},
         "14 Fragen"},
        {"t3",
         {"t3a1", "t3a2", "t3a3", "t3b1", "t3b2", "t3b3", "t3c1", "t3c2", "t3c3", "t3d1", "t3d2", "t3d3",
          "t3e1", "t3e2", "t3e3", "t3f1", "t3f2", "t3f3", "t3g1", "t3g2", "t3g3", "t3g4", "t3g5"},
         {{"effect",
           {{"0", "förderlich"},
            {"1", "eher förderlich"},
            {"2", "eher hemmend"},
            {"3", "stark hemmend"},
            {"none", "keine Rolle"},
            {"na", "nicht einschätzbar"}}}},
         "23 Umweltfaktoren"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Json questionnaire = observationQuestionnaire(c.type);
        EXPECT_EQ(idsOf(observationItemsForType(c.type)), c.ids);
        EXPECT_EQ(idsOf(questionnaire["items"]), c.ids);
        // The counts are compared before the fields are looked up. With equal counts and each
        // expected field matching, there can be no additional scale.
        ASSERT_EQ(questionnaire["scales"].size(), c.scales.size());
        for (const auto& [field, scale] : c.scales) EXPECT_EQ(pairsOf(questionnaire["scales"][field]), scale) << field;
        EXPECT_EQ(observationItemCountLabel(c.type), c.countLabel);
        EXPECT_EQ(questionnaire["itemCountLabel"], c.countLabel);
        EXPECT_EQ(currentQuestionnaireVersion(c.type), 1);
        // Every item has its help.
        for (const auto& item : questionnaire["items"]) EXPECT_FALSE(observationHelpForItem(c.type, item).is_null()) << item;
        // Together with the loop above this rules out help entries that belong to no question.
        EXPECT_EQ(questionnaire["help"].size(), c.ids.size());
    }
    // Without a count the label uses the number of questions in the catalogue, which is 0 for the
    // unknown t4. A given count is used as it stands, 1 takes the singular, and an unknown type
    // falls back to the plain word "Fragen".
    struct Label {
        const char* type;
        std::optional<long long> count;
        const char* text;
    } labels[] = {
        {"t4", std::nullopt, "0 Fragen"},     {"t1", 7, "7 Beobachtungsfragen"}, {"t9", 3, "3 Fragen"},
        {"t1", 1, "1 Beobachtungsfrage"},     {"t3", 1, "1 Umweltfaktor"},      {"t2", 1, "1 Frage"},
    };
    for (const Label& l : labels) EXPECT_EQ(observationItemCountLabel(l.type, l.count), l.text) << l.type << " " << l.text;
    // An unknown type has no version of its own and gets the general one.
    EXPECT_EQ(currentQuestionnaireVersion("t4"), OBSERVATION_VERSION);

    Json types = observationTypesToJson();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], Json({{"key", "t1"}, {"title", "Beobachtungsbogen"}, {"periodLabel", "Monat"},
                              {"cadence", "regelmäßig"}, {"currentVersion", 1}}));
    EXPECT_EQ(types[1]["title"], "Schülerperspektive");
    EXPECT_EQ(types[1]["cadence"], "halbjährlich");
    EXPECT_EQ(types[2]["periodLabel"], "Zeitraum");
    EXPECT_EQ(types[2]["cadence"], "bei Bedarf");
}

TEST(ObservationCatalogue, ItemsAndHelpTexts) {
    // Whole records are compared, which also fixes the grouping key: t1 questions carry "cat", t3
    // questions "dim", and t2 questions neither.
    EXPECT_EQ(observationItemsForType("t1")[0],
              Json({{"id", "a1"}, {"cat", "Kognition & Aufmerksamkeit"},
                    {"text", "Hält die Aufmerksamkeit über einen für die Aufgabe erforderlichen Zeitraum aufrecht."}}));
    // Index 13 is the last of the 14 questions, and index 22 below the last of 23.
    EXPECT_EQ(observationItemsForType("t2")[13],
              Json({{"id", "t2-14"},
                    {"text", "Ich kann mit meinen Händen gut arbeiten, zum Beispiel schreiben oder schneiden."}}));
    EXPECT_EQ(observationItemsForType("t3")[22],
              Json({{"id", "t3g5"}, {"dim", "G. Häuslicher Kontext"},
                    {"text", "Vorhandene Unterstützungspersonen im häuslichen Umfeld sind für das Kind:"}}));

    // The help is asked for with a bare id here; an item record works as well, as the t3 lines
    // below show.
    Json t1Help = observationHelpForItem("t1", Json("d2"));
    EXPECT_EQ(t1Help["title"], "Verantwortung übernehmen");
    EXPECT_EQ(t1Help["anchors"]["2"], "Übernimmt Verantwortung für eigene Aufgaben und Materialien überwiegend selbstständig.");
    EXPECT_EQ(t1Help["anchors"]["0"], "Aufgaben, Materialien oder Zuständigkeiten werden häufig nicht übernommen.");
    // "na" is a choice on the scale but has no description, so code that shows the anchors cannot
    // expect one for each option.
    EXPECT_FALSE(t1Help["anchors"].contains("na"));

    Json t2Help = observationHelpForItem("t2", Json("t2-1"));
    EXPECT_EQ(t2Help["prompt"], "Ich komme in der Schule gut alleine zurecht.");
    EXPECT_EQ(t2Help["questions"], Json({"Was machst du morgens, wenn der Schultag beginnt?",
                                         "Weißt du meistens selbst, was du als Nächstes tun sollst?",
                                         "Wann brauchst du Unterstützung im Schulalltag?"}));
    // The number of questions differs between items: three for t2-1, two here.
    EXPECT_EQ(observationHelpForItem("t2", Json("t2-3"))["questions"].size(), 2u);

    // T3 items show their dimension's text, from an item record or an id.
    const std::string structure = "Klarheit, Vorhersehbarkeit und transparente Abläufe erleichtern Orientierung und Teilhabe.";
    // Index 1 is t3a2. It gets the same text as t3a3 because both belong to dimension A. For t3
    // the help is a plain string, not an object with a title or prompt.
    EXPECT_EQ(observationHelpForItem("t3", observationItemsForType("t3")[1]), structure);
    EXPECT_EQ(observationHelpForItem("t3", Json("t3a3")), structure);
    EXPECT_EQ(observationHelpForItem("t3", Json("t3g4")),
              "Es geht um Bedingungen im häuslichen Umfeld, die schulisches Lernen und Teilhabe beeinflussen können.");

    // An unknown item and an unknown type both give null instead of an error.
    for (auto [type, item] : {std::pair{"t1", "zz"}, std::pair{"t3", "zz"}, std::pair{"t4", "a1"}}) {
        EXPECT_TRUE(observationHelpForItem(type, Json(item)).is_null()) << type << " " << item;
    }
}

TEST(ObservationCatalogue, WhichVersionsRender) {
    // A missing, null or empty version counts as supported. Text is trimmed and must be the whole
    // number "1", so "1.0" fails as text while the number 1.0 passes. An unknown type does not
    // render, whatever its version.
    struct Case {
        std::string type;
        Json version;
        bool renders;
    } cases[] = {
        {"t1", Json(), true},          {"t1", Json(nullptr), true}, {"t1", "", true},     {"t1", 1, true},
        {"t1", "1", true},             {"t2", " 1 ", true},         {"t3", 1.0, true},    {"t1", 2, false},
        {"t1", "1.0", false},          {"t1", 1.5, false},          {"t1", "beta", false}, {"t1", "-1", false},
        {"t1", Json::array({1}), false}, {"t4", Json(), false},     {"", 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(questionnaireCanRender(c.type, c.version), c.renders) << c.type << " " << c.version;
        // Ties the two functions together: there are questions exactly when the version renders,
        // so an empty list is enough to recognise an unsupported questionnaire.
        EXPECT_EQ(observationItemsForType(c.type, c.version).empty(), !c.renders) << c.type << " " << c.version;
    }
    EXPECT_EQ(observationItemsForEntry({{"type", "t2"}}).size(), 14u);
    // The version is read from the entry itself, also when it is stored as text.
    EXPECT_EQ(observationItemsForEntry({{"type", "t2"}, {"questionnaireVersion", "2"}}), Json::array());
    Json unknown = observationQuestionnaire("t1", "beta");
    EXPECT_FALSE(unknown["canRender"]);
    // The unsupported version is returned as it was given, so that a message can name it.
    EXPECT_EQ(unknown["version"], "beta");
    EXPECT_EQ(unknown["items"], Json::array());
}

TEST(ObservationDates, SchoolYearMonthAndPeriod) {
    // The school year changes between 31 July and 1 August. Surrounding blanks are tolerated, but
    // a day that does not exist, a date without leading zeros and a number give no year.
    struct Year {
        Json date;
        Json year;
    } years[] = {
        {"2026-07-31", 2025}, {"2026-08-01", 2026}, {" 2027-01-10 ", 2026}, {"2026-02-30", nullptr},
        {"2026-2-3", nullptr}, {"", nullptr},       {20260801, nullptr},
    };
    for (const auto& c : years) {
        auto year = schoolYearForObservationDate(c.date);
        // Turns the empty optional into null so both outcomes can be compared in one line.
        EXPECT_EQ(year ? Json(*year) : Json(nullptr), c.year) << c.date;
    }

    // A school year has two Augusts. 15 August 2027 is "august2", the closing month, when seen
    // from 2026, and "august", the opening month, when seen from 2027. A year may be whole-number
    // text; null, empty and fractional years give no month.
    struct Month {
        Json date;
        Json year;
        std::string key;
    } months[] = {
        {"2027-08-15", 2026, "august2"}, {"2027-08-15", 2027, "august"}, {"2027-08-15", "2026", "august2"},
        {"2026-10-01", 2026, "oktober"}, {"2026-07-31", 2026, ""},       {"2026-10-01", 2025, ""},
        {"2026-10-01", nullptr, ""},      {"2026-10-01", "", ""},          {"2026-10-01", 2026.5, ""},
        {"2026-13-01", 2026, ""},
    };
    for (const auto& c : months) {
        EXPECT_EQ(observationMonthKeyForDate(c.date, c.year), c.key) << c.date << " " << c.year;
        // A date lies in a school year exactly when it has a month key there. If one function
        // changes its limits, the other has to follow.
        EXPECT_EQ(observationDateInSchoolYear(c.date, c.year), !c.key.empty()) << c.date << " " << c.year;
    }

    EXPECT_EQ(defaultObservationDateForSchoolYear(2026, "2026-12-15"), "2026-12-15");
    // Today is offered only if it belongs to the chosen year; otherwise the date stays empty and
    // the user has to pick one.
    EXPECT_EQ(defaultObservationDateForSchoolYear(2027, "2026-12-15"), "");
    // 20 August 2027 is accepted for 2026 because the closing August still counts.
    EXPECT_EQ(defaultObservationDateForSchoolYear(2026, "2027-08-20"), "2027-08-20");

    // Only t1 derives its period from the date. Without a year the date's own school year is used,
    // so 15 August 2027 becomes "august" and not "august2". If the date is unusable or outside the
    // given year, the fallback is returned, with null becoming an empty string. The t2 and t3 rows
    // return the fallback although their date is valid.
    struct Period {
        std::string type;
        Json date;
        Json year;
        Json fallback;
        std::string period;
    } periods[] = {
        {"t1", "2027-08-15", 2026, "", "august2"},
        {"t1", "2027-08-15", nullptr, "", "august"},
        {"t1", "2026-10-01", 2025, "oktober", "oktober"},
        {"t1", "2026-10-01", 2025, nullptr, ""},
        {"t1", "kein Datum", 2026, "mai", "mai"},
        {"t2", "2026-10-01", 2026, "halbjahr-1", "halbjahr-1"},
        {"t3", "2026-10-01", 2026, nullptr, ""},
    };
    for (const auto& c : periods) {
        EXPECT_EQ(observationPeriodForSchoolYear(c.type, c.date, c.year, c.fallback), c.period)
            << c.type << " " << c.date << " " << c.year;
    }

    // A blank date or a missing year is "missing". In the last row the stored status "invalid"
    // outweighs a date that would be fine by itself.
    struct Status {
        Json entry;
        std::string status;
    } statuses[] = {
        {{{"date", "2026-10-01"}, {"schoolYearStart", 2026}}, "consistent"},
        {{{"date", "2027-08-15"}, {"schoolYearStart", 2026}}, "consistent"},
        {{{"date", "2026-10-01"}, {"schoolYearStart", 2025}}, "inconsistent"},
        {{{"date", "2026-10-01"}, {"schoolYearStart", nullptr}}, "missing"},
        {{{"date", " "}, {"schoolYearStart", 2026}}, "missing"},
        {{{"date", "2026-02-30"}, {"schoolYearStart", 2026}}, "invalid-date"},
        {{{"date", "2026-10-01"}, {"dateStatus", "invalid"}, {"schoolYearStart", 2026}}, "invalid-date"},
    };
    for (const auto& c : statuses) EXPECT_EQ(observationSchoolYearStatus(c.entry), c.status) << c.entry;
}

TEST(ObservationEntry, KeysInOrderWithStampsAndSnapshot) {
    // The unknown key "extra" must disappear, the numeric score 2 must become the text "2", and
    // padded texts must be trimmed. The comparison covers the whole entry, so a field added to the
    // normal form has to be added here as well.
    auto entry = normalizedEntry({{"extra", 1},
                                  {"notes", "  Beobachtung  "},
                                  {"type", " t1 "},
                                  {"studentId", " s1 "},
                                  {"date", "2026-10-05"},
                                  {"answers", {{"a1", {{"score", 2}, {"support", "selbst"}, {"note", " laut "}}}}}});
    ASSERT_TRUE(entry);
    Json expected = {{"id", FIRST_UUID},
                     {"type", "t1"},
                     {"studentId", "s1"},
                     {"studentNameSnapshot", "Mia"},
                     {"date", "2026-10-05"},
                     {"dateStatus", "valid"},
                     {"schoolYearStart", 2026},
                     {"schoolYearStatus", "consistent"},
                     {"period", "oktober"},
                     {"questionnaireVersion", 1},
                     {"answers", {{"a1", {{"score", "2"}, {"support", "selbst"}, {"note", "laut"}}}}},
                     {"notes", "Beobachtung"},
                     {"createdAt", fixtures::NOW},
                     {"updatedAt", fixtures::NOW}};
    EXPECT_EQ(*entry, expected);

    // The person is no longer among the children, so the stored name is kept, trimmed, instead of
    // being looked up. With no updatedAt, the entry takes its createdAt and not the current time,
    // so old records do not look freshly edited.
    auto stamped = normalizedEntry({{"id", 7},
                                    {"type", "t2"},
                                    {"studentId", "gone"},
                                    {"studentNameSnapshot", " Ben "},
                                    {"date", "2026-10-05"},
                                    {"notes", nullptr},
                                    {"createdAt", "2026-10-05T07:00:00.000Z"}});
    ASSERT_TRUE(stamped);
    EXPECT_EQ((*stamped)["id"], "7");
    EXPECT_EQ((*stamped)["studentNameSnapshot"], "Ben");
    EXPECT_EQ((*stamped)["notes"], "");
    EXPECT_EQ((*stamped)["createdAt"], "2026-10-05T07:00:00.000Z");
    EXPECT_EQ((*stamped)["updatedAt"], "2026-10-05T07:00:00.000Z");
    // Notes that are null become an empty string, but an entry without the key does not gain one.
    EXPECT_FALSE(normalizedEntry(t1("x", "s1", "2026-10-05"))->contains("notes"));
}

// A record needs a type, a person and a date, or it is dropped. An impossible date is not a reason
// to drop it: the text is kept, trimmed, and marked as invalid.
TEST(ObservationEntry, StoredRecordsTable) {
    // The school year is settled in steps. A stored year wins even if the date contradicts it,
    // which then shows as "inconsistent". Otherwise the option year is used if the date lies in
    // it, and else the year of the date: 15 August 2027 gives 2026 with option 2026, but 2027 with
    // option 2025. An impossible date takes the option year, or null if there is none, and its
    // status is "invalid-date" in both cases.
    struct Case {
        const char* what;
        // For a supported questionnaire, answers are cleaned: values outside the scale become
        // empty, answers left without any content go, and keys that are no question of the type go
        // too. In the t3 case only t3a2 survives, because "4" is no effect, the array is no answer
        // and a1 belongs to t1. For an unknown type or version the answers stay as stored apart
        // from an empty key, since nothing is known about their structure.
        Json raw;
        Json year;  // the option school year
        Json expected;  // the fields checked; null when the record is dropped
    } cases[] = {
        {"no object", Json::array({1}), 2026, nullptr},
        {"no type", {{"studentId", "s1"}, {"date", "2026-10-05"}}, 2026, nullptr},
        {"blank person", {{"type", "t1"}, {"studentId", "  "}, {"date", "2026-10-05"}}, 2026, nullptr},
        {"no date", {{"type", "t1"}, {"studentId", "s1"}, {"date", nullptr}}, 2026, nullptr},
        {"impossible day",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", " 2026-02-30 "}, {"period", "mai"}},
         2026,
         {{"date", "2026-02-30"}, {"dateStatus", "invalid"}, {"schoolYearStart", 2026},
          {"schoolYearStatus", "invalid-date"}, {"period", "mai"}}},
        {"impossible day without any year",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "morgen"}},
         nullptr,
         {{"date", "morgen"}, {"schoolYearStart", nullptr}, {"schoolYearStatus", "invalid-date"}, {"period", ""}}},
        {"closing August in the current year",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2027-08-15"}},
         2026,
         {{"schoolYearStart", 2026}, {"period", "august2"}, {"schoolYearStatus", "consistent"}}},
        {"closing August from the next year",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2027-08-15"}},
         2025,
         {{"schoolYearStart", 2027}, {"period", "august"}, {"schoolYearStatus", "consistent"}}},
        {"stored year kept though the date lies elsewhere",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"schoolYearStart", "2025"}, {"period", " juni "}},
         2026,
         {{"schoolYearStart", 2025}, {"schoolYearStatus", "inconsistent"}, {"period", "juni"}}},
        {"T2 keeps its half-year",
         {{"type", "t2"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"period", "halbjahr-2"}},
         2026,
         {{"period", "halbjahr-2"}}},
        {"version as text",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"questionnaireVersion", " 1 "}},
         2026,
         {{"questionnaireVersion", 1}}},
        {"unknown version kept with its answers",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"questionnaireVersion", "beta"},
          {"answers", {{"neu", {{"score", 7}}}, {"", 1}}}},
         2026,
         {{"questionnaireVersion", "beta"}, {"answers", {{"neu", {{"score", 7}}}}}}},
        {"newer version kept with its answers",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"questionnaireVersion", 2},
          {"answers", {{"a1", "frei"}}}},
         2026,
         {{"questionnaireVersion", 2}, {"answers", {{"a1", "frei"}}}}},
        {"unknown type kept with its answers",
         {{"type", "t4"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"answers", {{"x", {{"y", Json::array()}}}}}},
         2026,
         {{"type", "t4"}, {"questionnaireVersion", 1}, {"answers", {{"x", {{"y", Json::array()}}}}}}},
        {"answers outside the scale and under other keys",
         {{"type", "t3"}, {"studentId", "s1"}, {"date", "2026-10-01"},
          {"answers", {{"t3a1", {{"effect", "4"}}}, {"t3a2", {{"effect", " none "}, {"note", 5}}},
                       {"t3a3", Json::array({"0"})}, {"a1", {{"effect", "0"}}}}}},
         2026,
         {{"answers", {{"t3a2", {{"effect", "none"}, {"note", "5"}}}}}}},
        {"answers in item order, support alone kept, empty level dropped",
         {{"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"},
          {"answers", {{"a2", {{"support", "erinn"}}}, {"a1", {{"score", "1"}}}, {"a3", {{"support", ""}, {"note", " "}}}}}},
         2026,
         {{"answers", {{"a1", {{"score", "1"}, {"support", ""}, {"note", ""}}},
                       {"a2", {{"score", ""}, {"support", "erinn"}, {"note", ""}}}}}}},
        {"T2 fields",
         {{"type", "t2"}, {"studentId", "s1"}, {"date", "2026-10-01"},
          {"answers", {{"t2-1", {{"importance", "w1"}, {"ability", "k9"}}}, {"t2-2", nullptr}}}},
         2026,
         {{"answers", {{"t2-1", {{"importance", "w1"}, {"ability", ""}, {"note", ""}}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = normalizedEntry(c.raw, options(c.year));
        // Dropped records have to leave the loop here, as the lines below read the entry.
        if (c.expected.is_null()) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        ASSERT_TRUE(entry.has_value());
        // Only the fields named in the row are compared, which keeps a case limited to what it is
        // about.
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ((*entry)[key], value) << key;
        // A normalised entry is its own normal form.
        EXPECT_EQ(normalizedEntry(*entry, options(c.year)), entry);
    }
}

TEST(ObservationState, IdsOrderActivePersonAndIdempotence) {
    // The second "a" repeats an id, the t3 record has none, and the record with only a type will
    // be dropped.
    Json raw = {{"activeStudentId", " s2 "},
                {"entries",
                 {t1("a", "s1", "2026-10-01"),
                  t1("b", "s2", "2026-02-30"),
                  {{"id", "a"}, {"type", "t1"}, {"studentId", "s1"}, {"date", "2026-11-01"}},
                  t1("c", "s1", "2026-10-01"),
                  {{"type", "t3"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"updatedAt", "2026-12-01T00:00:00.000Z"}},
                  {{"type", "t1"}},
                  t1("d", "s2", "2026-10-01")}}};
    // Missing ids are filled before repeated ones are resolved: the t3 record gets number 1
    // although the second "a" stands before it and gets number 2 as a suffix. The first "a" keeps
    // its id. Among the entries of 1 October, a, c and d precede the t3 record because they are
    // stamped with fixtures::NOW, which is later than its own updatedAt.
    Json state = normalizedState(raw);
    EXPECT_EQ(state["version"], 1);
    EXPECT_EQ(state["activeStudentId"], "s2");
    // Newest date first, then the last save; equal entries keep their stored order; invalid dates last.
    EXPECT_EQ(idsOf(state["entries"]),
              Texts({"a-00000000-0000-4000-8000-000000000002", "a", "c", "d", FIRST_UUID, "b"}));
    // All ids are unique after the first run, so the second draws none and the order stays as it
    // is.
    EXPECT_EQ(normalizedState(state), state);

    // If the entries are no list, the whole state is replaced by the empty one, and the stored
    // active person is lost with it.
    EXPECT_EQ(normalizedState({{"activeStudentId", "s1"}, {"entries", 3}}), createEmptyObservationsState());
    EXPECT_EQ(normalizedState("kaputt"), createEmptyObservationsState());
}

TEST(ObservationState, ForTheProfileTheActivePersonIsAnOption) {
    // A person can be chosen if they are in the master data or still have entries. If neither
    // holds, the first child takes over.
    struct Case {
        Json active;
        Json entries;
        std::string expected;
    } cases[] = {
        {"s2", Json::array(), "s2"},                                // a child without any observation
        {"weg", Json::array(), "s1"},                               // no option: the first child
        {"weg", Json::array({t1("x", "weg", "2026-10-01")}), "weg"},  // left master data but has entries
        {nullptr, Json::array(), "s1"},
    };
    for (const auto& c : cases) {
        SequentialIdSource ids;
        Json state = normalizeObservationsForProfile({{"activeStudentId", c.active}, {"entries", c.entries}}, students(),
                                                     2026, ids, fixtures::NOW);
        EXPECT_EQ(state["activeStudentId"], c.expected) << c.active;
    }
    SequentialIdSource ids;
    // Without children and entries there is nobody to fall back on, so the active id is empty and
    // not null.
    EXPECT_EQ(normalizeObservationsForProfile(nullptr, Json::array(), 2026, ids, fixtures::NOW)["activeStudentId"], "");
}

TEST(ObservationFigures, CompletionAndSummary) {
    // Completion and summary follow different rules. The t2 entry counts one complete answer,
    // since t2-2 lacks its ability, but the summary still counts both w1 choices. "na" and "none"
    // are answers like the others. The summary is flat for t1 and t3, while t2 has one group per
    // scale. An unsupported entry gives 0 of 0 and an empty summary, so code that computes a share
    // has to expect a total of zero.
    struct Case {
        const char* what;
        Json entry;
        Json completion;
        Json summary;
    } cases[] = {
        {"T1: only the score counts",
         {{"type", "t1"},
          {"answers", {{"a1", {{"score", "2"}}}, {"a2", {{"score", "na"}}}, {"a3", {{"support", "anltg"}, {"note", "x"}}}}}},
         {{"answered", 2}, {"total", 15}},
         {{"2", 1}, {"1", 0}, {"0", 0}, {"na", 1}}},
        {"T2: both answers needed",
         {{"type", "t2"},
          {"answers", {{"t2-1", {{"importance", "w1"}, {"ability", "k2"}}}, {"t2-2", {{"importance", "w1"}}}}}},
         {{"answered", 1}, {"total", 14}},
         {{"importance", {{"w1", 2}, {"w2", 0}, {"w3", 0}, {"w4", 0}}},
          {"ability", {{"k1", 0}, {"k2", 1}, {"k3", 0}, {"k4", 0}}}}},
        {"T3 counts per effect",
         {{"type", "t3"},
          {"answers", {{"t3a1", {{"effect", "0"}}}, {"t3a2", {{"effect", "0"}}}, {"t3a3", {{"effect", "none"}}}}}},
         {{"answered", 3}, {"total", 23}},
         {{"0", 2}, {"1", 0}, {"2", 0}, {"3", 0}, {"none", 1}, {"na", 0}}},
        {"unknown type", {{"type", "t4"}, {"answers", {{"a1", {{"score", "2"}}}}}}, {{"answered", 0}, {"total", 0}},
         Json::object()},
        {"newer version",
         {{"type", "t1"}, {"questionnaireVersion", 2}, {"answers", {{"a1", {{"score", "2"}}}}}},
         {{"answered", 0}, {"total", 0}},
         Json::object()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(observationCompletion(c.entry), c.completion) << c.what;
        EXPECT_EQ(summarizeObservationEntry(c.entry), c.summary) << c.what;
    }
}

TEST(ObservationFigures, LatestEntry) {
    // "bad" has the latest date for s1 but is marked invalid. "first" and "second" agree in date
    // and save time. "later save" has no updatedAt and is ranked by its createdAt.
    Json entries = {
        {{"id", "old"}, {"type", "t1"}, {"studentId", "s1"}, {"date", "2026-09-01"}, {"dateStatus", "valid"}},
        {{"id", "bad"}, {"type", "t1"}, {"studentId", "s1"}, {"date", "2026-12-31"}, {"dateStatus", "invalid"}},
        {{"id", "first"}, {"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"dateStatus", "valid"},
         {"updatedAt", "2026-10-01T08:00:00.000Z"}},
        {{"id", "second"}, {"type", "t1"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"dateStatus", "valid"},
         {"updatedAt", "2026-10-01T08:00:00.000Z"}},
        {{"id", "later save"}, {"type", "t2"}, {"studentId", "s1"}, {"date", "2026-10-01"}, {"dateStatus", "valid"},
         {"createdAt", "2026-10-02T08:00:00.000Z"}},
        {{"id", "other child"}, {"type", "t1"}, {"studentId", "s2"}, {"date", "2026-11-01"}, {"dateStatus", "valid"}},
    };
    // An empty type or person means no restriction. For t1 and s1 the tie goes to the entry stored
    // first; without a type, "later save" wins on the same date through its later stamp.
    struct Case {
        std::string type, person;
        Json id;
    } cases[] = {
        {"t1", "s1", "first"}, {"", "s1", "later save"}, {"", "", "other child"}, {"t3", "", nullptr}, {"t1", "s9", nullptr},
    };
    for (const auto& c : cases) {
        Json latest = latestObservation(entries, c.type, c.person);
        EXPECT_EQ(latest.is_null() ? Json(nullptr) : latest["id"], c.id) << c.type << "/" << c.person;
    }
    // An invalid date is not used even as a last resort.
    EXPECT_TRUE(latestObservation(Json::array({entries[1]}), "", "").is_null());
    // A negative result puts the first argument in front, here the newer date.
    EXPECT_LT(compareObservationEntriesByDateDesc(entries[2], entries[0]), 0);
    // The invalid entry goes behind the older one although its date text is later, so validity is
    // compared before the date.
    EXPECT_GT(compareObservationEntriesByDateDesc(entries[1], entries[0]), 0);
    // Zero leaves the order of the two open, so keeping the stored order depends on a sort that is
    // stable.
    EXPECT_EQ(compareObservationEntriesByDateDesc(entries[2], entries[3]), 0);
}

TEST(ObservationFigures, ContentTest) {
    // Arrays and objects are searched to any depth shown here. Blank text, null and empty
    // containers are no content, but 0 and false are, because they can be real answers; a plain
    // truth test would lose them.
    struct Case {
        Json answers;
        bool content;
    } cases[] = {
        {Json::object(), false},
        {{{"a1", {{"score", ""}, {"note", "  "}}}}, false},
        {{{"a1", {{"x", nullptr}, {"y", Json::array({"", Json::object()})}}}}, false},
        {{{"a1", {{"note", " x "}}}}, true},
        {{{"a1", {{"n", 0}}}}, true},
        {{{"a1", {{"b", false}}}}, true},
        {{{"a1", Json::array({Json::array({"y"})})}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(observationHasContent({{"answers", c.answers}}), c.content) << c.answers;
    EXPECT_FALSE(observationHasContent(Json::object()));
}

TEST(ObservationPersons, OptionsAndLabels) {
    // "gone" appears with two different names, and "named later" has a name only in the second
    // entry. These records separate the rule for the options from the rule for a single label.
    Json entries = {
        {{"studentId", "gone"}, {"studentNameSnapshot", " Ben "}, {"schoolYearStart", 2026}},
        {{"studentId", "gone"}, {"studentNameSnapshot", "Benjamin"}, {"schoolYearStart", 2026}},
        {{"studentId", "s1"}, {"studentNameSnapshot", "Mia"}, {"schoolYearStart", 2026}},
        {{"studentId", "earlier"}, {"studentNameSnapshot", "Cem"}, {"schoolYearStart", 2025}},
        {{"studentId", "nameless"}, {"schoolYearStart", 2026}},
        {{"studentId", "named later"}, {"schoolYearStart", 2025}},
        {{"studentId", "named later"}, {"studentNameSnapshot", "Dana"}, {"schoolYearStart", 2025}},
    };
    // A child with a blank id cannot be chosen and is left out, while one without a name stays and
    // is called "Kind".
    Json master = {{{"id", "s1"}, {"name", " Mia "}}, {{"id", " "}, {"name", "ohne Id"}}, {{"id", "s2"}, {"name", ""}}};
    // The children of the master data come first, then former persons in the order of their first
    // entry. For "gone" the first snapshot "Ben" is used, not "Benjamin". Persons with entries
    // only in 2025 are missing because the options are limited to 2026.
    Json expected = {
        {{"id", "s1"}, {"label", "Mia"}, {"inactive", false}},
        {{"id", "s2"}, {"label", "Kind"}, {"inactive", false}},
        {{"id", "gone"}, {"label", "Ben - nicht mehr in Stammdaten"}, {"inactive", true}},
        {{"id", "nameless"}, {"label", "Nicht mehr zugeordnete Person"}, {"inactive", true}},
    };
    EXPECT_EQ(observationStudentOptions(entries, master, 2026), expected);
    // Without a school year every person with entries is offered.
    Json all = observationStudentOptions(entries, master);
    // Six are the two children plus gone, earlier, nameless and named later, so index 3 is
    // "earlier" and index 5 "named later".
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[3]["label"], "Cem - nicht mehr in Stammdaten");
    // The option names the person by their first entry; the label looks further for a name.
    EXPECT_EQ(all[5]["label"], "Nicht mehr zugeordnete Person");
    EXPECT_EQ(observationStudentLabel("named later", entries, master), "Dana - nicht mehr in Stammdaten");

    // The current name in the master data is used before any snapshot.
    EXPECT_EQ(observationStudentLabel("s1", entries, master), "Mia");
    EXPECT_EQ(observationStudentLabel("s2", entries, master), "Kind");
    EXPECT_EQ(observationStudentLabel("gone", entries, master), "Ben - nicht mehr in Stammdaten");
    // The label takes no school year, so a person with entries only in 2025 is still named.
    EXPECT_EQ(observationStudentLabel("earlier", entries, master), "Cem - nicht mehr in Stammdaten");
    // An id that neither the children nor the entries know gets the neutral text instead of an
    // empty one.
    EXPECT_EQ(observationStudentLabel("nobody", entries, master), "Nicht mehr zugeordnete Person");
}

}  // namespace
}  // namespace arvelo
