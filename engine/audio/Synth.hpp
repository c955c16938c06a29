#pragma once
// A small synthesiser for sound effects: each effect is a few tones (an
// oscillator or noise, shaped by an envelope, optionally gliding in pitch and
// filtered), rendered once into a buffer of mono samples that the mixer plays.
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Level over time: rises over attack, stays full for hold, falls to sustain over
// decay, stays there for sustainTime, then falls to silence over release. Seconds.
struct Envelope {
    float attack = 0.005f;
    float hold = 0;
    float decay = 0.15f;
    float sustain = 0;
    float sustainTime = 0;
    float release = 0;

    float Length() const { return attack + hold + decay + sustainTime + release; }
    // The level at t seconds after the start, in [0, 1]; 0 outside the envelope.
    float At(float t) const;
};

struct Tone {
    Wave wave = Wave::Sine;
    float at = 0;           // seconds into the effect
    float frequency = 440;  // Hz at the start (ignored by noise)
    float frequencyEnd = 0; // Hz at the envelope's end, reached on an exponential glide; 0 holds the start
    float gain = 1;
    Envelope envelope;
    float vibratoRate = 0;  // Hz
    float vibratoDepth = 0; // share of the frequency
    float lowpass = 0;      // one-pole cut-offs in Hz; 0 leaves the tone unfiltered
    float highpass = 0;
};

struct SoundRecipe {
    std::vector<Tone> tones;
    float peak = 0.8f; // the rendered buffer's largest magnitude, at most
    uint32_t seed = 1; // of the noise, so an effect renders the same every time
    // The Loudness to scale to, in dBFS, unless that takes the largest magnitude past peak; 0 or more
    // leaves the scale to peak alone.
    float loudness = 0;
};

// The effect as samples at sampleRate: as long as its longest tone, scaled to
// recipe.loudness, or so that its largest magnitude is recipe.peak (clamped
// to 1), whichever is quieter. A recipe without audible tones gives silence.
std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate);

// How loud samples sound, in dBFS: the RMS of their loudest 100 ms (an ear sums
// a short sound over about that long, so a click counts for less than a held
// note of its level). Minus infinity for silence.
float Loudness(std::span<const float> samples, int sampleRate);

} // namespace engine
