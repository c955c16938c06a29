/*
 * Loads and checks a whole replay while it is constructed, then answers each request from memory
 * by index.
 */
#include "app/ReplayReader.hpp"

#include <filesystem>
#include <fstream>

#include "engine/core/Excerpt.hpp"

namespace app {

ReplayReader::ReplayReader(const std::string& path) {
    const std::string name = engine::Excerpt(path, engine::kMaxPathExcerpt);
    std::error_code ignored;
    // A folder opens as a stream that reads as empty.
    if (std::filesystem::is_directory(path, ignored))
        throw ReplayError(name + ": is a folder, not a replay file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError(name + ": cannot be read");
    std::string line;
    size_t number = 0;
    bool sawHeader = false;
    try {
        while (std::getline(in, line)) {
            ++number;
            // getline leaves the '\r' of a CRLF line end, which would otherwise become part of the
            // last field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!sawHeader) {
                header_ = ParseHeader(line);
                sawHeader = true;
            } else {
                frames_.push_back(ParseFrame(line));
            }
        }
        if (!sawHeader) {
            number = 1;
            throw ReplayLineError("the file is empty; the first line must be the header");
        }
    } catch (const ReplayLineError& e) {
        throw ReplayError(name + ":" + std::to_string(number) + ": " + e.what());
    }
}

std::optional<FrameSample> ReplayReader::Next(uint64_t frame) {
    // Frames count from 1; 0 is stopped here because frame - 1 would wrap around.
    if (frame == 0 || frame > frames_.size()) return std::nullopt;
    return frames_[frame - 1];
}

} // namespace app
