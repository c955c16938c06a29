#include "engine/host/SdlAudioOutput.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/engine/audio/BeepAudio.hpp"

namespace engine {
namespace {

// What CI and headless machines have: no sound hardware, SDL's dummy driver.
TEST(SdlAudioOutput, OnTheDummyDriverPullsTheMixerSilentlyAndClosesCleanly) {
    audio_test::BeepAudio beep;
    Audio& audio = beep.audio;
    std::string why;
    std::unique_ptr<SdlAudioOutput> output = SdlAudioOutput::Open(audio.GetMixer(), "dummy", why);
    ASSERT_NE(output, nullptr) << why;
    EXPECT_NE(output->Describe().find("dummy"), std::string::npos) << output->Describe();
    audio.SetOutput(std::move(output));
    for (int i = 0; i < 3; ++i) audio.Play("Beep");
    // The device's own thread takes the requests; it runs at the pace of sound, so allow it a while.
    for (int waited = 0; audio.GetMixer().Waiting() > 0 && waited < 5000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(audio.GetMixer().Waiting(), 0);
    audio.SetOutput(nullptr);
    EXPECT_EQ(audio.Played().at("Beep"), 3);
}

} // namespace
} // namespace engine
