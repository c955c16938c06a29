/*
 * Gives a ComponentRegistry the engine's component types, each under a name. Some also get
 * operations: a string paired with a member function, chained onto the Register call of the type
 * it belongs to. The names are literals, so renaming a class does not change the name it is
 * registered under.
 */
#include "engine/core/EngineComponents.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/InputScript.hpp"
#include "engine/core/LogMessage.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DirectionalLight.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/ShadowBlob.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "engine/ui/TextWidget.hpp"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<LogMessage>("LogMessage").Op("Again", &LogMessage::Again);
    registry.Register<InputScript>("InputScript");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    // PhysicsBody has no header of its own in the list above; its definition arrives through one
    // of the others.
    registry.Register<PhysicsBody>("PhysicsBody");

    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<DirectionalLight>("DirectionalLight");
    registry.Register<ShadowBlob>("ShadowBlob");
    registry.Register<ParticleSystem>("ParticleSystem")
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Emit", &ParticleSystem::Emit);

    registry.Register<Canvas>("Canvas");
    registry.Register<RectLayout>("RectLayout");
    registry.Register<TextWidget>("TextWidget");
    registry.Register<ImageWidget>("ImageWidget");
    registry.Register<Button>("Button");
    registry.Register<TextLabel3D>("TextLabel3D");

    // The cast picks the Play that takes no arguments. With several overloads, a bare
    // &Animation::Play would not say which one is meant.
    registry.Register<Animation>("Animation")
        .Op("Play", static_cast<void (Animation::*)()>(&Animation::Play))
        .Op("Stop", &Animation::Stop);
}

} // namespace engine
