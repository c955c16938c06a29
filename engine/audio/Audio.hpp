#pragma once
// The engine's sound service: the effects, rendered once when defined and kept
// by name; the mixer they play through; the output (none until the host gives
// one, so tests and headless runs are silent); a mute switch; and the count of
// every effect played, which the state dump shows. Every engine adopts one
// (engine.Get<Audio>()) and serves it to components as their SoundPlayer.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioOutput.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/Registration.hpp"
#include "engine/core/SoundPlayer.hpp"

namespace engine {

class Engine;
class Log;

class Audio final : public SoundPlayer {
public:
    static const Registration<Engine> registration; // a SystemRegistration: every engine adopts one
    static constexpr int kSampleRate = 48000;
    // An effect sounds in at most this many voices at once: a quick run of it (coins paying in, parts
    // landing) stays about as loud as one, each start still heard.
    static constexpr int kSameEffectVoices = 2;

    explicit Audio(Log& log);
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio(); // stops the output before the sounds it may be playing go

    // Renders the recipe now and keeps it as name; a name defined again plays the new sound from then on.
    void Define(const std::string& name, const SoundRecipe& recipe);
    // Defines every effect of other under its name with the samples other rendered, shared rather than
    // rendered again (rendered samples never change). Plays, counts and mute stay this service's own.
    void DefineAll(const Audio& other);
    // The samples of a defined effect; empty when there is none of that name.
    std::span<const float> Samples(std::string_view name) const;

    // Plays the named effect once, from now, and counts it. While muted nothing
    // plays nor counts. An unknown name plays nothing and logs one error per name.
    void Play(std::string_view name) override;
    void SetMuted(bool muted) override;
    bool Muted() const override { return muted_; }
    // How often each effect was played, by name.
    const std::map<std::string, int, std::less<>>& Played() const override { return played_; }

    Mixer& GetMixer() { return mixer_; }
    // Replaces the output (nullptr for none); the old one stops first.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    const AudioOutput* Output() const { return output_.get(); }

private:
    Log& log_;
    Mixer mixer_{kSampleRate};
    using Buffer = std::shared_ptr<const std::vector<float>>;
    // Buffers never move or go while the engine lives: the output may be reading any of them.
    std::vector<Buffer> buffers_;
    std::map<std::string, Buffer, std::less<>> byName_;
    std::map<std::string, int, std::less<>> played_;
    std::set<std::string, std::less<>> unknown_;
    bool muted_ = false;
    std::unique_ptr<AudioOutput> output_; // last, so it goes first
};

} // namespace engine
