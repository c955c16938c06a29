#include "engine/audio/Synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct WaveCase {
    const char* name;
    Wave wave;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WaveCase.
void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SynthWaves : public ::testing::TestWithParam<WaveCase> {};

// Upward zero crossings per second are the pitch heard.
TEST_P(SynthWaves, SoundsAtItsFrequencyForItsEnvelopeAndGlidesToItsEnd) {
    constexpr int kRate = 48000;
    Tone t;
    t.wave = GetParam().wave;
    t.frequency = 440;
    // The first three times add up to 0.52 s, so 24960 samples are expected at 48000 per second.
    t.envelope = {0.01f, 0.5f, 0.01f, 0, 0, 0};
    auto crossingsPerSecond = [&](const std::vector<float>& s, float from, float to) {
        int n = 0;
        for (size_t i = static_cast<size_t>(from * kRate); i + 1 < static_cast<size_t>(to * kRate); ++i)
            if (s[i] < 0 && s[i + 1] >= 0) ++n;
        return static_cast<float>(n) / (to - from);
    };
    SoundRecipe steady{{t}, 0.8f, 1};
    const std::vector<float> s = Synthesize(steady, kRate);
    EXPECT_NEAR(static_cast<double>(s.size()), 0.52 * kRate, 1);
    // One crossing in this 0.4 s window is worth 2.5 Hz.
    EXPECT_NEAR(crossingsPerSecond(s, 0.05f, 0.45f), 440, 5);

    SoundRecipe glide = steady;
    glide.tones[0].frequencyEnd = 880;
    const std::vector<float> g = Synthesize(glide, kRate);
    // An octave over the envelope's 0.52 s, exponentially: the pitch in the middle of each window.
    auto pitchAt = [](float t) { return 440 * std::exp2(t / 0.52f); };
    // In a 0.05 s window one crossing is worth 20 Hz, hence the wide tolerance around about 455
    // Hz.
    EXPECT_NEAR(crossingsPerSecond(g, 0.0f, 0.05f), pitchAt(0.025f), 20);
    EXPECT_NEAR(crossingsPerSecond(g, 0.47f, 0.51f), pitchAt(0.49f), 25);
}

INSTANTIATE_TEST_SUITE_P(Waves, SynthWaves,
                         ::testing::Values(WaveCase{"Sine", Wave::Sine}, WaveCase{"Triangle", Wave::Triangle},
                                           WaveCase{"Square", Wave::Square}, WaveCase{"Saw", Wave::Saw}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynthLoudness, IsTheRmsOfTheLoudestTenthOfASecond) {
    constexpr int kRate = 48000;
    auto with = [](std::vector<std::pair<float, float>> stretches) { // (level, seconds) in turn
        std::vector<float> s;
        for (auto [level, seconds] : stretches)
            s.insert(s.end(), static_cast<size_t>(seconds * kRate), level);
        return s;
    };
    EXPECT_NEAR(Loudness(with({{1, 1}}), kRate), 0, 1e-3);
    EXPECT_NEAR(Loudness(with({{0.1f, 1}, {-0.5f, 0.1f}, {0.1f, 1}}), kRate), -6.02, 1e-2);
    // A sound shorter than the window is heard as it and silence: 50 ms of full scale, half the energy.
    EXPECT_NEAR(Loudness(with({{0, 0.5f}, {1, 0.05f}}), kRate), -3.01, 1e-2);
    EXPECT_EQ(Loudness(with({{0, 1}}), kRate), -std::numeric_limits<float>::infinity());
}

struct LevelCase {
    const char* name;
    Wave wave;
    float seconds, loudness, peak;
    float heard, largest; // the loudness and largest magnitude rendered
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class SynthLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SynthLevels, ARecipeIsScaledToItsLoudnessUnlessThatTakesItPastItsPeak) {
    constexpr int kRate = 48000;
    const LevelCase& c = GetParam();
    SoundRecipe r;
    r.tones.emplace_back();
    r.tones[0].wave = c.wave;
    r.tones[0].envelope = {0.005f, c.seconds, 0.005f, 0, 0, 0};
    r.loudness = c.loudness;
    r.peak = c.peak;
    const std::vector<float> s = Synthesize(r, kRate);
    float largest = 0;
    for (float v : s) largest = std::max(largest, std::abs(v));
    EXPECT_NEAR(Loudness(s, kRate), c.heard, 0.05);
    EXPECT_NEAR(largest, c.largest, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthLevels,
    ::testing::Values(LevelCase{"Held", Wave::Sine, 0.5f, -20, 0.8f, -20, 0.1414f},
                      // A 30 ms click needs more amplitude for the same loudness.
                      LevelCase{"Click", Wave::Sine, 0.03f, -20, 0.8f, -20, 0.2474f},
                      // A square's RMS is its peak, but for the smoothed edges of its steps.
                      LevelCase{"CappedByItsPeak", Wave::Square, 0.5f, -1, 0.5f, -6.1f, 0.5f},
                      LevelCase{"PeakAlone", Wave::Square, 0.5f, 0, 0.5f, -6.1f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
