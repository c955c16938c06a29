#include "engine/host/SdlAudioOutput.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"

namespace engine {

namespace {

// About 10 ms at 48 kHz: short enough that a sound starts with its moment.
constexpr Uint16 kBufferFrames = 512;

void Pull(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<float*>(stream),
                                    bytes / static_cast<int>(sizeof(float)));
}

bool PulseServerReachable() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/pulse/native", ec);
}

// The driver to try on this machine; "" where there is no sound to be had. SDL's own search would
// end in ALSA, which prints a page of errors on a machine without a sound card.
std::string DriverToTry() {
    if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) return chosen;
#ifdef __linux__
    std::error_code ec;
    if (!std::filesystem::exists("/dev/snd", ec)) return PulseServerReachable() ? "pulseaudio" : "";
#endif
    return "*";
}

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(Mixer& mixer, const char* driver, std::string& whyNot) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = Pull;
    want.userdata = &mixer;
    // No changes allowed: SDL converts to whatever the device takes, so the mixer's buffers stay as made.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        whyNot = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    const char* name = SDL_GetCurrentAudioDriver();
    std::string description =
        std::string("SDL audio (") + (name ? name : "?") + "), " + std::to_string(mixer.SampleRate()) + " Hz";
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(device, std::move(description)));
}

void SdlAudioOutput::Attach(Audio& audio, Log& log) {
    const std::string driver = DriverToTry();
    std::string why = "this machine has no sound card";
    std::unique_ptr<SdlAudioOutput> output;
    if (!driver.empty()) output = Open(audio.GetMixer(), driver == "*" ? nullptr : driver.c_str(), why);
    if (!output) log.Info("Audio: no sound device (" + why + "); playing silent");
    audio.SetOutput(std::move(output));
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for the callback to return, so the mixer is free once this ends.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace engine
