#pragma once

// The automatic backups on disk: where they go, writing one so that no half file ever carries a backup's
// name, listing and reading them back. Only names of the host's own shape are touched.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_names.hpp"

namespace arvelo::host {

// <dataDir>/backups
std::filesystem::path defaultBackupFolder(const std::filesystem::path& dataDir);
// The folder the user chose while it still exists, the default one otherwise.
std::filesystem::path backupFolder(const std::filesystem::path& dataDir);
// Remembers an absolute folder for the next backups (replacing the record at once, never half written).
// Returns an error text, or nothing.
std::optional<std::string> rememberBackupFolder(const std::filesystem::path& dataDir, const std::filesystem::path& folder);

struct BackupFile {
    std::string name;
    std::string created;  // YYYY-MM-DDTHH:MM:SS, from the name
    std::uintmax_t size = 0;
};

// Writes `text` as a new backup named after `now` (the folder is made, private, when missing), then removes
// what the rotation lets go. Returns the error text, or nothing and the new file in `written`.
std::optional<std::string> writeBackup(const std::filesystem::path& folder, std::string_view text,
                                       const BackupMoment& now, BackupFile& written);

// The backups in `folder`, newest first; a missing folder has none.
std::vector<BackupFile> listBackups(const std::filesystem::path& folder);

// The text of one listed backup, or nothing when `name` is not one of them.
std::optional<std::string> readBackup(const std::filesystem::path& folder, std::string_view name);

// The moment `when` on the local clock.
BackupMoment localMoment(std::time_t when);

}  // namespace arvelo::host
