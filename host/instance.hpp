#pragma once

// One window per data folder: the application identifier a start registers under on the session bus.

#include <memory>
#include <string>
#include <string_view>

namespace arvelo::host {

// The default folder keeps the plain application identifier; any other folder gets one of its own, derived
// from its normalised path, so a second start on the same folder finds the first and one on another runs.
std::string applicationIdFor(std::string_view dataDir, std::string_view defaultDataDir);

// The session bus finds a first window only on the same bus. Two programs on one data folder from different
// sessions would both write its storage, so the one that runs holds a lock file in the folder; the lock ends
// with the process, also when it crashes.
class DataFolderLock {
public:
    // The lock, or nothing (with the reason in `error`) when another program holds it or it cannot be taken.
    static std::unique_ptr<DataFolderLock> acquire(const std::string& dataDir, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace arvelo::host
