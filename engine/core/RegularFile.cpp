/*
 * Opens, reads and writes files at paths that may name something other than a regular file, and
 * turns failures into text that can follow a file name. Reading, appending and replacing all go
 * through OpenRegular, which opens first and then checks the open descriptor, so what was checked
 * is what gets used. The descriptor it returns belongs to the caller: ReadRegularFile and
 * WriteRegularFile close it before they return, while OpenRegularForAppend passes it on.
 */
#include "engine/core/RegularFile.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Empty text means a regular file, so the result serves both as a flag and as the words for a
// message.
std::string KindOf(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotA(const std::string& kind, std::string_view what) {
    return "is " + kind + ", not a " + std::string(what);
}

// Opens path without blocking on a FIFO and keeps the descriptor only for a regular file.
int OpenRegular(const std::filesystem::path& path, int flags, std::string_view what, std::string& outError,
                ReadFailure& outFailure) {
    int fd;
    do {
        // The mode 0644 counts only when O_CREAT makes the file, and the umask still narrows it.
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO opened for writing with no reader refuses with ENXIO; a folder for writing with EISDIR.
        const std::string kind = errno == ENXIO || errno == EISDIR ? NonRegularKind(path) : std::string();
        outFailure = kind.empty() ? ReadFailure::CannotOpen : ReadFailure::NotRegular;
        outError =
            kind.empty() ? "cannot be opened (" + std::string(std::strerror(errno)) + ")" : NotA(kind, what);
        return -1;
    }
    struct stat st {};
    // Asks the descriptor, not the path, since the path may name another file by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        outFailure = ReadFailure::NotRegular;
        outError = NotA(KindOf(st.st_mode), what);
        ::close(fd);
        return -1;
    }
    // Blocking again: a regular file never waits, but a later read or write should not see EAGAIN.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::string NonRegularKind(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return KindOf(st.st_mode);
}

FileRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string_view what) {
    FileRead result;
    const int fd = OpenRegular(path, O_RDONLY, what, result.error, result.failure);
    if (fd < 0) return result;
    struct stat st {};
    ::fstat(fd, &st);
    const auto tooLarge = [&](const std::string& size) {
        result.failure = ReadFailure::TooLarge;
        result.error = "is " + size + " bytes; a " + std::string(what) + " is at most " +
                       std::to_string(maxBytes) + " bytes";
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        tooLarge(std::to_string(st.st_size));
        return result;
    }
    // The size can change while it is read: no more than the limit and one byte are ever read.
    std::string& text = result.text;
    // The spare byte lets the end be seen without growing: a 10-byte file gets 11, the first read
    // fills 10, and the next has room for one byte and returns 0.
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            // A full buffer above the limit already proves the file too large. Otherwise it grows,
            // from 11 bytes to 11 * 2 + 4096 = 4118 for instance, but never past maxBytes + 1.
            if (text.size() > maxBytes) break;
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.failure = ReadFailure::ReadError;
            result.error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
            ::close(fd);
            text.clear();
            return result;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    if (got > maxBytes) {
        // A file that grew past the limit gives no text at all, not its first part.
        text.clear();
        tooLarge("more than " + std::to_string(maxBytes));
    }
    return result;
}

int OpenRegularForAppend(const std::filesystem::path& path, std::string& outError) {
    ReadFailure ignored;
    return OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, "file", outError, ignored);
}

bool WriteRegularFile(const std::filesystem::path& path, std::string_view text, std::string& outError) {
    ReadFailure ignored;
    // Truncated only once it is known to be a regular file.
    const int fd = OpenRegular(path, O_WRONLY | O_CREAT, "file", outError, ignored);
    if (fd < 0) return false;
    // The old contents go first, and a failure there skips the write. The message is made before
    // close, which could change errno.
    const bool ok = ::ftruncate(fd, 0) == 0 && WriteAll(fd, text);
    if (!ok) outError = "cannot be written (" + std::string(std::strerror(errno)) + ")";
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so a caller that prints strerror(errno) would name
            // a stale error.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Holds for the whole process; WriteAll then fails with EPIPE or EFBIG in errno.
void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace engine
