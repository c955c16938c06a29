/*
 * Replays timed steps as pointer input, replacing the held flag and mouse movement in the current
 * frame while keeping its other fields.
 */
#include "engine/core/InputScript.hpp"

#include <cmath>

#include "engine/core/Engine.hpp"

namespace engine {

const AutoRegistration InputScript::registration{
    [](ComponentRegistry& r) { r.Register<InputScript>("InputScript"); }};

void InputScript::Start() {
    startTime_ = GetTime().time;
}

void InputScript::Update() {
    Input& input = GetInput();
    if (input.PointerHeld() || times.empty()) return;
    double t = GetTime().time - startTime_;
    // With loopAfter 4, 9.5 elapsed seconds become 1.5.
    if (loopAfter > 0) t = std::fmod(t, static_cast<double>(loopAfter));
    int step = -1;
    // The last match wins, so times must ascend.
    for (size_t i = 0; i < times.size(); ++i)
        if (t >= times[i]) step = static_cast<int>(i);
    if (step < 0) return;
    FrameInput frame = input.Frame();
    size_t i = static_cast<size_t>(step);
    // Missing entries read as released.
    frame.pointerHeld = i < held.size() && held[i] != 0;
    frame.mouseX = i < mouseX.size() ? mouseX[i] : 0.0f;
    input.SetFrame(frame);
}

} // namespace engine
