/*
 * Passes play requests from one thread to another through a ring buffer and mixes the voices they
 * start. Push advances written_ and Mix advances read_, so each counter has a single writer. Mix
 * first turns the waiting requests into voices, then adds up the voices and limits the sum.
 */
#include "engine/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

bool Mixer::Push(const Request& r) {
    const uint32_t w = written_.load(std::memory_order_relaxed);
    // The counters run on freely and only the index is reduced modulo kQueued. Unsigned
    // subtraction gives the number waiting even after written_ wraps round to 0.
    if (w - read_.load(std::memory_order_acquire) >= kQueued) return false;
    queue_[w % kQueued] = r;
    // The release store comes after the slot is filled, so a mix that sees the new count also sees
    // the whole request.
    written_.store(w + 1, std::memory_order_release);
    return true;
}

bool Mixer::Play(std::span<const float> samples, float gain, int maxSame) {
    if (samples.empty() || gain <= 0) return false;
    return Push({samples.data(), static_cast<uint32_t>(samples.size()), gain, maxSame, false});
}

void Mixer::StopAll() {
    Push({nullptr, 0, 0, 0, true});
}

void Mixer::Start(const Request& r) {
    if (r.stopAll) {
        for (Voice& v : voices_) v = {};
        return;
    }
    if (!MakeRoomForSame(r)) return;
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.Busy()) {
            slot = &v;
            break;
        }
        // Equal gains and lengths leave least to the one that started first.
        if (v.Left() < slot->Left()) slot = &v;
    }
    *slot = {r.samples, r.length, 0, r.gain, 0, 0};
}

// Plays of the same samples, from one start or another, differ only in how far on they are.
bool Mixer::MakeRoomForSame(const Request& r) {
    if (r.maxSame <= 0) return true;
    for (;;) {
        int same = 0;
        Voice* furthest = nullptr;
        for (Voice& v : voices_) {
            if (!v.Busy() || v.Fading() || v.samples != r.samples) continue;
            // Also catches two requests taken by the same mix: the first voice is still at
            // position 0 when the second arrives.
            if (v.position < kSameStart) return false;
            ++same;
            if (!furthest || v.position > furthest->position) furthest = &v;
        }
        if (same < r.maxSame) return true;
        // With maxSame 2 and voices at 9000 and 4000, the one at 9000 fades; the next pass skips
        // it, counts one and returns true. Each pass fades one more voice, so the loop ends.
        furthest->FadeOut();
    }
}

void Mixer::Mix(float* out, int frames) {
    const uint32_t w = written_.load(std::memory_order_acquire);
    uint32_t r = read_.load(std::memory_order_relaxed);
    for (; r != w; ++r) Start(queue_[r % kQueued]);
    // Stored only after the requests are used, because Push may overwrite these slots from then
    // on.
    read_.store(r, std::memory_order_release);

    std::fill(out, out + frames, 0.0f);
    for (Voice& v : voices_) {
        if (!v.Busy()) continue;
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(frames), v.Remaining());
        const float* from = v.samples + v.position;
        if (v.Fading()) {
            const float step = v.gain / static_cast<float>(v.fadeFrom);
            for (uint32_t i = 0; i < n; ++i) out[i] += step * static_cast<float>(v.fade - i) * from[i];
            v.fade -= n;
            // Jumping to the end when the fade runs out makes Busy false and frees the voice.
            v.position = v.fade == 0 ? v.length : v.position + n;
        } else {
            for (uint32_t i = 0; i < n; ++i) out[i] += v.gain * from[i];
            v.position += n;
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = Limit(kMasterGain * out[i]);
}

int Mixer::ActiveVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.Busy(); }));
}

float Mixer::Limit(float v) {
    const float a = std::abs(v);
    if (a <= kKnee) return v;
    // Leaves the knee at slope 1 and nears 1 slowly, so a louder mix still sounds louder.
    const float room = 1.0f - kKnee;
    // For a = 1, over is 1 and the result is 0.75 + 0.25 * 1 / 2 = 0.875.
    const float over = (a - kKnee) / room;
    return std::copysign(kKnee + room * over / (1.0f + over), v);
}

} // namespace engine
