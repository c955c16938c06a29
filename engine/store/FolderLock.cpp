#include "engine/store/FolderLock.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

FolderLock::Result FolderLock::Take(const std::filesystem::path& lockFile) {
    Release();
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock on a file opened for reading holds as well; a read-only folder may still have one.
    if (fd_ < 0) fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Result::Unlocked;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return Result::Held;
    const bool taken = errno == EWOULDBLOCK;
    Release();
    return taken ? Result::InUse : Result::Unlocked;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing drops the flock
    fd_ = -1;
}

} // namespace engine
