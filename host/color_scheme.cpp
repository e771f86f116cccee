/*
 * Carries the desktop's light or dark choice into GTK's dark-theme preference and paints the web
 * view's background to match. The constructor paints from GTK's current settings and asks for the
 * session bus; onBus then subscribes to changes and requests the present value. Both answers end
 * in adopt, which only writes the GTK setting; the notify handlers on that setting do the
 * repainting. The callbacks carry a plain pointer to the object, so the destructor has to cut off
 * each of them.
 */
#include "color_scheme.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cctype>
#include <string>

namespace arvelo::host {
namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS_INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME = "color-scheme";

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr guint32 PREFER_DARK = 1;

// ReadOne answers (v); the older Read answers (v) holding another v.
GVariant* innermost(GVariant* value) {
    // Takes a reference of its own, so the loop can release each layer as it unwraps the next. The
    // caller keeps its `value` and must unref the result.
    GVariant* current = g_variant_ref(value);
    while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(current);
        g_variant_unref(current);
        current = inner;
    }
    return current;
}

}  // namespace

bool gtkPrefersDark(GtkSettings* settings) {
    gboolean preferDark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme, nullptr);
    std::string name = theme ? theme : "";
    g_free(theme);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Either sign is enough: a theme with "dark" in its name stays dark even when the preference
    // is off.
    return preferDark || name.find("dark") != std::string::npos;
}

DesktopColorScheme::DesktopColorScheme(WebKitWebView* view)
    : view_(view), settings_(gtk_settings_get_default()), pending_(g_cancellable_new()) {
    // Gives the view a colour at once, since the portal answers later from the main loop or not at
    // all. The handlers are connected before the bus is requested, so an adopted value finds them
    // in place.
    paintBackground();
    settingHandlers_[0] = g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onGtkSetting), this);
    settingHandlers_[1] = g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(onGtkSetting), this);
    g_bus_get(G_BUS_TYPE_SESSION, pending_, &DesktopColorScheme::onBus, this);
}

DesktopColorScheme::~DesktopColorScheme() {
    // Cancelling comes first: a call still under way then finishes with an error, and its callback
    // returns before it uses the pointer to this object.
    g_cancellable_cancel(pending_);
    g_object_unref(pending_);
    for (gulong handler : settingHandlers_) {
        // The settings object is GTK's own and outlives this one, so a handler left connected
        // would run on a destroyed object.
        if (handler) g_signal_handler_disconnect(settings_, handler);
    }
    if (bus_) {
        if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_object_unref(bus_);
    }
}

void DesktopColorScheme::onBus(GObject*, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    // No bus, or cancelled because the owner is gone: then `data` must not be touched.
    if (!bus) {
        g_clear_error(&error);
        return;
    }
    auto* self = static_cast<DesktopColorScheme*>(data);
    self->bus_ = bus;
    // Only the portal itself may say what the desktop chose.
    self->subscription_ = g_dbus_connection_signal_subscribe(bus, PORTAL_NAME, SETTINGS_INTERFACE, "SettingChanged",
                                                             PORTAL_PATH, APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE,
                                                             &DesktopColorScheme::onSettingChanged, self, nullptr);
    // Asked after subscribing, so a change between the two steps is not lost. The call does not
    // start a portal that is not running and gives up after 2000 ms; an answer of another type
    // than (v) arrives as an error, so onRead can unpack without checking.
    g_dbus_connection_call(bus, PORTAL_NAME, PORTAL_PATH, SETTINGS_INTERFACE, "ReadOne",
                           g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, self->pending_, &DesktopColorScheme::onRead, self);
}

void DesktopColorScheme::onRead(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!answer) {
        // No portal (or one without the setting): GTK's own settings stand.
        g_clear_error(&error);
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(answer, "(v)", &value);
    static_cast<DesktopColorScheme*>(data)->adopt(value);
    g_variant_unref(value);
    g_variant_unref(answer);
}

void DesktopColorScheme::onSettingChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                          GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const char* area = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from `parameters` and must not be freed; `value` is a new
    // reference and is released below, whether or not the key matched.
    g_variant_get(parameters, "(&s&sv)", &area, &key, &value);
    if (std::string(area) == APPEARANCE && std::string(key) == COLOR_SCHEME) {
        static_cast<DesktopColorScheme*>(data)->adopt(value);
    }
    g_variant_unref(value);
}

void DesktopColorScheme::adopt(GVariant* value) {
    GVariant* scheme = innermost(value);
    if (g_variant_is_of_type(scheme, G_VARIANT_TYPE_UINT32)) {
        // Only 1 turns the preference on; 0, 2 and any other number turn it off. A value that is
        // not a uint32 leaves the setting as it was.
        g_object_set(settings_, "gtk-application-prefer-dark-theme", g_variant_get_uint32(scheme) == PREFER_DARK, nullptr);
    }
    g_variant_unref(scheme);
}

void DesktopColorScheme::onGtkSetting(GObject*, GParamSpec*, gpointer data) {
    static_cast<DesktopColorScheme*>(data)->paintBackground();
}

void DesktopColorScheme::paintBackground() {
    GdkRGBA colour;
    gdk_rgba_parse(&colour, gtkPrefersDark(settings_) ? PAGE_BACKGROUND_DARK : PAGE_BACKGROUND_LIGHT);
    webkit_web_view_set_background_color(view_, &colour);
}

}  // namespace arvelo::host
