#pragma once
// What the player did this frame. The host (window, autopilot, replay or a
// test) fills one FrameInput per frame; components read it through Input.
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class Log;

enum class Key { R, M, Escape, Space, Return };

struct FrameInput {
    bool pointerHeld = false;  // primary button or a finger is down
    float mouseX = 0;          // horizontal pointer movement, the axis "Mouse X"
    Vec2 pointer{0, 0};        // pointer position in the pixels of Screen, origin bottom left
    std::vector<Key> keysDown; // keys that went down this frame
    // The press held until this frame ended without a lift: the system took the touch (a
    // notification shade, an edge gesture, a call) or the window went away. It presses nothing.
    // pointerHeld is then a new press that began after it.
    bool pointerCancelled = false;
    bool operator==(const FrameInput&) const = default;
};

class Input {
public:
    void SetFrame(FrameInput input) { frame_ = std::move(input); }
    const FrameInput& Frame() const { return frame_; }

    bool PointerHeld() const { return frame_.pointerHeld; }
    Vec2 PointerPosition() const { return frame_.pointer; }
    // "Mouse X" is the one axis; any other name reads 0.
    float GetAxis(std::string_view name) const { return name == "Mouse X" ? frame_.mouseX : 0.0f; }
    bool GetKeyDown(Key key) const {
        for (Key k : frame_.keysDown)
            if (k == key) return true;
        return false;
    }

private:
    FrameInput frame_;
};

} // namespace engine
