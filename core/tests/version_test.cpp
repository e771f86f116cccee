#include <gtest/gtest.h>

#include <algorithm>

#include "arvelo/version.hpp"
#include "dispatch.hpp"

TEST(Version, CoreVersionIsTheProductVersion) {
    EXPECT_EQ(arvelo::coreVersion(), "0.1.29");
}

TEST(Dispatch, AnswersThroughTheTable) {
    using arvelo::bindings::handleRequest;
    const arvelo::bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z"};
    struct Case {
        const char* request;
        bool ok;
        const char* response;
    } cases[] = {
        {R"j({"op":"coreVersion","args":[]})j", true, R"j({"ok":true,"result":"0.1.29"})j"},
        {R"j({"op":"coreVersion"})j", true, R"j({"ok":true,"result":"0.1.29"})j"},
        {R"j({"op":"coreVersion","args":[],"today":5})j", false, R"j({"ok":false,"error":"\"today\" muss ein Datum der Form JJJJ-MM-TT sein"})j"},
        {R"j({"args":[]})j", false, R"j({"ok":false,"error":"Anfrage ohne Operation (\"op\")"})j"},
        {R"j([1,2])j", false, R"j({"ok":false,"error":"Anfrage muss ein JSON-Objekt sein"})j"},
        {"", false, R"j({"ok":false,"error":"Anfrage ist kein gültiges JSON"})j"},
    };
    for (const auto& c : cases) {
        auto response = handleRequest(c.request, clock);
        EXPECT_EQ(response.ok, c.ok) << c.request;
        EXPECT_EQ(response.text, c.response) << c.request;
    }
    auto names = arvelo::bindings::operationNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "coreVersion"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}
