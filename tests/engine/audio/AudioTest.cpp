/*
 * Checks playing by name, counting, muting and sharing effects between services, with no sound
 * device needed. The tests call the mixer themselves to see what would be heard, and read Played()
 * for the counts and the log for unknown names.
 */
#include "engine/audio/Audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/audio/BeepAudio.hpp"
#include "tests/engine/audio/SoundMeter.hpp"

namespace engine {
namespace {

TEST(Audio, PlaysAndCountsByNameAndMutedNeitherSoundsNorCounts) {
    audio_test::BeepAudio beep;
    Audio& audio = beep.audio;
    audio.SetOutput(std::make_unique<audio_test::PulledOutput>());

    audio.Play("Beep");
    audio.Play("Nothing");
    audio.Play("Nothing");
    std::vector<float> out(2000);
    // Sound is made only as it is pulled, so the tone shows up in this buffer and not at Play.
    audio.GetMixer().Mix(out.data(), static_cast<int>(out.size()));
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
    EXPECT_EQ(audio.Played(), (std::map<std::string, int, std::less<>>{{"Beep", 1}}));
    EXPECT_EQ(beep.log.Count("Audio: no sound named 'Nothing'"), 1u); // once per name, not per play

    // Muting cuts what is sounding and keeps what is asked for from playing or counting.
    audio.SetMuted(true);
    audio.Play("Beep");
    audio.GetMixer().Mix(out.data(), static_cast<int>(out.size()));
    // The buffer still held the first tone, so all zeros mean that Mix overwrote every sample with
    // silence.
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), static_cast<long>(out.size()));
    EXPECT_EQ(audio.Played().at("Beep"), 1);
    audio.SetMuted(false);
    audio.Play("Beep");
    EXPECT_EQ(audio.Played().at("Beep"), 2);
}

TEST(Audio, EffectsTakenFromAnotherServiceShareItsSamplesButCountAndMuteOnTheirOwn) {
    audio_test::BeepAudio beep;
    Audio other(beep.log);
    other.DefineAll(beep.audio);
    // Equal addresses, not just equal contents, prove that the samples are shared.
    EXPECT_EQ(other.Samples("Beep").data(), beep.audio.Samples("Beep").data()) << "not rendered again";
    EXPECT_EQ(other.Samples("Beep").size(), beep.audio.Samples("Beep").size());

    other.SetMuted(true);
    other.Play("Beep");
    other.SetMuted(false);
    other.Play("Beep");
    // Two plays were asked for, but the muted one left no count.
    EXPECT_EQ(other.Played().at("Beep"), 1);
    EXPECT_TRUE(beep.audio.Played().empty());
    EXPECT_FALSE(beep.audio.Muted());

    // Defining the name again in one service leaves the other's effect as it was.
    const std::vector<float> before(beep.audio.Samples("Beep").begin(), beep.audio.Samples("Beep").end());
    SoundRecipe longer;
    longer.tones.push_back(Tone{});
    longer.tones.back().envelope.hold = 1.0f;
    // The longer hold changes the sample count, which shows that the new recipe was rendered.
    // Since before is a copy, the comparison below would catch a change made in the shared
    // samples.
    other.Define("Beep", longer);
    EXPECT_NE(other.Samples("Beep").size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), beep.audio.Samples("Beep").begin(),
                           beep.audio.Samples("Beep").end()));
}

} // namespace
} // namespace engine
