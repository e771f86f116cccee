#pragma once

// Light or dark as the desktop has it. WebKitGTK gives the page `prefers-color-scheme` from GTK's
// "gtk-application-prefer-dark-theme"; a plain GTK program is not told the desktop's choice, which the settings
// portal holds (org.freedesktop.appearance color-scheme). This mirrors the portal's value into GTK's setting,
// follows its changes, and keeps the web view's own background in the page's colour, so that no white
// flashes before the page has drawn.

#include <gio/gio.h>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkSettings GtkSettings;

namespace arvelo::host {

// The page's background before it draws, light and dark (the stylesheet's --bg).
inline constexpr const char* PAGE_BACKGROUND_LIGHT = "#f4f5f2";
inline constexpr const char* PAGE_BACKGROUND_DARK = "#121817";

// Whether GTK's settings ask for the dark variant: the preference, or a theme named dark ("Adwaita-dark").
bool gtkPrefersDark(GtkSettings* settings);

class DesktopColorScheme {
public:
    // Asks the portal in the background; without one, GTK's own settings stand.
    explicit DesktopColorScheme(WebKitWebView* view);
    ~DesktopColorScheme();
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

private:
    static void onBus(GObject*, GAsyncResult* result, gpointer data);
    static void onRead(GObject* source, GAsyncResult* result, gpointer data);
    static void onSettingChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                 GVariant* parameters, gpointer data);
    static void onGtkSetting(GObject*, GParamSpec*, gpointer data);
    void adopt(GVariant* value);
    void paintBackground();

    WebKitWebView* view_;
    GtkSettings* settings_;
    gulong settingHandlers_[2] = {0, 0};
    GCancellable* pending_;
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
};

}  // namespace arvelo::host
