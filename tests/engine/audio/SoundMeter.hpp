#pragma once
// How loud a mix is, as the tests hear it: its peak, and the RMS of its loudest tenth of a second (ears
// sum a short sound over about that long, so a click counts for less than a held note of its level),
// both in dBFS. And an output that a test pulls itself, to hear what is played.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.hpp"

namespace audio_test {

inline double Db(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-10));
}

inline double PeakDb(std::span<const float> s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    return Db(peak);
}

// The RMS of the loudest 100 ms window (in steps of 10 ms); a shorter sound is heard as 100 ms of it
// and silence.
inline double LoudnessDb(std::span<const float> s, int sampleRate) {
    const size_t window = static_cast<size_t>(sampleRate / 10), hop = static_cast<size_t>(sampleRate / 100);
    double loudest = 0;
    for (size_t from = 0; from == 0 || from + window <= s.size(); from += hop) {
        double sum = 0;
        for (size_t i = from; i < std::min(s.size(), from + window); ++i) sum += double(s[i]) * s[i];
        loudest = std::max(loudest, sum / static_cast<double>(window));
    }
    return Db(std::sqrt(loudest));
}

// An output the test pulls itself.
class PulledOutput final : public engine::AudioOutput {
public:
    std::string Describe() const override { return "pulled by the test"; }
};

} // namespace audio_test
