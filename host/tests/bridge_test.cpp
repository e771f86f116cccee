/*
 * Checks how calls from the page are vetted and then carried out, with no real window or disk
 * behind them. checkCommand, or checkMessage for a whole page message, turns a name and JSON
 * arguments into either an error text or an action, and it needs no layer to do so. The tests then
 * run that action on a RecordingLayer, which answers from preset fields and notes what it was
 * asked. An action returns its result directly, while an asyncAction reports through a callback
 * that runLater collects. The last test covers which page addresses count as the application's
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bridge.hpp"

using namespace arvelo::host;
using nlohmann::json;

namespace {

// A window layer that records what the bridge asked of it.
struct RecordingLayer : WindowLayer {
    bool hasMain = true;
    // Returned as it is by setFullscreen; nullopt stands for success, a text for the reason it
    // failed.
    std::optional<std::string> failure;
    std::vector<bool> calls;
    // What a PDF save answers, and the names it was asked for.
    std::pair<std::optional<std::string>, bool> pdfAnswer{std::nullopt, true};
    std::vector<std::string> pdfNames;

    bool hasWindow(std::string_view label) const override { return hasMain && label == "main"; }
    std::optional<std::string> setFullscreen(std::string_view, bool enabled) override {
        calls.push_back(enabled);
        return failure;
    }
    // Answers before it returns, which runLater depends on: its callback writes into a local
    // variable.
    void savePdf(const std::string& fileName, CommandDone done) override {
        pdfNames.push_back(fileName);
        done(pdfAnswer.first, pdfAnswer.second);
    }
    // The backup calls it was asked for, each as its name and argument, answered with `backupAnswer`.
    std::vector<std::pair<std::string, std::string>> backupCalls;
    json backupAnswer = json{{"answered", true}};
    void writeBackup(const std::string& text, CommandDone done) override { backupCall("write", text, done); }
    void listBackups(CommandDone done) override { backupCall("list", "", done); }
    void readBackup(const std::string& name, CommandDone done) override { backupCall("read", name, done); }
    void chooseBackupFolder(CommandDone done) override { backupCall("choose", "", done); }
    // Notes the call before answering it. List and choose have no argument and are recorded with
    // an empty string, so one pair type serves the four calls.
    void backupCall(const std::string& call, const std::string& argument, CommandDone& done) {
        backupCalls.emplace_back(call, argument);
        done(std::nullopt, backupAnswer);
    }
};

// How a call was answered. The count separates a callback that never ran (0) from one that ran
// twice (2), which error and value alone could not show.
struct Answer {
    int count = 0;
    std::optional<std::string> error;
    json value;
};

// Runs an accepted call that completes later and collects how it was answered.
Answer runLater(const CheckedCommand& checked, WindowLayer& layer) {
    // The callback below holds this by reference, so the layer has to call it before runLater
    // returns. `checked` must hold an asyncAction, as reading an empty optional is undefined; the
    // tests assert that first.
    Answer answer;
    (*checked.asyncAction)(layer, [&](std::optional<std::string> error, json value) {
        ++answer.count;
        answer.error = std::move(error);
        answer.value = value;
    });
    return answer;
}

}  // namespace

// The arguments are matched by JSON type, without conversion: the string "true", the number 1 and
// null are each refused as `enabled`, and the error quotes the value as JSON. An array is refused
// as a whole, so its message lacks the `enabled` part after "invalid args". Since checkCommand is
// given no layer, a refused call has nothing it could have run on.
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
        EXPECT_FALSE(checked.accepted()) << c.name << ' ' << c.args;
        EXPECT_EQ(checked.error, c.error);
    }
}

TEST(Bridge, TheFullScreenCallIsAnsweredAtOnce) {
    auto checked = checkCommand("set_student_fullscreen", json{{"enabled", true}});
    EXPECT_TRUE(checked.action.has_value());
    EXPECT_FALSE(checked.asyncAction.has_value());
    EXPECT_EQ(checked.error, "");
}

// The page's file name becomes part of a path on disk: a plain name ending in .pdf, or nothing is saved.
TEST(Bridge, SavePdfTakesOnlyAPlainPdfFileName) {
    // The four bytes of ".pdf" are taken off first, so this name is exactly PDF_FILE_NAME_LIMIT
    // bytes long and still accepted; the case with one more "a" is over by one.
    const std::string longest = std::string(PDF_FILE_NAME_LIMIT - 4, 'a') + ".pdf";
    // "ä" takes two bytes in UTF-8, so this name reaches the byte limit with about half as many
    // characters. The loop stops where another "ä" would no longer fit: with 10 bytes of room it
    // adds five, with 11 also five. One more "ä" in front therefore passes the limit in either
    // case, by two bytes or by one.
    std::string umlauts;
    while (umlauts.size() + 2 <= PDF_FILE_NAME_LIMIT - 4) umlauts += "ä";
    umlauts += ".pdf";
    struct Case {
        json args;
        bool accepted;
    } cases[] = {
        {json{{"fileName", "Monatsnachweis_2026-09_Berg.pdf"}}, true},
        {json{{"fileName", "Jahresauswertung_2026-2027_Berg.pdf"}}, true},
        {json{{"fileName", "Zeitnachweis März (Entwurf).PDF"}}, true},
        {json{{"fileName", "x.Pdf"}}, true},
        {json{{"fileName", "Stand 1..2.pdf"}}, true},
        {json{{"fileName", longest}}, true},
        {json{{"fileName", umlauts}}, true},
        // Paths and names outside the chosen folder.
        {json{{"fileName", "../x.pdf"}}, false},
        {json{{"fileName", "a/b.pdf"}}, false},
        {json{{"fileName", "/etc/x.pdf"}}, false},
        {json{{"fileName", "a\\b.pdf"}}, false},
        {json{{"fileName", "..\\x.pdf"}}, false},
        {json{{"fileName", ".."}}, false},
        {json{{"fileName", "..pdf"}}, false},
        {json{{"fileName", ".pdf"}}, false},
        {json{{"fileName", ".versteckt.pdf"}}, false},
        // Not a PDF by its name.
        {json{{"fileName", "x.txt"}}, false},
        {json{{"fileName", "x.pdf.sh"}}, false},
        {json{{"fileName", "x.pdf "}}, false},
        {json{{"fileName", "xpdf"}}, false},
        {json{{"fileName", "pdf"}}, false},
        {json{{"fileName", ""}}, false},
        // Too long, by bytes.
        {json{{"fileName", "a" + longest}}, false},
        {json{{"fileName", "ä" + umlauts}}, false},
        // Control characters, direction marks and text that is not UTF-8.
        {json{{"fileName", std::string("a\0b.pdf", 7)}}, false},
        {json{{"fileName", "a\nb.pdf"}}, false},
        {json{{"fileName", "a\tb.pdf"}}, false},
        {json{{"fileName", "a\x7f.pdf"}}, false},
        {json{{"fileName", "a\u0085.pdf"}}, false},
        {json{{"fileName", "Rechnung\u202Efdp.pdf"}}, false},
        {json{{"fileName", "a\xff.pdf"}}, false},
        {json{{"fileName", "a\xc0\xaf.pdf"}}, false},
        {json{{"fileName", "a\xed\xa0\x80.pdf"}}, false},
        {json{{"fileName", "a\xc3.pdf"}}, false},
        // Not a string, or not there.
        {json{{"fileName", 42}}, false},
        {json{{"fileName", nullptr}}, false},
        {json{{"fileName", true}}, false},
        {json{{"fileName", json::array({"x.pdf"})}}, false},
        {json{{"fileName", json{{"name", "x.pdf"}}}}, false},
        {json::object(), false},
        {json{{"filename", "x.pdf"}}, false},
        {json("x.pdf"), false},
        {json::array({"x.pdf"}), false},
    };
    for (const auto& c : cases) {
        // The default dump throws on text that is not UTF-8, and names such as "a\xff.pdf" are
        // among the cases; the replace handler keeps the failure message printable instead.
        const std::string shown = c.args.dump(-1, ' ', false, json::error_handler_t::replace);
        auto checked = checkCommand("save_pdf", c.args);
        EXPECT_EQ(checked.accepted(), c.accepted) << shown;
        EXPECT_FALSE(checked.action.has_value()) << shown;
        if (!c.accepted) {
            EXPECT_EQ(checked.error, "Ungültiger Dateiname.") << shown;
            continue;
        }
        ASSERT_TRUE(checked.asyncAction.has_value()) << shown;
        RecordingLayer layer;
        runLater(checked, layer);
        // The name arrives byte for byte: "x.Pdf" keeps its ending and spaces stay. Only accepted
        // cases get this far, so the key is present, which reading a const JSON object with []
        // requires.
        EXPECT_EQ(layer.pdfNames, std::vector<std::string>{c.args["fileName"].get<std::string>()});
    }
}

TEST(Bridge, SavePdfAnswersWithTheLayersOutcome) {
    auto checked = checkCommand("save_pdf", json{{"fileName", "Monatsnachweis_2026-09_Berg.pdf"}});
    ASSERT_TRUE(checked.asyncAction.has_value());
    struct Case {
        std::optional<std::string> error;
        bool value;
    } cases[] = {
        {std::nullopt, true},
        {std::nullopt, false},
        {"PDF konnte nicht gespeichert werden.", false},
        {"Es wird bereits ein PDF gespeichert.", false},
    };
    for (const auto& c : cases) {
        RecordingLayer layer;
        // False without an error is an outcome of its own: it has to come through as the value
        // false and not turn into an error.
        layer.pdfAnswer = {c.error, c.value};
        Answer answer = runLater(checked, layer);
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.value, c.value);
        EXPECT_TRUE(layer.calls.empty());
    }

    // The name is valid, so the check passed; the missing window is found only when the action
    // runs. The callback is still answered exactly once, with an error, and savePdf is not
    // reached.
    RecordingLayer noWindow;
    noWindow.hasMain = false;
    Answer answer = runLater(checked, noWindow);
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.error, "Hauptfenster nicht gefunden.");
    EXPECT_TRUE(noWindow.pdfNames.empty());
}

// The backup calls reach the layer only with a backup text or one of the host's own names.
TEST(Bridge, BackupCallsPassOnlyCheckedArguments) {
    // The smallest text these cases accept: the encrypted type and a payload object, here empty.
    // The same content fails when it is passed as a JSON object in place of a string, under
    // another key, or as the whole arguments.
    const std::string backup = R"({"type":"stundenwacht-encrypted-backup-v1","payload":{}})";
    const std::string name = "arvelo-backup_2026-03-09_070503.json";
    struct Case {
        const char* command;
        json args;
        const char* call;  // what the layer is asked, or nothing for a refusal
        std::string argument;
        const char* error;
    } cases[] = {
        {"backup_write", json{{"text", backup}}, "write", backup, ""},
        {"backup_write", json{{"text", "{}"}}, nullptr, "", "Ungültiges Backup."},
        {"backup_write", json{{"text", "kein JSON"}}, nullptr, "", "Ungültiges Backup."},
        {"backup_write", json{{"text", json::parse(backup)}}, nullptr, "", "Ungültiges Backup."},
        {"backup_write", json{{"backup", backup}}, nullptr, "", "Ungültiges Backup."},
        {"backup_write", json(backup), nullptr, "", "Ungültiges Backup."},
        {"backup_read", json{{"name", name}}, "read", name, ""},
        {"backup_read", json{{"name", "../" + name}}, nullptr, "", "Backup nicht gefunden."},
        {"backup_read", json{{"name", ".arvelo-backup-Ab12Cd.tmp"}}, nullptr, "", "Backup nicht gefunden."},
        {"backup_read", json{{"name", "backup-folder"}}, nullptr, "", "Backup nicht gefunden."},
        {"backup_read", json{{"name", 1}}, nullptr, "", "Backup nicht gefunden."},
        {"backup_read", json::object(), nullptr, "", "Backup nicht gefunden."},
        {"backup_list", json::object(), "list", "", ""},
        {"backup_choose_folder", json::object(), "choose", "", ""},
    };
    for (const auto& c : cases) {
        const std::string shown = std::string(c.command) + ' ' + c.args.dump();
        auto checked = checkCommand(c.command, c.args);
        EXPECT_FALSE(checked.action.has_value()) << shown;
        if (!c.call) {
            EXPECT_FALSE(checked.accepted()) << shown;
            EXPECT_EQ(checked.error, c.error) << shown;
            continue;
        }
        ASSERT_TRUE(checked.asyncAction.has_value()) << shown;
        RecordingLayer layer;
        // The same value answers all four commands, also those whose real answer looks different,
        // because the test is about passing it through unread.
        layer.backupAnswer = json{{"name", name}, {"size", 12}};
        Answer answer = runLater(checked, layer);
        EXPECT_EQ(layer.backupCalls, (std::vector<std::pair<std::string, std::string>>{{c.call, c.argument}})) << shown;
        // The layer's value reaches the page as it is.
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.error, std::nullopt);
        EXPECT_EQ(answer.value, layer.backupAnswer) << shown;
    }
}

TEST(Bridge, RunsTheWindowChangeWithTheGivenState) {
    RecordingLayer layer;
    // Turning off twice in a row is the point: with true, false, false a bridge that dropped
    // repeats would pass on only two states.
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
    // The check does not know about the window, so the call is accepted and fails only when run.
    // The window is looked up before setFullscreen, which is why `calls` stays empty.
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
    EXPECT_TRUE(checkMessage(json{{"command", "save_pdf"}, {"args", {{"fileName", "a.pdf"}}}}).asyncAction);
    // A message without args is treated like one with missing arguments: the command's own check
    // refuses it, so the text differs between the two commands.
    EXPECT_EQ(checkMessage(json{{"command", "save_pdf"}}).error, "Ungültiger Dateiname.");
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
