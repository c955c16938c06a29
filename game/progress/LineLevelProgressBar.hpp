#pragma once
// A line of level circles: each activation marks the levels reached so far and
// sets the line's fill from one authored amount to the next, which it then eases
// towards every frame. Its first child is not a circle; every later child is one,
// with a mark named "Done" (authored inactive) and its number. Past the last
// circle it shows the current run of as many levels as it has circles.
#include <cstddef>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class ImageWidget;
}

namespace game {

class LineLevelProgressBar : public engine::Component {
public:
    engine::Ref<engine::ImageWidget> lineBar_ProgressBar;
    float fillSpeed = 2;            // share of the gap closed per frame, limited to [0, 1]
    std::vector<float> fillAmounts; // at level n the line starts at entry n - 1 and moves to entry n

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    // Stops at the first missing circle or amount; what came before stands.
    void FillUp();
    void NumberCircles(size_t first);

    float targetFillAmount = 0;
    std::vector<engine::Ref<engine::SceneObject>> completedCircles;
};

} // namespace game
