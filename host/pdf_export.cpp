/*
 * Sets up printouts as A4 landscape and saves one as a PDF through WebKit's print operation. A
 * PdfSave goes from start to print, either directly or through the dialog opened by ask, and each
 * path ends in finish, which deletes the object and then calls the callback. The steps are driven
 * by GTK signals that carry a raw pointer to the object, so handlers are disconnected before it
 * goes. After a call to print or finish the object may no longer exist and must not be touched.
 */
#include "pdf_export.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <filesystem>

namespace arvelo::host {
namespace {

constexpr double PRINTOUT_MARGIN_MM = 10;

// The caller owns the returned setup. GTK copies the paper size, so it can be freed at once.
GtkPageSetup* newPrintoutPageSetup() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_LANDSCAPE);
    gtk_page_setup_set_top_margin(setup, PRINTOUT_MARGIN_MM, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, PRINTOUT_MARGIN_MM, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, PRINTOUT_MARGIN_MM, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, PRINTOUT_MARGIN_MM, GTK_UNIT_MM);
    return setup;
}

// Paper and orientation are repeated here because print settings are a separate object from the
// page setup; the margins exist only in the latter. The caller owns the result.
GtkPrintSettings* newPrintoutSettings() {
    GtkPrintSettings* settings = gtk_print_settings_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_print_settings_set_paper_size(settings, a4);
    gtk_paper_size_free(a4);
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_LANDSCAPE);
    return settings;
}

// GTK names its file printer in the user's language, and WebKit finds the printer by that name.
const char* filePrinterName() {
    // The message must match GTK's own text exactly to be found in its catalogue "gtk40"; without
    // a translation the English text comes back.
    return g_dgettext("gtk40", "Print to File");
}

// The dialog opens in the user's documents folder; without one (or when it is missing), in the home folder.
GFile* initialSaveFolder() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    const bool usable = documents && g_file_test(documents, G_FILE_TEST_IS_DIR);
    return g_file_new_for_path(usable ? documents : g_get_home_dir());
}

}  // namespace

void applyPrintoutSetup(WebKitPrintOperation* operation) {
    GtkPageSetup* setup = newPrintoutPageSetup();
    GtkPrintSettings* settings = newPrintoutSettings();
    webkit_print_operation_set_page_setup(operation, setup);
    webkit_print_operation_set_print_settings(operation, settings);
    // The operation keeps its own references, so the local ones are released.
    g_object_unref(settings);
    g_object_unref(setup);
}

// Enters itself in the caller's slot. The slot must outlive this object, because the destructor
// reads it again.
PdfSave::PdfSave(PdfSave** current, WebKitWebView* view, GtkWindow* window, CommandDone done)
    : current_(current), view_(view), window_(window), done_(std::move(done)) {
    *current_ = this;
}

PdfSave::~PdfSave() {
    // Clears the slot only while it still names this save, so that another one entered there is
    // not lost.
    if (*current_ == this) *current_ = nullptr;
    if (chooser_) {
        // Disconnected before the dialog is destroyed, so that no response reaches an object being
        // deleted.
        g_signal_handlers_disconnect_by_data(chooser_, this);
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser_));
        g_object_unref(chooser_);
    }
    // A print job still running keeps its operation alive inside WebKit; only the answer is given up.
    if (operation_) {
        g_signal_handlers_disconnect_by_data(operation_, this);
        g_object_unref(operation_);
    }
}

void PdfSave::start(PdfSave** current, WebKitWebView* view, GtkWindow* window, const std::string& fileName,
                    const std::string& folder, CommandDone done) {
    // No owner holds the pointer; finish frees it. Printing can fail before start returns, so
    // nothing here uses the object after ask or print.
    auto* save = new PdfSave(current, view, window, std::move(done));
    if (folder.empty()) {
        save->ask(fileName);
    } else {
        save->print((std::filesystem::path(folder) / fileName).string());
    }
}

void PdfSave::abandon() {
    // Answered as a failure even if a print job already under way still completes the file.
    finish(std::string(PDF_SAVE_FAILED), false);
}

// The arguments tell three outcomes apart: an error means failure, no error with saved true means
// the file is written, and no error with saved false means the user cancelled. Both are passed by
// value, so they survive the deletion.
void PdfSave::finish(std::optional<std::string> error, bool saved) {
    // Moved to a local first, since done_ is destroyed together with the object.
    CommandDone done = std::move(done_);
    // Gone before the page hears of it, so that the page may start the next save from its answer.
    delete this;
    done(std::move(error), saved);
}

// Returns while the dialog is still open; the response handler carries on from there.
void PdfSave::ask(const std::string& fileName) {
    chooser_ = gtk_file_chooser_native_new("PDF speichern", window_, GTK_FILE_CHOOSER_ACTION_SAVE, "_Speichern",
                                           "_Abbrechen");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(chooser_);
    gtk_file_chooser_set_current_name(chooser, fileName.c_str());
    GFile* folder = initialSaveFolder();
    gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
    g_object_unref(folder);
    GtkFileFilter* pdfs = gtk_file_filter_new();
    gtk_file_filter_set_name(pdfs, "PDF-Dokumente");
    gtk_file_filter_add_mime_type(pdfs, "application/pdf");
    gtk_file_filter_add_suffix(pdfs, "pdf");
    gtk_file_chooser_add_filter(chooser, pdfs);
    g_object_unref(pdfs);

    g_signal_connect(chooser_, "response", G_CALLBACK(+[](GtkNativeDialog* native, int response, gpointer data) {
                         auto* self = static_cast<PdfSave*>(data);
                         GFile* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native))
                                                                       : nullptr;
                         // Remembered separately from the path, because a chosen file may have no
                         // local path, and that is a failure rather than a cancellation.
                         const bool chosen = file != nullptr;
                         char* path = chosen ? g_file_get_path(file) : nullptr;
                         if (file) g_object_unref(file);
                         // The dialog is detached and chooser_ cleared before going on: print or
                         // finish may delete the object, whose destructor would otherwise release
                         // the dialog a second time.
                         g_signal_handlers_disconnect_by_data(native, self);
                         self->chooser_ = nullptr;
                         g_object_unref(native);
                         if (path) {
                             // The dialog has asked about replacing an existing file already.
                             self->print(path);
                         } else if (chosen) {
                             self->finish(std::string(PDF_SAVE_FAILED), false);  // not a local file
                         } else {
                             self->finish(std::nullopt, false);
                         }
                         // The path is a local of the handler, so it can be freed even when the
                         // save is already gone.
                         g_free(path);
                     }),
                     this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_));
}

void PdfSave::print(const std::string& path) {
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return finish(std::string(PDF_SAVE_FAILED), false);

    operation_ = webkit_print_operation_new(view_);
    applyPrintoutSetup(operation_);
    // Copied from the settings applied just above, so A4 landscape is kept while the printer and
    // output file are added.
    GtkPrintSettings* settings = gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation_));
    gtk_print_settings_set_printer(settings, filePrinterName());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation_, settings);
    g_object_unref(settings);
    g_free(uri);

    // Only notes the failure, because WebKit sends "finished" after "failed" as well. Answering
    // here would delete the object before that second signal.
    g_signal_connect(operation_, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) {
                         static_cast<PdfSave*>(data)->failed_ = true;
                     }),
                     this);
    // WebKit sends "finished" when GTK's print job has written and closed the file.
    g_signal_connect(operation_, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                         auto* self = static_cast<PdfSave*>(data);
                         if (self->failed_) {
                             self->finish(std::string(PDF_SAVE_FAILED), false);
                         } else {
                             self->finish(std::nullopt, true);
                         }
                     }),
                     this);
    // A missing printer fails inside this call already, and `this` may be gone after it.
    WebKitPrintOperation* operation = WEBKIT_PRINT_OPERATION(g_object_ref(operation_));
    // The extra reference keeps the operation valid until this call returns, even if finish runs
    // inside it and the destructor drops operation_.
    webkit_print_operation_print(operation);
    g_object_unref(operation);
}

}  // namespace arvelo::host
