#pragma once

// The desktop's word that the user is going away: the system is about to sleep (the login manager on the
// system bus) or the screen is being locked (the screen saver on the session bus).

#include <gio/gio.h>

#include <functional>
#include <utility>
#include <vector>

namespace arvelo::host {

class AbsenceSignals {
public:
    // Subscribes in the background; a bus that is missing is left out without a word.
    explicit AbsenceSignals(std::function<void()> onAbsence);
    ~AbsenceSignals();
    AbsenceSignals(const AbsenceSignals&) = delete;
    AbsenceSignals& operator=(const AbsenceSignals&) = delete;

private:
    static void onBus(GObject*, GAsyncResult* result, gpointer data);
    static void onSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         gpointer data);

    std::function<void()> onAbsence_;
    GCancellable* pending_;
    std::vector<std::pair<GDBusConnection*, guint>> subscriptions_;
};

}  // namespace arvelo::host
