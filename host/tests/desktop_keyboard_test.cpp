// The keyboard in the real window: real key presses from the X server (xdotool under Xvfb) reach the page
// from the start, and the window's own shortcuts close it without losing the last change.

#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "window_driver.hpp"

using namespace arvelo::host::testing;

namespace {

constexpr const char* PASSWORD = "Tastenpasswort";

// Runs xdotool with the event loop going, so the window can answer the window manager meanwhile.
bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    struct Exit {
        bool done = false;
        int status = 0;
    };
    auto* outcome = new Exit;
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
                       nullptr, nullptr, &pid, &error)) {
        ADD_FAILURE() << "could not start xdotool: " << (error ? error->message : "");
        g_clear_error(&error);
        delete outcome;
        return false;
    }
    g_child_watch_add(pid, [](GPid child, int status, gpointer data) {
        auto* out = static_cast<Exit*>(data);
        out->done = true;
        out->status = status;
        g_spawn_close_pid(child);
    }, outcome);
    if (!spinUntil([&] { return outcome->done; }, 20s)) {
        ADD_FAILURE() << "xdotool did not finish: " << args[1];
        kill(pid, SIGKILL);
        spinUntil([&] { return outcome->done; }, 5s);
    }
    const bool ok = outcome->done && g_spawn_check_wait_status(outcome->status, nullptr);
    // Left to the child watch if xdotool never ended.
    if (outcome->done) delete outcome;
    return ok;
}

std::string pageText(WebKitWebView* view, const std::string& expression) {
    return runJs(view, "return " + expression).value;
}

// One window on a folder of its own, started fresh for the suite.
class KeyboardWindow : public ::testing::Test {
protected:
    static inline fs::path dataDir;
    static inline std::unique_ptr<arvelo::host::DesktopShell> shell;

    static void SetUpTestSuite() {
        dataDir = fs::temp_directory_path() / ("arvelo-keyboard-" + std::to_string(getpid()));
        fs::remove_all(dataDir);
        shell = openTestShell(dataDir);
    }

    static void TearDownTestSuite() {
        shell.reset();
        spinFor(200ms);
        fs::remove_all(dataDir);
    }

    // A case that closed the window leaves the next one a new one on the same folder.
    void SetUp() override {
        if (shell && !shell->isOpen()) {
            shell.reset();
            shell = openTestShell(dataDir);
        }
    }

    WebKitWebView* view() { return shell->view(); }
    GtkWindow* window() { return shell->window(); }

    std::string windowId() {
        return std::to_string(gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window()))));
    }

    // Key presses from the X server go to the window that has the keyboard: ours, as after a click on it.
    void takeKeyboard() {
        ASSERT_TRUE(xdotool({"windowactivate", windowId()}));
        ASSERT_TRUE(spinUntil([&] { return gtk_window_is_active(window()); })) << "the window did not get the keyboard";
    }

    void type(const std::string& text) {
        takeKeyboard();
        EXPECT_TRUE(xdotool({"type", "--delay", "20", text}));
    }

    void press(const std::string& keys) {
        takeKeyboard();
        EXPECT_TRUE(xdotool({"key", keys}));
    }

    // Spins until `done` holds with the window still open: a key that closed it instead ends the wait.
    bool whileOpen(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        return spinUntil([&] { return !shell->isOpen() || done(); }, limit) && shell->isOpen();
    }

    bool pageReady() {
        return !webkit_web_view_is_loading(view()) && pageText(view(), "document.documentElement.dataset.engine") == "\"ready\"";
    }

    bool unlocked() { return pageText(view(), "document.getElementById('appShell').hidden") == "false"; }

    bool locked() {
        return pageText(view(), "document.body.classList.contains('locked') && document.getElementById('appShell').hidden") ==
               "true";
    }

    // Past the overlay by page script: the password set on a fresh folder, entered on a later start.
    bool unlock() {
        runJs(view(), std::string("for (const id of ['authPassword', 'authPasswordConfirm'])"
                                  "  document.getElementById(id).value = '") +
                          PASSWORD + "';"
                                     "document.getElementById('authSubmit').click(); return null");
        return spinUntil([&] { return unlocked(); }, 30s);
    }

    // The notices of a new record are seen first: until then the page keeps to them.
    bool openSettings() {
        runJs(view(), R"(
            const seen = () => [...document.querySelectorAll('#warningsContent button')].find(b => b.textContent === 'Gesehen');
            for (let i = 0; i < 10 && seen(); i++) seen().click();
            document.querySelector('.nav-button[data-view=settings]').click();
            return null;)");
        return spinUntil([&] { return pageText(view(), "!!document.getElementById('lastName')") == "true"; });
    }
};

TEST_F(KeyboardWindow, TypingRightAfterTheStartGoesToThePasswordField) {
    ASSERT_TRUE(shell);
    ASSERT_EQ(pageText(view(), "document.getElementById('authSubmit').textContent"), "\"Passwort festlegen\"");
    EXPECT_EQ(gtk_window_get_focus(window()), GTK_WIDGET(view()));

    type("Sofort-getippt 1");
    EXPECT_TRUE(spinUntil([&] { return pageText(view(), "document.getElementById('authPassword').value") == "\"Sofort-getippt 1\""; }))
        << pageText(view(), "document.getElementById('authPassword').value");
    EXPECT_EQ(pageText(view(), "document.activeElement.id"), "\"authPassword\"");
    runJs(view(), "document.getElementById('authPassword').value = ''; return null");
}

// Ctrl+L is the page's: the window passes it through, and the page locks itself again.
TEST_F(KeyboardWindow, ControlLLocksTheUnlockedPage) {
    ASSERT_TRUE(shell);
    ASSERT_TRUE(unlock());

    press("ctrl+l");
    ASSERT_TRUE(whileOpen([&] { return pageReady() && locked(); }, 30s)) << "the page did not lock";

    // After the lock the keyboard is on the password again: typing it and Return unlock.
    EXPECT_TRUE(whileOpen([&] { return pageText(view(), "document.activeElement.id") == "\"authPassword\""; }));
    type(PASSWORD);
    press("Return");
    EXPECT_TRUE(whileOpen([&] { return unlocked(); }, 30s)) << "the typed password did not unlock";
}

// Each shortcut closes through the page's last write, like the title bar's close button; the same letters
// without Ctrl are text for the page.
TEST_F(KeyboardWindow, ControlWAndControlQCloseTheWindowAfterTheLastChange) {
    ASSERT_TRUE(shell);
    struct Case {
        const char* keys;
        const char* lastName;
    } cases[] = {{"ctrl+w", "Schließer W"}, {"ctrl+q", "Schließer Q"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(unlocked() || unlock());
        ASSERT_TRUE(openSettings());
        // Counts the window's questions before closing; the page's own answer stays in use.
        runJs(view(), R"(
            const flush = arvelo.flushBeforeClose;
            globalThis.closeQuestions = 0;
            arvelo.flushBeforeClose = () => { globalThis.closeQuestions += 1; return flush(); };
            const field = document.getElementById('lastName');
            field.value = '';
            field.focus();
            return null;)");

        type("qwQW");
        ASSERT_TRUE(whileOpen([&] { return pageText(view(), "document.getElementById('lastName').value") == "\"qwQW\""; }));
        EXPECT_EQ(pageText(view(), "globalThis.closeQuestions"), "0") << "a plain letter asked to close";

        // The page's delayed timers are held from here on, its debounced write among them: only the window's
        // question before closing can store this change.
        runJs(view(), std::string(R"(
            const later = globalThis.setTimeout;
            globalThis.setTimeout = (run, delay, ...args) => (delay > 0 ? 0 : later(run, delay, ...args));
            const field = document.getElementById('lastName');
            field.value = ')") + c.lastName + R"(';
            field.dispatchEvent(new Event('input', { bubbles: true }));
            return null;)");
        press(c.keys);
        EXPECT_TRUE(spinUntil([&] { return !shell->isOpen(); }, 5s)) << "the window stayed open";

        shell.reset();
        spinFor(300ms);
        shell = openTestShell(dataDir);
        ASSERT_TRUE(shell);
        ASSERT_TRUE(unlock());
        EXPECT_EQ(pageText(view(), "arvelo.store().current.profile.lastName"), jsonString(c.lastName));
    }
}

}  // namespace
