/*
 * Checks the version text and the JSON request path: a request string goes into handleRequest with
 * a fixed day and instant, and the success flag and the whole response text are compared.
 * Malformed requests must come back as an error response, not as an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "arvelo/version.hpp"
#include "dispatch.hpp"

TEST(Version, CoreVersionIsTheProductVersion) {
    EXPECT_EQ(arvelo::coreVersion(), arvelo::APP_VERSION);
    EXPECT_TRUE(std::regex_match(arvelo::coreVersion(), std::regex(R"(\d+\.\d+\.\d+)"))) << arvelo::coreVersion();
}

TEST(Dispatch, AnswersThroughTheTable) {
    using arvelo::bindings::handleRequest;
    const arvelo::bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z"};
    const std::string version = R"({"ok":true,"result":")" + std::string(arvelo::APP_VERSION) + R"("})";
    struct Case {
        const char* request;
        bool ok;
        std::string response;
    } cases[] = {
        {R"j({"op":"coreVersion","args":[]})j", true, version},
        {R"j({"op":"coreVersion"})j", true, version},
        {R"j({"op":"coreVersion","args":[],"today":5})j", false, R"j({"ok":false,"error":"\"today\" muss ein Datum der Form JJJJ-MM-TT sein"})j"},
        {R"j({"args":[]})j", false, R"j({"ok":false,"error":"Anfrage ohne Operation (\"op\")"})j"},
        {R"j([1,2])j", false, R"j({"ok":false,"error":"Anfrage muss ein JSON-Objekt sein"})j"},
        {"", false, R"j({"ok":false,"error":"Anfrage ist kein gültiges JSON"})j"},
    };
    for (const auto& c : cases) {
        auto response = handleRequest(c.request, clock);
        EXPECT_EQ(response.ok, c.ok) << c.request;
        // The comparison covers the full text, so key order, spacing and the escaped quotes inside
        // error messages are part of what callers can rely on.
        EXPECT_EQ(response.text, c.response) << c.request;
    }
    auto names = arvelo::bindings::operationNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "coreVersion"), names.end());
    // Adding an operation must keep the name list sorted, not just complete.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}
