/*
 * Holds the hand-written JSON reader and writer to the behaviour of Json::parse and Json::dump.
 * Each text or value goes through both routes and the results are compared, so expected output is
 * seldom spelled out. Comparing dumped text matters because it also shows member order and number
 * form.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "arvelo/ids.hpp"
#include "arvelo/json_text.hpp"
#include "arvelo/state.hpp"
#include "fixtures.hpp"

using arvelo::Json;
using arvelo::parseJsonText;

TEST(JsonText, ReadsWhatJsonParseReadsInTheSameOrder) {
    std::string manyKeys = "{";
    // Counts down from k40 to k1, so the members arrive neither in ascending nor in alphabetical
    // order; the last one, k1, gets no comma.
    for (int i = 40; i > 0; --i) manyKeys += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i > 1 ? "," : "");
    manyKeys += "}";
    const char* texts[] = {
        "null", "true", "0", "-17", "18446744073709551615", "1.5e-3", "\"a\\u00e4\\n\"", "[]", "{}",
        R"({"z":1,"a":{"y":[1,{"b":null,"a":false}],"x":"t"},"m":[[],[{}]]})",
        R"({"a":1,"b":2,"a":3})",                       // the last duplicate wins at the first key's place
        R"({"a":{"x":1,"x":{"y":2}},"b":[{"c":1,"c":2}]})",  // duplicates nested
        R"(  {"ä":"ö"}  )",
    };
    for (const char* text : texts) {
        auto parsed = parseJsonText(text);
        ASSERT_TRUE(parsed) << text;
        Json expected = Json::parse(text);
        EXPECT_EQ(*parsed, expected) << text;
        // Equality alone treats 1 and 1.0 as the same value; the dumped text tells them apart.
        EXPECT_EQ(parsed->dump(), expected.dump()) << text;
    }
    auto many = parseJsonText(manyKeys + manyKeys.substr(0, 0));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->dump(), Json::parse(manyKeys).dump());
    // Cuts the closing brace and appends k7 again as member 41, far from its first place at
    // position 34.
    std::string duplicated = manyKeys.substr(0, manyKeys.size() - 1) + ",\"k7\":\"last\"}";
    EXPECT_EQ(parseJsonText(duplicated)->dump(), Json::parse(duplicated).dump());
}

TEST(JsonText, RefusesWhatIsNotOneJsonValue) {
    for (const char* text : {"", " ", "{", "[1,]", "1 2", R"({"a" 1})", "{'a':1}", "tru", "[1]x", "\"\\x\""}) {
        EXPECT_FALSE(parseJsonText(text)) << text;
    }
}

TEST(JsonText, AStateRecordSurvivesTheRoundTrip) {
    arvelo::SequentialIdSource ids;
    Json state = arvelo::normalizeState(arvelo::createDefaultState(ids), ids, arvelo::fixtures::NOW);
    // Added after normalising, with 2027 before 2026, so that reordered keys would show in the
    // text.
    state["zUnknownKey"] = {{"2027", 1}, {"2026", 2}};
    auto parsed = parseJsonText(state.dump());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dump(), state.dump());
}

TEST(JsonText, WritesTheBytesJsonDumpWrites) {
    // The default error handler throws on ill-formed UTF-8; replace writes U+FFFD instead, which
    // gives the bad strings below an expected text.
    auto dumped = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
    Json object = Json::object();
    object["zeta"] = 1;
    object["alpha"] = Json::array({Json::object(), Json::array(), nullptr, true, false});
    object["ä \"quoted\""] = "Grüße\\";
    // NaN and infinity have no JSON form and dump as null. The explicit length 8 keeps the zero
    // byte, where a plain C string would end after three characters.
    const Json values[] = {
        nullptr, true, false, 0, -17, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(), 0.0, -0.0, 1.0, 0.1, 1.5e-3, 1e21, 1e-7, 7.25,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        "", "plain", "Übung · 08:00–09:30 ✓ 🙂", std::string("nul\0byte", 8),
        "\b\t\n\f\r\"\\/\x01\x1f\x7f",
        // Ill-formed UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate, a code
        // point beyond U+10FFFF, a lead byte at the end.
        "a\x80z", "a\xC3", "\xC3(x", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5", "ok\xE2\x82",
        Json::array(), Json::object(), object, Json::array({object, Json::array({Json::array({1, "x"})})}),
    };
    for (const Json& value : values) EXPECT_EQ(arvelo::jsonText(value), dumped(value)) << dumped(value);

    // Text already in the buffer must stay in front of the appended value.
    std::string out = "prefix:";
    arvelo::appendJsonText(out, object);
    EXPECT_EQ(out, "prefix:" + dumped(object));
}

TEST(JsonText, WritesAStateRecordAsJsonDumpDoes) {
    arvelo::SequentialIdSource ids;
    Json state = arvelo::normalizeState(arvelo::createDefaultState(ids), ids, arvelo::fixtures::NOW);
    state["zUnknownKey"] = {{"2027", 1.5}, {"2026", "Notiz mit \"Zitat\"\n und Umlaut ä"}};
    EXPECT_EQ(arvelo::jsonText(state), state.dump());
}
