#pragma once
// Files that come from outside (content, a behaviour file, a replay, the files of the data folder) may be
// anything a path can name: a FIFO that blocks or never ends, a device such as /dev/zero, a folder. These
// open only regular files, never waiting on a FIFO (opened without blocking, then checked), and read no
// more than a limit. Errors read as the second half of "FILE: ..." lines.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What is at path when it is there and not a regular file ("a folder", "a FIFO", "a device", "a socket");
// empty for a regular file or nothing at all. Follows symbolic links.
std::string NonRegularKind(const std::filesystem::path& path);

enum class ReadFailure {
    None,
    CannotOpen, // missing, not allowed, a loop of links...
    NotRegular, // a folder, a FIFO, a device, a socket
    TooLarge,
    ReadError,
};

struct FileRead {
    ReadFailure failure = ReadFailure::None;
    std::string text;
    // Says what is wrong, naming the kind of file expected (what): "is a FIFO, not a replay file",
    // "is 2097152 bytes; a behaviour file is at most 1048576 bytes", "cannot be opened (Permission denied)".
    std::string error;
    explicit operator bool() const { return failure == ReadFailure::None; }
};

// The whole of the regular file at path, at most maxBytes of it; what: "behaviour file", "replay file".
FileRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string_view what);

// A descriptor for appending to path (made when missing), or -1 with outError set ("is a FIFO, not a
// file"): only a regular file is kept open.
int OpenRegularForAppend(const std::filesystem::path& path, std::string& outError);

// Replaces the contents of the regular file at path (made when missing) with text; false with outError set.
bool WriteRegularFile(const std::filesystem::path& path, std::string_view text, std::string& outError);

// Writes all of bytes to fd, going on after short writes and interruptions; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

// A write to a pipe nobody reads, or past the file-size limit (ulimit -f), then fails as a write that its
// maker names, like a full disk, instead of ending the process with SIGPIPE or SIGXFSZ.
void IgnoreWriteSignals();

} // namespace engine
