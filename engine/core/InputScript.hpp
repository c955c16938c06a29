#pragma once
// Plays authored input: from times[i] seconds on, the pointer is held when
// held[i] is non-zero and "Mouse X" reads mouseX[i], until the next time.
// Demo scenes use it so a headless run shows the game playing. It only fills
// frames in which the host reported no pointer of its own, and it must sit on
// the scene's first object so its Update comes before everyone else's.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {

class InputScript : public Component {
public:
    static const AutoRegistration registration;
    std::vector<float> times;
    std::vector<int> held;
    std::vector<float> mouseX;
    float loopAfter = 0; // seconds; 0 plays once and then leaves the input alone

    void Fields(FieldVisitor& v) override {
        v.Visit("times", times);
        v.Visit("held", held);
        v.Visit("mouseX", mouseX);
        v.Visit("loopAfter", loopAfter);
    }
    void Start() override;
    void Update() override;

private:
    double startTime_ = 0;
};

} // namespace engine
