#pragma once
// Reading a SQLite WAL journal's frames from its bytes, to see how many transactions reached the file.
#include <cstdint>
#include <string>
#include <vector>

namespace wal {

constexpr size_t kHeader = 32, kFrameHeader = 24;

inline uint32_t Big32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline size_t FrameBytes(const std::string& journal) {
    return kFrameHeader + Big32(journal, 8);
}

// Where a frame, counted from 1, begins.
inline size_t FrameAt(const std::string& journal, size_t frame) {
    return kHeader + (frame - 1) * FrameBytes(journal);
}

// The frames, counted from 1, that end a transaction; none in a journal too short for a header.
inline std::vector<size_t> CommitFrames(const std::string& journal) {
    std::vector<size_t> commits;
    if (journal.size() < kHeader) return commits;
    for (size_t frame = 1; FrameAt(journal, frame + 1) <= journal.size(); ++frame)
        if (Big32(journal, FrameAt(journal, frame) + 4) != 0) commits.push_back(frame);
    return commits;
}

} // namespace wal
