#include "bridge.hpp"

#include "identity.hpp"

namespace arvelo::host {

CheckedCommand checkCommand(std::string_view name, const nlohmann::json& args) {
    if (name != SET_STUDENT_FULLSCREEN) return {std::nullopt, "command " + std::string(name) + " not found"};

    const std::string command(name);
    if (!args.is_object()) {
        return {std::nullopt, "invalid args for command " + command + ": expected an object with the key enabled"};
    }
    auto enabled = args.find("enabled");
    if (enabled == args.end()) {
        return {std::nullopt, "invalid args `enabled` for command " + command + ": missing required key enabled"};
    }
    if (!enabled->is_boolean()) {
        return {std::nullopt, "invalid args `enabled` for command " + command + ": expected a boolean, got " +
                                  enabled->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    }
    const bool value = enabled->get<bool>();
    return {[value](WindowLayer& layer) -> std::optional<std::string> {
                if (!layer.hasWindow(MAIN_WINDOW_LABEL)) return std::string("Hauptfenster nicht gefunden.");
                return layer.setFullscreen(MAIN_WINDOW_LABEL, value);
            },
            {}};
}

CheckedCommand checkMessage(const nlohmann::json& message) {
    if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
        return {std::nullopt, "invalid bridge message: expected {command, args}"};
    }
    static const nlohmann::json noArgs = nlohmann::json::object();
    auto args = message.find("args");
    return checkCommand(message["command"].get<std::string>(), args == message.end() ? noArgs : *args);
}

bool isApplicationPage(std::string_view uri) {
    const std::string origin = std::string(URI_SCHEME) + "://app/";
    return uri.starts_with(origin);
}

}  // namespace arvelo::host
