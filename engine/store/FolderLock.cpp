#include "engine/store/FolderLock.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

FolderLock::Result FolderLock::Take(const std::filesystem::path& folder, std::string& outWhy) {
    Release();
#ifdef __EMSCRIPTEN__
    // A page is one process with its folder to itself; pages are kept apart by the page's own lock.
    (void)folder;
    (void)outWhy;
    return Result::Held;
#else
    // Read access is enough for an flock, so a read-only folder is locked as well.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        outWhy = std::strerror(errno);
        return Result::Failed;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return Result::Held;
    const bool taken = errno == EWOULDBLOCK;
    outWhy = std::strerror(errno);
    Release();
    return taken ? Result::InUse : Result::Failed;
#endif
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing drops the flock
    fd_ = -1;
}

} // namespace engine
