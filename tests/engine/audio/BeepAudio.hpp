#pragma once
// An audio service with one effect, "Beep" (a plain 440 Hz tone), and a quiet log.
#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"

namespace audio_test {

struct BeepAudio {
    engine::Log log;
    engine::Audio audio{log};

    BeepAudio() {
        log.SetEcho(false);
        engine::SoundRecipe beep;
        beep.tones.push_back(engine::Tone{});
        audio.Define("Beep", beep);
    }
};

} // namespace audio_test
