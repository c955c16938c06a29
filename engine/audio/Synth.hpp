#pragma once
// A small synthesiser for sound effects: each effect is a few tones (an
// oscillator or noise, shaped by an envelope, optionally gliding in pitch and
// filtered), rendered once into a buffer of mono samples that the mixer plays.
#include <cstdint>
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
    float peak = 0.8f; // the rendered buffer's largest magnitude
    uint32_t seed = 1; // of the noise, so an effect renders the same every time
};

// The effect as samples at sampleRate: as long as its longest tone, scaled so
// its largest magnitude is recipe.peak (clamped to 1). A recipe without
// audible tones gives silence.
std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate);

} // namespace engine
