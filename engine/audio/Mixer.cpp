/*
 * A ring of requests links one producer, the game thread, to one consumer, the output thread. Push
 * fills a slot and then advances written_; Mix takes the waiting slots in order, advances read_,
 * and sums the voices, which it alone changes.
 */
#include "engine/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

bool Mixer::Push(const Request& r) {
    const uint32_t w = written_.load(std::memory_order_relaxed);
    // The counters run on and wrap; unsigned subtraction still gives the number waiting. With w at
    // 2 and read_ at 4294967294 it is 4.
    if (w - read_.load(std::memory_order_acquire) >= kQueued) return false;
    queue_[w % kQueued] = r;
    // Release makes the filled slot visible to the acquire load in Mix; storing earlier could
    // expose a half-written request.
    written_.store(w + 1, std::memory_order_release);
    return true;
}

bool Mixer::Play(std::span<const float> samples, float gain) {
    if (samples.empty() || gain <= 0) return false;
    return Push({samples.data(), static_cast<uint32_t>(samples.size()), gain, false});
}

void Mixer::StopAll() {
    Push({nullptr, 0, 0, true});
}

void Mixer::Start(const Request& r) {
    if (r.stopAll) {
        for (Voice& v : voices_) v = {};
        return;
    }
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.Busy()) {
            slot = &v;
            break;
        }
        // Equal gains and lengths leave least to the one that started first.
        if (v.Left() < slot->Left()) slot = &v;
    }
    *slot = {r.samples, r.length, 0, r.gain};
}

void Mixer::Mix(float* out, int frames) {
    const uint32_t w = written_.load(std::memory_order_acquire);
    uint32_t r = read_.load(std::memory_order_relaxed);
    for (; r != w; ++r) Start(queue_[r % kQueued]);
    // Stored only after Start has copied the requests, since this frees their slots for Push.
    read_.store(r, std::memory_order_release);

    std::fill(out, out + frames, 0.0f);
    for (Voice& v : voices_) {
        if (!v.Busy()) continue;
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(frames), v.length - v.position);
        const float* from = v.samples + v.position;
        for (uint32_t i = 0; i < n; ++i) out[i] += v.gain * from[i];
        v.position += n;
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
    const float over = (a - kKnee) / room;
    // With the knee at 0.75, an input of 1 gives over = 1 and so 0.75 + 0.25 * 0.5 = 0.875.
    return std::copysign(kKnee + room * over / (1.0f + over), v);
}

} // namespace engine
