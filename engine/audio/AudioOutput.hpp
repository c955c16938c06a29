#pragma once
// Where the mix goes: an output pulls Mixer::Mix from its own thread or callback
// from when it is made until it is destroyed. Each platform host gives one (engine/host/Host.hpp):
// SDL's audio on the desktop (engine/host/SdlAudioOutput), Web Audio in the browser.
#include <string>

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default; // returns once the output has stopped pulling
    // What plays the sound, for the log: device or driver, rate.
    virtual std::string Describe() const = 0;
};

} // namespace engine
