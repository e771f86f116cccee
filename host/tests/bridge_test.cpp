#include <gtest/gtest.h>

#include <vector>

#include "bridge.hpp"

using namespace arvelo::host;
using nlohmann::json;

namespace {

// A window layer that records what the bridge asked of it.
struct RecordingLayer : WindowLayer {
    bool hasMain = true;
    std::optional<std::string> failure;
    std::vector<bool> calls;

    bool hasWindow(std::string_view label) const override { return hasMain && label == "main"; }
    std::optional<std::string> setFullscreen(std::string_view, bool enabled) override {
        calls.push_back(enabled);
        return failure;
    }
};

}  // namespace

TEST(Bridge, RefusesBadCallsWithoutRunning) {
    struct Case {
        const char* name;
        json args;
        const char* error;
    } cases[] = {
        {"open_file", json::object(), "command open_file not found"},
        {"set_student_fullscreen", json::object(),
         "invalid args `enabled` for command set_student_fullscreen: missing required key enabled"},
        {"set_student_fullscreen", json{{"enabled", "true"}},
         "invalid args `enabled` for command set_student_fullscreen: expected a boolean, got \"true\""},
        {"set_student_fullscreen", json{{"enabled", 1}},
         "invalid args `enabled` for command set_student_fullscreen: expected a boolean, got 1"},
        {"set_student_fullscreen", json{{"enabled", nullptr}},
         "invalid args `enabled` for command set_student_fullscreen: expected a boolean, got null"},
        {"set_student_fullscreen", json::array({true}),
         "invalid args for command set_student_fullscreen: expected an object with the key enabled"},
    };
    for (const auto& c : cases) {
        auto checked = checkCommand(c.name, c.args);
        EXPECT_FALSE(checked.action.has_value()) << c.name << ' ' << c.args;
        EXPECT_EQ(checked.error, c.error);
    }
}

TEST(Bridge, RunsTheWindowChangeWithTheGivenState) {
    RecordingLayer layer;
    for (bool enabled : {true, false, false}) {
        auto checked = checkCommand("set_student_fullscreen", json{{"enabled", enabled}});
        ASSERT_TRUE(checked.action.has_value());
        EXPECT_EQ((*checked.action)(layer), std::nullopt);
    }
    // Neither checked nor remembered: the same state twice is passed on twice.
    EXPECT_EQ(layer.calls, (std::vector<bool>{true, false, false}));
}

TEST(Bridge, ReportsMissingWindowAndLayerFailures) {
    RecordingLayer noWindow;
    noWindow.hasMain = false;
    auto checked = checkCommand("set_student_fullscreen", json{{"enabled", true}});
    ASSERT_TRUE(checked.action.has_value());
    EXPECT_EQ((*checked.action)(noWindow), "Hauptfenster nicht gefunden.");
    EXPECT_TRUE(noWindow.calls.empty());

    RecordingLayer refusing;
    refusing.failure = "full screen is not supported";
    EXPECT_EQ((*checked.action)(refusing), "full screen is not supported");
}

TEST(Bridge, ReadsThePageMessage) {
    EXPECT_TRUE(checkMessage(json{{"command", "set_student_fullscreen"}, {"args", {{"enabled", false}}}}).action);
    EXPECT_EQ(checkMessage(json{{"command", "nope"}}).error, "command nope not found");
    EXPECT_EQ(checkMessage(json{{"command", "set_student_fullscreen"}}).error,
              "invalid args `enabled` for command set_student_fullscreen: missing required key enabled");
    EXPECT_EQ(checkMessage(json("set_student_fullscreen")).error, "invalid bridge message: expected {command, args}");
}

TEST(Bridge, AnswersOnlyTheApplicationsOwnPage) {
    struct Case {
        const char* uri;
        bool own;
    } cases[] = {
        {"arvelo://app/index.html", true},
        {"arvelo://app/", true},
        {"arvelo://app.example.org/index.html", false},
        {"arvelo://other/index.html", false},
        {"about:blank", false},
        {"https://example.org/arvelo://app/", false},
        {"blob:arvelo://app/1234", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isApplicationPage(c.uri), c.own) << c.uri;
}
