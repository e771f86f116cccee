/*
 * Turns a moment and a sequence number into a backup's file name and back, and checks whether a
 * text looks like a backup. The format string in makeBackupName and the pattern in readBackupName
 * describe the same shape and must change together, or new files would no longer be listed, read
 * or rotated.
 */
#include "backup_names.hpp"

#include <chrono>
#include <cstdio>
#include <regex>

#include <nlohmann/json.hpp>

namespace arvelo::host {

namespace {

// Spelled out again in readBackupName's pattern.
constexpr const char* NAME_PREFIX = "arvelo-backup_";

bool isRealMoment(const BackupMoment& m) {
    // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 does not.
    const std::chrono::year_month_day date{std::chrono::year{m.year}, std::chrono::month{static_cast<unsigned>(m.month)},
                                           std::chrono::day{static_cast<unsigned>(m.day)}};
    return m.year >= 1 && m.year <= 9999 && date.ok() && m.hour >= 0 && m.hour <= 23 && m.minute >= 0 &&
           m.minute <= 59 && m.second >= 0 && m.second <= 59;
}

}  // namespace

std::string makeBackupName(const BackupMoment& m, int sequence) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%04d-%02d-%02d_%02d%02d%02d", NAME_PREFIX, m.year, m.month, m.day, m.hour,
                  m.minute, m.second);
    std::string name = text;
    // The first backup of a second has no suffix; sequence 2 at noon gives
    // "arvelo-backup_2025-01-31_120000-2.json".
    if (sequence > 1) name += "-" + std::to_string(sequence);
    return name + ".json";
}

std::optional<BackupName> readBackupName(std::string_view name) {
    // The suffix is what makeBackupName adds: 2 and up, no leading zero, few enough digits to stay an int.
    static const std::regex pattern(R"(arvelo-backup_(\d{4})-(\d{2})-(\d{2})_(\d{2})(\d{2})(\d{2})(?:-([2-9]|[1-9]\d{1,5}))?\.json)");
    std::match_results<std::string_view::const_iterator> match;
    // The whole name must match, so a folder in front or an extra ending is refused.
    if (!std::regex_match(name.begin(), name.end(), match, pattern)) return std::nullopt;
    // The groups hold one to six digits, so stoi neither throws nor overflows.
    const auto number = [&](int group) { return std::stoi(match[group].str()); };
    BackupName read{{number(1), number(2), number(3), number(4), number(5), number(6)}, match[7].matched ? number(7) : 1};
    if (!isRealMoment(read.moment)) return std::nullopt;
    return read;
}

std::string isoMoment(const BackupMoment& m) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", m.year, m.month, m.day, m.hour, m.minute, m.second);
    return text;
}

bool isBackupText(std::string_view text) {
    if (text.size() > BACKUP_TEXT_LIMIT) return false;
    // With exceptions turned off, broken JSON gives a discarded value, which the object test below
    // refuses.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) return false;
    const auto type = parsed.find("type");
    // get_ref throws on another type, so is_string has to come before it.
    return type != parsed.end() && type->is_string() && type->get_ref<const std::string&>() == BACKUP_TYPE;
}

}  // namespace arvelo::host
