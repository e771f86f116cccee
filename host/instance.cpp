/*
 * Derives a start's application identifier from its data folder and holds that folder's lock.
 * applicationIdFor compares normalised paths and hashes the folder's path when it differs from the
 * default. DataFolderLock::acquire works on the path as given and ties the lock to an open
 * descriptor, which the destructor closes.
 */
#include "instance.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "identity.hpp"

namespace arvelo::host {
namespace {

// Makes different spellings of one folder compare equal: without symbolic links,
// "/home/u/x/../data/" becomes "/home/u/data". The final loop strips trailing slashes but leaves
// "/" itself.
std::string normalised(std::string_view dir) {
    std::error_code ignored;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(dir), ignored);
    path = std::filesystem::weakly_canonical(path, ignored).lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// FNV-1a: stable across builds and machines, unlike std::hash.
std::uint64_t fingerprint(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string applicationIdFor(std::string_view dataDir, std::string_view defaultDataDir) {
    const std::string folder = normalised(dataDir);
    if (dataDir.empty() || folder == normalised(defaultDataDir)) return std::string(APPLICATION_ID);
    char suffix[24];
    // Zero padding gives 2 + 16 = 18 characters plus the terminator, which fits the 24 bytes. The
    // "d" keeps the last element of the identifier from starting with a digit, which D-Bus names
    // forbid.
    std::snprintf(suffix, sizeof suffix, ".d%016llx", static_cast<unsigned long long>(fingerprint(folder)));
    return std::string(APPLICATION_ID) + suffix;
}

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& dataDir, std::string& error) {
    std::error_code ignored;
    // An error here is not lost: without the folder the open below fails and reports why.
    std::filesystem::create_directories(dataDir, ignored);
    const std::string path = (std::filesystem::path(dataDir) / "arvelo.lock").string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "Der Datenordner " + dataDir + " kann nicht geöffnet werden: " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int reason = errno;
        close(fd);
        error = reason == EWOULDBLOCK
                    ? "Der Datenordner " + dataDir + " wird bereits von einem anderen Arvelo-Fenster verwendet."
                    : "Der Datenordner " + dataDir + " kann nicht gesperrt werden: " + std::strerror(reason);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    close(fd_);
}

}  // namespace arvelo::host
