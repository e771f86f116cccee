#pragma once

// The automatic backups' names and what the page may hand in as one. The host makes every name itself from
// its clock; only names of exactly that shape are ever listed, read or removed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace arvelo::host {

inline constexpr std::size_t BACKUP_TEXT_LIMIT = 50u * 1024u * 1024u;
inline constexpr std::string_view BACKUP_TYPE = "stundenwacht-encrypted-backup-v1";
inline constexpr std::string_view INVALID_BACKUP = "Ungültiges Backup.";
inline constexpr std::string_view BACKUP_WRITE_FAILED = "Backup konnte nicht gespeichert werden.";
inline constexpr std::string_view BACKUP_NOT_FOUND = "Backup nicht gefunden.";
inline constexpr std::string_view BACKUP_FOLDER_FAILED = "Der Ordner konnte nicht gespeichert werden.";

// Local wall-clock time to the second.
struct BackupMoment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const BackupMoment&) const = default;
};

// A backup name read back: its moment and its place among backups of the same second (1 for the first).
struct BackupName {
    BackupMoment moment;
    int sequence = 1;
    auto operator<=>(const BackupName&) const = default;
};

// arvelo-backup_YYYY-MM-DD_HHMMSS.json, or with -2, -3 … for a later one in the same second.
std::string makeBackupName(const BackupMoment& moment, int sequence = 1);

// Nothing unless `name` is exactly one the host could have made (a real date and time, no path).
std::optional<BackupName> readBackupName(std::string_view name);
inline bool isBackupName(std::string_view name) { return readBackupName(name).has_value(); }

// YYYY-MM-DDTHH:MM:SS
std::string isoMoment(const BackupMoment& moment);

// At most BACKUP_TEXT_LIMIT bytes, a JSON object whose "type" is the encrypted backup's.
bool isBackupText(std::string_view text);

}  // namespace arvelo::host
