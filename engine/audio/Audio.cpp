/*
 * Keeps rendered effects by name and turns plays into mixer requests. Defining adds a buffer to a
 * list that only grows and points the name at it; playing looks the name up, counts it and queues
 * its samples.
 */
#include "engine/audio/Audio.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace engine {

const SystemRegistration Audio::registration{[](Engine& e) {
    Audio& audio = e.Adopt(std::make_unique<Audio>(e.GetLog()));
    e.Provide<SoundPlayer>(&audio);
}};

Audio::Audio(Log& log) : log_(log) {}

Audio::~Audio() {
    output_.reset();
}

void Audio::Define(const std::string& name, const SoundRecipe& recipe) {
    // A redefined name leaves its former buffer in the list, since a voice may still be reading it
    // through a raw pointer.
    buffers_.push_back(std::make_shared<const std::vector<float>>(Synthesize(recipe, kSampleRate)));
    byName_[name] = buffers_.back();
}

void Audio::DefineAll(const Audio& other) {
    for (const auto& [name, samples] : other.byName_) {
        buffers_.push_back(samples);
        byName_[name] = samples;
    }
}

std::span<const float> Audio::Samples(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return {};
    return *it->second;
}

void Audio::Play(std::string_view name) {
    if (muted_) return;
    std::span<const float> samples = Samples(name);
    if (samples.empty()) {
        if (unknown_.emplace(name).second) log_.Error("Audio: no sound named '" + std::string(name) + "'");
        return;
    }
    auto it = played_.find(name);
    if (it == played_.end()) it = played_.emplace(std::string(name), 0).first;
    // Counted before the output check, so a run without an output still counts its plays.
    ++it->second;
    // Without an output nothing drains the mixer; requests would pile up and burst out later.
    if (output_) mixer_.Play(samples, 1.0f, kSameEffectVoices);
}

void Audio::SetMuted(bool muted) {
    // Only the change from unmuted to muted silences the voices; muting again queues no second
    // request.
    if (muted && !muted_ && output_) mixer_.StopAll();
    muted_ = muted;
}

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_.reset();
    output_ = std::move(output);
}

} // namespace engine
