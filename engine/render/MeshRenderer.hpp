#pragma once
// Draws a mesh with a material. The material is a shared asset; GetMaterial
// gives this renderer its own copy the first time it is asked for, so changes
// through it touch no other object.
#include <optional>
#include <string>

#include "engine/core/BoundsProvider.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Tinted.hpp"

namespace engine {

class MeshRenderer final : public Component, public Tinted, public BoundsProvider {
public:
    static const AutoRegistration registration;
    // "cube", "sphere", "capsule", "cylinder", "plane", or a mesh file's name.
    std::string mesh = "cube";
    // What the renderer draws; null draws the default material.
    MaterialRef sharedMaterial;

    MeshRenderer() = default;
    // A copy shares the source's material and makes its own copy on first write.
    MeshRenderer(const MeshRenderer& other);

    void Fields(FieldVisitor& v) override;
    // In the frame builder's list while enabled on an active object.
    void OnEnable() override;
    void OnDisable() override;

    // This renderer's own material, made on the first call as a copy of the shared one and named
    // "<shared name> (Instance)"; it then is the shared material. Later calls return the same copy
    // until SetSharedMaterial puts another material in place.
    const MaterialRef& GetMaterial();
    void SetSharedMaterial(MaterialRef material) { sharedMaterial = std::move(material); }
    // Sets the alpha of this renderer's own material.
    void SetAlpha(float alpha) override { GetMaterial()->color.a = alpha; }

    // Drawn while enabled on an active object.
    bool IsVisible() const { return IsActiveAndEnabled(); }

    // The mesh's box in the object's own space. The built-in meshes have their own sizes
    // (cube and sphere 1, capsule and cylinder 1 by 2 by 1 along y, plane 10 by 10 in x and z);
    // a mesh file counts as a unit cube.
    LocalBounds Bounds() const override { return BoundsOfMesh(mesh); }
    static LocalBounds BoundsOfMesh(const std::string& mesh);
    // The bounds of the object's first mesh renderer; nothing when it has none.
    static std::optional<LocalBounds> BoundsOf(const SceneObject& object);

private:
    MaterialRef instance_; // the copy GetMaterial made, while it is the shared material
};

} // namespace engine
