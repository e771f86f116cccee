#pragma once

// The page bridge's rules, kept apart from any window toolkit so they can be tested without a display.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace arvelo::host {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view SET_STUDENT_FULLSCREEN = "set_student_fullscreen";

// What the bridge needs of the window layer; a second web-view backend implements this once.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    // Whether a window with this label exists.
    virtual bool hasWindow(std::string_view label) const = 0;
    // Returns the layer's own error text, or nothing on success.
    virtual std::optional<std::string> setFullscreen(std::string_view label, bool enabled) = 0;
};

// A checked call, ready to run on the user-interface thread.
using CommandAction = std::function<std::optional<std::string>(WindowLayer&)>;

struct CheckedCommand {
    std::optional<CommandAction> action;  // set when the call was accepted
    std::string error;                    // the refusal otherwise
};

// Checks a command name and its argument record; nothing runs here.
CheckedCommand checkCommand(std::string_view name, const nlohmann::json& args);

// Reads the page's message {"command": NAME, "args": {...}} and checks it.
CheckedCommand checkMessage(const nlohmann::json& message);

// Only the application's own page may call the host; anything else the view shows gets this refusal.
inline constexpr std::string_view FOREIGN_PAGE_REFUSAL = "Nachricht von einer fremden Seite abgelehnt.";
bool isApplicationPage(std::string_view uri);

}  // namespace arvelo::host
