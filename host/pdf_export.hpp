#pragma once

// Printouts from the page's print area: the paper they are laid out for, and saving one as a PDF file without
// the print dialog.

#include <string>

#include "bridge.hpp"

typedef struct _GtkFileChooserNative GtkFileChooserNative;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPrintOperation WebKitPrintOperation;

namespace arvelo::host {

// A4 landscape with 10 mm margins on every side, as the page's print rules lay the printouts out; the print
// dialog starts from these.
void applyPrintoutSetup(WebKitPrintOperation* operation);

// One PDF being saved: the save dialog (unless a folder is given), then printing into the chosen file. It
// deletes itself when it has answered.
class PdfSave {
public:
    // `current` points at the running save while it runs (one at a time). `folder` empty: the user chooses where
    // in the save dialog. `done` runs once, after the file is complete.
    static void start(PdfSave** current, WebKitWebView* view, GtkWindow* window, const std::string& fileName,
                      const std::string& folder, CommandDone done);

    // The window is going: the dialog closes, the view and window are not touched again, the call is answered.
    void abandon();

    PdfSave(const PdfSave&) = delete;
    PdfSave& operator=(const PdfSave&) = delete;

private:
    PdfSave(PdfSave** current, WebKitWebView* view, GtkWindow* window, CommandDone done);
    ~PdfSave();

    void ask(const std::string& fileName);
    void print(const std::string& path);
    void finish(std::optional<std::string> error, bool saved);

    PdfSave** current_;
    WebKitWebView* view_;
    GtkWindow* window_;
    CommandDone done_;
    GtkFileChooserNative* chooser_ = nullptr;  // the save dialog while it is open
    WebKitPrintOperation* operation_ = nullptr;
    bool failed_ = false;
};

}  // namespace arvelo::host
