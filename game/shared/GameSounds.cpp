#include "game/shared/GameSounds.hpp"

#include <utility>

#include "engine/audio/Audio.hpp"

// Each effect is a few tones. Rewards rise and are bright (triangles, sines,
// major steps); losses fall and are duller (filtered squares, minor steps);
// hits are short noise. Frequent effects (coins, clicks, landings) are short.
// All are about as loud as each other, so none stands out; the coins come ten in
// a second, and together they are as loud as one effect.

namespace game::sounds {

namespace {

using engine::SoundRecipe;
using engine::Tone;
using engine::Wave;

// Equal-tempered pitches in Hz.
constexpr float kC3 = 130.81f, kC4 = 261.63f, kEb4 = 311.13f, kG4 = 392.00f, kC5 = 523.25f, kE5 = 659.26f,
                kG5 = 783.99f, kB5 = 987.77f, kC6 = 1046.50f, kE6 = 1318.51f, kG6 = 1567.98f;

struct Shape {
    float hold = 0;
    float decay = 0.15f;
    float attack = 0.005f;
};

Tone Note(Wave wave, float at, float hz, Shape s, float gain = 1.0f) {
    Tone t;
    t.wave = wave;
    t.at = at;
    t.frequency = hz;
    t.gain = gain;
    t.envelope.attack = s.attack;
    t.envelope.hold = s.hold;
    t.envelope.decay = s.decay;
    return t;
}

Tone Glide(Wave wave, float at, float from, float to, Shape s, float gain = 1.0f) {
    Tone t = Note(wave, at, from, s, gain);
    t.frequencyEnd = to;
    return t;
}

Tone Filtered(Tone t, float lowpass, float highpass = 0) {
    t.lowpass = lowpass;
    t.highpass = highpass;
    return t;
}

Tone Vibrato(Tone t, float rate, float depth) {
    t.vibratoRate = rate;
    t.vibratoDepth = depth;
    return t;
}

Tone Hiss(float at, Shape s, float lowpass, float highpass, float gain) {
    return Filtered(Note(Wave::Noise, at, 0, s, gain), lowpass, highpass);
}

// Every effect is scaled to this loudness (dBFS, before the mixer's master gain), some a little under it
// (Recipe's offset), and none peaks past kPeak: through the mixer, under -3 dBFS.
constexpr float kLoudness = -12.0f, kPeak = 0.8f;

SoundRecipe Recipe(std::initializer_list<Tone> tones, float offset = 0) {
    SoundRecipe r;
    r.tones = tones;
    r.loudness = kLoudness + offset;
    r.peak = kPeak;
    return r;
}

const std::pair<std::string_view, SoundRecipe> kRecipes[] = {
    {kGoodGate,
     Recipe({Note(Wave::Triangle, 0.00f, kC5, {0, 0.16f}), Note(Wave::Triangle, 0.06f, kE5, {0, 0.16f}),
             Note(Wave::Triangle, 0.12f, kG5, {0, 0.16f}), Note(Wave::Triangle, 0.18f, kC6, {0.02f, 0.2f}),
             Note(Wave::Sine, 0.18f, 2 * kC6, {0.02f, 0.2f}, 0.25f)})},
    {kBadGate, Recipe({Filtered(Glide(Wave::Square, 0, kG4, kG4 / 2, {0.03f, 0.32f}), 1400),
                       Glide(Wave::Triangle, 0, kG4 * 0.944f, kG4 * 0.472f, {0.03f, 0.32f}, 0.6f)})},
    {kPickup, Recipe({Glide(Wave::Sine, 0, 660, 1320, {0.02f, 0.12f, 0.004f}),
                      Note(Wave::Triangle, 0.06f, 1320, {0, 0.1f}, 0.4f)})},
    {kEatPart, Recipe({Hiss(0, {0, 0.04f, 0.002f}, 1800, 0, 0.6f),
                       Glide(Wave::Sine, 0, 300, 110, {0.01f, 0.1f, 0.002f})})},
    {kObstacleCut, Recipe({Hiss(0, {0, 0.16f, 0.002f}, 9000, 2000, 0.6f),
                           Filtered(Glide(Wave::Saw, 0, 220, 70, {0.03f, 0.14f, 0.002f}), 900, 0)})},
    {kGameOver,
     Recipe({Note(Wave::Triangle, 0.0f, kG4, {0.05f, 0.2f}), Note(Wave::Triangle, 0.2f, kEb4, {0.05f, 0.2f}),
             Vibrato(Note(Wave::Triangle, 0.4f, kC4, {0.2f, 0.5f}), 5.5f, 0.012f),
             Filtered(Note(Wave::Square, 0.4f, kC3, {0.2f, 0.5f}, 0.4f), 600)})},
    {kFinishShot, Recipe({Glide(Wave::Sine, 0, 520, 240, {0.025f, 0.09f, 0.002f}),
                          Hiss(0, {0, 0.025f, 0.001f}, 2500, 0, 0.35f),
                          Note(Wave::Triangle, 0, 1040, {0, 0.04f, 0.002f}, 0.2f)})},
    {kMultiplierReveal, Recipe({Filtered(Note(Wave::Square, 0.00f, kC5, {0, 0.1f}, 0.5f), 2500),
                                Filtered(Note(Wave::Square, 0.07f, kE5, {0, 0.1f}, 0.5f), 2500),
                                Filtered(Note(Wave::Square, 0.14f, kG5, {0, 0.1f}, 0.5f), 2500),
                                Vibrato(Note(Wave::Triangle, 0.21f, kC6, {0.1f, 0.45f}), 6, 0.006f),
                                Vibrato(Note(Wave::Sine, 0.21f, kE6, {0.1f, 0.45f}, 0.5f), 6, 0.006f),
                                Note(Wave::Sine, 0.21f, kG6, {0.1f, 0.45f}, 0.3f)})},
    {kCoinsPayIn, Recipe({Filtered(Note(Wave::Square, 0, kB5, {0.05f, 0.01f, 0.002f}, 0.5f), 6000),
                          Note(Wave::Sine, 0, kB5, {0.05f, 0.01f, 0.002f}, 0.5f),
                          Filtered(Note(Wave::Square, 0.06f, kE6, {0.02f, 0.14f, 0.002f}, 0.5f), 6000),
                          Note(Wave::Sine, 0.06f, kE6, {0.02f, 0.14f, 0.002f}, 0.5f)},
                         -2.5f)},
    {kButtonPress, Recipe({Glide(Wave::Sine, 0, 1800, 1100, {0.012f, 0.045f, 0.001f}),
                           Hiss(0, {0, 0.012f, 0.001f}, 0, 5000, 0.3f)},
                          -2)},
    {kUpgradeBought, Recipe({Vibrato(Filtered(Glide(Wave::Saw, 0, 330, 990, {0.05f, 0.2f}), 2200), 12, 0.03f),
                             Note(Wave::Sine, 0.2f, kE6, {0.03f, 0.25f}, 0.6f),
                             Note(Wave::Sine, 0.2f, 1.5f * kE6, {0.03f, 0.25f}, 0.3f)})},
    {kUpgradeRefused, Recipe({Filtered(Note(Wave::Square, 0, 196, {0.07f, 0.04f}), 1100),
                              Filtered(Note(Wave::Square, 0.14f, 165, {0.09f, 0.06f}), 1100)})},
};

} // namespace

void Define(engine::Audio& audio) {
    for (const auto& [name, recipe] : kRecipes) audio.Define(std::string(name), recipe);
}

} // namespace game::sounds
