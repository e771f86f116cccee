/*
 * Turns desktop signals about sleep and screen lock into one callback. The constructor starts a
 * lookup of the system and the session bus and returns at once. onBus runs later from the main
 * loop and subscribes to the sources listed for the bus it got; onSignal then calls onAbsence_
 * when a signal's flag is true, and ignores false (waking, unlocking). The object's address is the
 * callback data throughout, so the destructor has to end both the lookups and the subscriptions.
 */
#include "session_signals.hpp"

#include <span>

namespace arvelo::host {
namespace {

struct Source {
    const char* sender;
    const char* interface;
    const char* member;
    const char* path;
};

// Each signal only from the name that owns it: any other peer on the bus could send the same.
constexpr Source SYSTEM_SOURCES[] = {
    {"org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1"},
};
constexpr Source SESSION_SOURCES[] = {
    {"org.freedesktop.ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", "/org/gnome/ScreenSaver"},
};

// A callback gets a single pointer, so owner and bus type travel together on the heap; onBus frees
// the request.
struct BusRequest {
    AbsenceSignals* owner;
    GBusType type;
};

}  // namespace

AbsenceSignals::AbsenceSignals(std::function<void()> onAbsence)
    : onAbsence_(std::move(onAbsence)), pending_(g_cancellable_new()) {
    for (GBusType type : {G_BUS_TYPE_SYSTEM, G_BUS_TYPE_SESSION}) {
        g_bus_get(type, pending_, &AbsenceSignals::onBus, new BusRequest{this, type});
    }
}

AbsenceSignals::~AbsenceSignals() {
    // Cancelling first makes a lookup still under way end without a bus, so its later onBus
    // returns before it uses the destroyed owner.
    g_cancellable_cancel(pending_);
    g_object_unref(pending_);
    for (auto& [bus, id] : subscriptions_) {
        g_dbus_connection_signal_unsubscribe(bus, id);
        g_object_unref(bus);
    }
}

void AbsenceSignals::onBus(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<BusRequest*>(data);
    const BusRequest wanted = *request;
    delete request;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    // No bus, or cancelled because the owner is gone: then `wanted.owner` must not be touched.
    if (!bus) {
        g_clear_error(&error);
        return;
    }
    std::span<const Source> sources = SESSION_SOURCES;
    if (wanted.type == G_BUS_TYPE_SYSTEM) {
        sources = SYSTEM_SOURCES;
        // A restarted system bus must not end the program, and an unsaved draft with it.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    for (const Source& source : sources) {
        const guint id = g_dbus_connection_signal_subscribe(bus, source.sender, source.interface, source.member,
                                                            source.path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                            &AbsenceSignals::onSignal, wanted.owner, nullptr);
        // Each entry holds a reference of its own, because the session bus gets two entries and
        // the destructor releases one per entry.
        wanted.owner->subscriptions_.emplace_back(G_DBUS_CONNECTION(g_object_ref(bus)), id);
    }
    g_object_unref(bus);
}

void AbsenceSignals::onSignal(GDBusConnection*, const char*, const char*, const char*, const char*,
                              GVariant* parameters, gpointer data) {
    // g_variant_get needs a value that fits its format, so anything but a single boolean is
    // dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    if (active) static_cast<AbsenceSignals*>(data)->onAbsence_();
}

}  // namespace arvelo::host
