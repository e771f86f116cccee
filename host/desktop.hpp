#pragma once

// The desktop window: GTK 4 with a WebKitGTK web view. Everything toolkit-specific lives in desktop.cpp.

#include <memory>
#include <string>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace arvelo::host {

struct DesktopOptions {
    std::string dataDir;  // empty: the per-user folder named by the application identifier
    // Where downloads go without asking (the window tests); empty: the save dialog asks the user.
    std::string saveDownloadsTo;
    // The folder the folder dialog for automatic backups answers without showing (the window tests); empty:
    // the dialog asks the user.
    std::string backupFolderChoice;
    // The application the window belongs to (one per data folder); none in the window tests.
    GtkApplication* application = nullptr;
};

class DesktopShell {
public:
    // Initialises the toolkit and opens the main window with the start page.
    // Returns nothing and sets `error` to the platform's description when that fails.
    static std::unique_ptr<DesktopShell> open(const DesktopOptions& options, std::string& error);
    ~DesktopShell();

    GtkWindow* window() const;
    WebKitWebView* view() const;
    bool isOpen() const;
    // For the window tests: the window layer answers a request to leave full screen with an error, as a
    // window system that cannot leave it would.
    void refuseLeavingFullscreen(bool refuse);

    struct Impl;

private:
    explicit DesktopShell(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Opens the window and runs until it is closed. Returns the process exit status.
int runDesktop(const DesktopOptions& options);

std::string defaultDataDir();

}  // namespace arvelo::host
