#pragma once
// The mixer played through the page's Web Audio: a script processor node asks for
// each block of samples on the page's own thread (a page without cross-origin
// isolation has no other), and the mixer fills it. Browsers start a page's audio
// only after a touch, a click or a key, so the first of those unmutes it.
// Emscripten stays inside the .cpp.
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/AudioOutput.hpp"

namespace engine {

class Audio;
class Log;
class Mixer;

class WebAudioOutput final : public AudioOutput {
public:
    // An output pulling from mixer at its rate; nullptr where the browser has no Web Audio.
    static std::unique_ptr<WebAudioOutput> Open(Mixer& mixer);
    // Gives audio the page's sound. Where there is none a log line says so and the game plays on silent.
    static void Attach(Audio& audio, Log& log);
    ~WebAudioOutput() override;

    std::string Describe() const override { return description_; }

private:
    WebAudioOutput(int handle, std::string description)
        : handle_(handle), description_(std::move(description)) {}
    int handle_;
    std::string description_;
};

} // namespace engine
