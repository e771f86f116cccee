/*
 * Keeps backups as files in one folder, and a small record in the data folder of which folder that
 * is. Both kinds of file are written in full under a temporary name, synced, renamed into place,
 * and then the folder is synced. Listing and reading accept only regular files whose names
 * readBackupName can parse, so other files in the folder are left alone. A successful write ends
 * by running the rotation over the folder's own listing.
 */
#include "backup_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "backup_rotation.hpp"

namespace arvelo::host {

namespace fs = std::filesystem;

namespace {

constexpr const char* FOLDER_RECORD = "backup-folder";

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        // A write may take only part of the content; what it took is cut from the front and the
        // rest is tried again.
        const ssize_t wrote = ::write(fd, content.data(), content.size());
        if (wrote < 0 && errno == EINTR) continue;
        // Zero counts as failure too, as the loop would otherwise spin without progress.
        if (wrote <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// A complete, synced file of a name no one else uses, in `folder` (so a rename moves it into place whole).
std::optional<fs::path> writeTemporary(const fs::path& folder, const std::string& prefix, std::string_view content) {
    std::string pattern = (folder / (prefix + "XXXXXX.tmp")).string();
    // The 4 is the length of ".tmp", the part after the X's. mkstemps writes the chosen name back
    // into `pattern`, which is why the later unlink and the result use it.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) return std::nullopt;
    // Synced before any rename, so that after a power cut the final name cannot stand for content
    // that never reached the disk.
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    // close comes first in the condition so the descriptor is released even when writing failed.
    if (::close(fd) != 0 || !written) {
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return fs::path(pattern);
}

// The rename itself reaches the disk only with the folder's entry list.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a failure here is not reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves `from` to `to` unless `to` exists. Answers 0, EEXIST or another error number.
int moveIfFree(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean the exclusive rename is not supported here; other errors, EEXIST
    // among them, go to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the exclusive rename: only one program writes into a data folder's backups.
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A symbolic link is not plain even if it points to a regular file, since the link itself is
// examined.
bool isPlainFile(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

}  // namespace

fs::path defaultBackupFolder(const fs::path& dataDir) { return dataDir / "backups"; }

fs::path backupFolder(const fs::path& dataDir) {
    std::ifstream record(dataDir / FOLDER_RECORD);
    std::string line;
    if (record && std::getline(record, line)) {
        const fs::path chosen(line);
        std::error_code ec;
        // When the chosen folder is gone, for example on an unplugged drive, the record stays as
        // it is, so the choice counts again once the folder is back.
        if (chosen.is_absolute() && fs::is_directory(chosen, ec)) return chosen;
    }
    return defaultBackupFolder(dataDir);
}

std::optional<std::string> rememberBackupFolder(const fs::path& dataDir, const fs::path& folder) {
    const std::string path = folder.string();
    // backupFolder reads a single line back, so a path with a line break would return cut short.
    if (!folder.is_absolute() || path.find('\n') != std::string::npos || path.find('\r') != std::string::npos) {
        return std::string(BACKUP_FOLDER_FAILED);
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    auto temp = writeTemporary(dataDir, std::string(".") + FOLDER_RECORD + "-", path + "\n");
    if (!temp) return std::string(BACKUP_FOLDER_FAILED);
    // A plain rename, unlike the one for backups, because here the old record is meant to be
    // replaced.
    if (::rename(temp->c_str(), (dataDir / FOLDER_RECORD).c_str()) != 0) {
        ::unlink(temp->c_str());
        return std::string(BACKUP_FOLDER_FAILED);
    }
    syncFolder(dataDir);
    return std::nullopt;
}

std::optional<std::string> writeBackup(const fs::path& folder, std::string_view text, const BackupMoment& now,
                                       BackupFile& written) {
    const std::string failed(BACKUP_WRITE_FAILED);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // Missing parents get the usual permissions; only the last folder is made with 0700.
        fs::create_directories(folder.parent_path(), ec);
        // Backups hold the whole record: the folder is the user's alone.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return failed;
    }
    // The leading dot keeps the temporary name from matching readBackupName, so listing and
    // rotation pass over a leftover one.
    auto temp = writeTemporary(folder, ".arvelo-backup-", text);
    if (!temp) return failed;
    std::string name;
    for (int sequence = 1;; ++sequence) {
        name = makeBackupName(now, sequence);
        const int result = moveIfFree(*temp, folder / name);
        if (result == 0) break;
        // Only a taken name is worth another try: after the plain name comes -2, then -3, up to
        // -1000. Any other error ends the attempt at once.
        if (result != EEXIST || sequence >= 1000) {
            ::unlink(temp->c_str());
            return failed;
        }
    }
    syncFolder(folder);
    written = {name, isoMoment(now), text.size()};

    std::vector<std::string> names;
    for (const auto& file : listBackups(folder)) names.push_back(file.name);
    // Errors in removal are dropped, because the new backup has already been stored by then.
    for (const auto& old : backupsToRemove(names, now)) fs::remove(folder / old, ec);
    return std::nullopt;
}

std::vector<BackupFile> listBackups(const fs::path& folder) {
    std::vector<std::pair<BackupName, BackupFile>> found;
    std::error_code ec;
    // A missing or unreadable folder sets `ec` and gives an empty list; an error midway ends the
    // loop with what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        auto read = readBackupName(name);
        if (!read || !isPlainFile(it->path())) continue;
        // A separate error code, because setting `ec` would end the whole loop over one file that
        // vanished.
        std::error_code sizeError;
        const auto size = fs::file_size(it->path(), sizeError);
        if (sizeError) continue;
        found.push_back({*read, {name, isoMoment(read->moment), size}});
    }
    // Compares the parsed numbers, not the text: within one second -10 is newer than -2, though it
    // sorts before it as a string.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<BackupFile> files;
    for (auto& [read, file] : found) files.push_back(std::move(file));
    return files;
}

std::optional<std::string> readBackup(const fs::path& folder, std::string_view name) {
    // A name of the right shape has no slash, so the joined path stays directly inside `folder`.
    if (!isBackupName(name)) return std::nullopt;
    const fs::path path = folder / std::string(name);
    std::error_code ec;
    if (!isPlainFile(path) || fs::file_size(path, ec) > BACKUP_TEXT_LIMIT || ec) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    // An empty file gives an empty text, not nothing. The content is not checked here.
    text << file.rdbuf();
    return text.str();
}

// tm_year counts from 1900 and tm_mon from 0, so 125 and 0 become 2025 and 1. When the clock goes
// back in autumn, the same moment can come twice.
BackupMoment localMoment(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    // A leap second is written as the second before it.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)};
}

}  // namespace arvelo::host
