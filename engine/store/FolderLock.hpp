#pragma once
// An exclusive lock on a data folder for as long as one game holds it: an flock on a lock file inside it,
// which the system drops when the process ends however it ends, so a killed game never leaves it stuck.
#include <filesystem>

namespace engine {

class FolderLock {
public:
    enum class Result {
        Held,    // this object holds the folder
        InUse,   // another holder (another process, or another FolderLock here) has it
        Unlocked // no lock file can be made or opened here (a read-only folder): nobody can write either
    };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on lockFile without waiting, creating the file when missing; releases any lock held
    // before.
    Result Take(const std::filesystem::path& lockFile);
    void Release();

private:
    int fd_ = -1;
};

} // namespace engine
