#pragma once

// The page bridge's rules, kept apart from any window toolkit so they can be tested without a display.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace arvelo::host {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view SET_STUDENT_FULLSCREEN = "set_student_fullscreen";
inline constexpr std::string_view SAVE_PDF = "save_pdf";
inline constexpr std::string_view BACKUP_WRITE = "backup_write";
inline constexpr std::string_view BACKUP_LIST = "backup_list";
inline constexpr std::string_view BACKUP_READ = "backup_read";
inline constexpr std::string_view BACKUP_CHOOSE_FOLDER = "backup_choose_folder";

// The name the page proposes for a PDF file becomes part of a path: only a plain name of this many bytes at most.
inline constexpr std::size_t PDF_FILE_NAME_LIMIT = 200;
inline constexpr std::string_view INVALID_FILE_NAME = "Ungültiger Dateiname.";
inline constexpr std::string_view PDF_SAVE_BUSY = "Es wird bereits ein PDF gespeichert.";
inline constexpr std::string_view PDF_SAVE_FAILED = "PDF konnte nicht gespeichert werden.";

// How a call that completes later is answered, exactly once: the layer's error text, or the value for the page.
using CommandDone = std::function<void(std::optional<std::string> error, nlohmann::json value)>;

// What the bridge needs of the window layer; a second web-view backend implements this once.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    // Whether a window with this label exists.
    virtual bool hasWindow(std::string_view label) const = 0;
    // Returns the layer's own error text, or nothing on success.
    virtual std::optional<std::string> setFullscreen(std::string_view label, bool enabled) = 0;
    // Prints what the page's print area shows into a PDF file proposed as `fileName` (the user may choose
    // another place). `done` gets whether a file was written (false: the user cancelled), or an error.
    virtual void savePdf(const std::string& fileName, CommandDone done) = 0;
    // The automatic backups. Writing answers {name, size}; listing {folder, backups: [{name, created, size}]},
    // newest first; reading the file's text. The text and the name have been checked already.
    virtual void writeBackup(const std::string& text, CommandDone done) = 0;
    virtual void listBackups(CommandDone done) = 0;
    virtual void readBackup(const std::string& name, CommandDone done) = 0;
    // Asks for the folder later backups go to: its path, or false when the user cancelled.
    virtual void chooseBackupFolder(CommandDone done) = 0;
};

// A checked call, ready to run on the user-interface thread: one that is answered as soon as it ran, or one
// that answers through `done` when it completes.
using CommandAction = std::function<std::optional<std::string>(WindowLayer&)>;
using AsyncCommandAction = std::function<void(WindowLayer&, CommandDone done)>;

struct CheckedCommand {
    std::optional<CommandAction> action;            // set when an immediate call was accepted
    std::optional<AsyncCommandAction> asyncAction;  // set when a call that completes later was accepted
    std::string error;                              // the refusal otherwise

    bool accepted() const { return action.has_value() || asyncAction.has_value(); }
};

// Checks a command name and its argument record; nothing runs here.
CheckedCommand checkCommand(std::string_view name, const nlohmann::json& args);

// Reads the page's message {"command": NAME, "args": {...}} and checks it.
CheckedCommand checkMessage(const nlohmann::json& message);

// Only the application's own page may call the host; anything else the view shows gets this refusal.
inline constexpr std::string_view FOREIGN_PAGE_REFUSAL = "Nachricht von einer fremden Seite abgelehnt.";
bool isApplicationPage(std::string_view uri);

}  // namespace arvelo::host
