#pragma once
// Passes another source's samples through and writes each to a replay file as
// it goes, so a run that stops early still leaves every frame it played.
#include <fstream>
#include <string>

#include "app/InputSource.hpp"
#include "app/ReplayFormat.hpp"

namespace app {

class InputRecorder final : public InputSource {
public:
    // Writes the header at once; throws std::runtime_error when the file cannot be written.
    InputRecorder(InputSource& source, const std::string& path, const ReplayHeader& header);

    std::optional<FrameSample> Next(uint64_t frame) override;
    engine::Screen FirstScreen() override { return source_.FirstScreen(); }

private:
    InputSource& source_;
    std::string path_;
    std::ofstream out_;
};

} // namespace app
