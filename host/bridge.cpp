/*
 * Turns a message from the page into a checked call or a refusal text. checkMessage unpacks the
 * command and its arguments, checkCommand picks the check by name, and that check returns a
 * closure to be run later with a WindowLayer. Nothing touches the layer before then. The closures
 * own copies of the values they need, so they do not depend on the message still existing.
 */
#include "bridge.hpp"

#include "backup_names.hpp"
#include "identity.hpp"

namespace arvelo::host {

namespace {

CheckedCommand checkSetStudentFullscreen(const nlohmann::json& args) {
    const std::string command(SET_STUDENT_FULLSCREEN);
    if (!args.is_object()) {
        return {std::nullopt, std::nullopt, "invalid args for command " + command + ": expected an object with the key enabled"};
    }
    auto enabled = args.find("enabled");
    if (enabled == args.end()) {
        return {std::nullopt, std::nullopt, "invalid args `enabled` for command " + command + ": missing required key enabled"};
    }
    // Nothing is converted: 1 and "true" are refused like any other value.
    if (!enabled->is_boolean()) {
        return {std::nullopt, std::nullopt,
                "invalid args `enabled` for command " + command + ": expected a boolean, got " +
                    enabled->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    }
    const bool value = enabled->get<bool>();
    return {[value](WindowLayer& layer) -> std::optional<std::string> {
                // Looked up when the call runs, as the window may have closed since the check.
                if (!layer.hasWindow(MAIN_WINDOW_LABEL)) return std::string("Hauptfenster nicht gefunden.");
                return layer.setFullscreen(MAIN_WINDOW_LABEL, value);
            },
            std::nullopt,
            {}};
}

// The next code point of UTF-8 text, or nothing for a malformed sequence (overlong forms and surrogates included).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
    // `at` must be inside the text. It moves past the sequence on success and stays put on
    // failure.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // `least` is the smallest code point that needs the given length. The bytes C0 AF decode to
    // 0x2F, below 0x80, so this overlong slash is refused.
    char32_t point = 0, least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The lead byte's top bits give the length and its low bits start the value: C3 BC gives 3,
    // then (3 << 6) | 0x3C = 0xFC, the letter ü.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte in lead position, or a lead of 0xF8 and above.
        return std::nullopt;
    }
    // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    at += length;
    return point;
}

// Characters that have no place in a file name: control characters, and the direction marks that can make a
// name read differently from what it is.
bool isForbiddenInName(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '/' || c == '\\' || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A name only, in the folder the save goes to: no path, no hidden file, a PDF by its ending.
bool isPlainPdfFileName(std::string_view name) {
    // The limit counts bytes, so an ü uses two of the 200.
    if (name.empty() || name.size() > PDF_FILE_NAME_LIMIT || name.front() == '.') return false;
    // nextCodePoint moves `at` itself, by at least one byte on each success, so the loop ends.
    for (std::size_t at = 0; at < name.size();) {
        auto point = nextCodePoint(name, at);
        if (!point || isForbiddenInName(*point)) return false;
    }
    // Something must stand before the ending; this also keeps the subtraction below from wrapping
    // around.
    if (name.size() <= 4) return false;
    std::string ending(name.substr(name.size() - 4));
    // Only ASCII letters are lowered, and only in this copy: "Plan.PDF" passes and keeps its
    // spelling.
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ending == ".pdf";
}

CheckedCommand checkSavePdf(const nlohmann::json& args) {
    auto fileName = args.is_object() ? args.find("fileName") : args.end();
    // The order matters: the iterator may be dereferenced only after the tests for an object and a
    // found key. The two backup checks below follow the same pattern.
    if (!args.is_object() || fileName == args.end() || !fileName->is_string() ||
        !isPlainPdfFileName(fileName->get_ref<const std::string&>())) {
        return {std::nullopt, std::nullopt, std::string(INVALID_FILE_NAME)};
    }
    return {std::nullopt,
            [name = fileName->get<std::string>()](WindowLayer& layer, CommandDone done) {
                // Even this early exit answers through `done`, since the caller gets no other
                // result from a call that completes later.
                if (!layer.hasWindow(MAIN_WINDOW_LABEL)) return done(std::string("Hauptfenster nicht gefunden."), false);
                layer.savePdf(name, std::move(done));
            },
            {}};
}

CheckedCommand checkBackupWrite(const nlohmann::json& args) {
    auto text = args.is_object() ? args.find("text") : args.end();
    if (!args.is_object() || text == args.end() || !text->is_string() ||
        !isBackupText(text->get_ref<const std::string&>())) {
        return {std::nullopt, std::nullopt, std::string(INVALID_BACKUP)};
    }
    // The closure holds the whole text, up to BACKUP_TEXT_LIMIT bytes, so copying the action
    // copies all of it.
    return {std::nullopt,
            [text = text->get<std::string>()](WindowLayer& layer, CommandDone done) {
                layer.writeBackup(text, std::move(done));
            },
            {}};
}

CheckedCommand checkBackupRead(const nlohmann::json& args) {
    auto name = args.is_object() ? args.find("name") : args.end();
    // Only the shape of the name is tested here; whether such a backup exists is for the layer to
    // find out when the call runs.
    if (!args.is_object() || name == args.end() || !name->is_string() ||
        !isBackupName(name->get_ref<const std::string&>())) {
        return {std::nullopt, std::nullopt, std::string(BACKUP_NOT_FOUND)};
    }
    return {std::nullopt,
            [name = name->get<std::string>()](WindowLayer& layer, CommandDone done) {
                layer.readBackup(name, std::move(done));
            },
            {}};
}

}  // namespace

CheckedCommand checkCommand(std::string_view name, const nlohmann::json& args) {
    if (name == SET_STUDENT_FULLSCREEN) return checkSetStudentFullscreen(args);
    if (name == SAVE_PDF) return checkSavePdf(args);
    if (name == BACKUP_WRITE) return checkBackupWrite(args);
    if (name == BACKUP_READ) return checkBackupRead(args);
    // Listing and choosing a folder take no arguments, so whatever was sent with them is ignored.
    if (name == BACKUP_LIST) {
        return {std::nullopt, [](WindowLayer& layer, CommandDone done) { layer.listBackups(std::move(done)); }, {}};
    }
    if (name == BACKUP_CHOOSE_FOLDER) {
        return {std::nullopt, [](WindowLayer& layer, CommandDone done) { layer.chooseBackupFolder(std::move(done)); }, {}};
    }
    return {std::nullopt, std::nullopt, "command " + std::string(name) + " not found"};
}

CheckedCommand checkMessage(const nlohmann::json& message) {
    // contains must come before the lookup: operator[] on a constant object requires the key to
    // exist.
    if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
        return {std::nullopt, std::nullopt, "invalid bridge message: expected {command, args}"};
    }
    // Missing args count as an empty object: "backup_list" alone is accepted, while "save_pdf"
    // alone gets the file name refusal. Static, so the reference passed on stays valid.
    static const nlohmann::json noArgs = nlohmann::json::object();
    auto args = message.find("args");
    return checkCommand(message["command"].get<std::string>(), args == message.end() ? noArgs : *args);
}

bool isApplicationPage(std::string_view uri) {
    // The closing slash is part of the comparison, so a host that merely begins with "app", such
    // as "apple", does not match.
    const std::string origin = std::string(URI_SCHEME) + "://app/";
    return uri.starts_with(origin);
}

}  // namespace arvelo::host
