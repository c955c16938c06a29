/*
 * Builds a fixed table of twelve named sound recipes and hands them to the engine's synthesiser.
 * Note fills in a basic tone; the other tone helpers start from one, change a few fields and
 * return it, so calls nest freely inside a table row. Recipe gathers the finished tones with a
 * peak level, and Define walks the table. The table is constant once built, so several Audio
 * objects can be filled from it.
 */
#include "game/GameSounds.hpp"

#include <utility>

#include "engine/audio/Audio.hpp"

// Each effect is a few tones. Rewards rise and are bright (triangles, sines,
// major steps); losses fall and are duller (filtered squares, minor steps);
// hits are short noise. Frequent effects (coins, clicks, landings) are short and
// quieter, so a run of them stays pleasant.

namespace game::sounds {

namespace {

using engine::SoundRecipe;
using engine::Tone;
using engine::Wave;

// Equal-tempered pitches in Hz.
constexpr float kC3 = 130.81f, kC4 = 261.63f, kEb4 = 311.13f, kG4 = 392.00f, kC5 = 523.25f, kE5 = 659.26f,
                kG5 = 783.99f, kB5 = 987.77f, kC6 = 1046.50f, kE6 = 1318.51f, kG6 = 1567.98f;

// Hold and decay come before attack so that a short brace list can leave the attack at its
// default: {0, 0.16f} is no hold and a decay of 0.16, while {0.02f, 0.12f, 0.004f} sets the attack
// to 0.004 as well.
struct Shape {
    float hold = 0;
    float decay = 0.15f;
    // A short ramp, since a wave that starts at full level clicks. Sharper effects pass less, down
    // to 0.001.
    float attack = 0.005f;
};

// Fields not set here, such as the end frequency, filters and vibrato, keep the defaults of Tone.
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

// The envelope covers the whole slide; kG4 to kG4 / 2 goes from 392 to 196 Hz, one octave down.
Tone Glide(Wave wave, float at, float from, float to, Shape s, float gain = 1.0f) {
    Tone t = Note(wave, at, from, s, gain);
    t.frequencyEnd = to;
    return t;
}

// Writes both limits, so a second call around the first would replace them, not add to them. Pass
// both in one call.
Tone Filtered(Tone t, float lowpass, float highpass = 0) {
    t.lowpass = lowpass;
    t.highpass = highpass;
    return t;
}

// Touches only the vibrato fields, so it may go inside or outside Filtered with the same result.
Tone Vibrato(Tone t, float rate, float depth) {
    t.vibratoRate = rate;
    t.vibratoDepth = depth;
    return t;
}

// Noise has no pitch to give, hence the frequency 0. Lowpass comes before highpass, as in
// Filtered.
Tone Hiss(float at, Shape s, float lowpass, float highpass, float gain) {
    return Filtered(Note(Wave::Noise, at, 0, s, gain), lowpass, highpass);
}

SoundRecipe Recipe(std::initializer_list<Tone> tones, float peak) {
    SoundRecipe r;
    r.tones = tones;
    r.peak = peak;
    return r;
}

// Start times overlap on purpose in places: the kGoodGate notes begin 0.06 apart but decay over
// 0.16, so they ring together. In kBadGate the factor 0.944 puts the second voice at about 370 Hz
// against 392, a semitone lower, and both fall an octave side by side. A name added to the header
// needs a row here too, as nothing compares the two lists.
const std::pair<std::string_view, SoundRecipe> kRecipes[] = {
    {kGoodGate,
     Recipe({Note(Wave::Triangle, 0.00f, kC5, {0, 0.16f}), Note(Wave::Triangle, 0.06f, kE5, {0, 0.16f}),
             Note(Wave::Triangle, 0.12f, kG5, {0, 0.16f}), Note(Wave::Triangle, 0.18f, kC6, {0.02f, 0.2f}),
             Note(Wave::Sine, 0.18f, 2 * kC6, {0.02f, 0.2f}, 0.25f)},
            0.75f)},
    {kBadGate, Recipe({Filtered(Glide(Wave::Square, 0, kG4, kG4 / 2, {0.03f, 0.32f}), 1400),
                       Glide(Wave::Triangle, 0, kG4 * 0.944f, kG4 * 0.472f, {0.03f, 0.32f}, 0.6f)},
                      0.7f)},
    {kPickup, Recipe({Glide(Wave::Sine, 0, 660, 1320, {0.02f, 0.12f, 0.004f}),
                      Note(Wave::Triangle, 0.06f, 1320, {0, 0.1f}, 0.4f)},
                     0.7f)},
    {kEatPart, Recipe({Hiss(0, {0, 0.04f, 0.002f}, 1800, 0, 0.6f),
                       Glide(Wave::Sine, 0, 300, 110, {0.01f, 0.1f, 0.002f})},
                      0.75f)},
    {kObstacleCut, Recipe({Hiss(0, {0, 0.16f, 0.002f}, 9000, 2000, 0.8f),
                           Filtered(Glide(Wave::Saw, 0, 220, 70, {0, 0.14f, 0.002f}), 900, 0)},
                          0.7f)},
    {kGameOver,
     Recipe({Note(Wave::Triangle, 0.0f, kG4, {0.05f, 0.2f}), Note(Wave::Triangle, 0.2f, kEb4, {0.05f, 0.2f}),
             Vibrato(Note(Wave::Triangle, 0.4f, kC4, {0.2f, 0.5f}), 5.5f, 0.012f),
             Filtered(Note(Wave::Square, 0.4f, kC3, {0.2f, 0.5f}, 0.4f), 600)},
            0.8f)},
    {kFinishShot,
     Recipe({Glide(Wave::Sine, 0, 520, 240, {0, 0.09f, 0.002f}), Hiss(0, {0, 0.025f, 0.001f}, 2500, 0, 0.35f),
             Note(Wave::Triangle, 0, 1040, {0, 0.04f, 0.002f}, 0.2f)},
            0.7f)},
    {kMultiplierReveal, Recipe({Filtered(Note(Wave::Square, 0.00f, kC5, {0, 0.1f}, 0.5f), 2500),
                                Filtered(Note(Wave::Square, 0.07f, kE5, {0, 0.1f}, 0.5f), 2500),
                                Filtered(Note(Wave::Square, 0.14f, kG5, {0, 0.1f}, 0.5f), 2500),
                                Vibrato(Note(Wave::Triangle, 0.21f, kC6, {0.1f, 0.45f}), 6, 0.006f),
                                Vibrato(Note(Wave::Sine, 0.21f, kE6, {0.1f, 0.45f}, 0.5f), 6, 0.006f),
                                Note(Wave::Sine, 0.21f, kG6, {0.1f, 0.45f}, 0.3f)},
                               0.8f)},
    {kCoinsPayIn, Recipe({Filtered(Note(Wave::Square, 0, kB5, {0.05f, 0.01f, 0.002f}, 0.5f), 6000),
                          Note(Wave::Sine, 0, kB5, {0.05f, 0.01f, 0.002f}, 0.5f),
                          Filtered(Note(Wave::Square, 0.06f, kE6, {0.02f, 0.25f, 0.002f}, 0.5f), 6000),
                          Note(Wave::Sine, 0.06f, kE6, {0.02f, 0.25f, 0.002f}, 0.5f)},
                         0.55f)},
    {kButtonPress, Recipe({Glide(Wave::Sine, 0, 1800, 1100, {0, 0.035f, 0.001f}),
                           Hiss(0, {0, 0.012f, 0.001f}, 0, 5000, 0.3f)},
                          0.5f)},
    {kUpgradeBought, Recipe({Vibrato(Filtered(Glide(Wave::Saw, 0, 330, 990, {0.05f, 0.2f}), 2200), 12, 0.03f),
                             Note(Wave::Sine, 0.2f, kE6, {0.03f, 0.25f}, 0.6f),
                             Note(Wave::Sine, 0.2f, 1.5f * kE6, {0.03f, 0.25f}, 0.3f)},
                            0.75f)},
    {kUpgradeRefused, Recipe({Filtered(Note(Wave::Square, 0, 196, {0.07f, 0.04f}), 1100),
                              Filtered(Note(Wave::Square, 0.14f, 165, {0.09f, 0.06f}), 1100)},
                             0.65f)},
};

} // namespace

void Define(engine::Audio& audio) {
    // The table holds views of the names, so each is copied into a string for the call.
    for (const auto& [name, recipe] : kRecipes) audio.Define(std::string(name), recipe);
}

} // namespace game::sounds
