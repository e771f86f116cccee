// The window locks its page when the system goes to sleep or the screen is locked: real signals over real
// message buses (a bus of the test's own stands in for the system bus), only from the names that own them.

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "window_driver.hpp"

using namespace arvelo::host::testing;

namespace {

// Typed into both fields at set-up and into the single field at each later unlock, so the two uses
// of enter() must agree on it.
constexpr const char* PASSWORD = "Schlafpasswort";

// A dbus-daemon of the test's own.
class OwnBus {
public:
    OwnBus() {
        // With --nofork the daemon stays the direct child that was spawned, so the destructor can
        // signal and reap it by its pid. --print-address=1 writes the address to standard output,
        // which is the pipe read below.
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
        int out = -1;
        GError* error = nullptr;
        // The flag G_SPAWN_DO_NOT_REAP_CHILD leaves the waiting to the destructor; without it pid_
        // would not name a child that waitpid() can collect.
        if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error)) {
            ADD_FAILURE() << "could not start dbus-daemon: " << (error ? error->message : "");
            g_clear_error(&error);
            return;
        }
        FILE* printed = fdopen(out, "r");
        char line[512] = "";
        // The read blocks until the daemon prints its line, so the constructor does not return
        // before there is an address to connect to.
        if (!fgets(line, sizeof line, printed)) ADD_FAILURE() << "dbus-daemon printed no address";
        fclose(printed);
        // The printed line still ends in its newline. Left in, it would become part of the
        // environment variable and of the address a Peer connects to.
        address_ = line;
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
    }
    ~OwnBus() {
        // After a failed start pid_ is still 0, and kill(0, ...) would signal the test's own
        // process group.
        if (!pid_) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        g_spawn_close_pid(pid_);
    }
    const std::string& address() const { return address_; }

private:
    GPid pid_ = 0;
    std::string address_;
};

// A peer of the test on a bus: a private connection, closed (and its names given up) at the end of its scope.
class Peer {
public:
    explicit Peer(const std::string& address) {
        GError* error = nullptr;
        // Each Peer has a connection of its own, not GIO's shared one, so two peers in this
        // process are two different senders to the bus. MESSAGE_BUS_CONNECTION makes GDBus greet
        // the daemon and receive the unique name that signals are sent under.
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_) ADD_FAILURE() << "could not connect to " << address << ": " << (error ? error->message : "");
        g_clear_error(&error);
    }
    ~Peer() {
        if (!connection_) return;
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    // A copy would close and release the same connection a second time.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Whether this peer became the name's only owner.
    bool own(const char* name) {
        GVariant* reply = call("org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4u /* do not queue */),
                               G_VARIANT_TYPE("(u)"));
        if (!reply) return false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        // 1 means that the name was free and now belongs to this connection. Any other answer
        // counts as false, such as 3 for a name that another connection holds.
        return result == 1;
    }

    // Broadcast when `destination` is empty, else addressed to that connection alone.
    void emit(const std::string& destination, const char* path, const char* interface, const char* member, bool value) {
        GError* error = nullptr;
        g_dbus_connection_emit_signal(connection_, destination.empty() ? nullptr : destination.c_str(), path, interface,
                                      member, g_variant_new("(b)", value), &error);
        // Emitting only queues the message. The flush sends it before emit() returns, so the waits
        // in the tests measure the window's reaction and not a message still on its way out. It is
        // skipped after an error, because a set GError must not be written again.
        if (!error) g_dbus_connection_flush_sync(connection_, nullptr, &error);
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
    }

    // The connection on the bus holding a match rule for this signal from this sender; empty when none does.
    std::string listenerFor(const char* sender, const char* interface, const char* member) {
        // The answer maps each connection's unique name to its list of match rules. A bus that
        // refuses the call gives a test failure and an empty result.
        GVariant* reply = call("org.freedesktop.DBus.Debug.Stats", "GetAllMatchRules", nullptr, G_VARIANT_TYPE("(a{sas})"));
        if (!reply) return "";
        std::string found;
        GVariantIter* connections = nullptr;
        const char* name = nullptr;
        GVariantIter* rules = nullptr;
        g_variant_get(reply, "(a{sas})", &connections);
        // The & formats borrow name and rule from the reply, so found has to be a copy made before
        // the reply is released. The inner iterator is new for each connection and is freed on
        // each turn.
        while (found.empty() && g_variant_iter_next(connections, "{&sas}", &name, &rules)) {
            const char* rule = nullptr;
            while (g_variant_iter_next(rules, "&s", &rule)) {
                const std::string text = rule;
                // The three parts are looked for separately, so their order in the rule does not
                // matter. The quotes are part of the search, so ActiveChanged does not match a
                // longer member name. A rule without a sender is not counted, which makes a
                // subscription open to everyone look like none.
                if (text.find(std::string("sender='") + sender + "'") != std::string::npos &&
                    text.find(std::string("interface='") + interface + "'") != std::string::npos &&
                    text.find(std::string("member='") + member + "'") != std::string::npos) {
                    found = name;
                }
            }
            g_variant_iter_free(rules);
        }
        g_variant_iter_free(connections);
        g_variant_unref(reply);
        return found;
    }

private:
    GVariant* call(const char* interface, const char* method, GVariant* arguments, const GVariantType* answer) {
        GError* error = nullptr;
        // The expected answer type makes GDBus turn a reply of another shape into an error, so
        // callers can unpack a non-null reply without checking it. A bus that stays silent fails
        // the call after five seconds.
        GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      interface, method, arguments, answer, G_DBUS_CALL_FLAGS_NONE,
                                                      5000, nullptr, &error);
        EXPECT_NE(reply, nullptr) << method << ": " << (error ? error->message : "");
        g_clear_error(&error);
        return reply;
    }

    GDBusConnection* connection_ = nullptr;
};

// One signal the window has to react to; systemBus picks, through busOf(), the bus it travels on.
struct SignalSource {
    bool systemBus;
    const char* name;
    const char* interface;
    const char* path;
    const char* member;
};

// The foreign-page test takes the first entry as the sleep signal, so that one must stay first.
// The signals carry a single boolean: true locks, false must not.
constexpr SignalSource SOURCES[] = {
    {true, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "/org/freedesktop/login1", "PrepareForSleep"},
    {false, "org.freedesktop.ScreenSaver", "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "ActiveChanged"},
    {false, "org.gnome.ScreenSaver", "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "ActiveChanged"},
};

// A window on a folder of its own whose system bus is the test's.
class LockSignalsWindow : public ::testing::Test {
protected:
    static inline fs::path dataDir;
    // Empty means that the variable was not set. The tear-down then removes it again and does not
    // leave it set to an empty text.
    static inline std::optional<std::string> formerSystemBus;
    static inline std::unique_ptr<OwnBus> systemBus;
    static inline std::string sessionBus;
    // One window serves the tests in the order they are written: the first sets the password, the
    // last closes the window and clears this pointer. A test placed after that one would stop at
    // its first assertion.
    static inline std::unique_ptr<arvelo::host::DesktopShell> shell;

    static void SetUpTestSuite() {
        dataDir = fs::temp_directory_path() / ("arvelo-lock-signals-" + std::to_string(getpid()));
        fs::remove_all(dataDir);
        if (const char* former = g_getenv("DBUS_SYSTEM_BUS_ADDRESS")) formerSystemBus = former;
        systemBus = std::make_unique<OwnBus>();
        // This has to come before the shell opens, because GIO takes the system bus from this
        // variable when it connects.
        g_setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus->address().c_str(), TRUE);
        if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            sessionBus = address;
            g_free(address);
        }
        shell = openTestShell(dataDir);
    }

    static void TearDownTestSuite() {
        // The window goes while its bus still runs, and the loop gets a moment to finish what the
        // closing started before the bus and the folder disappear.
        shell.reset();
        spinFor(200ms);
        systemBus.reset();
        if (formerSystemBus) g_setenv("DBUS_SYSTEM_BUS_ADDRESS", formerSystemBus->c_str(), TRUE);
        else g_unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        fs::remove_all(dataDir);
    }

    static const std::string& busOf(const SignalSource& source) { return source.systemBus ? systemBus->address() : sessionBus; }

    WebKitWebView* view() { return shell->view(); }

    // Locking reloads the page: locked once the new one has its engine again.
    bool pageReady() {
        // Values come back as JSON text, so a string is compared with its quotes. The loading
        // check comes first, so that a page about to be replaced is not taken for the new one.
        return !webkit_web_view_is_loading(view()) &&
               runJs(view(), "return document.documentElement.dataset.engine").value == "\"ready\"";
    }

    bool locked() {
        return runJs(view(), "return document.body.classList.contains('locked') && document.getElementById('appShell').hidden")
                   .value == "true";
    }

    bool enter(bool confirm) {
        // With confirm the page sets a new password, without it the page unlocks with the known
        // one. The shown application frame is the sign of success, and the long wait leaves room
        // for the key derivation.
        const std::string password = jsonString(PASSWORD);
        runJs(view(), "document.getElementById('authPassword').value = " + password + ";" +
                          (confirm ? "document.getElementById('authPasswordConfirm').value = " + password + ";" : "") +
                          "document.getElementById('authSubmit').click(); return null");
        return spinUntil([&] { return runJs(view(), "return document.getElementById('appShell').hidden").value == "false"; },
                         30s);
    }
};

TEST_F(LockSignalsWindow, SleepAndTheScreenLockLockThePageOnlyFromTheirOwners) {
    ASSERT_TRUE(shell);
    ASSERT_FALSE(sessionBus.empty());
    ASSERT_TRUE(enter(true)) << "the password was not set up";

    for (const SignalSource& source : SOURCES) {
        SCOPED_TRACE(source.name);
        Peer owner(busOf(source));
        Peer stranger(busOf(source));
        std::string window;
        // Asked again until the subscription has reached the bus. The condition also stores the
        // listener's unique name, which the directed signal below needs as its destination.
        ASSERT_TRUE(spinUntil([&] { return !(window = stranger.listenerFor(source.name, source.interface, source.member)).empty(); }))
            << "the window does not listen";

        // A peer that does not own the name, broadcasting or addressing the window directly.
        stranger.emit("", source.path, source.interface, source.member, true);
        // A signal with a destination is delivered without regard to match rules, so the bus does
        // not filter this one. The receiving side has to refuse it by its sender.
        stranger.emit(window, source.path, source.interface, source.member, true);
        // When nothing is expected to happen there is no event to wait for, so a fixed time is
        // given before the check.
        spinFor(1s);
        EXPECT_FALSE(locked()) << "locked by a peer that does not own " << source.name;

        // The window subscribed before this peer had the name, so it has to follow the change of
        // owner to accept the signals below.
        ASSERT_TRUE(owner.own(source.name));
        owner.emit("", source.path, source.interface, source.member, false);
        spinFor(1s);
        EXPECT_FALSE(locked()) << "locked on false";

        owner.emit("", source.path, source.interface, source.member, true);
        EXPECT_TRUE(spinUntil([&] { return pageReady() && locked(); }, 30s)) << "not locked on true";
        // The next source needs an unlocked page: on a locked one the checks for not locking would
        // fail at once.
        ASSERT_TRUE(enter(false)) << "could not unlock again";
    }
}

// Only the application's page is asked to lock, not one that merely offers the same function.
TEST_F(LockSignalsWindow, AForeignPageIsNotAsked) {
    ASSERT_TRUE(shell);
    const SignalSource& sleep = SOURCES[0];
    Peer owner(busOf(sleep));
    ASSERT_TRUE(spinUntil([&] { return !owner.listenerFor(sleep.name, sleep.interface, sleep.member).empty(); }));
    ASSERT_TRUE(owner.own(sleep.name));

    webkit_web_view_load_html(view(), "<!doctype html><title>Fremd</title>", "about:blank");
    // The load only starts with the call above. Waiting for the new title keeps the script below
    // from running in the old document.
    ASSERT_TRUE(spinUntil([&] { return !webkit_web_view_is_loading(view()) && runJs(view(), "return document.title").value == "\"Fremd\""; }));
    runJs(view(), "globalThis.asked = false; globalThis.arvelo = { lockForAbsence() { globalThis.asked = true; } }; return null");
    owner.emit("", sleep.path, sleep.interface, sleep.member, true);
    spinFor(1s);
    EXPECT_EQ(runJs(view(), "return globalThis.asked").value, "false");

    // The same window serves the next test, so the application's page is put back.
    webkit_web_view_load_uri(view(), "arvelo://app/index.html");
    ASSERT_TRUE(spinUntil([&] { return pageReady(); }, 30s));
}

// A closed window listens no more, though the shell lives on until the program ends.
TEST_F(LockSignalsWindow, AClosedWindowDropsItsSubscriptions) {
    ASSERT_TRUE(shell);
    ASSERT_FALSE(sessionBus.empty());
    const auto listening = [&](const SignalSource& source) {
        Peer peer(busOf(source));
        return !peer.listenerFor(source.name, source.interface, source.member).empty();
    };
    for (const SignalSource& source : SOURCES) {
        EXPECT_TRUE(spinUntil([&] { return listening(source); })) << source.name;
    }

    gtk_window_close(shell->window());
    ASSERT_TRUE(spinUntil([&] { return !shell->isOpen(); }, 5s));
    for (const SignalSource& source : SOURCES) {
        // The bus hears of a dropped subscription a little later than the window closes, so the
        // rules are asked for until this one is gone.
        EXPECT_TRUE(spinUntil([&] { return !listening(source); })) << source.name;
        // Sent anyway: nothing of the window may be reached any more.
        Peer owner(busOf(source));
        ASSERT_TRUE(owner.own(source.name));
        owner.emit("", source.path, source.interface, source.member, true);
    }
    // The shell object still exists while the signals have time to arrive, so a callback left
    // behind would run here and not unnoticed after the reset.
    spinFor(500ms);
    shell.reset();
}

}  // namespace
