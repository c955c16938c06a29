#pragma once
// An exclusive lock on a data folder for as long as one game holds it: an flock on the folder itself, which
// no file in it can undo (a lock file beside the store could be deleted, replaced by a link or made
// unopenable under a running game), and which the system drops when the process ends however it ends, so
// a killed game never leaves it stuck.
#include <filesystem>
#include <string>

namespace engine {

class FolderLock {
public:
    enum class Result {
        Held,   // this object holds the folder
        InUse,  // another holder (another process, or another FolderLock here) has it
        Failed, // the folder cannot be locked (it cannot be opened, or the system refuses a lock on it)
    };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on folder without waiting; releases any lock held before. On Failed, outWhy says why.
    Result Take(const std::filesystem::path& folder, std::string& outWhy);
    void Release();

private:
    int fd_ = -1;
};

} // namespace engine
