#pragma once
// A ring of floating screen texts, one shown at each pickup taken.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class Camera;
}

namespace game {

class PlusTextsManager : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override { v.Visit("tempTextIndex", tempTextIndex); }
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Start() override;
    // Plays the next text of the ring at the screen point of the world position.
    void ActivatePlusText(engine::Vec3 posToSpawn);

private:
    engine::Ref<engine::Camera> mainCam;
    int tempTextIndex = 0;
};

} // namespace game
