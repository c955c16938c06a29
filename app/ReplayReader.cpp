/*
 * Loads a whole replay file on construction, then hands out its samples by number. A
 * ReplayLineError from parsing is caught and thrown on as a ReplayError with the file's name and
 * line in front.
 */
#include "app/ReplayReader.hpp"

#include <string_view>

#include "engine/core/Excerpt.hpp"
#include "engine/core/RegularFile.hpp"

namespace app {

namespace {
// An hour of play is a few megabytes of lines.
constexpr size_t kMaxReplayBytes = 64u << 20;
} // namespace

ReplayReader::ReplayReader(const std::string& path) {
    const std::string name = engine::Excerpt(path, engine::kMaxPathExcerpt);
    const engine::FileRead file = engine::ReadRegularFile(path, kMaxReplayBytes, "replay file");
    if (!file) throw ReplayError(name + ": " + file.error);
    std::string_view rest = file.text;
    size_t number = 0;
    bool sawHeader = false;
    try {
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            // A last line without a newline leaves end at npos, which takes all that remains.
            // After a final newline rest is empty, so no extra blank line gets parsed.
            std::string line(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            ++number;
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
    // Frame 1 is index 0; refusing 0 first keeps the subtraction from wrapping.
    if (frame == 0 || frame > frames_.size()) return std::nullopt;
    return frames_[frame - 1];
}

} // namespace app
