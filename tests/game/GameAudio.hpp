#pragma once
// The game's sounds as a player hears them: rendered from the game's recipes into the engine's sound
// service, played by name at given moments and pulled through its mixer as an output would pull them.
#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "game/shared/GameSounds.hpp"
#include "tests/engine/audio/SoundMeter.hpp"

namespace audio_test {

// How far apart in loudness two effects may be and still sound about as loud.
inline constexpr double kFewDb = 3.0;

struct GameAudio {
    engine::Log log;
    engine::Audio audio{log};
    static constexpr int kRate = engine::Audio::kSampleRate;

    GameAudio() {
        log.SetEcho(false);
        game::sounds::Define(audio);
        audio.SetOutput(std::make_unique<PulledOutput>());
    }

    // Plays each (effect, seconds from the start), in order of time; the mix until the last has ended.
    std::vector<float> Mix(const std::vector<std::pair<std::string_view, double>>& plays) {
        std::vector<float> out;
        size_t end = 0;
        for (const auto& [name, at] : plays) {
            const auto from = static_cast<size_t>(at * kRate + 0.5);
            PullTo(out, from);
            audio.Play(name);
            end = std::max(end, from + audio.Samples(name).size());
        }
        PullTo(out, end);
        return out;
    }
    std::vector<float> Alone(std::string_view name) { return Mix({{name, 0.0}}); }

    // The loudness of the middle one of the game's effects, each heard alone.
    double MedianLoudness() {
        std::vector<double> loudness;
        for (std::string_view name : game::sounds::kAll) loudness.push_back(LoudnessDb(Alone(name), kRate));
        std::sort(loudness.begin(), loudness.end());
        return loudness[loudness.size() / 2];
    }

private:
    void PullTo(std::vector<float>& out, size_t end) {
        if (end <= out.size()) return;
        const size_t from = out.size();
        out.resize(end);
        audio.GetMixer().Mix(out.data() + from, static_cast<int>(end - from));
    }
};

} // namespace audio_test
