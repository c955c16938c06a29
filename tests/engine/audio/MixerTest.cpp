#include "engine/audio/Mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 48000;

std::vector<float> Constant(float value, size_t length = kRate) {
    return std::vector<float>(length, value);
}

float MixOne(Mixer& mixer) {
    float out = 0;
    mixer.Mix(&out, 1);
    return out;
}

TEST(Mixer, PassesQuietSoundsUnchangedAndKeepsLoudMixesInsideTheRangeStillRising) {
    Mixer mixer(kRate);
    std::vector<float> ramp(201);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = -0.9f + 0.009f * static_cast<float>(i);
    ASSERT_TRUE(mixer.Play(ramp));
    std::vector<float> out(ramp.size());
    mixer.Mix(out.data(), static_cast<int>(out.size()));
    for (size_t i = 0; i < ramp.size(); ++i) ASSERT_FLOAT_EQ(out[i], Mixer::kMasterGain * ramp[i]) << i;

    // Voice after voice of full-scale sound: each makes the mix louder, none takes it past 1.
    const std::vector<float> full = Constant(1.0f), negative = Constant(-1.0f);
    float last = 0;
    for (int voices = 1; voices <= Mixer::kVoices; ++voices) {
        SCOPED_TRACE(voices);
        Mixer up(kRate), down(kRate);
        for (int i = 0; i < voices; ++i) {
            up.Play(full);
            down.Play(negative);
        }
        const float v = MixOne(up);
        EXPECT_LT(v, 1.0f);
        EXPECT_GT(v, last);
        EXPECT_FLOAT_EQ(MixOne(down), -v);
        last = v;
    }
    EXPECT_GT(last, 0.95f);
}

// A sound again and again, at most twice at once: a start takes the one furthest on out, over a short
// fade; two starts together are one; another sound is not counted with it.
TEST(Mixer, ARunOfOneSoundSoundsInAtMostMaxSameVoicesTheOneFurthestOnFadingOut) {
    Mixer mixer(kRate);
    const std::vector<float> tick = Constant(0.1f, 3000), other = Constant(0.1f, 3000);
    std::vector<float> block(Mixer::kSameStart + 20);
    ASSERT_TRUE(mixer.Play(tick, 1, 2));
    ASSERT_TRUE(mixer.Play(tick, 1, 2));
    mixer.Mix(block.data(), static_cast<int>(block.size()));
    EXPECT_NEAR(block[0], Mixer::kMasterGain * 0.1f, 1e-6f) << "two starts at once sound as one";
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    mixer.Play(tick, 1, 2);
    mixer.Mix(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(mixer.ActiveVoices(), 2);
    mixer.Play(tick, 1, 2);
    mixer.Play(other, 1, 2);
    std::vector<float> out(Mixer::kFadeFrames + 100);
    mixer.Mix(out.data(), static_cast<int>(out.size()));
    EXPECT_NEAR(out[0], Mixer::kMasterGain * 0.4f, 1e-6f);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE(std::abs(out[i] - out[i - 1]), Mixer::kMasterGain * 0.1f / Mixer::kFadeFrames + 1e-6f) << i;
    EXPECT_NEAR(out.back(), Mixer::kMasterGain * 0.3f, 1e-6f);
    EXPECT_EQ(mixer.ActiveVoices(), 3);
    // The first went, not the second: the first would have had 1660 frames left, the second has 2160.
    std::vector<float> rest(2000);
    mixer.Mix(rest.data(), static_cast<int>(rest.size()));
    EXPECT_EQ(mixer.ActiveVoices(), 3);
}

struct StealCase {
    const char* name;
    std::vector<float> gains; // of the sounds filling every voice
    bool startApart;          // each starts a while after the one before
    int dropped;              // the voice the next sound takes
};

void PrintTo(const StealCase& c, std::ostream* os) {
    *os << c.name;
}

class MixerVoices : public ::testing::TestWithParam<StealCase> {};

// Sound k is a constant 0.01 (k + 1), so the mix tells which ones still sound.
TEST_P(MixerVoices, ANewSoundWithEveryVoiceBusyTakesTheOneWithLeastLeftToGive) {
    const StealCase& c = GetParam();
    ASSERT_EQ(c.gains.size(), static_cast<size_t>(Mixer::kVoices));
    std::vector<std::vector<float>> sounds;
    for (int k = 0; k <= Mixer::kVoices; ++k) sounds.push_back(Constant(0.01f * static_cast<float>(k + 1)));
    Mixer mixer(kRate);
    std::vector<float> block(100);
    float expected = 0;
    for (int k = 0; k < Mixer::kVoices; ++k) {
        mixer.Play(sounds[k], c.gains[k]);
        if (c.startApart) mixer.Mix(block.data(), static_cast<int>(block.size()));
        if (k != c.dropped) expected += c.gains[k] * sounds[k][0];
    }
    mixer.Play(sounds[Mixer::kVoices]);
    expected += sounds[Mixer::kVoices][0];
    EXPECT_NEAR(MixOne(mixer), Mixer::kMasterGain * expected, 1e-6f);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kVoices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerVoices,
    ::testing::Values(StealCase{"Oldest", {1, 1, 1, 1, 1, 1, 1, 1}, true, 0},
                      StealCase{"Quietest", {1, 1, 1, 1, 0.4f, 1, 1, 1}, false, 4},
                      // Between sounds a little apart in age, being half as loud outweighs being newer.
                      StealCase{"QuietOverOld", {1, 1, 1, 0.5f, 1, 1, 1, 1}, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine
