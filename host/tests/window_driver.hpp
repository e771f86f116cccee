#pragma once

// Driving the real window from a test: the event loop, scripts in the page, screenshots of the X screen.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop.hpp"

namespace arvelo::host::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the event loop until `done` holds or the time is up. The loop waits for events as the program's own loop
// does, so a stream of small events (a resource arriving in 8 KB pieces) flows at its own pace; a 2 ms timer
// says when to look at `done` again.
inline bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    bool due = true;
    const guint tick = g_timeout_add(
        2,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_CONTINUE;
        },
        &due);
    bool held = false;
    while (true) {
        if (due) {
            due = false;
            if ((held = done())) break;
            if (std::chrono::steady_clock::now() > end) break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return held;
}

inline void spinFor(std::chrono::milliseconds span) {
    spinUntil([] { return false; }, span);
}

struct JsResult {
    bool finished = false;
    bool ok = false;
    std::string value;  // JSON of the result, or the error message
};

// Runs an async function body in the page and waits for its promise.
inline JsResult runJs(WebKitWebView* view, const std::string& body) {
    JsResult result;
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* out = static_cast<JsResult*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
            if (value) {
                char* json = jsc_value_to_json(value, 0);
                out->value = json ? json : "undefined";
                g_free(json);
                out->ok = true;
                g_object_unref(value);
            } else {
                out->value = error ? error->message : "unknown error";
                if (error) g_error_free(error);
            }
            out->finished = true;
        },
        &result);
    EXPECT_TRUE(spinUntil([&] { return result.finished; })) << "script did not finish: " << body;
    return result;
}

inline std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

inline fs::path outputDir() {
    const char* dir = std::getenv("ARVELO_TEST_OUTPUT");
    fs::path path = dir ? dir : fs::temp_directory_path() / "arvelo-test-output";
    fs::create_directories(path);
    return path;
}

// A picture of the whole X screen for looking at; the view gets a moment to paint first.
inline fs::path captureScreen(const char* name) {
    spinFor(std::chrono::milliseconds(800));
    fs::path shot = outputDir() / name;
    EXPECT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
    return shot;
}

// A window on `dataDir` whose page has loaded its modules and the WebAssembly core; downloads go to
// `dataDir`/downloads without asking.
inline std::unique_ptr<DesktopShell> openTestShell(const fs::path& dataDir) {
    std::string error;
    DesktopOptions options;
    options.dataDir = dataDir.string();
    options.saveDownloadsTo = (dataDir / "downloads").string();
    fs::create_directories(options.saveDownloadsTo);
    auto opened = DesktopShell::open(options, error);
    if (!opened) {
        ADD_FAILURE() << "window did not open: " << error;
        return nullptr;
    }
    bool ready = spinUntil(
        [&] {
            if (webkit_web_view_is_loading(opened->view())) return false;
            return runJs(opened->view(), "return document.documentElement.dataset.engine || ''").value != "\"\"";
        },
        30s);
    EXPECT_TRUE(ready) << "page did not become ready";
    return opened;
}

}  // namespace arvelo::host::testing
