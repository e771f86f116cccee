// The real window under Xvfb: toolkit, web view, URI scheme, bridge and full screen together.

#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "arvelo/version.hpp"
#include "desktop.hpp"
#include "window_driver.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using arvelo::host::DesktopOptions;
using arvelo::host::DesktopShell;
using namespace arvelo::host::testing;

namespace {

struct Geometry {
    // The defaulted comparison takes in all four numbers, so two geometries are equal only when
    // position and size both match. The full-screen test relies on this: a window that comes back
    // at the right size but in another place counts as a failure.
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

// Lets failed expectations print a geometry in the usual X notation, size before position: x 320,
// y 170, width 1280 and height 860 give 1280x860+320+170.
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << 'x' << g.height << '+' << g.x << '+' << g.y;
}

// Asks the X server rather than GTK, so the tests see what the display really holds and not what
// the toolkit believes. The surface must already exist, which means the window has to be realised.
Geometry xGeometry(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    Window xid = gdk_x11_surface_get_xid(surface);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xid, &attributes);
    Window child = 0;
    Geometry g;
    // The position in the attributes is relative to the parent window, which under a window
    // manager can be a frame. Translating the point 0,0 to the root window gives the place on the
    // screen instead; `child` is a required output nothing reads.
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

// Requests a size at the X level, past GTK's own calls, the way a size change from outside would
// arrive. The change is asynchronous, so callers must let the main loop run before they look at
// the result.
void xResize(GtkWindow* window, int width, int height) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    XResizeWindow(display, gdk_x11_surface_get_xid(surface), width, height);
    // Xlib buffers requests. Without the flush the resize could sit in the buffer while the test
    // is already waiting for its effect.
    XFlush(display);
}

// One window and one data folder serve the whole suite, so state carries over from test to test:
// the password, the stored data, the view on show. GoogleTest runs the tests in the order they are
// defined unless told to shuffle, and the later ones build on that order.
class DesktopWindow : public ::testing::Test {
protected:
    static inline fs::path dataDir;
    // Some tests close this window and open a new one on the same folder. If that fails the
    // pointer can be null for the tests that follow, which is why they begin with an assertion on
    // it.
    static inline std::unique_ptr<DesktopShell> shell;

    static void SetUpTestSuite() {
        // The process id keeps runs side by side out of each other's folder. Ids are reused, so a
        // folder left by an earlier run is removed before the window opens and cannot bring in old
        // storage.
        dataDir = fs::temp_directory_path() / ("arvelo-desktop-" + std::to_string(getpid()));
        fs::remove_all(dataDir);
        shell = openShell();
    }

    static void TearDownTestSuite() {
        // The window goes first, then the main loop gets a moment for the work its closing
        // started, and only then is the folder deleted. Deleting earlier would pull files away
        // from code that may still be writing them.
        shell.reset();
        spinFor(200ms);
        fs::remove_all(dataDir);
    }

    static std::unique_ptr<DesktopShell> openShell() { return openTestShell(dataDir); }

    // Both accessors go through the shared pointer at each call instead of keeping a copy, so they
    // follow a test that replaces the shell. A `WebKitWebView*` kept across such a replacement
    // would point at the old window.
    WebKitWebView* view() { return shell->view(); }
    GtkWindow* window() { return shell->window(); }
};

TEST_F(DesktopWindow, ShowsTheStyledPageFromTheScheme) {
    ASSERT_TRUE(shell);
    EXPECT_STREQ(gtk_window_get_title(window()), "Arvelo");
    // The script's result comes back as JSON text. A string therefore carries its quotes in the
    // comparison, while booleans, numbers and arrays do not: ready is compared as "ready" with
    // quotes, true as plain true.
    EXPECT_EQ(runJs(view(), "return document.documentElement.dataset.engine").value, "\"ready\"");
    EXPECT_EQ(runJs(view(), "return location.href").value, "\"arvelo://app/index.html\"");
    EXPECT_EQ(runJs(view(), "return document.title").value, "\"Arvelo\"");
    // Browsers offer `crypto.subtle` in secure contexts only, so this checks that the page's own
    // scheme counts as one. The password set-up further down cannot work without it.
    EXPECT_EQ(runJs(view(), "return window.isSecureContext && !!crypto.subtle").value, "true");
    // The page's WebAssembly core, built on its own, has the same version as this native one.
    EXPECT_EQ(runJs(view(), "return arvelo.engine().coreVersion()").value, "\"" + std::string(arvelo::APP_VERSION) + "\"");
    // The second version check covers the page's script, where the one above covers its
    // WebAssembly core. Both are compared with the constant compiled into this test, so a stale
    // build of either part shows up here.
    EXPECT_EQ(runJs(view(), "return arvelo.APP_VERSION").value, "\"" + std::string(arvelo::APP_VERSION) + "\"");
    EXPECT_EQ(runJs(view(), "return arvelo.isHostRuntime()").value, "true");
    // The style sheet applied: the overlay covers the window, the frame stays hidden.
    EXPECT_EQ(runJs(view(), "return getComputedStyle(document.getElementById('authOverlay')).position").value,
              "\"fixed\"");
    EXPECT_EQ(runJs(view(), "return document.getElementById('appShell').hidden").value, "true");
    captureScreen("desktop-locked.png");
}

// A dark GTK preference (what the desktop's portal sets, or a dark theme) reaches the page as
// prefers-color-scheme, and the page and the view's own background turn dark; the light preference turns both back.
TEST_F(DesktopWindow, FollowsGtksDarkPreference) {
    ASSERT_TRUE(shell);
    GtkSettings* settings = gtk_settings_get_default();
    // The preference has to travel from GTK's settings to the process that draws the page, so the
    // media query is polled instead of read once. Comparing with the expected text lets the same
    // check serve both directions.
    const auto pageIsDark = [&](bool dark) {
        const std::string expected = dark ? "true" : "false";
        return spinUntil([&] { return runJs(view(), "return matchMedia('(prefers-color-scheme: dark)').matches").value == expected; });
    };
    const auto background = [&] {
        return runJs(view(), "return getComputedStyle(document.documentElement).backgroundColor").value;
    };
    g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    ASSERT_TRUE(pageIsDark(true));
    EXPECT_EQ(background(), "\"rgb(18, 24, 23)\"");
    GdkRGBA viewBackground;
    webkit_web_view_get_background_color(view(), &viewBackground);
    // The channels run from 0 to 1, so their sum lies between 0 and 3. The page's dark colour
    // would give (18 + 24 + 23) / 255, about 0.25, and its light one (244 + 245 + 242) / 255,
    // about 2.87. The bounds 0.5 and 2.5 tell dark from light without demanding an exact colour.
    EXPECT_LT(viewBackground.red + viewBackground.green + viewBackground.blue, 0.5);
    captureScreen("desktop-dark.png");

    // The GTK settings belong to the whole process, not to this window. Turning the preference
    // back is part of the test and also leaves the light page that the tests after it start from.
    g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
    ASSERT_TRUE(pageIsDark(false));
    EXPECT_EQ(background(), "\"rgb(244, 245, 242)\"");
    webkit_web_view_get_background_color(view(), &viewBackground);
    EXPECT_GT(viewBackground.red + viewBackground.green + viewBackground.blue, 2.5);
}

// The module is built with native WebAssembly exceptions: one thrown and caught inside the core must come
// back as a refusal with its message, and the record the module holds must survive it.
TEST_F(DesktopWindow, TheEngineAnswersAThrownRefusalInTheWebView) {
    ASSERT_TRUE(shell);
    // The first call passes one argument where two are needed. The second passes only 7, but the
    // held record goes in ahead of it, so 7 is argument 2 and fails on its type. A call that does
    // not throw adds its own marker to the list, so the comparison shows which of the two it was.
    auto result = runJs(view(), R"(
        const engine = arvelo.engine();
        engine.load({ profile: { firstName: "Kim" } });
        const messages = [];
        for (const call of [() => engine.call("computeMonth", [{}]), () => engine.callWithState("computeMonth", [7])]) {
            try { call(); messages.push("kein Fehler"); } catch (error) { messages.push(error.message); }
        }
        const held = engine.heldState();
        engine.release();
        return [...messages, held.profile.firstName];)");
    EXPECT_EQ(result.value, "[\"computeMonth erwartet 2 Argument(e), erhalten 1\","
                            "\"computeMonth: Argument 2 muss ein Text sein\",\"Kim\"]");
}

TEST_F(DesktopWindow, OpensAtItsSizeAndKeepsItsMinimum) {
    ASSERT_TRUE(shell);
    // Waiting first gives the window manager time to place and size the window. The plain
    // comparison after it repeats the check so that a failure prints the actual width and not just
    // false.
    EXPECT_TRUE(spinUntil([&] { return gtk_widget_get_width(GTK_WIDGET(view())) == 1280; }));
    EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(view())), 1280);
    EXPECT_EQ(gtk_widget_get_height(GTK_WIDGET(view())), 860);
    // The page's viewport is compared with the widget's size: equal numbers mean that nothing else
    // takes up room inside the view and that one page pixel is one widget unit.
    EXPECT_EQ(runJs(view(), "return [innerWidth, innerHeight]").value, "[1280,860]");

    // 600 by 400 lies below the minimum in both directions, so width and height are each put to
    // the test by one request.
    xResize(window(), 600, 400);
    // A fixed wait, because the expected outcome is that the window does not shrink too far.
    // Polling for a width of at least 1080 would succeed at once, before the request had any
    // effect.
    spinFor(700ms);
    Geometry shrunk = xGeometry(window());
    EXPECT_GE(shrunk.width, 1080) << shrunk;
    EXPECT_GE(shrunk.height, 720) << shrunk;
    // The view is measured as well as the X window: a window of the right size could still hold a
    // view that was squeezed smaller.
    EXPECT_GE(gtk_widget_get_width(GTK_WIDGET(view())), 1080);
    EXPECT_GE(gtk_widget_get_height(GTK_WIDGET(view())), 720);

    // Puts the opening size back for the tests that share this window, and waits until the server
    // reports it.
    xResize(window(), 1280, 860);
    EXPECT_TRUE(spinUntil([&] { return xGeometry(window()).width == 1280 && xGeometry(window()).height == 860; }));
}

TEST_F(DesktopWindow, FullScreenOnAndOffRestoresTheWindow) {
    ASSERT_TRUE(shell);
    // Lets moves and size changes from the previous test settle. `before` is compared exactly at
    // the end, so a geometry taken in mid-change would make a correct return look wrong.
    spinFor(300ms);
    Geometry before = xGeometry(window());

    auto on = runJs(view(), "return await arvelo.hostInvoke('set_student_fullscreen', {enabled: true}) ?? null");
    EXPECT_TRUE(on.ok) << on.value;
    EXPECT_EQ(on.value, "null");
    EXPECT_TRUE(spinUntil([&] { return gtk_window_is_fullscreen(window()); }));
    // Full screen means the size of the display, so the X screen this test runs on must be 1920 by
    // 1200. GTK's own flag is checked separately above, since the flag can change before the
    // server has resized the window.
    EXPECT_TRUE(spinUntil([&] { return xGeometry(window()).width == 1920 && xGeometry(window()).height == 1200; }))
        << xGeometry(window());

    auto off = runJs(view(), "return await arvelo.hostInvoke('set_student_fullscreen', {enabled: false}) ?? null");
    EXPECT_TRUE(off.ok) << off.value;
    EXPECT_TRUE(spinUntil([&] { return !gtk_window_is_fullscreen(window()); }));
    EXPECT_TRUE(spinUntil([&] { return xGeometry(window()) == before; })) << xGeometry(window()) << " vs " << before;
}

TEST_F(DesktopWindow, BridgeRefusesBadCallsAndLeavesTheWindow) {
    ASSERT_TRUE(shell);
    Geometry before = xGeometry(window());
    // Each case pairs a script call with the exact message expected back. The first passes the
    // text 'true' and not the boolean, which shows that arguments are checked by type and not
    // converted; the second leaves the key out; the third names an unknown command.
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"arvelo.hostInvoke('set_student_fullscreen', {enabled: 'true'})",
         "invalid args `enabled` for command set_student_fullscreen: expected a boolean, got \"true\""},
        {"arvelo.hostInvoke('set_student_fullscreen', {})",
         "invalid args `enabled` for command set_student_fullscreen: missing required key enabled"},
        {"arvelo.hostInvoke('open_anything', {enabled: true})", "command open_anything not found"},
    };
    for (const auto& c : cases) {
        // Both outcomes come back as ordinary text: an accepted call returns the word resolved, a
        // refused one its message. An unexpected success therefore fails the comparison with a
        // readable value.
        auto result = runJs(view(), std::string("try { await ") + c.call +
                                        "; return 'resolved'; } catch (e) { return e.message; }");
        // The expected message is turned into JSON text first, so quotes inside it are escaped the
        // same way as in the script's result.
        EXPECT_EQ(result.value, jsonString(c.error)) << c.call;
    }
    // Gives a change of the window that was wrongly started time to become visible before the
    // state is compared.
    spinFor(500ms);
    EXPECT_FALSE(gtk_window_is_fullscreen(window()));
    EXPECT_EQ(xGeometry(window()), before);
}

// Chooses the password that later tests of this suite type in, and leaves the application unlocked
// for them. Run on its own, a test that needs the unlocked page or this password will not find
// them.
TEST_F(DesktopWindow, SetsUpAPasswordWithTheWebViewsCryptography) {
    ASSERT_TRUE(shell);
    EXPECT_EQ(runJs(view(), "return document.getElementById('authSubmit').textContent").value, "\"Passwort festlegen\"");
    runJs(view(),
          "document.getElementById('authPassword').value = 'Fensterpasswort';"
          "document.getElementById('authPasswordConfirm').value = 'Fensterpasswort';"
          "document.getElementById('authSubmit').click(); return null");
    // The limit is generous because setting the password derives a key with many iterations,
    // 600000 according to the stored record checked below, and that takes noticeable time on a
    // slow machine.
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return document.getElementById('appShell').hidden").value == "false"; },
                          30s));
    EXPECT_EQ(runJs(view(), "return JSON.parse(localStorage.getItem('stundenwacht-auth-v1')).iterations").value, "600000");
    // The stored state has an initialisation vector in text form, which marks the record as
    // encrypted data and not as plain JSON of the application's state.
    EXPECT_EQ(runJs(view(), "return typeof JSON.parse(localStorage.getItem('stundenwacht-encrypted-state-v1')).iv").value,
              "\"string\"");
    EXPECT_EQ(runJs(view(), "return document.querySelectorAll('#warningsContent .warning-card').length").value, "3");

    // The master data and timetable views draw and take input in WebKitGTK too (dialogs, lit, the store).
    runJs(view(),
          "for (let i = 0; i < 3; i++)"
          "  [...document.querySelectorAll('#warningsContent button')].find(b => b.textContent === 'Gesehen')?.click();"
          "document.querySelector('.nav-button[data-view=settings]').click(); return null");
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('firstName')").value == "true"; }));
    // Setting `value` from a script fires no event, so the input event is sent by hand. It must
    // bubble to reach listeners placed on a parent element.
    auto typed = runJs(view(), R"(
        const field = document.getElementById('firstName');
        field.value = 'Kim';
        field.dispatchEvent(new Event('input', { bubbles: true }));
        document.getElementById('addContractPeriod').click();
        return [document.querySelectorAll('.contract-row').length,
                document.querySelector('.contract-row input[id$=validFrom]').value];)");
    EXPECT_EQ(typed.value, "[1,\"13.08.2026\"]");
    captureScreen("desktop-settings.png");
    runJs(view(), "document.querySelector('.nav-button[data-view=schedule]').click(); return null");
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return document.querySelectorAll('.slot-row').length").value == "10"; }));
    captureScreen("desktop-schedule.png");

    // The month view: 31 day blocks of August, a quick-add button and its menu. August is chosen: the view
    // opens on today's month.
    runJs(view(), "document.querySelector('.nav-button[data-view=month]').click();"
                  "const month = document.getElementById('monthSelect');"
                  "month.value = 'august'; month.dispatchEvent(new Event('change')); return null");
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return document.querySelectorAll('#monthContent tbody.day-block').length").value == "31"; }));
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.querySelector('[data-day=\"2026-08-17\"]')").value == "true"; }));
    // The day is looked up again after each click, because adding an entry may replace its rows.
    // The second `find` looks for a menu item by its exact label, and the returned select belongs
    // to the new entry's row.
    auto added = runJs(view(), R"(
        const day = document.querySelector('[data-day="2026-08-17"]');
        [...day.querySelectorAll('button')].find(b => b.textContent === '+ Abwesenheit').click();
        [...document.querySelectorAll('[data-day="2026-08-17"] [role=menuitem]')].find(b => b.textContent === 'Krank').click();
        return document.querySelector('[data-day="2026-08-17"] tr[data-entry] select').value;)");
    EXPECT_EQ(added.value, "\"Krank\"");
    captureScreen("desktop-month.png");

    // The dashboard and the export page draw in the window too.
    runJs(view(), "document.querySelector('.nav-button[data-view=dashboard]').click(); return null");
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return document.querySelectorAll('#dashboardContent .metric-tile').length").value == "5"; }));
    captureScreen("desktop-dashboard.png");
    runJs(view(), "document.querySelector('.nav-button[data-view=export]').click(); return null");
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return document.querySelectorAll('#exportContent .export-card').length").value == "9"; }));
    captureScreen("desktop-export.png");
}

// The page's print request reaches the host as the web view's print signal; printed without the dialog to a
// PDF file, the print area (not the application) is what comes out, on the paper the window's own handler chose.
struct PrintRun {
    // Where the printer writes, as a file URI. The callbacks hold a bare pointer to this record,
    // so it has to live until the operation has finished.
    std::string uri;
    bool requested = false;
    // Set when the operation ends. WebKit also sends that signal after a failed print, so it says
    // that printing is over, not that a file exists; the test checks the file itself.
    bool finished = false;
};

// Stands in for the print dialog: it points the operation at a file printer and starts it.
// Returning TRUE tells WebKit the request is handled, so no dialog opens. The window's own handler
// must let the signal pass for this one to be reached.
gboolean printToFile(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
    auto* run = static_cast<PrintRun*>(data);
    run->requested = true;
    // The window's handler ran before this one: its page setup stays, only the printer becomes a file.
    GtkPrintSettings* own = webkit_print_operation_get_print_settings(operation);
    // The operation keeps ownership of the settings it hands out, so they are copied and the copy
    // is changed. Copying keeps what the window's handler had set, and both branches give a new
    // object that is released at the end.
    GtkPrintSettings* settings = own ? gtk_print_settings_copy(own) : gtk_print_settings_new();
    // GTK names its file printer in the user's language.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk40", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, run->uri.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation, settings);
    // Printing goes on after this handler returns. The extra reference keeps the operation alive
    // until its finished signal, whose handler gives the reference back.
    g_object_ref(operation);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer out) {
                         static_cast<PrintRun*>(out)->finished = true;
                         g_object_unref(op);
                     }),
                     run);
    webkit_print_operation_print(operation);
    g_object_unref(settings);
    return TRUE;
}

// Returns what a shell command writes to standard output, or an empty string when it cannot be
// started. The exit status is not reported, so callers judge by the text. The command passes
// through the shell, hence the single quotes callers put around paths.
std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// What pdfinfo reads from a file: its page count and page size in points; nothing when it is not a PDF.
struct PdfPages {
    int count = 0;
    double width = 0, height = 0;
};

std::optional<PdfPages> readPdf(const fs::path& pdf) {
    // The added line break lets both searches below look for a name at the start of a line, even
    // when it stands on the first line. An unreadable file gives no fields, so the searches fail
    // and the result is empty.
    const std::string info = "\n" + commandOutput("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    const auto count = info.find("\nPages:");
    const auto size = info.find("\nPage size:");
    PdfPages pages;
    // The positions are tested before they are used as offsets. The blank that opens each scan
    // format skips the line break found by the search, so a line such as "Page size: 842 x 595
    // pts" gives width 842 and height 595.
    if (count == std::string::npos || size == std::string::npos ||
        std::sscanf(info.c_str() + count, " Pages: %d", &pages.count) != 1 ||
        std::sscanf(info.c_str() + size, " Page size: %lf x %lf pts", &pages.width, &pages.height) != 2) {
        return std::nullopt;
    }
    return pages;
}

// A4 landscape is 297 x 210 mm: 841.89 x 595.28 points, which WebKit's PDF writer rounds to whole points.
void expectA4LandscapePdf(const fs::path& pdf) {
    auto pages = readPdf(pdf);
    ASSERT_TRUE(pages.has_value()) << pdf << " is not a readable PDF";
    EXPECT_GE(pages->count, 1);
    EXPECT_NEAR(pages->width, 841.89, 0.5) << pdf;
    EXPECT_NEAR(pages->height, 595.28, 0.5) << pdf;
}

// Draws one printout into the print area with its card's print button; the print request that follows is
// answered here, without a dialog.
void fillPrintArea(WebKitWebView* view, const std::string& key) {
    // The signal handler writes to this local variable through a pointer, so the handler must be
    // disconnected before the function returns.
    bool requested = false;
    const gulong handler = g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer seen) -> gboolean {
                                                *static_cast<bool*>(seen) = true;
                                                return TRUE;
                                            }),
                                            &requested);
    // Opens the export view and presses the card's print button. A card without a button of that
    // class falls back to its first button.
    runJs(view, "document.querySelector('.nav-button[data-view=export]').click();"
                "const card = document.querySelector('[data-export=" + key + "]');"
                "(card.querySelector('.export-print') ?? card.querySelector('button')).click(); return null");
    // An expectation and not an assertion: a timeout is recorded, but the function still goes on
    // to disconnect the handler.
    EXPECT_TRUE(spinUntil([&] { return requested; }, 30s)) << "no print request for " << key;
    g_signal_handler_disconnect(view, handler);
}

// Starts a host call from the page and waits for its answer: {"value":...} or {"error":"..."}.
std::string invokeHost(WebKitWebView* view, const std::string& command, const std::string& args) {
    // The script only starts the call and returns at once; the outcome lands in a global variable
    // that is polled afterwards. Clearing it first keeps an earlier call's answer from being taken
    // for this one.
    runJs(view, "globalThis.hostAnswer = null;"
                "arvelo.hostInvoke('" + command + "', " + args + ").then("
                "  value => { globalThis.hostAnswer = {value}; }, error => { globalThis.hostAnswer = {error: error.message}; });"
                "return null");
    std::string answer = "null";
    // The text null means that no answer has come yet. The page wraps its outcome in an object, so
    // even a call that answers null gives {"value":null} and is told apart from waiting.
    EXPECT_TRUE(spinUntil([&] { return (answer = runJs(view, "return globalThis.hostAnswer").value) != "null"; }, 60s))
        << command << ' ' << args << " was not answered";
    return answer;
}

TEST_F(DesktopWindow, PrintsThePrintAreaToAPdfFile) {
    ASSERT_TRUE(shell);
    // The path goes into a file URI, which needs it to be absolute. The old file is removed so
    // that the one found later must come from this run.
    const fs::path pdf = fs::absolute(outputDir() / "desktop-print.pdf");
    fs::remove(pdf);
    PrintRun run{"file://" + pdf.string()};
    const gulong handler = g_signal_connect(view(), "print", G_CALLBACK(printToFile), &run);
    runJs(view(), "document.querySelector('.nav-button[data-view=export]').click();"
                  "const card = document.querySelector('[data-export=schedule]');"
                  "(card.querySelector('.export-print') ?? card.querySelector('button')).click(); return null");
    // The extra output tells two failures apart: the page never asked to print, or it asked and
    // the printing did not end.
    EXPECT_TRUE(spinUntil([&] { return run.finished; }, 30s)) << "requested: " << run.requested;
    g_signal_handler_disconnect(view(), handler);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 1000u);
    expectA4LandscapePdf(pdf);
    const std::string text = commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Stundenplan"), std::string::npos) << text;
    EXPECT_NE(text.find("Zeugnistag Halbjahr"), std::string::npos) << text;
    // "Backup exportieren" is a label of the application's own interface. Finding it in the file
    // would mean that the screen was printed along with the print area.
    EXPECT_EQ(text.find("Backup exportieren"), std::string::npos) << "the application was printed, not the print area";
}

// "Drucken": before the print dialog opens, the window gives it the printouts' paper; a handler connected after
// the window's sees it (and keeps the dialog closed).
TEST_F(DesktopWindow, ThePrintRequestStartsOnA4LandscapeWithTenMillimetreMargins) {
    ASSERT_TRUE(shell);
    struct Seen {
        // The defaults are chosen to fail: no setup, no paper name, portrait and zero margins. A
        // handler that finds nothing to read cannot make the test pass by accident.
        bool requested = false;
        bool hasSetup = false, hasSettings = false;
        std::string paper, settingsPaper;
        GtkPageOrientation orientation = GTK_PAGE_ORIENTATION_PORTRAIT;
        GtkPageOrientation settingsOrientation = GTK_PAGE_ORIENTATION_PORTRAIT;
        double margins[4] = {};
    } seen;
    const gulong handler = g_signal_connect(view(), "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer data) -> gboolean {
        auto* out = static_cast<Seen*>(data);
        out->requested = true;
        // The page setup still belongs to the operation, and so does the paper size read from it,
        // so nothing here is released. Its values are copied out because the operation may be gone
        // once the handler has returned.
        if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation)) {
            out->hasSetup = true;
            out->paper = gtk_paper_size_get_name(gtk_page_setup_get_paper_size(setup));
            out->orientation = gtk_page_setup_get_orientation(setup);
            out->margins[0] = gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM);
            out->margins[1] = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM);
            out->margins[2] = gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM);
            out->margins[3] = gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM);
        }
        if (GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation)) {
            out->hasSettings = true;
            out->settingsOrientation = gtk_print_settings_get_orientation(settings);
            // Unlike the page setup's paper size, the one from the print settings is a new object
            // that the caller must free. Its name is copied into a string before that.
            if (GtkPaperSize* paper = gtk_print_settings_get_paper_size(settings)) {
                out->settingsPaper = gtk_paper_size_get_name(paper);
                gtk_paper_size_free(paper);
            }
        }
        return TRUE;
    }), &seen);
    runJs(view(), "document.querySelector('.nav-button[data-view=export]').click();"
                  "const card = document.querySelector('[data-export=year]');"
                  "(card.querySelector('.export-print') ?? card.querySelector('button')).click(); return null");
    EXPECT_TRUE(spinUntil([&] { return seen.requested; }, 30s));
    g_signal_handler_disconnect(view(), handler);
    // An assertion, because without a setup the paper, orientation and margin checks below would
    // only report the defaults of `Seen`.
    ASSERT_TRUE(seen.hasSetup) << "the window left the page setup to the dialog";
    EXPECT_EQ(seen.paper, GTK_PAPER_NAME_A4);
    EXPECT_EQ(seen.orientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
    for (double margin : seen.margins) EXPECT_NEAR(margin, 10.0, 0.01);
    ASSERT_TRUE(seen.hasSettings);
    EXPECT_EQ(seen.settingsPaper, GTK_PAPER_NAME_A4);
    EXPECT_EQ(seen.settingsOrientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
}

// "PDF speichern" with a download folder given (no dialog): the file is complete when the page hears of it,
// A4 landscape, and holds the print area. One save at a time.
TEST_F(DesktopWindow, SavesThePrintAreaAsAPdfFile) {
    ASSERT_TRUE(shell);
    const fs::path downloads = dataDir / "downloads";
    const std::string name = "Jahresauswertung_2026-2027_Berg.pdf";
    fs::remove(downloads / name);
    // The save takes whatever the print area holds, so the year's printout is drawn there first.
    // The print request this causes is swallowed by the helper.
    fillPrintArea(view(), "year");
    // The answer true means that a file was written. The dialog tests further down show the other
    // regular answer: false after a cancel.
    EXPECT_EQ(invokeHost(view(), "save_pdf", "{fileName: '" + name + "'}"), R"({"value":true})");
    const fs::path pdf = downloads / name;
    ASSERT_TRUE(fs::exists(pdf));
    expectA4LandscapePdf(pdf);
    const std::string text = commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Jahresauswertung"), std::string::npos) << text;
    EXPECT_NE(text.find("Saldo gesamt"), std::string::npos) << text;
    EXPECT_EQ(text.find("Backup exportieren"), std::string::npos) << "the application was saved, not the print area";
    // The first page as a picture, for looking at.
    const fs::path picture = outputDir() / "desktop-save-pdf";
    fs::remove(picture.string() + ".png");
    // With `-singlefile` the tool adds .png to the given name and no page number, which is why the
    // next line can look for one fixed file.
    EXPECT_EQ(std::system(("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + picture.string() + "'").c_str()), 0);
    EXPECT_TRUE(fs::exists(picture.string() + ".png"));

    // Two at once: the second is refused while the first runs, and writes nothing.
    for (const char* file : {"Erster.pdf", "Zweiter.pdf", "Dritter.pdf"}) fs::remove(downloads / file);
    // Both saves start in the same turn of the script, so the second arrives while the first is
    // running. `Promise.allSettled` waits for both and keeps their order, where `Promise.all`
    // would give up at the first refusal and lose the other result.
    runJs(view(), "globalThis.both = null;"
                  "Promise.allSettled(['Erster.pdf', 'Zweiter.pdf'].map(fileName => arvelo.hostInvoke('save_pdf', {fileName})))"
                  "  .then(results => { globalThis.both = results.map(r => r.status === 'fulfilled' ? r.value : r.reason.message); });"
                  "return null");
    std::string both = "null";
    EXPECT_TRUE(spinUntil([&] { return (both = runJs(view(), "return globalThis.both").value) != "null"; }, 60s));
    EXPECT_EQ(both, R"([true,"Es wird bereits ein PDF gespeichert."])");
    expectA4LandscapePdf(downloads / "Erster.pdf");
    EXPECT_FALSE(fs::exists(downloads / "Zweiter.pdf"));
    // The refusal left nothing behind that blocks the next save.
    EXPECT_EQ(invokeHost(view(), "save_pdf", "{fileName: 'Dritter.pdf'}"), R"({"value":true})");
    expectA4LandscapePdf(downloads / "Dritter.pdf");
}

TEST_F(DesktopWindow, RefusesABadPdfFileNameAndWritesNothing) {
    ASSERT_TRUE(shell);
    const fs::path downloads = dataDir / "downloads";
    // Lists the folder's file names in sorted order, because a directory is read in no particular
    // order and the two lists are compared directly. The folder must exist, or the iterator
    // throws; the saving test before this one has used it.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(downloads)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();
    // The names try a parent folder, a hidden file, a wrong ending, a subfolder, an embedded null
    // character, a number and no name at all. The doubled backslash passes the null on as a script
    // escape, so it does not cut the C string short.
    for (const char* args : {"{fileName: '../Ausbruch.pdf'}", "{fileName: '.versteckt.pdf'}", "{fileName: 'Nachweis.txt'}",
                             "{fileName: 'Ordner/Nachweis.pdf'}", "{fileName: 'Nachweis\\u0000.pdf'}", "{fileName: 42}", "{}"}) {
        EXPECT_EQ(invokeHost(view(), "save_pdf", args), R"({"error":"Ungültiger Dateiname."})") << args;
    }
    spinFor(500ms);
    EXPECT_EQ(listing(), before);
    // The first bad name would land beside the download folder, where the listing does not look,
    // so that place is checked separately.
    EXPECT_FALSE(fs::exists(dataDir / "Ausbruch.pdf"));
}

// The message line's text, once it starts with `prefix`; empty when it never does.
std::string messageStartingWith(WebKitWebView* view, const std::string& prefix) {
    std::string text;
    // The wait's own result is dropped because the text is tested again below. `rfind` with
    // position 0 looks at the start only, and the extra quote in front matches the opening quote
    // of the JSON text.
    spinUntil([&] {
        text = runJs(view, "return document.getElementById('statusMessage').textContent").value;
        return text.rfind("\"" + prefix, 0) == 0;
    }, 60s);
    // Cuts off the opening quote, the prefix and the closing quote. For the prefix "PDF
    // gespeichert: " (17 characters) and the name A.pdf, the text has 24 characters: from position
    // 18, 24 - 17 - 2 = 5 characters remain. The size check demands at least one character after
    // the prefix.
    return text.size() > prefix.size() + 2 && text.rfind("\"" + prefix, 0) == 0 ? text.substr(prefix.size() + 1, text.size() - prefix.size() - 2)
                                                                               : std::string();
}

// "PDF speichern" on the export page, as the user presses it: the month sheet and the year, each under the
// name the page proposes, on A4 landscape, with the person's name, and the month's signatures beside its figures.
TEST_F(DesktopWindow, ThePrintoutsAreSavedAsNamedA4Files) {
    ASSERT_TRUE(shell);
    runJs(view(), "document.querySelector('.nav-button[data-view=settings]').click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('lastName')").value == "true"; }));
    // Sends both events for each field, since a page may take the value on input and act on it on
    // change.
    runJs(view(), R"(
        for (const [id, value] of [['firstName', 'Anna'], ['lastName', 'Berg']]) {
            const field = document.getElementById(id);
            field.value = value;
            field.dispatchEvent(new Event('input', { bubbles: true }));
            field.dispatchEvent(new Event('change', { bubbles: true }));
        }
        return null;)");
    // Waits until the store holds the new name. A printout drawn earlier could still carry the old
    // one, and the file names and texts below depend on it.
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return arvelo.store().current.profile.lastName").value == "\"Berg\""; }));
    runJs(view(), "document.querySelector('.nav-button[data-view=export]').click(); return null");
    const fs::path downloads = dataDir / "downloads";
    // `key` picks the export card, `pattern` describes the file name the page proposes and `text`
    // must appear in the PDF. Years and months are left open in the patterns, so the test does not
    // depend on the current date.
    struct Case {
        const char* key;
        const char* pattern;
        const char* text;
    } cases[] = {
        {"month", R"(^Monatsnachweis_\d{4}-\d\d_Berg\.pdf$)", "Stundennachweis Anna Berg"},
        {"year", R"(^Jahresauswertung_\d{4}-\d{4}_Berg\.pdf$)", "Jahresauswertung"},
        {"monthCompact", R"(^Monatsnachweis-kompakt_\d{4}-\d\d_Berg\.pdf$)", "Deckblatt Anna Berg"},
        {"bv", R"(^Urlaub-BV_\d{4}-\d{4}_Berg\.pdf$)", "Urlaubsprüfung nach Betriebsvereinbarung"},
        {"schedule", R"(^Stundenplan_\d{4}-\d{4}_Berg\.pdf$)", "Zeugnistag Halbjahr"},
        {"observations", R"(^Verlaufsdokumentation_\d{4}-\d{4}_.+\.pdf$)", "Verlaufsdokumentation"},
        {"help", R"(^Berechnungsgrundlage_\d{4}-\d{4}\.pdf$)", "Berechnungsgrundlage"},
    };
    for (const Case& c : cases) {
        // Empties the message line before each save. Otherwise the previous round's message would
        // already have the right prefix and its file would be checked again.
        runJs(view(), "document.getElementById('statusMessage').textContent = ''; return null");
        runJs(view(), std::string("document.querySelector('[data-export=") + c.key + "] .export-pdf').click(); return null");
        const std::string name = messageStartingWith(view(), "PDF gespeichert: ");
        EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << c.key << ": " << name;
        const fs::path pdf = downloads / name;
        // The empty name is ruled out first, because an empty name joined to the folder gives the
        // folder itself, which does exist.
        ASSERT_TRUE(!name.empty() && fs::exists(pdf)) << pdf;
        expectA4LandscapePdf(pdf);
        const std::string text = commandOutput("pdftotext -layout '" + pdf.string() + "' -");
        EXPECT_NE(text.find(c.text), std::string::npos) << text.substr(0, 400);
        EXPECT_EQ(text.find("Backup exportieren"), std::string::npos);
        if (std::string(c.key) == "month") {
            // The page that holds the signature lines also holds the month's figures.
            std::size_t start = 0;
            int signed_ = 0;
            // `pdftotext` ends each page with a form feed, so the text is cut there. The step
            // start = end + 1 also runs after a `continue`. If a last page has no form feed, its
            // end is set to the text's length and the next start lies beyond it, which ends the
            // loop.
            for (std::size_t end; start < text.size(); start = end + 1) {
                end = text.find('\f', start);
                if (end == std::string::npos) end = text.size();
                const std::string page = text.substr(start, end - start);
                if (page.find("Datum, Mitarbeiter/in") == std::string::npos) continue;
                ++signed_;
                EXPECT_NE(page.find("Monatsrechnung"), std::string::npos) << page;
                EXPECT_NE(page.find("Deckblatt Anna Berg"), std::string::npos) << page;
            }
            // Exactly one page may carry the signature line. This also catches the case where none
            // does, in which the checks inside the loop would never have run.
            EXPECT_EQ(signed_, 1);
        }
        // Every page as a picture, for looking at.
        const fs::path picture = outputDir() / (std::string("desktop-pdf-") + c.key);
        EXPECT_EQ(std::system(("pdftoppm -png -r 30 '" + pdf.string() + "' '" + picture.string() + "'").c_str()), 0);
    }
}

// "Backup exportieren" in the window: the page's download reaches the host, which saves it under the
// offered name (here without the save dialog) with what storage holds.
TEST_F(DesktopWindow, ExportsTheBackupAsAFile) {
    ASSERT_TRUE(shell);
    runJs(view(), "document.getElementById('exportJson').click(); return null");
    const std::string name = messageStartingWith(view(), "Backup exportiert: ");
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(^arvelo-backup_\d{4}-\d\d-\d\d_\d{4}\.json$)"))) << name;
    const fs::path file = dataDir / "downloads" / name;
    // The page's message can come before the host has finished the download, so the test waits
    // until the file is there and has content.
    EXPECT_TRUE(spinUntil([&] { return !name.empty() && fs::exists(file) && fs::file_size(file) > 0; }, 30s));
    const std::string text = commandOutput("cat '" + file.string() + "'");
    EXPECT_NE(text.find("\"type\": \"stundenwacht-encrypted-backup-v1\""), std::string::npos) << text.substr(0, 200);
    // The stored record's salt (a JSON text here, quotes included) stands in the file as stored.
    const std::string salt = runJs(view(), "return JSON.parse(localStorage.getItem('stundenwacht-auth-v1')).salt").value;
    // The salt's text includes its two quotes, so a length above 2 means that it is not an empty
    // string. An empty one would make the search below prove little.
    ASSERT_GT(salt.size(), 2u);
    // The backup has to carry the salt that belongs to its password record: with another one, the
    // same password would lead to a different key and the copy could not be opened.
    EXPECT_NE(text.find("\"salt\": " + salt), std::string::npos) << salt;
}

// "Tabelle speichern" in the window: the writer loads from the program's own files, the workbook is offered as a
// download and saved under its name, and an independent reader opens it.
TEST_F(DesktopWindow, SavesTheSpreadsheetsAsFiles) {
    ASSERT_TRUE(shell);
    runJs(view(), "document.querySelector('.nav-button[data-view=export]').click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.querySelector('[data-export=workbook]')").value == "true"; }));
    // `scope` is the value of the input to select on the card, and `sheets` is the number of
    // sheets the saved workbook must have.
    struct Case {
        const char* scope;
        const char* pattern;
        std::size_t sheets;
    } cases[] = {
        {"month", R"(^Monatsnachweis_\d{4}-\d\d(_.+)?\.xlsx$)", 1},
        {"schoolYear", R"(^Jahresauswertung_\d{4}-\d{4}(_.+)?\.xlsx$)", 14},
    };
    for (const Case& c : cases) {
        runJs(view(), "document.getElementById('statusMessage').textContent = ''; return null");
        runJs(view(), std::string("document.querySelector('[data-export=workbook] input[value=") + c.scope + "]').click();"
                      "document.querySelector('[data-export=workbook] .export-workbook').click(); return null");
        const std::string name = messageStartingWith(view(), "Tabelle erstellt: ");
        EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << c.scope << ": " << name;
        const fs::path file = dataDir / "downloads" / name;
        ASSERT_TRUE(spinUntil([&] { return !name.empty() && fs::exists(file) && fs::file_size(file) > 0; }, 30s)) << file;
        // openpyxl has to parse the whole workbook to list its sheets, so this tests more than a
        // file's existence. If it fails, nothing reaches standard output and the comparison sees
        // an empty text; on success Python's print adds the line break expected below.
        const std::string sheets = commandOutput("/usr/bin/python3 -W ignore -c \"import openpyxl, sys; "
                                                 "print(len(openpyxl.load_workbook(sys.argv[1]).sheetnames))\" '" +
                                                 file.string() + "'");
        EXPECT_EQ(sheets, std::to_string(c.sheets) + "\n") << c.scope;
    }
}

// At the window's smallest size and under a dark desktop, every view draws dark and none makes the whole
// page scroll sideways: wide tables scroll in their own frame.
TEST_F(DesktopWindow, EveryViewFitsTheSmallestWindowInTheDark) {
    ASSERT_TRUE(shell);
    GtkSettings* settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    xResize(window(), 1080, 720);
    // Waits for the exact minimum in both directions before any view is measured; a larger
    // viewport would make the check for sideways scrolling easier to pass.
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return [innerWidth, innerHeight]").value == "[1080,720]"; }));
    for (const char* name : {"dashboard", "month", "warnings", "schedule", "settings", "observations", "selfReflection",
                             "export", "help", "info"}) {
        const std::string viewName = name;
        runJs(view(), "document.querySelector('.nav-button[data-view=" + viewName + "]').click(); return null");
        // The view's element has the button's name with View added, so dashboard is checked
        // through dashboardView.
        ASSERT_TRUE(spinUntil([&] {
            return runJs(view(), "return !document.getElementById('" + viewName + "View').hidden").value == "true";
        })) << viewName;
        spinFor(200ms);
        // Reads both facts in one script. The document may be as wide as the viewport but no
        // wider: a wider one would make the whole page scroll sideways, while a table that scrolls
        // inside its own frame does not add to this width.
        EXPECT_EQ(runJs(view(), "return [getComputedStyle(document.documentElement).backgroundColor,"
                                " document.documentElement.scrollWidth <= innerWidth]").value,
                  "[\"rgb(18, 24, 23)\",true]")
            << viewName;
        captureScreen(("desktop-1080-dark-" + viewName + ".png").c_str());
    }
    // The theme belongs to the process and the window to the suite, so both are put back for the
    // tests that follow.
    g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
    xResize(window(), 1280, 860);
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return innerWidth").value == "1280"; }));
}

// Declared ahead because the backup test below calls it before its definition.
bool unlockWindow(WebKitWebView* view);

// Sets a master-data text field as typing would.
void typeIntoField(WebKitWebView* view, const std::string& id, const std::string& value) {
    runJs(view, "document.querySelector('.nav-button[data-view=settings]').click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view, "return !!document.getElementById('" + id + "')").value == "true"; }));
    runJs(view, "const field = document.getElementById('" + id + "'); field.value = '" + value + "';"
                "field.dispatchEvent(new Event('input', { bubbles: true }));"
                "field.dispatchEvent(new Event('change', { bubbles: true })); return null");
}

// Returns the backup files sorted by path; the test takes the last one as the newest, so the names
// must sort in the order of their time. A folder that does not exist yet gives an empty list,
// where the iterator would throw.
std::vector<fs::path> automaticBackups(const fs::path& folder) {
    std::vector<fs::path> found;
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), std::regex(R"(arvelo-backup_.*\.json)"))) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A change, then "Sperren": the host holds an encrypted copy that Node's crypto alone opens with the password;
// a later change is undone by restoring that copy from the master data's list.
TEST_F(DesktopWindow, LockingLeavesAnAutomaticBackupThatRestores) {
    ASSERT_TRUE(shell);
    const fs::path folder = dataDir / "backups";
    // The day's copies give way to its newest: a new name shows the lock's copy.
    const auto before = automaticBackups(folder);
    typeIntoField(view(), "lastName", "Sicherung");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return arvelo.store().current.profile.lastName").value == "\"Sicherung\""; }));
    runJs(view(), "document.getElementById('lockApp').click(); return null");
    // The folder may hold the same number of files as before, because copies can be replaced, so
    // the lists of names are compared and not their lengths.
    ASSERT_TRUE(spinUntil([&] { return !automaticBackups(folder).empty() && automaticBackups(folder) != before; }, 30s));
    const fs::path newest = automaticBackups(folder).back();
    // Decrypts the file outside the application with the password alone, which shows that the copy
    // does not depend on anything in the window. `ARVELO_SOURCE_DIR` must be a string literal,
    // since it is joined to the text around it. With `-e`, `process.argv[1]` is the first argument
    // after the script.
    const std::string decrypted = commandOutput(
        "node --input-type=module -e \"import { readFileSync } from 'node:fs';"
        "import { decryptStoredState } from '" ARVELO_SOURCE_DIR "/web/tests/e2e/nodecrypto.mjs';"
        "const backup = JSON.parse(readFileSync(process.argv[1], 'utf8'));"
        "process.stdout.write(decryptStoredState(backup.auth, backup.payload, 'Fensterpasswort').profile.lastName);\" '" +
        newest.string() + "'");
    EXPECT_EQ(decrypted, "Sicherung");

    // Both conditions are needed: the page may show its lock before the engine has started, and an
    // unlock sent at that point could go unheard.
    const auto lockedAndReady = [&] {
        return runJs(view(), "return document.body.classList.contains('locked') && document.documentElement.dataset.engine === 'ready'").value == "true";
    };
    ASSERT_TRUE(spinUntil(lockedAndReady, 30s));
    ASSERT_TRUE(unlockWindow(view()));
    // This is the change that the restore has to undo. Without it, the name read at the end would
    // prove nothing, because it would match in any case.
    typeIntoField(view(), "lastName", "Später");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.querySelector('#autoBackupList button')").value == "true"; }));
    runJs(view(), "document.getElementById('autoBackupSection').scrollIntoView(); return null");
    spinFor(300ms);
    captureScreen("desktop-automatic-backups.png");
    // Takes the first button in the list, so the check at the end of the test also requires the
    // copy made by the lock to stand first.
    runJs(view(), "document.querySelector('#autoBackupList button').click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('passwordDialogField')").value == "true"; }));
    runJs(view(), "document.getElementById('passwordDialogField').value = 'Fensterpasswort';"
                  "document.querySelector('dialog.password-dialog .confirm-ok').click(); return null");
    ASSERT_TRUE(spinUntil([&] {
        return runJs(view(), "return [...document.querySelectorAll('dialog .confirm-question')].some(q => q.textContent.startsWith('Dieses Backup importieren?'))").value == "true";
    }, 30s));
    // The password dialog has a confirm button of the same class. The selector leaves that dialog
    // out, so the click answers the import question.
    runJs(view(), "document.querySelector('dialog[open]:not(.password-dialog) .confirm-ok').click(); return null");
    // The import locks the page; the backup's password opens what the copy held.
    ASSERT_TRUE(spinUntil(lockedAndReady, 30s));
    ASSERT_TRUE(unlockWindow(view()));
    EXPECT_EQ(runJs(view(), "return arvelo.store().current.profile.lastName").value, "\"Sicherung\"");
}

TEST_F(DesktopWindow, TheStudentViewTakesTheWindowToFullScreenAndBack) {
    ASSERT_TRUE(shell);
    runJs(view(), "document.querySelector('.nav-button[data-view=observations]').click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return document.querySelectorAll('.type-card').length").value == "3"; }));
    runJs(view(), "document.querySelectorAll('.type-card .type-card-new')[1].click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('studentViewStart')").value == "true"; }));
    const auto overlayOpen = [&] { return runJs(view(), "return !!document.querySelector('.student-view')").value == "true"; };
    // Ending the view takes the password the set-up test chose.
    const auto confirmEnd = [&] {
        runJs(view(), "document.querySelector('.student-end').click(); return null");
        EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('studentEndPassword')").value == "true"; }));
        runJs(view(), "document.getElementById('studentEndPassword').value = 'Fensterpasswort';"
                      "document.querySelector('.student-end-confirm').click(); return null");
    };

    EXPECT_FALSE(gtk_window_is_fullscreen(window()));
    runJs(view(), "document.getElementById('studentViewStart').click(); return null");
    // Waits for both sides together, the window's state and the page's overlay, since neither has
    // to be finished first.
    EXPECT_TRUE(spinUntil([&] { return gtk_window_is_fullscreen(window()) && overlayOpen(); }));
    // `inert` takes the application behind the student view out of reach of clicks and the
    // keyboard while the view is open.
    EXPECT_EQ(runJs(view(), "return document.querySelector('.app-shell').inert").value, "true");
    spinFor(500ms);
    captureScreen("desktop-student-view.png");

    // Taken out of full screen from outside the page (the window manager's key), the window goes back.
    int left = 0;
    const gulong watch = g_signal_connect(window(), "notify::fullscreened", G_CALLBACK(+[](GtkWindow* self, GParamSpec*, gpointer count) {
                                              if (!gtk_window_is_fullscreen(self)) ++*static_cast<int*>(count);
                                          }),
                                          &left);
    gtk_window_unfullscreen(window());
    EXPECT_TRUE(spinUntil([&] { return left > 0 && gtk_window_is_fullscreen(window()); }));
    // The handler holds a pointer to `left` and would also count the regular end of the view
    // further down, so it is removed once its part is done.
    g_signal_handler_disconnect(window(), watch);
    EXPECT_TRUE(overlayOpen());

    // A window that cannot leave full screen keeps the view open and says so.
    shell->refuseLeavingFullscreen(true);
    runJs(view(), "document.querySelector('.student-end').click(); return null");
    EXPECT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('studentEndPassword')").value == "true"; }));
    spinFor(300ms);
    captureScreen("desktop-student-view-password.png");
    // Tries the cancel button first: the view stays open, and `confirmEnd` then has to bring up
    // the password field again from the start.
    runJs(view(), "document.querySelector('.student-end-cancel').click(); return null");
    confirmEnd();
    // The password is right here, so the message comes from the window that stays in full screen.
    // The overlay and the window's state are checked after it, because the view may close only
    // when the window has left full screen.
    EXPECT_TRUE(spinUntil([&] {
        return runJs(view(), "return document.querySelector('.student-message')?.textContent ?? ''").value ==
               "\"Vollbild konnte nicht beendet werden. Die Schüleransicht bleibt geöffnet. Bitte erneut versuchen.\"";
    }));
    EXPECT_TRUE(overlayOpen());
    EXPECT_TRUE(gtk_window_is_fullscreen(window()));

    // The same steps now succeed, which shows that the failed attempt left the page able to try
    // again.
    shell->refuseLeavingFullscreen(false);
    confirmEnd();
    EXPECT_TRUE(spinUntil([&] { return !gtk_window_is_fullscreen(window()) && !overlayOpen(); }));
    EXPECT_EQ(runJs(view(), "return document.querySelector('.app-shell').inert").value, "false");
    runJs(view(), "document.querySelector('.nav-button[data-view=dashboard]').click(); return null");
}

TEST_F(DesktopWindow, WebLinksLeaveTheWindowAlone) {
    ASSERT_TRUE(shell);
    // Copied into a string, because the address belongs to the view and its pointer may not
    // outlive a navigation.
    const std::string start = webkit_web_view_get_uri(view());
    // A link of the licence list (a new window) and a plain link: neither replaces the application's page.
    runJs(view(), R"(
        for (const target of ['_blank', '']) {
            const link = document.createElement('a');
            link.href = 'https://example.org/';
            if (target) link.target = target;
            document.body.append(link);
            link.click();
            link.remove();
        }
        return null;)");
    // A fixed wait, as nothing is supposed to happen; it gives a wrongly started navigation time
    // to show in the view's address.
    spinFor(1500ms);
    EXPECT_EQ(webkit_web_view_get_uri(view()), start);
    EXPECT_EQ(runJs(view(), "return document.documentElement.dataset.engine").value, "\"ready\"");
}

// Unlocks the page of a freshly opened window with the password the set-up test chose.
bool unlockWindow(WebKitWebView* view) {
    // Fills the single password field of the unlock form and waits for the application to appear.
    // The result is false when that does not happen within 30 seconds, so callers assert on it.
    runJs(view,
          "document.getElementById('authPassword').value = 'Fensterpasswort';"
          "document.getElementById('authSubmit').click(); return null");
    return spinUntil([&] { return runJs(view, "return document.getElementById('appShell').hidden").value == "false"; },
                     30s);
}

TEST_F(DesktopWindow, ClosingTheWindowWritesTheLastChangeFirst) {
    ASSERT_TRUE(shell);
    runJs(view(), "document.querySelector('.nav-button[data-view=settings]').click(); return null");
    ASSERT_TRUE(spinUntil([&] { return runJs(view(), "return !!document.getElementById('lastName')").value == "true"; }));
    // Closed at once, well inside the page's save delay.
    runJs(view(), R"(
        const field = document.getElementById('lastName');
        field.value = 'Fenster';
        field.dispatchEvent(new Event('input', { bubbles: true }));
        return null;)");
    // Only asks the window to close. The page must get the chance to write the pending change
    // first, so the test then waits for the shell to report itself closed.
    gtk_window_close(window());
    EXPECT_TRUE(spinUntil([&] { return !shell->isOpen(); }, 5s));

    // The old shell is destroyed and the main loop runs for a moment before the same data folder
    // is opened again, so the new window reads what the old one has finished writing.
    shell.reset();
    spinFor(300ms);
    shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(unlockWindow(view()));
    // The value can only come from storage, since this page was loaded new. It also shows that the
    // password record lasted, because the unlock before it succeeded.
    EXPECT_EQ(runJs(view(), "return arvelo.store().current.profile.lastName").value, "\"Fenster\"");
}

TEST_F(DesktopWindow, LocalStorageSurvivesARestart) {
    ASSERT_TRUE(shell);
    EXPECT_EQ(runJs(view(), "localStorage.setItem('arvelo-test', 'bleibt'); return localStorage.getItem('arvelo-test')")
                  .value,
              "\"bleibt\"");
    // Leave the screenshot of the unlocked window before it goes.
    EXPECT_TRUE(fs::exists(captureScreen("desktop-unlocked.png")));

    shell.reset();
    spinFor(1s);
    shell = openShell();
    ASSERT_TRUE(shell);
    // Local storage is readable while the page is locked, so no password is entered here. The test
    // leaves a locked window to those that follow.
    EXPECT_EQ(runJs(view(), "return localStorage.getItem('arvelo-test')").value, "\"bleibt\"");
}

TEST_F(DesktopWindow, APageThatDoesNotAnswerCannotKeepTheWindowOpen) {
    ASSERT_TRUE(shell);
    // A promise that never settles, kept reachable: one the page drops is reported to the host as unanswerable,
    // and the window then closes at once.
    runJs(view(), "arvelo.flushBeforeClose = () => (globalThis.neverAnswered = new Promise(() => {})); return null");
    gtk_window_close(window());
    // Brackets the host's patience from both sides: after one second the window must still be
    // open, and within five more it must be closed.
    spinFor(1s);
    EXPECT_TRUE(shell->isOpen()) << "the page is given its moment";
    EXPECT_TRUE(spinUntil([&] { return !shell->isOpen(); }, 5s));
    shell.reset();
    spinFor(300ms);
    // Opens a new window for the next test. Its page is loaded afresh and so has its real function
    // back.
    shell = openShell();
    ASSERT_TRUE(shell);
}

TEST_F(DesktopWindow, TheBridgeAnswersOnlyTheApplicationsPage) {
    ASSERT_TRUE(shell);
    // Talks to the message handler directly, because a foreign page has no `arvelo` object to go
    // through. The arguments are valid, so a refusal can only be about the sender.
    const char* call =
        "try { await webkit.messageHandlers.arvelo.postMessage({command: 'set_student_fullscreen', args: {enabled: true}});"
        " return 'answered'; } catch (e) { return e.message; }";
    webkit_web_view_load_html(view(), "<!doctype html><title>Fremd</title><p>fremde Seite</p>", "about:blank");
    // The title is checked as well as the loading state: right after the call the old page could
    // still be the one on show.
    ASSERT_TRUE(spinUntil([&] { return !webkit_web_view_is_loading(view()) && runJs(view(), "return document.title").value == "\"Fremd\""; }));
    EXPECT_EQ(runJs(view(), call).value, "\"Nachricht von einer fremden Seite abgelehnt.\"");
    spinFor(500ms);
    EXPECT_FALSE(gtk_window_is_fullscreen(window()));

    // The application's own page is still answered (here: the same call refused for its arguments only).
    webkit_web_view_load_uri(view(), "arvelo://app/index.html");
    ASSERT_TRUE(spinUntil([&] {
        return !webkit_web_view_is_loading(view()) &&
               runJs(view(), "return document.documentElement.dataset.engine || ''").value == "\"ready\"";
    }, 30s));
    // The missing argument is deliberate. The refusal about arguments proves that the message got
    // past the check of its sender, and the window stays as it is.
    EXPECT_EQ(runJs(view(), "try { await arvelo.hostInvoke('set_student_fullscreen', {}); return 'answered'; } catch (e) { return e.message; }").value,
              "\"invalid args `enabled` for command set_student_fullscreen: missing required key enabled\"");
}


// A window without a download folder asks where a PDF goes: the save dialog, as the user sees it, answered here.
class PdfSaveDialog : public ::testing::Test {
protected:
    static inline fs::path base;
    static inline std::unique_ptr<DesktopShell> shell;

    static void SetUpTestSuite() {
        base = fs::temp_directory_path() / ("arvelo-pdf-dialog-" + std::to_string(getpid()));
        fs::remove_all(base);
        // The folder's name has an umlaut, so the tests also cover paths outside ASCII on their
        // way through the dialog to the file.
        fs::create_directories(base / "gewählt");
        shell = openAskingShell();
    }

    static void TearDownTestSuite() {
        shell.reset();
        spinFor(200ms);
        fs::remove_all(base);
    }

    // The page stays locked (no password here); its print area gets a line of its own.
    static std::unique_ptr<DesktopShell> openAskingShell() {
        std::string error;
        DesktopOptions options;
        options.dataDir = (base / "daten").string();
        auto opened = DesktopShell::open(options, error);
        if (!opened) {
            ADD_FAILURE() << "window did not open: " << error;
            return nullptr;
        }
        EXPECT_TRUE(spinUntil([&] {
            return !webkit_web_view_is_loading(opened->view()) &&
                   runJs(opened->view(), "return document.documentElement.dataset.engine || ''").value == "\"ready\"";
        }, 30s));
        // This word is what the test later looks for in the saved PDF, to show that the print area
        // reached the file.
        runJs(opened->view(), "document.getElementById('printView').textContent = 'Dialogprobe'; return null");
        return opened;
    }

    // The save dialog while it is shown.
    static GtkWindow* shownChooser() {
        GListModel* toplevels = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
            auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
            // The list hands out a new reference with each item. It can be given back at once
            // because GTK itself keeps its top-level windows alive.
            g_object_unref(window);
            if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_visible(GTK_WIDGET(window))) return window;
        }
        return nullptr;
    }

    // The page asks to save; returns the dialog that opens.
    GtkWindow* startSave(const std::string& fileName) {
        runJs(shell->view(), "globalThis.hostAnswer = null;"
                             "arvelo.hostInvoke('save_pdf', {fileName: '" + fileName + "'}).then("
                             "  value => { globalThis.hostAnswer = {value}; }, error => { globalThis.hostAnswer = {error: error.message}; });"
                             "return null");
        GtkWindow* chooser = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (chooser = shownChooser()) != nullptr; }, 30s)) << "no save dialog";
        return chooser;
    }

    // Points the dialog at a folder and waits until it shows it.
    static void chooseFolder(GtkWindow* chooser, const fs::path& path) {
        GFile* folder = g_file_new_for_path(path.c_str());
        EXPECT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder, nullptr));
        g_object_unref(folder);
        EXPECT_TRUE(spinUntil([&] {
            // The folder may still be missing while it loads, hence the checks for null. Both the
            // file object and its path belong to the caller, so the comparison is made before they
            // are released.
            GFile* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
            char* shownPath = shown ? g_file_get_path(shown) : nullptr;
            const bool there = shownPath && path == shownPath;
            g_free(shownPath);
            if (shown) g_object_unref(shown);
            return there;
        })) << "the dialog did not open " << path;
    }

    std::string answer() {
        std::string value = "null";
        EXPECT_TRUE(spinUntil([&] { return (value = runJs(shell->view(), "return globalThis.hostAnswer").value) != "null"; }, 60s));
        return value;
    }
};

TEST_F(PdfSaveDialog, ProposesThePagesNameAndACancelSavesNothing) {
    ASSERT_TRUE(shell);
    GtkWindow* chooser = startSave("Monatsnachweis_2026-09_Berg.pdf");
    ASSERT_TRUE(chooser);
    EXPECT_STREQ(gtk_window_get_title(chooser), "PDF speichern");
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_SAVE);
    char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
    EXPECT_STREQ(name, "Monatsnachweis_2026-09_Berg.pdf");
    g_free(name);
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    // Expects the user's documents folder, or the home folder when none is configured or the
    // configured one does not exist.
    const std::string expected = documents && g_file_test(documents, G_FILE_TEST_IS_DIR) ? documents : g_get_home_dir();
    // The dialog takes its folder after a look at it of its own.
    std::string shown;
    EXPECT_TRUE(spinUntil([&] {
        GFile* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
        char* path = folder ? g_file_get_path(folder) : nullptr;
        shown = path ? path : "";
        g_free(path);
        if (folder) g_object_unref(folder);
        return shown == expected;
    })) << shown << " instead of " << expected;
    captureScreen("desktop-save-pdf-dialog.png");

    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    // A cancel is an ordinary answer of false and not an error, so the page can tell a changed
    // mind from a failed save.
    EXPECT_EQ(answer(), R"({"value":false})");
    EXPECT_TRUE(spinUntil([] { return shownChooser() == nullptr; }));
    EXPECT_TRUE(fs::is_empty(base / "gewählt"));
}

TEST_F(PdfSaveDialog, WritesTheChosenFile) {
    ASSERT_TRUE(shell);
    GtkWindow* chooser = startSave("Monatsnachweis_2026-09_Berg.pdf");
    ASSERT_TRUE(chooser);
    chooseFolder(chooser, base / "gewählt");
    // Replaces the proposed name with one that has blanks and umlauts; the file must appear under
    // exactly this name.
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "Für das Büro.pdf");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(answer(), R"({"value":true})");
    const fs::path pdf = base / "gewählt" / "Für das Büro.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    expectA4LandscapePdf(pdf);
    EXPECT_NE(commandOutput("pdftotext '" + pdf.string() + "' -").find("Dialogprobe"), std::string::npos);
}

// The window closes while its save runs: first while the dialog is open, then while the file is printed. The
// dialog goes with the window, nothing is written for the open dialog, and a new window saves again.
TEST_F(PdfSaveDialog, AWindowClosedDuringASaveTakesItAlong) {
    ASSERT_TRUE(shell);
    // Empties the folder left by the test before, so that the check for an empty folder below
    // speaks about this test alone.
    fs::remove_all(base / "gewählt");
    fs::create_directories(base / "gewählt");
    ASSERT_TRUE(startSave("Offen.pdf"));
    // Destroys the window while its dialog is still waiting. The dialog must disappear without an
    // answer from the user, and the request behind it must end without a file.
    shell.reset();
    EXPECT_TRUE(spinUntil([] { return shownChooser() == nullptr; }));
    spinFor(500ms);
    EXPECT_TRUE(fs::is_empty(base / "gewählt"));

    shell = openAskingShell();
    ASSERT_TRUE(shell);
    GtkWindow* chooser = startSave("Gedruckt.pdf");
    ASSERT_TRUE(chooser);
    chooseFolder(chooser, base / "gewählt");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    // The dialog checks the chosen name before it answers; once it is gone, the printing has begun.
    EXPECT_TRUE(spinUntil([] { return shownChooser() == nullptr; }));
    shell.reset();
    // Runs the main loop while the print outlives its window, so that callbacks arriving late are
    // handled here. What became of the file is left open; the test asks only that a new window can
    // save afterwards.
    spinFor(2s);

    shell = openAskingShell();
    ASSERT_TRUE(shell);
    chooser = startSave("Danach.pdf");
    ASSERT_TRUE(chooser);
    chooseFolder(chooser, base / "gewählt");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(answer(), R"({"value":true})");
    expectA4LandscapePdf(base / "gewählt" / "Danach.pdf");
}

// "Drucken" as the user sees it: the print dialog itself opens on A4 landscape.
TEST_F(PdfSaveDialog, ThePrintDialogOpensOnA4Landscape) {
    ASSERT_TRUE(shell);
    struct Seen {
        bool found = false;
        std::string paper;
        GtkPageOrientation orientation = GTK_PAGE_ORIENTATION_PORTRAIT;
        double margins[4] = {};
    } seen;
    // WebKit runs the print dialog in a loop of its own: it is looked for and closed from a timer.
    const guint poll = g_timeout_add(50, [](gpointer data) -> gboolean {
        auto* out = static_cast<Seen*>(data);
        // The type is looked up by name and stays unknown until GTK has registered it, which may
        // not happen before the first print dialog. That is why the lookup is repeated on each
        // tick and a missing type skips the window.
        GType dialogType = g_type_from_name("GtkPrintUnixDialog");
        GListModel* toplevels = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
            auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
            g_object_unref(window);
            if (!dialogType || !G_TYPE_CHECK_INSTANCE_TYPE(window, dialogType) || !gtk_widget_get_visible(GTK_WIDGET(window))) continue;
            GtkPageSetup* setup = nullptr;
            // Reading an object property this way gives a reference of its own, unlike the getter
            // used on the print operation above, so it is released after the values are copied.
            g_object_get(window, "page-setup", &setup, nullptr);
            if (setup) {
                out->paper = gtk_paper_size_get_name(gtk_page_setup_get_paper_size(setup));
                out->orientation = gtk_page_setup_get_orientation(setup);
                out->margins[0] = gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM);
                out->margins[1] = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM);
                out->margins[2] = gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM);
                out->margins[3] = gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM);
                g_object_unref(setup);
            }
            captureScreen("desktop-print-dialog.png");
            // The cancel ends the loop that WebKit runs for the dialog. Without it, that loop
            // would keep control and the test would never get back to its own wait.
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            out->found = true;
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }, &seen);
    // The print call is put off by a timer so that this script can return first. Called directly,
    // it would hold the script, and with it the test, until the dialog had closed.
    runJs(shell->view(), "setTimeout(() => window.print(), 0); return null");
    EXPECT_TRUE(spinUntil([&] { return seen.found; }, 30s)) << "no print dialog";
    // Once the dialog was found, the timer has removed itself and its id is no longer valid. If it
    // was not found, the timer must go now, because it points to `seen` on this stack.
    if (!seen.found) g_source_remove(poll);
    EXPECT_EQ(seen.paper, GTK_PAPER_NAME_A4);
    EXPECT_EQ(seen.orientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
    for (double margin : seen.margins) EXPECT_NEAR(margin, 10.0, 0.01);
    EXPECT_TRUE(spinUntil([&] { return runJs(shell->view(), "return document.title").value == "\"Arvelo\""; }))
        << "the page did not come back from the cancelled dialog";
}

// The installed program, started as a user starts it: its own process, its own application instance.
class ProgramStart {
public:
    // `ownSession`: on a session bus of its own, as a start from another login session has.
    explicit ProgramStart(const fs::path& dataDir, bool ownSession = false) {
        // The environment variable names the binary to test; without it, arvelo is searched for on
        // the path, which the search flag below allows.
        const char* program = std::getenv("ARVELO_BIN");
        std::string binary = program ? program : "arvelo";
        std::string dir = dataDir.string();
        const char* plain[] = {binary.c_str(), "--data-dir", dir.c_str(), nullptr};
        const char* separate[] = {"dbus-run-session", "--", binary.c_str(), "--data-dir", dir.c_str(), nullptr};
        const char** argv = ownSession ? separate : plain;
        GError* error = nullptr;
        // The flag that leaves the child unreaped is needed for the watch below, which collects
        // the exit status itself.
        if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
                           nullptr, nullptr, &pid_,
                           &error)) {
            ADD_FAILURE() << "could not start " << binary << ": " << (error ? error->message : "");
            g_clear_error(&error);
            return;
        }
        // The watch reports through the main loop, so `exited_` changes only while a test spins
        // that loop. A plain sleep would never see the program end.
        g_child_watch_add(pid_, [](GPid, int status, gpointer data) {
            auto* self = static_cast<ProgramStart*>(data);
            self->exited_ = true;
            self->status_ = status;
        }, this);
    }
    ~ProgramStart() {
        // The signal goes out only if no exit was seen, as the process id of a collected child may
        // already belong to another process. The wait afterwards lets the program close before the
        // test deletes its data folder.
        if (pid_ && !exited_) {
            kill(pid_, SIGTERM);
            spinUntil([&] { return exited_; }, 5s);
        }
        if (pid_) g_spawn_close_pid(pid_);
    }
    bool exited() const { return exited_; }
    // True only for a program that ended by itself with status 0; a non-zero status or an end by
    // signal gives false, and so does a program that is still running.
    bool exitedCleanly() const { return exited_ && g_spawn_check_wait_status(status_, nullptr); }
    // The shown windows of this process (GTK's hidden leader window and minimised ones left out).
    int windows() const { return countWindows("--all --onlyvisible --pid " + std::to_string(pid_)); }
    void minimise() const {
        std::string command = "xdotool search --all --onlyvisible --pid " + std::to_string(pid_) +
                              " --name '^Arvelo$' windowminimize";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Every shown Arvelo window on the display, whichever process it belongs to.
    static int allWindows() { return countWindows("--onlyvisible"); }

private:
    // The tool prints one window id per line, so the number of lines is the number of windows. No
    // match, or a search that cannot be started, counts as 0. The name is anchored at both ends,
    // so titles that merely contain the word do not count.
    static int countWindows(const std::string& filter) {
        FILE* out = popen(("xdotool search " + filter + " --name '^Arvelo$' 2>/dev/null").c_str(), "r");
        int count = 0;
        char line[64];
        while (out && fgets(line, sizeof line, out)) ++count;
        if (out) pclose(out);
        return count;
    }

    GPid pid_ = 0;
    bool exited_ = false;
    int status_ = 0;
};

TEST(DesktopInstance, ASecondStartOnTheSameDataBringsTheFirstWindowBack) {
    const fs::path base = fs::temp_directory_path() / ("arvelo-instance-" + std::to_string(getpid()));
    fs::remove_all(base);
    {
        ProgramStart first(base / "daten");
        ASSERT_TRUE(spinUntil([&] { return first.windows() == 1; }, 30s)) << "the first window did not open";
        first.minimise();
        // A minimised window is not visible, so the count falls to 0. This makes the return to 1
        // below proof that the second start brought the window back.
        ASSERT_TRUE(spinUntil([&] { return first.windows() == 0; }, 10s)) << "the window did not minimise";

        // The empty last part adds a trailing slash to the path. Another spelling of the same
        // folder must still lead to the same instance.
        ProgramStart second(base / "daten" / "");
        EXPECT_TRUE(spinUntil([&] { return second.exited(); }, 15s)) << "a second window was opened on the same data";
        // The second start must end with success: handing over to the running window is a regular
        // outcome, unlike the refusal tested further down.
        EXPECT_TRUE(second.exitedCleanly());
        EXPECT_TRUE(spinUntil([&] { return first.windows() == 1; }, 10s)) << "the first window was not presented";
        EXPECT_EQ(ProgramStart::allWindows(), 1);
        EXPECT_FALSE(first.exited());

        // From another session the bus cannot see the first window; the folder's lock refuses the start.
        ProgramStart elsewhere(base / "daten", true);
        EXPECT_TRUE(spinUntil([&] { return elsewhere.exited(); }, 20s)) << "a second program ran on the same data";
        // Here the program must end with a failure status, because it could neither open the data
        // nor reach the window that holds it.
        EXPECT_FALSE(elsewhere.exitedCleanly());
        EXPECT_EQ(ProgramStart::allWindows(), 1);
        EXPECT_FALSE(first.exited());

        // Another data folder is another instance with a window of its own.
        ProgramStart other(base / "andere");
        EXPECT_TRUE(spinUntil([&] { return other.windows() == 1; }, 30s));
        EXPECT_FALSE(other.exited());
        // Counts both processes' windows together, so it also shows that the first window is still
        // there. The in-process suites above have closed theirs by now; one left open would be
        // counted too.
        EXPECT_EQ(ProgramStart::allWindows(), 2);
    }
    // Comes after the inner block on purpose: its end runs the destructors, which stop the
    // programs still running on these folders.
    fs::remove_all(base);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
