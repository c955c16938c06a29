#pragma once
// The mixer played through SDL's audio on the desktop. SDL stays inside the .cpp.
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.hpp"

namespace engine {

class Audio;
class Log;
class Mixer;

class SdlAudioOutput final : public AudioOutput {
public:
    // Opens a device on the named SDL driver (nullptr: the environment's choice, or SDL's own) that
    // pulls from mixer at its rate; nullptr, with SDL's reason in whyNot, when none opens.
    static std::unique_ptr<SdlAudioOutput> Open(Mixer& mixer, const char* driver, std::string& whyNot);
    // Gives audio the machine's sound device. Where it has none, or none opens, a log line says so
    // and the game plays on silent.
    static void Attach(Audio& audio, Log& log);

    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
    ~SdlAudioOutput() override;

    std::string Describe() const override { return description_; }

private:
    SdlAudioOutput(unsigned device, std::string description)
        : device_(device), description_(std::move(description)) {}

    unsigned device_;
    std::string description_;
};

} // namespace engine
