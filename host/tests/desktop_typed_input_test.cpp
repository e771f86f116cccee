// The table of typed values that the browser tests run, run again in the real window, whose web view
// follows the machine's locale (the test tier starts it under LANG=C): every case is checked in the
// decrypted storage, and a refused one must leave the stored records unchanged and the field marked.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "window_driver.hpp"

using namespace arvelo::host::testing;
using nlohmann::json;

namespace {

// Both the table and the storage script are read from the source tree at run time, so the test
// binary needs that tree to be present.
const fs::path SOURCE_DIR = ARVELO_SOURCE_DIR;
const fs::path STORAGE_SCRIPT = SOURCE_DIR / "web/tests/shared/window-storage.mjs";

// A missing or malformed table makes the parse throw, so it can't pass for a table without cases.
json readTable() {
    std::ifstream in(SOURCE_DIR / "web/tests/shared/typed-input.json");
    return json::parse(in);
}

// Seals or opens stored records through the browser tests' own implementation of the formats.
json storageTool(const char* command, const json& request, const fs::path& scratch) {
    const fs::path file = scratch / "request.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // node opens the file.
    std::ofstream(file) << request.dump();
    std::string output;
    // The request travels through a file because a pipe opened for reading carries only the tool's
    // output. It also keeps the JSON out of the shell's quoting.
    if (FILE* pipe = popen(("node '" + STORAGE_SCRIPT.string() + "' " + command + " <'" + file.string() + "'").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    fs::remove(file);
    // With exceptions off, empty or broken output becomes a discarded value. Callers notice a
    // failed tool by is_object() being false, as its exit status is not looked at.
    return json::parse(output, nullptr, false);
}

class TypedInputWindow : public ::testing::Test {
protected:
    // One window, folder and table serve the whole suite. The shell stays null when the window did
    // not open.
    static inline fs::path dataDir;
    static inline std::unique_ptr<arvelo::host::DesktopShell> shell;
    static inline json table;

    static void SetUpTestSuite() {
        dataDir = fs::temp_directory_path() / ("arvelo-typed-" + std::to_string(getpid()));
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        table = readTable();
        shell = openTestShell(dataDir / "daten");
    }

    static void TearDownTestSuite() {
        // The window goes first, and the event loop then gets 200 ms for work still pending before
        // the folder is deleted.
        shell.reset();
        spinFor(200ms);
        fs::remove_all(dataDir);
    }

    WebKitWebView* view() { return shell->view(); }

    JsResult js(const std::string& body) { return runJs(view(), body); }

    // The double negation turns an element or null into plain true or false. A script that throws
    // yields its error text, which counts as "not yet" and is tried again until the limit.
    bool waitFor(const std::string& condition, std::chrono::milliseconds limit = 15s) {
        return spinUntil([&] { return js("return !!(" + condition + ")").value == "true"; }, limit);
    }

    // The stored records once the save pipeline is done: the same text for half a second.
    json settledRecords() {
        const std::string read =
            "return { auth: localStorage.getItem('stundenwacht-auth-v1'),"
            " payload: localStorage.getItem('stundenwacht-encrypted-state-v1') }";
        json previous = json::parse(js(read).value);
        // The first two readings can't end the loop, so it takes at least three, about 750 ms.
        // After that, a reading equal to the one 250 ms earlier ends it. After 40 rounds, about 10
        // s, the last reading is returned without a failure.
        for (int i = 0; i < 40; ++i) {
            spinFor(250ms);
            json current = json::parse(js(read).value);
            if (current == previous && i > 1) break;
            previous = current;
        }
        return previous;
    }

    json storedState(const json& records) {
        return storageTool("open", {{"password", table["password"]}, {"auth", records["auth"]}, {"payload", records["payload"]}},
                           dataDir);
    }

    // The table's record under its password in the window's storage, unlocked, its notices confirmed.
    void unlockTheTablesRecord() {
        json sealed = storageTool("seal", {{"password", table["password"]}, {"state", table["record"]}}, dataDir);
        ASSERT_TRUE(sealed.is_object()) << "the records could not be sealed";
        js("localStorage.clear();"
           "localStorage.setItem('stundenwacht-auth-v1', " + sealed["auth"].dump() + ");"
           "localStorage.setItem('stundenwacht-encrypted-state-v1', " + sealed["payload"].dump() + ");"
           "location.reload(); return null");
        // The old page already has its engine state set. Without this pause it could satisfy the
        // next wait before the reload has begun.
        spinFor(300ms);
        ASSERT_TRUE(waitFor("document.documentElement.dataset.engine === 'ready' && document.getElementById('authPassword')", 30s));
        js("document.getElementById('authPassword').value = " + table["password"].dump() + ";"
           "document.getElementById('authSubmit').click(); return null");
        ASSERT_TRUE(waitFor("!document.getElementById('appShell').hidden", 30s)) << "the record did not open";
        // The record must raise at least three notices: a round that finds no button within 15 s
        // fails the test.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(waitFor("[...document.querySelectorAll('#warningsContent button')].some(b => b.textContent === 'Gesehen')"));
            js("[...document.querySelectorAll('#warningsContent button')].find(b => b.textContent === 'Gesehen').click(); return null");
            spinFor(100ms);
        }
    }
};

TEST_F(TypedInputWindow, EveryTypedValueIsStoredAsTypedOrRefusedWithTheFieldMarked) {
    ASSERT_TRUE(shell);
    const char* lang = std::getenv("LANG");
    EXPECT_STREQ(lang ? lang : "", "C") << "the window tier runs under LANG=C";
    unlockTheTablesRecord();
    // A failed assertion in the helper only leaves the helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());

    std::string current;
    // The cases share one unlocked record, so an accepted value stays in place for the cases after
    // it and the table's order matters.
    for (const json& entry : table["cases"]) {
        const json& field = table["fields"][entry["field"].get<std::string>()];
        const std::string view = field["view"], id = field["id"];
        const std::string label = entry["field"].get<std::string>() + " <- " + entry["typed"].dump();
        const std::string element = "document.getElementById(" + json(id).dump() + ")";
        if (view != current) {
            // The view name stands unquoted in the selector, so it must be a valid CSS identifier.
            js("document.querySelector('.nav-button[data-view=" + view + "]').click(); return null");
            current = view;
        }
        // The month view opens on today's month; the table's fields live in the month it names.
        if (field.contains("month")) {
            // Setting a value from script fires no event, so the change is dispatched by hand, and
            // only when the month really differs.
            js("const select = document.getElementById('monthSelect'); const month = " + field["month"].dump() + ";"
               "if (select.value !== month) { select.value = month; select.dispatchEvent(new Event('change')); } return null");
        }
        ASSERT_TRUE(waitFor(element)) << label << ": the field is not there";
        // Waiting here keeps a late save from the previous case from being counted as a change
        // made by this one.
        json before = settledRecords();
        // Typed and left: the text, its input, the change on leaving and the focus leaving the row.
        js("const field = " + element + "; field.focus(); field.value = " + entry["typed"].dump() + ";"
           "field.dispatchEvent(new Event('input', { bubbles: true }));"
           "field.dispatchEvent(new Event('change', { bubbles: true }));"
           "field.blur(); field.dispatchEvent(new FocusEvent('focusout', { bubbles: true })); return null");
        json after = settledRecords();
        // A field without a description looks up the empty id, which finds no element. That and a
        // hidden message both give null, so a refusal passes only with its message visible.
        json shown = json::parse(js("const field = " + element + "; const message = document.getElementById("
                                    "field.getAttribute('aria-describedby') || '');"
                                    "return { value: field.value, invalid: field.getAttribute('aria-invalid'),"
                                    " message: message && !message.hidden ? message.textContent : null }").value);
        if (entry.contains("refused")) {
            EXPECT_EQ(after["payload"], before["payload"]) << label << ": the stored records changed";
            EXPECT_EQ(shown["invalid"], "true") << label;
            EXPECT_EQ(shown["message"], entry["refused"]) << label;
            std::string typed = entry["typed"], value = shown["value"];
            // Only outer spaces are ignored: " 1 2 " becomes "1 2". For text of spaces alone, the
            // first erase empties it and the second starts at npos + 1, which is 0, so the result
            // is empty.
            auto trim = [](std::string text) {
                text.erase(0, text.find_first_not_of(' '));
                text.erase(text.find_last_not_of(' ') + 1);
                return text;
            };
            EXPECT_EQ(trim(value), trim(typed)) << label << ": the typed text is gone";
        } else {
            json state = storedState(after);
            ASSERT_TRUE(state.is_object()) << label << ": the stored records could not be opened";
            json stored = state;
            // Numbers index arrays and strings name object members. A step that doesn't fit gives
            // null, and every later step keeps it null: index 2 in an array of two elements ends
            // as null.
            for (const json& key : field["path"]) {
                if (key.is_number() && stored.is_array() && key.get<std::size_t>() < stored.size()) {
                    // The assignment takes its argument by value, so the element is copied before
                    // the container holding it is replaced.
                    stored = stored[key.get<std::size_t>()];
                } else if (key.is_string() && stored.is_object() && stored.contains(key.get<std::string>())) {
                    stored = stored[key.get<std::string>()];
                } else {
                    stored = nullptr;
                }
            }
            EXPECT_EQ(stored, entry["stored"]) << label;
            // A mark left on the same field by an earlier refused case must be gone once a value
            // is accepted.
            EXPECT_TRUE(shown["invalid"].is_null()) << label << ": the field is marked";
            EXPECT_EQ(shown["value"], entry["shown"]) << label;
        }
    }
    // The picture shows the window after the last case, and is taken only if no assertion ended
    // the test early.
    captureScreen("desktop-typed-input.png");
}

}  // namespace
