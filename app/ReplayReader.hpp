#pragma once
// Plays a recorded run back: the whole file is read and checked first, so a bad
// file stops the run before its first frame. It ends after its last frame.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/InputSource.hpp"
#include "app/ReplayFormat.hpp"

namespace app {

// A replay file that cannot be read or is malformed: "FILE:LINE: what is wrong".
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReplayReader final : public InputSource {
public:
    // Throws ReplayError.
    explicit ReplayReader(const std::string& path);

    const ReplayHeader& Header() const { return header_; }
    size_t FrameCount() const { return frames_.size(); }

    std::optional<FrameSample> Next(uint64_t frame) override;
    engine::Screen FirstScreen() override { return frames_.empty() ? engine::Screen{} : frames_[0].screen; }

private:
    ReplayHeader header_;
    std::vector<FrameSample> frames_;
};

} // namespace app
