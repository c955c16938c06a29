#pragma once
// What components and the state dump need of the sound service: play an effect
// by name, the mute switch and the count of what was played. The audio floor
// provides the one every engine has; core holds only this interface.
#include <map>
#include <string>
#include <string_view>

namespace engine {

class SoundPlayer {
public:
    // Plays the named effect once, from now, and counts it; while muted nothing plays nor counts.
    virtual void Play(std::string_view name) = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool Muted() const = 0;
    // How often each effect was played, by name.
    virtual const std::map<std::string, int, std::less<>>& Played() const = 0;

protected:
    ~SoundPlayer() = default;
};

} // namespace engine
