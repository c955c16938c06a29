/*
 * Writes the header on construction, then one line for each sample it hands on.
 */
#include "app/InputRecorder.hpp"

#include <stdexcept>

namespace app {

InputRecorder::InputRecorder(InputSource& source, const std::string& path, const ReplayHeader& header)
    : source_(source), path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    out_ << FormatHeader(header) << '\n';
    // Flushed so that a failed write shows in the check below, not frames later.
    out_.flush();
    if (!out_) throw std::runtime_error("cannot write " + path);
}

std::optional<FrameSample> InputRecorder::Next(uint64_t frame) {
    std::optional<FrameSample> s = source_.Next(frame);
    // The end of the source adds no line.
    if (s) {
        out_ << FormatFrame(*s) << '\n';
        if (!out_) throw std::runtime_error("cannot write " + path_);
    }
    return s;
}

} // namespace app
