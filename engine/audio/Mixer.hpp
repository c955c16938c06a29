#pragma once
// Mixes a few voices of prepared sample buffers into one mono stream. The game
// thread asks for sounds; an output pulls the mix from its own thread. The two
// meet only in a fixed queue of requests, so mixing never locks or allocates.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace engine {

class Mixer {
public:
    static constexpr int kVoices = 8;
    static constexpr int kQueued = 64; // requests waiting for the next mix
    // Mixes up to here pass unchanged; louder ones bend smoothly towards 1.
    static constexpr float kKnee = 0.75f;
    static constexpr float kMasterGain = 0.8f;
    // A voice made room for fades out over this many frames (5 ms at 48 kHz), so it ends without a click.
    static constexpr uint32_t kFadeFrames = 240;
    static constexpr uint32_t kSameStart = 480; // 10 ms at 48 kHz

    explicit Mixer(int sampleRate) : sampleRate_(sampleRate) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int SampleRate() const { return sampleRate_; }

    // Game thread. Starts the samples at the next mix; they must outlive the
    // mixer's use of them. With maxSame > 0 at most that many voices play these
    // samples at once: the one furthest on fades out to make room, so a quick run
    // of one sound stays as loud as a few of it; and a start within kSameStart
    // frames of another's is taken as that one (together they would only sound
    // as one, twice as loud). False (nothing played) when the queue is full.
    bool Play(std::span<const float> samples, float gain = 1.0f, int maxSame = 0);
    // Game thread. Silences every voice at the next mix.
    void StopAll();
    // Any thread: requests not yet taken by a mix.
    int Waiting() const {
        return static_cast<int>(written_.load(std::memory_order_acquire) -
                                read_.load(std::memory_order_acquire));
    }

    // Output thread. Fills out with frames samples, each in [-1, 1]. A new sound
    // with every voice busy takes the voice with the least left to give: the
    // quietest, and among equals the oldest.
    void Mix(float* out, int frames);
    // Output thread (or a test that mixes itself): the voices sounding now.
    int ActiveVoices() const;

    // The limiter: identity up to kKnee, then a curve that stays inside (-1, 1).
    static float Limit(float v);

private:
    struct Request {
        const float* samples = nullptr;
        uint32_t length = 0;
        float gain = 0;
        int maxSame = 0;
        bool stopAll = false;
    };
    struct Voice {
        const float* samples = nullptr;
        uint32_t length = 0;
        uint32_t position = 0;
        float gain = 0;
        uint32_t fade = 0;     // frames left of a fade-out; 0 while not fading
        uint32_t fadeFrom = 0; // the fade-out's length
        bool Busy() const { return position < length; }
        bool Fading() const { return fade > 0; }
        uint32_t Remaining() const { return Fading() ? fade : length - position; }
        float Left() const { return gain * static_cast<float>(Remaining()); }
        void FadeOut() { fade = fadeFrom = std::min(kFadeFrames, length - position); }
    };

    bool Push(const Request& r);
    void Start(const Request& r);
    // False when the request is taken as a start of the same samples just made.
    bool MakeRoomForSame(const Request& r);

    int sampleRate_;
    std::array<Request, kQueued> queue_{};
    std::atomic<uint32_t> written_{0}; // by the game thread
    std::atomic<uint32_t> read_{0};    // by the output thread
    std::array<Voice, kVoices> voices_{};
};

} // namespace engine
