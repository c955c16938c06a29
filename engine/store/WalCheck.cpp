#include "engine/store/WalCheck.hpp"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

// The WAL format (sqlite.org/fileformat2.html#walformat): a 32-byte header (magic, version, page size,
// checkpoint number, two salts, a checksum of the first 24 bytes), then frames of a 24-byte header (page
// number, database size after a commit or 0, the two salts, a running checksum over every frame so far)
// and one page. SQLite replays frames up to the last commit before the first frame whose salts or
// checksum fail, and ignores the journal whole when its header fails. A kill can only leave the last
// transaction torn, so a committed frame that checks out after a failing one means damage, not a kill:
// each frame's stored checksum lets the next one be checked on its own.

namespace engine {

namespace {

constexpr uint32_t kMagicLittle = 0x377f0682, kMagicBig = 0x377f0683;
constexpr uint32_t kVersion = 3007000;
constexpr size_t kHeaderBytes = 32, kFrameHeaderBytes = 24;

uint32_t Big32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t Little32(const unsigned char* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
}

struct Sums {
    uint32_t s0 = 0, s1 = 0;
    bool operator==(const Sums&) const = default;
};

Sums Add(Sums s, const unsigned char* data, size_t bytes, bool bigEndian) {
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        const uint32_t x0 = bigEndian ? Big32(data + i) : Little32(data + i);
        const uint32_t x1 = bigEndian ? Big32(data + i + 4) : Little32(data + i + 4);
        s.s0 += x0 + s.s1;
        s.s1 += x1 + s.s0;
    }
    return s;
}

Sums Stored(const unsigned char* at) {
    return {Big32(at), Big32(at + 4)};
}

class Reader {
public:
    Reader(std::ifstream& in, bool bigEndian, uint32_t pageSize, uint32_t salt1, uint32_t salt2)
        : in_(in), bigEndian_(bigEndian), salt1_(salt1), salt2_(salt2), frame_(kFrameHeaderBytes + pageSize) {
    }

    // Reads the next whole frame; false at the end (a frame cut short counts as the end).
    bool Next() {
        in_.read(reinterpret_cast<char*>(frame_.data()), static_cast<std::streamsize>(frame_.size()));
        return static_cast<size_t>(in_.gcount()) == frame_.size();
    }
    // Whether the frame read last checks out when the frames before it summed to before.
    bool ChecksOut(Sums before) const {
        if (Big32(&frame_[0]) == 0 || Big32(&frame_[8]) != salt1_ || Big32(&frame_[12]) != salt2_)
            return false;
        Sums s = Add(before, frame_.data(), 8, bigEndian_);
        s = Add(s, frame_.data() + kFrameHeaderBytes, frame_.size() - kFrameHeaderBytes, bigEndian_);
        return s == Stored(&frame_[16]);
    }
    bool IsCommit() const { return Big32(&frame_[4]) != 0; }
    Sums StoredSums() const { return Stored(&frame_[16]); }

private:
    std::ifstream& in_;
    bool bigEndian_;
    uint32_t salt1_, salt2_;
    std::vector<unsigned char> frame_;
};

} // namespace

WalCheck CheckWal(const std::filesystem::path& wal) {
    WalCheck check;
    std::ifstream in(wal, std::ios::binary);
    if (!in) return check;
    std::array<unsigned char, kHeaderBytes> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const auto got = static_cast<size_t>(in.gcount());
    // Too short to hold a frame: there is nothing to replay, and nothing lost.
    if (got < header.size() || in.peek() == std::ifstream::traits_type::eof()) return check;

    const uint32_t magic = Big32(&header[0]), pageSize = Big32(&header[8]);
    const bool bigEndian = magic == kMagicBig;
    const bool sizeOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const Sums headerSums = Add({}, header.data(), 24, bigEndian);
    if ((magic != kMagicLittle && magic != kMagicBig) || Big32(&header[4]) != kVersion || !sizeOk ||
        headerSums != Stored(&header[24])) {
        check.damaged = check.headerDamaged = true;
        check.reason = "its header does not check out, so none of it can be replayed";
        return check;
    }

    Reader frames(in, bigEndian, pageSize, Big32(&header[16]), Big32(&header[20]));
    Sums sums = headerSums;
    int index = 0, failed = 0;
    while (frames.Next()) {
        ++index;
        const bool ok = frames.ChecksOut(sums);
        if (!failed && !ok)
            failed = index;
        else if (failed && ok && frames.IsCommit())
            ++check.lostCommits;
        sums = frames.StoredSums();
    }
    if (check.lostCommits > 0) {
        check.damaged = true;
        check.reason = "frame " + std::to_string(failed) + " of " + std::to_string(index) +
                       " fails its checksum, and " + std::to_string(check.lostCommits) +
                       (check.lostCommits == 1 ? " commit" : " commits") + " after it cannot be replayed";
    }
    return check;
}

} // namespace engine
