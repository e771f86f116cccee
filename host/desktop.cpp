#include "desktop.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "assets.hpp"
#include "backup_files.hpp"
#include "bridge.hpp"
#include "identity.hpp"
#include "instance.hpp"
#include "pdf_export.hpp"
#include "color_scheme.hpp"
#include "session_signals.hpp"

extern "C" GResource* arvelo_resources_get_resource(void);

namespace arvelo::host {
namespace {

constexpr const char* BRIDGE_HANDLER = "arvelo";

void serveSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    AssetResponse asset = serveAsset(webkit_uri_scheme_request_get_path(request));
    auto* bytes = new std::string(std::move(asset.body));
    GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                              [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
    webkit_uri_scheme_response_set_status(response, asset.status, asset.status == 200 ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(response, asset.contentType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : asset.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    soup_message_headers_append(headers, "Content-Type", asset.contentType.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

// The GTK side of the window layer: windows by label.
class GtkWindowLayer : public WindowLayer {
public:
    std::map<std::string, GtkWindow*, std::less<>> windows;
    bool refuseLeavingFullscreen = false;
    // Full screen that the child's view holds: only the page ends it (after the password), not the window
    // manager's own key or menu.
    bool heldFullscreen = false;
    // What a PDF is printed from, while the window is there; where it goes without asking (the window tests).
    WebKitWebView* view = nullptr;
    std::string pdfFolder;
    PdfSave* pdfSave = nullptr;

    bool hasWindow(std::string_view label) const override { return windows.find(label) != windows.end(); }

    std::optional<std::string> setFullscreen(std::string_view label, bool enabled) override {
        auto found = windows.find(label);
        if (found == windows.end()) return std::string("Hauptfenster nicht gefunden.");
        // Full screen goes to the monitor that holds the window; leaving it restores the earlier geometry.
        if (enabled) {
            heldFullscreen = true;
            gtk_window_fullscreen(found->second);
        } else {
            if (refuseLeavingFullscreen) return std::string("Vollbild kann nicht beendet werden.");
            heldFullscreen = false;
            gtk_window_unfullscreen(found->second);
        }
        return std::nullopt;
    }

    void savePdf(const std::string& fileName, CommandDone done) override {
        if (pdfSave) return done(std::string(PDF_SAVE_BUSY), false);
        auto found = windows.find(MAIN_WINDOW_LABEL);
        if (found == windows.end() || !view) return done(std::string("Hauptfenster nicht gefunden."), false);
        PdfSave::start(&pdfSave, view, found->second, fileName, pdfFolder, std::move(done));
    }

    // Where the automatic backups' folder is chosen and remembered (absolute), and the tests' answer to the dialog.
    std::filesystem::path dataDir;
    std::string backupFolderChoice;
    GtkFileChooserNative* folderChooser = nullptr;
    CommandDone folderDone;

    void writeBackup(const std::string& text, CommandDone done) override {
        BackupFile written;
        if (auto error = host::writeBackup(backupFolder(dataDir), text, localMoment(std::time(nullptr)), written)) {
            return done(error, nullptr);
        }
        done(std::nullopt, nlohmann::json{{"name", written.name}, {"size", written.size}});
    }

    void listBackups(CommandDone done) override {
        const auto folder = backupFolder(dataDir);
        auto backups = nlohmann::json::array();
        for (const auto& file : host::listBackups(folder)) {
            backups.push_back({{"name", file.name}, {"created", file.created}, {"size", file.size}});
        }
        done(std::nullopt, nlohmann::json{{"folder", folder.string()}, {"backups", std::move(backups)}});
    }

    void readBackup(const std::string& name, CommandDone done) override {
        auto text = host::readBackup(backupFolder(dataDir), name);
        if (!text) return done(std::string(BACKUP_NOT_FOUND), nullptr);
        done(std::nullopt, std::move(*text));
    }

    void chooseBackupFolder(CommandDone done) override {
        if (!backupFolderChoice.empty()) return rememberFolder(backupFolderChoice, std::move(done));
        if (folderChooser) return done(std::string("Der Ordnerdialog ist bereits offen."), nullptr);
        auto found = windows.find(MAIN_WINDOW_LABEL);
        if (found == windows.end()) return done(std::string("Hauptfenster nicht gefunden."), nullptr);
        folderChooser = gtk_file_chooser_native_new("Ordner für automatische Backups", found->second,
                                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Auswählen", "_Abbrechen");
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(folderChooser), TRUE);
        GFile* current = g_file_new_for_path(backupFolder(dataDir).c_str());
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(folderChooser), current, nullptr);
        g_object_unref(current);
        folderDone = std::move(done);
        g_signal_connect(folderChooser, "response", G_CALLBACK(+[](GtkNativeDialog* native, int response, gpointer data) {
                             std::optional<std::string> path;
                             if (response == GTK_RESPONSE_ACCEPT) {
                                 path.emplace();
                                 if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native))) {
                                     if (char* local = g_file_get_path(file)) {
                                         path = local;
                                         g_free(local);
                                     }
                                     g_object_unref(file);
                                 }
                             }
                             static_cast<GtkWindowLayer*>(data)->endFolderChoice(path);
                         }),
                         this);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(folderChooser));
    }

    // Closes the dialog and answers: nothing is a cancel; an empty path a folder that is not on this computer.
    void endFolderChoice(const std::optional<std::string>& path) {
        if (GtkFileChooserNative* chooser = std::exchange(folderChooser, nullptr)) {
            g_signal_handlers_disconnect_by_data(chooser, this);
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
            g_object_unref(chooser);
        }
        CommandDone done = std::exchange(folderDone, nullptr);
        if (!done) return;
        if (!path) return done(std::nullopt, false);
        rememberFolder(*path, std::move(done));
    }

    void rememberFolder(const std::string& path, CommandDone done) {
        if (path.empty()) return done(std::string(BACKUP_FOLDER_FAILED), nullptr);
        if (auto error = rememberBackupFolder(dataDir, path)) return done(error, nullptr);
        done(std::nullopt, path);
    }
};

struct PendingCall {
    CommandAction action;
    AsyncCommandAction asyncAction;
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    GtkWindowLayer* layer;
};

// The answer to one page call: the error text, or the value (undefined for calls that return nothing).
void answerPage(WebKitScriptMessageReply* reply, JSCContext* context, const std::optional<std::string>& error,
                const std::optional<nlohmann::json>& value) {
    if (error) {
        webkit_script_message_reply_return_error_message(reply, error->c_str());
        return;
    }
    JSCValue* result =
        value ? jsc_value_new_from_json(context, value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str())
              : jsc_value_new_undefined(context);
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
}

// A call that completes later holds on to its reply until it answers; it answers once.
struct LaterAnswer {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool answered = false;

    LaterAnswer(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~LaterAnswer() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    LaterAnswer(const LaterAnswer&) = delete;
    LaterAnswer& operator=(const LaterAnswer&) = delete;
};

// What the bridge handler needs: the window layer it acts on and the view whose page may call it.
struct BridgeTarget {
    GtkWindowLayer* layer;
    WebKitWebView* view;
};

gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         gpointer userData) {
    auto* target = static_cast<BridgeTarget*>(userData);
    auto* layer = target->layer;
    const char* page = target->view ? webkit_web_view_get_uri(target->view) : nullptr;
    if (!page || !isApplicationPage(page)) {
        webkit_script_message_reply_return_error_message(reply, std::string(FOREIGN_PAGE_REFUSAL).c_str());
        return TRUE;
    }
    char* text = jsc_value_to_json(value, 0);
    nlohmann::json message = nlohmann::json::parse(text ? text : "null", nullptr, false);
    g_free(text);

    CheckedCommand checked = checkMessage(message);
    if (!checked.accepted()) {
        webkit_script_message_reply_return_error_message(reply, checked.error.c_str());
        return TRUE;
    }
    // Answer later, from the event loop: the page's call completes asynchronously.
    auto* call = new PendingCall{checked.action.value_or(nullptr), checked.asyncAction.value_or(nullptr),
                                 webkit_script_message_reply_ref(reply),
                                 JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), layer};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<PendingCall*>(data);
            if (pending->action) {
                answerPage(pending->reply, pending->context, pending->action(*pending->layer), std::nullopt);
                return G_SOURCE_REMOVE;
            }
            auto later = std::make_shared<LaterAnswer>(pending->reply, pending->context);
            pending->asyncAction(*pending->layer, [later](std::optional<std::string> error, nlohmann::json result) {
                if (later->answered) return;
                later->answered = true;
                answerPage(later->reply, later->context, error, std::move(result));
            });
            return G_SOURCE_REMOVE;
        },
        call,
        [](gpointer data) {
            auto* pending = static_cast<PendingCall*>(data);
            webkit_script_message_reply_unref(pending->reply);
            g_object_unref(pending->context);
            delete pending;
        });
    return TRUE;
}

void registerScheme() {
    static bool done = false;
    if (done) return;
    done = true;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, std::string(URI_SCHEME).c_str(), serveSchemeRequest, nullptr,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // A secure origin is what WebCrypto and local storage need.
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(URI_SCHEME).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(URI_SCHEME).c_str());
    // One page from the program's own files: nothing to keep for pages visited before or again.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

void installIcon() {
    g_resources_register(arvelo_resources_get_resource());
    GdkDisplay* display = gdk_display_get_default();
    if (display) gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(display), "/de/arvelo/Arvelo/icons");
    gtk_window_set_default_icon_name(std::string(APPLICATION_ID).c_str());
}

// A download the page offers (the backup file): the save dialog proposes the page's file name in the user's
// download folder; a cancelled dialog saves nothing.
gboolean decideDownloadDestination(WebKitDownload* download, gchar* suggested, gpointer data);

}  // namespace

struct DesktopShell::Impl {
    GtkWindowLayer layer;
    BridgeTarget bridge{&layer, nullptr};
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitNetworkSession* session = nullptr;
    std::string saveDownloadsTo;
    bool open = false;
    // Closing: the page is asked to write its last change first, within a bound.
    bool closeAllowed = false;
    GCancellable* closeQuestion = nullptr;
    guint closeTimer = 0;
    // Sleep and the screen lock lock the page; only while the window is there to show it.
    std::unique_ptr<AbsenceSignals> absence;
    // Light or dark as the desktop has it, for the page and the view's background.
    std::unique_ptr<DesktopColorScheme> colorScheme;

    ~Impl() {
        colorScheme.reset();
        absence.reset();
        endCloseQuestion();
        if (window && open) gtk_window_destroy(window);
        if (session) g_object_unref(session);
    }

    void endCloseQuestion() {
        if (closeTimer) g_source_remove(closeTimer);
        closeTimer = 0;
        if (closeQuestion) {
            g_cancellable_cancel(closeQuestion);
            g_object_unref(closeQuestion);
            closeQuestion = nullptr;
        }
    }
};

namespace {

gboolean decideDownloadDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* impl = static_cast<DesktopShell::Impl*>(data);
    const std::string name = suggested && *suggested ? std::filesystem::path(suggested).filename().string() : "download";
    if (!impl->saveDownloadsTo.empty()) {
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, (std::filesystem::path(impl->saveDownloadsTo) / name).c_str());
        return TRUE;
    }
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new("Datei speichern", impl->window, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                                "_Speichern", "_Abbrechen");
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        GFile* initial = g_file_new_for_path(folder);
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), initial, nullptr);
        g_object_unref(initial);
    }
    g_object_ref(download);
    g_object_set_data_full(G_OBJECT(chooser), "download", download, g_object_unref);
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* native, int response, gpointer) {
                         auto* pending = static_cast<WebKitDownload*>(g_object_get_data(G_OBJECT(native), "download"));
                         GFile* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native)) : nullptr;
                         if (file) {
                             char* path = g_file_get_path(file);
                             // The chooser has asked about replacing an existing file already.
                             webkit_download_set_allow_overwrite(pending, TRUE);
                             webkit_download_set_destination(pending, path);
                             g_free(path);
                             g_object_unref(file);
                         } else {
                             webkit_download_cancel(pending);
                         }
                         g_object_unref(native);
                     }),
                     nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return TRUE;
}

// The window shows only the application's own page: its scheme and what it creates itself (downloads from
// blob: links, about:blank) load here; web links go to the system's browser; anything else is refused.
gboolean decideNavigation(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri ? uri : "";
    const std::string own = std::string(URI_SCHEME) + ":";
    const bool inside = target.starts_with(own) || target.starts_with("blob:") || target.starts_with("about:");
    if (inside && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (target.starts_with("https:") || target.starts_with("http:") || target.starts_with("mailto:")) {
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_show_uri(root ? GTK_WINDOW(root) : nullptr, uri, GDK_CURRENT_TIME);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// How long a closing window waits for the page to write its last change: long enough for an encrypted
// write of a large record, short enough that a page that hangs cannot keep the window open.
constexpr guint CLOSE_FLUSH_LIMIT_MS = 2500;

// The page saves, keeps any unsaved draft and shows its lock screen. Nothing for a page that is not ours.
void lockForAbsence(WebKitWebView* view) {
    const char* page = webkit_web_view_get_uri(view);
    if (!page || !isApplicationPage(page)) return;
    webkit_web_view_evaluate_javascript(view, "globalThis.arvelo?.lockForAbsence?.()", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void finishClose(DesktopShell::Impl* impl, bool close) {
    impl->endCloseQuestion();
    if (!close || !impl->open) return;
    impl->closeAllowed = true;
    gtk_window_close(impl->window);
}

// The page answers false only when its write failed and it has said so; it then stays open this once.
gboolean onCloseRequest(GtkWindow*, gpointer data) {
    auto* impl = static_cast<DesktopShell::Impl*>(data);
    if (impl->closeAllowed) return FALSE;
    if (impl->closeQuestion) return TRUE;
    impl->closeQuestion = g_cancellable_new();
    impl->closeTimer = g_timeout_add(CLOSE_FLUSH_LIMIT_MS, [](gpointer data) -> gboolean {
        auto* impl = static_cast<DesktopShell::Impl*>(data);
        impl->closeTimer = 0;
        finishClose(impl, true);
        return G_SOURCE_REMOVE;
    }, impl);
    webkit_web_view_call_async_javascript_function(
        impl->view, "const flush = globalThis.arvelo?.flushBeforeClose; return flush ? await flush() : true;", -1,
        nullptr, nullptr, nullptr, impl->closeQuestion,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            const bool keepOpen = value && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            // Cancelled: the window is gone or the time ran out, and `data` may be gone with it.
            if (!cancelled) finishClose(static_cast<DesktopShell::Impl*>(data), !keepOpen);
        },
        impl);
    return TRUE;
}

// Ctrl+W and Ctrl+Q close the window as its title bar does, so the page writes its last change first. Taken
// before the web view sees them: no handler of the page can keep them from the window.
void addCloseShortcuts(GtkWindow* window) {
    GtkEventController* shortcuts = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    for (const char* keys : {"<Control>w", "<Control>q"}) {
        gtk_shortcut_controller_add_shortcut(
            GTK_SHORTCUT_CONTROLLER(shortcuts),
            gtk_shortcut_new(gtk_shortcut_trigger_parse_string(keys), gtk_named_action_new("window.close")));
    }
    gtk_widget_add_controller(GTK_WIDGET(window), shortcuts);
}

}  // namespace

namespace {

// A GPU's render node; without one, GL is Mesa's software renderer. Looked up once.
bool hasGpu() {
    static const bool found = [] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
            if (entry.path().filename().string().starts_with("renderD")) return true;
        }
        return false;
    }();
    return found;
}

// The program's names go to the toolkit before it starts (the window system reads them); answers the
// reason when there is no display to start on.
std::optional<std::string> startToolkit() {
    // GTK's GL renderer in software keeps some 125 MB for a window that shows one web view; cairo draws it as
    // fast. A renderer or option the user chose stands.
    if (!hasGpu()) g_setenv("GSK_RENDERER", "cairo", FALSE);
    // The web process inherits this. Inlining in JavaScriptCore's optimising WebAssembly tier holds some
    // 110 MB there once the engine's hot code is compiled, and the engine runs no slower without it.
    g_setenv("JSC_useOMGInlining", "0", FALSE);
    if (!g_get_application_name() || g_get_prgname() == nullptr || std::string_view(g_get_prgname()) != APPLICATION_ID) {
        g_set_prgname(std::string(APPLICATION_ID).c_str());
        g_set_application_name(std::string(PRODUCT_NAME).c_str());
    }
    if (gtk_init_check()) return std::nullopt;
    std::string reason = "cannot open display";
    if (const char* display = g_getenv("DISPLAY")) reason += std::string(" '") + display + "'";
    return reason;
}

}  // namespace

std::string defaultDataDir() {
    return (std::filesystem::path(g_get_user_data_dir()) / std::string(APPLICATION_ID)).string();
}

std::unique_ptr<DesktopShell> DesktopShell::open(const DesktopOptions& options, std::string& error) {
    if (auto failure = startToolkit()) {
        error = *failure;
        return nullptr;
    }
    installIcon();
    registerScheme();

    auto impl = std::make_unique<Impl>();
    std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    std::string cacheDir = (std::filesystem::path(dataDir) / "cache").string();
    std::error_code ignored;
    std::filesystem::create_directories(dataDir, ignored);
    impl->session = webkit_network_session_new(dataDir.c_str(), cacheDir.c_str());
    impl->saveDownloadsTo = options.saveDownloadsTo;
    g_signal_connect(impl->session, "download-started", G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
                         g_signal_connect(download, "decide-destination", G_CALLBACK(decideDownloadDestination), data);
                     }),
                     impl.get());

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, BRIDGE_HANDLER, nullptr);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + BRIDGE_HANDLER).c_str(),
                     G_CALLBACK(onBridgeMessage), &impl->bridge);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", impl->session,
                                              "user-content-manager", content, "web-context",
                                              webkit_web_context_get_default(), nullptr));
    g_object_unref(content);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decideNavigation), nullptr);
    // window.print(): the print dialog opens on the printouts' paper (the page's print rules lay them out for it).
    g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer) -> gboolean {
                         applyPrintoutSetup(operation);
                         return FALSE;
                     }),
                     nullptr);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The page draws forms and tables and never navigates away: it uses none of WebGL, media, web audio and
    // the back-forward cache (switching them off saves no memory that the benchmarks can see).
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_mediasource(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    // Without a graphics card, GL compositing runs in software: no faster than drawing without it, and it
    // holds some 240 MB more in the web process.
    if (!hasGpu()) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    impl->colorScheme = std::make_unique<DesktopColorScheme>(view);
    // The minimum inner size is the web view's own size request.
    gtk_widget_set_size_request(GTK_WIDGET(view), WINDOW_MIN_WIDTH, WINDOW_MIN_HEIGHT);

    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(window, std::string(PRODUCT_NAME).c_str());
    gtk_window_set_default_size(window, WINDOW_WIDTH, WINDOW_HEIGHT);
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_decorated(window, TRUE);
    gtk_window_set_child(window, GTK_WIDGET(view));
    impl->window = window;
    impl->view = view;
    impl->bridge.view = view;
    impl->layer.view = view;
    impl->layer.pdfFolder = options.saveDownloadsTo;
    impl->layer.dataDir = std::filesystem::absolute(dataDir, ignored);
    impl->layer.backupFolderChoice = options.backupFolderChoice;
    if (options.application) gtk_window_set_application(window, options.application);
    g_signal_connect(window, "close-request", G_CALLBACK(onCloseRequest), impl.get());
    addCloseShortcuts(window);
    impl->layer.windows.emplace(std::string(MAIN_WINDOW_LABEL), window);
    g_signal_connect(window, "notify::fullscreened", G_CALLBACK(+[](GtkWindow* self, GParamSpec*, gpointer data) {
                         if (static_cast<GtkWindowLayer*>(data)->heldFullscreen && !gtk_window_is_fullscreen(self))
                             gtk_window_fullscreen(self);
                     }),
                     &impl->layer);
    impl->open = true;
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* self = static_cast<Impl*>(data);
                         self->open = false;
                         self->absence.reset();
                         self->colorScheme.reset();
                         self->layer.windows.erase(std::string(MAIN_WINDOW_LABEL));
                         self->layer.view = nullptr;
                         if (self->layer.pdfSave) self->layer.pdfSave->abandon();
                         self->layer.endFolderChoice(std::nullopt);
                     }),
                     impl.get());
    impl->absence = std::make_unique<AbsenceSignals>([view] { lockForAbsence(view); });

    webkit_web_view_load_uri(view, std::string(START_URI).c_str());
    gtk_window_present(window);
    // The keyboard belongs to the page from the start: its lock overlay waits for the password.
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return std::unique_ptr<DesktopShell>(new DesktopShell(std::move(impl)));
}

DesktopShell::DesktopShell(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopShell::~DesktopShell() = default;
GtkWindow* DesktopShell::window() const { return impl_->window; }
WebKitWebView* DesktopShell::view() const { return impl_->view; }
bool DesktopShell::isOpen() const { return impl_->open; }
void DesktopShell::refuseLeavingFullscreen(bool refuse) { impl_->layer.refuseLeavingFullscreen = refuse; }

namespace {

struct DesktopRun {
    DesktopOptions options;
    std::unique_ptr<DesktopShell> shell;
    int status = 0;
};

// The first start on a data folder opens the window; a later one (relayed over the session bus by the
// application identifier) brings that window to the front instead of opening a second view on the same data.
void onActivate(GtkApplication* application, gpointer data) {
    auto* run = static_cast<DesktopRun*>(data);
    if (run->shell && run->shell->isOpen()) {
        gtk_window_present(run->shell->window());
        return;
    }
    std::string error;
    run->options.application = application;
    run->shell = DesktopShell::open(run->options, error);
    if (!run->shell) {
        std::cerr << "error while running Arvelo: " << error << std::endl;
        run->status = 1;
    }
}

}  // namespace

int runDesktop(const DesktopOptions& options) {
    // The application object needs the toolkit, and would end the process itself without a display.
    if (auto failure = startToolkit()) {
        std::cerr << "error while running Arvelo: " << *failure << std::endl;
        return 1;
    }
    DesktopRun run{options, nullptr, 0};
    if (run.options.dataDir.empty()) run.options.dataDir = defaultDataDir();
    const std::string id = applicationIdFor(run.options.dataDir, defaultDataDir());

    GtkApplication* application = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    const bool registered = g_application_register(G_APPLICATION(application), nullptr, &error);
    if (!registered) {
        // Without a session bus nothing can be relayed: run on our own rather than not at all.
        std::cerr << "arvelo: " << (error ? error->message : "no session bus") << " – ein zweiter Start bringt dieses Fenster nicht nach vorn\n";
        g_clear_error(&error);
        g_object_unref(application);
        application = gtk_application_new(id.c_str(), G_APPLICATION_NON_UNIQUE);
    }
    // The first program on the folder holds its lock; a second start on the same bus only passes its
    // activation on and needs none.
    std::unique_ptr<DataFolderLock> folderLock;
    if (!registered || !g_application_get_is_remote(G_APPLICATION(application))) {
        std::string reason;
        folderLock = DataFolderLock::acquire(run.options.dataDir, reason);
        if (!folderLock) {
            std::cerr << "arvelo: " << reason << '\n';
            g_object_unref(application);
            return 1;
        }
    }
    g_signal_connect(application, "activate", G_CALLBACK(onActivate), &run);
    const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    run.shell.reset();
    g_object_unref(application);
    return status != 0 ? status : run.status;
}

}  // namespace arvelo::host
