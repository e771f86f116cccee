/*
 * Sends JSON text through the request boundary and checks the JSON that comes back, which carries
 * ok and either a result or an error. A HeldState keeps one record between calls: load sets it,
 * handle lends it to an operation on withState and stores the answer on adopt, update patches it
 * by path, and text prints it, or "null" when nothing is held. The fixture keeps its own copy of
 * the loaded record, and comparing dumps reveals a lost or altered one. The later tests cover
 * refused requests and match the generated TypeScript and sample answers with the declared types.
 */
#include <gtest/gtest.h>

#include "arvelo/version.hpp"

#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "api_shapes.hpp"
#include "dispatch.hpp"
#include "fixtures.hpp"

namespace {

using arvelo::bindings::HeldState;
using arvelo::bindings::json;

// Member order matters: clock stores the address of ids and the initialiser of record draws from
// it, so ids must be declared before both.
struct HeldStateTest : ::testing::Test {
    arvelo::SequentialIdSource ids;
    arvelo::bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z", &ids};
    HeldState held;
    json record = arvelo::normalizeState(arvelo::createDefaultState(ids), ids, arvelo::fixtures::NOW);

    // A fatal failure here makes gtest skip the test body, so no test runs against an empty
    // holder.
    void SetUp() override { ASSERT_TRUE(held.load(record.dump()).ok); }

    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failure the test goes on, and an error object without "result" yields JSON null.
    json result(const std::string& request) {
        auto response = held.handle(request, clock);
        EXPECT_TRUE(response.ok) << response.text;
        return json::parse(response.text)["result"];
    }
    // The counterpart of result: it demands a refusal and gives an empty string when the response
    // has no error text.
    std::string error(const std::string& request) {
        auto response = held.handle(request, clock);
        EXPECT_FALSE(response.ok) << response.text;
        return json::parse(response.text).value("error", "");
    }
};

TEST_F(HeldStateTest, ACallWithTheHeldRecordAnswersAsOneThatSendsIt) {
    // The sent form carries the record as its first argument. The held form leaves it out of args,
    // and withState puts it back in that place.
    json sent = {{"op", "computeMonth"}, {"args", {record, "oktober"}}};
    EXPECT_EQ(result(R"({"op":"computeMonth","withState":true,"args":["oktober"]})"), result(sent.dump()));
    EXPECT_EQ(held.text(), record.dump());  // lent, not consumed
}

TEST_F(HeldStateTest, TheHeldRecordCanTakeAnyPlaceAmongTheArguments) {
    // The record is the second parameter here, so withState is its zero-based place, 1, instead of
    // true.
    json sent = {{"op", "hasVacationCalendarForSchoolYear"}, {"args", {2033, record}}};
    EXPECT_EQ(result(R"({"op":"hasVacationCalendarForSchoolYear","withState":1,"args":[2033]})"), result(sent.dump()));
    // Comparing the two forms would also pass if both were wrong in the same way, so one answer is
    // pinned outright.
    EXPECT_EQ(result(R"({"op":"hasVacationCalendarForSchoolYear","withState":1,"args":[2026]})"), true);
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(HeldStateTest, TheHeldRecordComesBackWhenTheCallIsRefused) {
    // The lent record counts as an argument. That is why empty args are reported as 1 received,
    // and why the 7 at the head of args is called argument 2.
    EXPECT_EQ(error(R"({"op":"computeMonth","withState":true,"args":[]})"),
              "computeMonth erwartet 2 Argument(e), erhalten 1");
    EXPECT_EQ(error(R"({"op":"computeMonth","withState":true,"args":[7]})"),
              "computeMonth: Argument 2 muss ein Text sein");
    EXPECT_EQ(held.text(), record.dump());
}

TEST_F(HeldStateTest, AnAdoptedResultReplacesTheHeldRecord) {
    // With adopt the answer is both returned and kept, so the caller and the holder have the same
    // record without a second load.
    json switched = result(R"({"op":"switchSchoolYear","withState":true,"adopt":true,"args":[2027]})");
    EXPECT_EQ(switched["schoolYearStart"], 2027);
    EXPECT_EQ(held.text(), switched.dump());

    // The answer of monthSequence is no record. Adoption is refused, and the record adopted before
    // stays in place.
    EXPECT_EQ(error(R"({"op":"monthSequence","adopt":true})"), "monthSequence ergibt keinen Zustand");
    EXPECT_EQ(held.text(), switched.dump());

    // Adoption does not depend on lending: this record arrives as a plain argument and still
    // replaces the held one.
    json loaded = result(json{{"op", "loadStoredState"}, {"adopt", true}, {"args", {record}}}.dump());
    EXPECT_EQ(held.text(), loaded.dump());
}

TEST_F(HeldStateTest, WithoutAHeldRecordNothingIsLent) {
    // A separate holder is needed because SetUp has already loaded the fixture's own.
    HeldState empty;
    EXPECT_EQ(json::parse(empty.handle(R"({"op":"computeMonth","withState":true,"args":["oktober"]})", clock).text),
              json({{"ok", false}, {"error", "Kein Zustand geladen"}}));
    EXPECT_EQ(empty.text(), "null");
    // Even an empty change list is refused when there is no record to apply it to.
    EXPECT_FALSE(empty.update("[]").ok);
    // The free function has no holder behind it, so adopt is an error there and not silently
    // ignored.
    EXPECT_EQ(json::parse(arvelo::bindings::handleRequest(R"({"op":"normalizeState","adopt":true,"args":[{}]})", clock).text)["error"],
              "Hier wird kein Zustand gehalten");
    // Only a JSON object is accepted as a record. A list, a number, broken text and empty text are
    // refused, and the holder stays empty.
    for (const char* text : {"[]", "5", "{", ""}) EXPECT_FALSE(empty.load(text).ok) << text;
    EXPECT_EQ(empty.text(), "null");
}

TEST_F(HeldStateTest, ChangesApplyInOrder) {
    struct Case {
        const char* changes;
        const char* check;  // JSON pointer into the record
        json expected;
    } cases[] = {
        {R"([{"path":["profile","firstName"],"value":"Alex"}])", "/profile/firstName", "Alex"},
        {R"([{"path":["entries","oktober"],"value":[{"id":"e1"}]},{"path":["entries","oktober",1],"value":{"id":"e2"}}])",
         "/entries/oktober", json::parse(R"([{"id":"e1"},{"id":"e2"}])")},
        {R"([{"path":["entries","oktober",0],"remove":true}])", "/entries/oktober", json::parse(R"([{"id":"e2"}])")},
        {R"([{"path":["entries","oktober",0,"note"],"value":"x"}])", "/entries/oktober/0/note", "x"},
        {R"([{"path":["monthSettings","maerz","closed"],"value":true}])", "/monthSettings/maerz", json{{"closed", true}}},
        {R"([{"path":["entries","juni",0],"remove":true}])", "/entries/oktober/0/note", "x"},  // nothing to remove
        {R"([{"path":["monthSettings","maerz"],"remove":true},{"path":["nothing"],"remove":true}])", "/monthSettings",
         json::object()},
    };
    // The rows share one holder and build on each other, so their order matters. Setting index 1
    // of a one-item list appends; removing index 0 then moves e2 to the front, where the next row
    // writes its note. Setting "closed" creates the absent "maerz" object on the way, and removing
    // something absent succeeds.
    for (const auto& c : cases) {
        auto response = held.update(c.changes);
        // ASSERT stops at the first failing row, since the rows after it would start from the
        // wrong record.
        ASSERT_TRUE(response.ok) << c.changes << response.text;
        EXPECT_EQ(json::parse(held.text()).at(json::json_pointer(c.check)), c.expected) << c.changes;
    }
}

TEST_F(HeldStateTest, AMalformedChangeListChangesNothing) {
    // A list is taken whole or not at all: the fourth one opens with a valid change, but its
    // second item has neither value nor remove, so the first must leave no trace. The others use a
    // path given as text, a negative index, an item that is no object, and no list at all.
    for (const char* changes : {R"({"path":[]})", R"([{"path":"profile","value":1}])", R"([{"path":["a",-1],"value":1}])",
                                R"([{"path":["profile","firstName"],"value":"A"},{"path":["x"]}])", "[1]"}) {
        EXPECT_FALSE(held.update(changes).ok) << changes;
        EXPECT_EQ(held.text(), record.dump()) << changes;
    }
}

TEST_F(HeldStateTest, AChangeThatDoesNotFitDropsTheRecordRatherThanDrift) {
    // This change is well formed, but index 5 lies beyond the place where a value could be
    // appended. Unlike a malformed list, it costs the holder its record, and the record has to be
    // loaded again before withState works.
    EXPECT_EQ(json::parse(held.update(R"([{"path":["enabledSchoolYears",5],"value":2030}])").text)["error"],
              "Änderung passt nicht zum gehaltenen Zustand: [\"enabledSchoolYears\",5]");
    EXPECT_EQ(held.text(), "null");
    EXPECT_EQ(error(R"({"op":"computeMonth","withState":true,"args":["oktober"]})"), "Kein Zustand geladen");
}

TEST_F(HeldStateTest, ABatchAnswersEachCallInOrder) {
    // An unknown operation answers with its own error in its place, and the calls after it still
    // run. The outer ok stays true, so a caller has to check each answer.
    json answers = json::parse(held.handle(R"({"calls":[
        {"op":"coreVersion"},
        {"op":"noSuchOperation"},
        {"op":"scheduleHoursForDate","withState":true,"args":["2026-10-05"]},
        {"op":"computeMonth","withState":true,"args":["oktober"]}]})", clock).text);
    ASSERT_TRUE(answers["ok"]);
    const json& results = answers["result"];
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], json({{"ok", true}, {"result", arvelo::APP_VERSION}}));
    EXPECT_EQ(results[1], json({{"ok", false}, {"error", "Unbekannte Operation: noSuchOperation"}}));
    // A call in a batch must answer exactly as the same call sent alone.
    EXPECT_EQ(results[2]["result"], result(R"({"op":"scheduleHoursForDate","withState":true,"args":["2026-10-05"]})"));
    EXPECT_EQ(results[3]["result"], result(R"({"op":"computeMonth","withState":true,"args":["oktober"]})"));
    EXPECT_EQ(error(R"({"calls":{}})"), "\"calls\" muss eine Liste sein");
}

}  // namespace

// The boundary holds against what outside input can do: nesting that would exhaust the stack, a malformed
// clock, and a failure inside an operation.
namespace {

// Throws from inside an operation, in order to reach the path that turns exceptions into error
// responses.
struct FailingIds : arvelo::IdSource {
    std::string newUuid() override { throw std::runtime_error("Zufallsquelle nicht verfügbar"); }
};

// Builds valid JSON of exactly the given depth; nested(2) is [[]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(DispatchBoundary, RefusesWhatWouldBreakTheEngineAndStaysUsable) {
    // The null id source is enough because these requests only ask for coreVersion, which creates
    // no ids.
    arvelo::bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z", nullptr};
    struct Case {
        std::string request;
        std::string error;  // empty: answered
    } cases[] = {
        {R"({"op":"coreVersion","args":[],"x":)" + nested(200) + "}", ""},
        {R"({"op":"coreVersion","args":[],"x":)" + nested(257) + "}", "Anfrage ist zu tief verschachtelt (höchstens 256 Ebenen)"},
        {R"({"op":"coreVersion","args":[)" + nested(20000) + "]}", "Anfrage ist zu tief verschachtelt (höchstens 256 Ebenen)"},
        {R"({"op":"coreVersion","args":[],"today":"2026-13-45"})", "\"today\" muss ein Datum der Form JJJJ-MM-TT sein"},
        {R"({"op":"coreVersion","args":[],"today":20261005})", "\"today\" muss ein Datum der Form JJJJ-MM-TT sein"},
        {R"({"op":"coreVersion","args":[],"now":"gestern"})", "\"now\" muss ein Zeitpunkt nach ISO 8601 sein (JJJJ-MM-TTThh:mm:ss.sssZ)"},
        {R"({"op":"coreVersion","args":[],"today":"2026-10-05","now":"2026-10-05T08:00:00.000Z"})", ""},
    };
    // 200 levels pass while 257 and 20000 are refused, whether they sit inside args or under
    // another key. A bad "today" or "now" is refused too, although the operation itself would not
    // fail on it.
    for (const auto& c : cases) {
        auto response = arvelo::bindings::handleRequest(c.request, clock);
        // Cutting the request to 80 characters keeps tens of thousands of brackets out of a
        // failure message.
        EXPECT_EQ(response.ok, c.error.empty()) << c.request.substr(0, 80);
        if (!c.error.empty()) {
            EXPECT_EQ(json::parse(response.text)["error"], c.error);
        }
    }

    // A failure inside an operation answers that call; the held record and later calls are unharmed.
    FailingIds failing;
    // Differs from clock only in its id source, so the failure below can come only from drawing an
    // id.
    arvelo::bindings::RequestContext broken{"2026-10-05", "2026-10-05T08:00:00.000Z", &failing};
    HeldState held;
    // A partial record loads and is kept as given, without defaults being filled in; the text
    // comparison below relies on that.
    ASSERT_TRUE(held.load(R"({"schoolYearStart":2026})").ok);
    auto failed = held.handle(R"({"op":"createDefaultState","args":[]})", broken);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(json::parse(failed.text)["error"], "createDefaultState ist fehlgeschlagen: Zufallsquelle nicht verfügbar");
    EXPECT_EQ(held.text(), R"({"schoolYearStart":2026})");
    EXPECT_TRUE(held.handle(R"({"op":"coreVersion","args":[]})", clock).ok);
}

TEST(EngineApi, EveryOperationIsDeclaredAndTypedForThePage) {
    const std::string api = arvelo::bindings::apiTypeScript();
    for (const auto& [name, operation] : arvelo::bindings::operations()) {
        EXPECT_TRUE(operation.declared) << name;
        // The line break and two spaces tie the match to the start of a property, so a name that
        // merely ends another name does not count.
        EXPECT_NE(api.find("\n  " + name + ": ("), std::string::npos) << name;
    }
    // A parameter that is the record is lent by the engine, at its place, and never sent by the page.
    for (const char* typed : {
             R"(  monthViewFigures: (monthKey: string): Call<MonthViewFigures> => call("monthViewFigures", [monthKey], true),)",
             R"(  hasVacationCalendarForSchoolYear: (year: number | string): Call<boolean> => call("hasVacationCalendarForSchoolYear", [year], 1),)",
             R"(  loadStoredState: (record: unknown): Call<StateRecord> => call("loadStoredState", [record]),)",
         }) {
        // The last argument of call says where the engine inserts its record: true for the front,
        // 1 for the second place. loadStoredState has none, because it receives its record from
        // the caller.
        EXPECT_NE(api.find(typed), std::string::npos) << typed;
    }
    // Stored data keeps keys the engine does not know; the engine's own figures name all of theirs.
    const auto entry = api.find("export interface Entry {");
    ASSERT_NE(entry, std::string::npos);
    // The first line break followed by a brace closes the interface, so the index signature must
    // stand before it. If it were absent, npos would be the larger value and the check would fail.
    EXPECT_LT(api.find("  [key: string]: unknown;", entry), api.find("\n}", entry));
    const auto figures = api.find("export interface MonthViewFigures {");
    ASSERT_NE(figures, std::string::npos);
    // The reverse check: npos is the largest value, so this also passes when no index signature
    // follows at all.
    EXPECT_GT(api.find("[key: string]", figures), api.find("\n}", figures));
}

TEST(EngineApi, AnswersAreHeldAgainstTheirDeclarations) {
    using namespace arvelo::bindings::api;
    // object refuses fields it does not declare, while openObject lets them through; both still
    // insist on required fields.
    const TypeRef line = object({{"text", text()}, optional("strong", boolean())});
    const TypeRef stored = openObject({{"id", text()}});
    struct Case {
        const char* name;
        TypeRef type;
        const char* value;
        const char* mismatch;  // "" when the value fits
    } cases[] = {
        {"fits", line, R"({"text": "a", "strong": true})", ""},
        {"optional field left out", line, R"({"text": "a"})", ""},
        {"field missing", line, R"({"strong": true})", "text: fehlt"},
        {"field not declared", line, R"({"text": "a", "shown": 1})", "shown: nicht deklariert"},
        {"wrong type deep in a list", list(line), R"([{"text": "a"}, {"text": 5}])", "[1].text: Text erwartet"},
        {"stored data keeps unknown keys", stored, R"({"id": "e1", "legacy": 1})", ""},
        {"stored data still needs its fields", stored, R"({"legacy": 1})", "id: fehlt"},
        {"tuple of its length", tuple({text(), text()}), R"(["a", "b"])", ""},
        {"tuple too short", tuple({text(), text()}), R"(["a"])", "Antwort: Liste aus 2 Werten erwartet"},
        {"literal outside its set", oneOf({literal("add"), literal("ask")}), R"("replace")", "Antwort: \"add\" erwartet"},
        {"maybe null", maybe(number()), "null", ""},
        {"map values", map(boolean()), R"({"a": true, "b": 1})", "[\"b\"]: Wahrheitswert erwartet"},
        {"named shape", named("CellLine"), R"({"text": "a", "highlight": "ja"})", "highlight: Wahrheitswert erwartet"},
    };
    // The table refers to this shape by name only, so the declaration must exist before mismatch
    // looks it up in the loop.
    cellLineType();  // declares CellLine
    for (const auto& c : cases) {
        // The message begins with the path to the fault: an index and field such as [1].text, a
        // quoted key for a map, or "Antwort" for the value itself. A value outside a oneOf is
        // reported against the first alternative.
        EXPECT_EQ(mismatch(json::parse(c.value), c.type).value_or(""), c.mismatch) << c.name;
    }
}
