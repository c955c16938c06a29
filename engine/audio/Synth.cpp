#include "engine/audio/Synth.hpp"

// Each tone is rendered on its own into the shared buffer: a phase accumulator
// drives the oscillator (square and saw use polyBLEP so their edges do not
// alias into a hiss), the envelope scales it, and one-pole filters soften it.
// The sum is then scaled to the recipe's loudness or peak.

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Falls from `from` to `to` over u in [0, 1] on a curve that leaves quickly and lands softly.
float Fall(float from, float to, float u) {
    const float left = 1.0f - u;
    return to + (from - to) * left * left;
}

// Smooths the step of a naive square or saw at phase t (in cycles) with increment dt.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state_;
};

float Oscillator(Wave wave, float phase, float dt, Noise& noise) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Triangle:
        return 1.0f - 4.0f * std::abs(phase - 0.5f);
    case Wave::Square: {
        float v = phase < 0.5f ? 1.0f : -1.0f;
        float shifted = phase + 0.5f;
        if (shifted >= 1.0f) shifted -= 1.0f;
        return v + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
    }
    case Wave::Saw:
        return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    case Wave::Noise:
        return noise.Next();
    }
    return 0.0f;
}

// The share of the gap a one-pole filter closes per sample at that cut-off.
float OnePole(float cutoff, int sampleRate) {
    return 1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(sampleRate));
}

void RenderTone(const Tone& tone, int sampleRate, Noise& noise, std::vector<float>& out) {
    const float rate = static_cast<float>(sampleRate);
    const float length = tone.envelope.Length();
    const size_t first = static_cast<size_t>(std::max(0.0f, tone.at) * rate);
    const size_t count = static_cast<size_t>(length * rate);
    const float endFrequency = tone.frequencyEnd > 0 ? tone.frequencyEnd : tone.frequency;
    // The exponential glide as a factor per sample.
    const double glide = std::exp(std::log(std::max(1.0f, endFrequency) / std::max(1.0f, tone.frequency)) /
                                  std::max(1.0f, length * rate));
    const float low = tone.lowpass > 0 ? OnePole(tone.lowpass, sampleRate) : 1.0f;
    const float high = tone.highpass > 0 ? OnePole(tone.highpass, sampleRate) : 0.0f;
    float phase = 0, lowState = 0, highState = 0;
    double pitch = tone.frequency;
    for (size_t i = 0; i < count && first + i < out.size(); ++i, pitch *= glide) {
        const float t = static_cast<float>(i) / rate;
        float f = static_cast<float>(pitch);
        if (tone.vibratoDepth > 0) f *= 1.0f + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t);
        const float dt = f / rate;
        float v = Oscillator(tone.wave, phase, dt, noise);
        phase += dt;
        phase -= std::floor(phase);
        lowState += low * (v - lowState);
        v = lowState;
        highState += high * (v - highState);
        v -= highState;
        out[first + i] += tone.gain * tone.envelope.At(t) * v;
    }
}

} // namespace

float Envelope::At(float t) const {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < hold) return 1;
    t -= hold;
    if (t < decay) return Fall(1, sustain, t / decay);
    t -= decay;
    if (t < sustainTime) return sustain;
    t -= sustainTime;
    if (t < release) return Fall(sustain, 0, t / release);
    return 0;
}

std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate) {
    float end = 0;
    for (const Tone& t : recipe.tones) end = std::max(end, std::max(0.0f, t.at) + t.envelope.Length());
    std::vector<float> out(static_cast<size_t>(std::ceil(end * static_cast<float>(sampleRate))), 0.0f);
    Noise noise(recipe.seed);
    for (const Tone& t : recipe.tones) RenderTone(t, sampleRate, noise, out);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    if (peak > 0) {
        float scale = std::min(1.0f, recipe.peak) / peak;
        if (recipe.loudness < 0)
            scale = std::min(scale, std::pow(10.0f, (recipe.loudness - Loudness(out, sampleRate)) / 20.0f));
        for (float& v : out) v *= scale;
    }
    return out;
}

float Loudness(std::span<const float> samples, int sampleRate) {
    const size_t window = static_cast<size_t>(std::max(1, sampleRate / 10));
    double energy = 0, loudest = 0; // of the window ending at the sample
    for (size_t i = 0; i < samples.size(); ++i) {
        energy += double(samples[i]) * samples[i];
        if (i >= window) energy -= double(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, energy);
    }
    if (loudest <= 0) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(10.0 * std::log10(loudest / static_cast<double>(window)));
}

} // namespace engine
