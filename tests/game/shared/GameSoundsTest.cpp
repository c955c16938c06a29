/*
 * Checks the game's synthesised effects twice: as raw samples, for length, level, quiet ends and
 * mutual likeness, and then as heard one at a time through the mixer, for peak and loudness.
 */
#include "game/shared/GameSounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "tests/game/GameAudio.hpp"

namespace {

// Stops at the shorter span; the 0.0 start makes the sum a double.
double Dot(std::span<const float> a, std::span<const float> b) {
    const size_t n = std::min(a.size(), b.size());
    return std::inner_product(a.begin(), a.begin() + static_cast<long>(n), b.begin(), 0.0);
}

TEST(GameSounds, EveryEffectIsShortAudibleInsideTheRangeAndUnlikeEveryOther) {
    engine::Log log;
    log.SetEcho(false);
    engine::Audio audio(log);
    game::sounds::Define(audio);
    for (std::string_view name : game::sounds::kAll) {
        SCOPED_TRACE(std::string(name));
        std::span<const float> s = audio.Samples(name);
        // An assert, since the front and back reads and the division by size below need at least
        // one sample.
        ASSERT_FALSE(s.empty());
        EXPECT_LT(s.size(), static_cast<size_t>(1.5 * engine::Audio::kSampleRate)) << "not short";
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, 1.0f);
        // Root mean square: the sum of squares over the sample count, then the root.
        EXPECT_GT(std::sqrt(Dot(s, s) / static_cast<double>(s.size())), 0.04) << "too faint";
        // Both ends near silence: no click as a voice starts or stops.
        EXPECT_LT(std::abs(s.front()), 0.05f);
        EXPECT_LT(std::abs(s.back()), 0.05f);
        for (std::string_view other : game::sounds::kAll) {
            if (other == name) continue;
            std::span<const float> o = audio.Samples(other);
            const size_t n = std::min(s.size(), o.size());
            // Correlation over the shared opening, scaled by both energies so loudness cancels
            // out: identical sounds give 1, unrelated ones near 0. For {1, 0} and {1, 1} it is 1 /
            // sqrt(1 * 2), about 0.71, which would fail. The absolute value also catches an
            // inverted copy.
            const double likeness =
                Dot(s, o) / std::sqrt(Dot(s.first(n), s.first(n)) * Dot(o.first(n), o.first(n)));
            EXPECT_LT(std::abs(likeness), 0.5) << "sounds like " << other;
        }
    }
}

// Heard alone through the mixer: none stands out, none rides its limiter. (The coins together, as they
// pay in, are heard in tests/app/AutoplayTest.)
TEST(GameSounds, EachEffectThroughTheMixerIsAboutAsLoudAsTheOthersAndPeaksAtMinus3dBOrBelow) {
    audio_test::GameAudio heard;
    const double median = heard.MedianLoudness();
    for (std::string_view name : game::sounds::kAll) {
        SCOPED_TRACE(std::string(name));
        const std::vector<float> alone = heard.Alone(name);
        EXPECT_LE(audio_test::PeakDb(alone), -3.0);
        // The tolerance works both ways, so an effect that is too quiet fails like one that is too
        // loud.
        EXPECT_NEAR(audio_test::LoudnessDb(alone, engine::Audio::kSampleRate), median, audio_test::kFewDb)
            << "the others' middle: " << median << " dBFS";
    }
}

} // namespace
