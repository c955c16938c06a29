/*
 * Keeps a renderer's mesh name and material, lists it for drawing while enabled, and answers for
 * its size. Materials stay shared until GetMaterial swaps in a private copy.
 */
#include "engine/render/MeshRenderer.hpp"

#include <string_view>

#include "engine/core/SceneObject.hpp"

namespace engine {

const AutoRegistration MeshRenderer::registration{
    [](ComponentRegistry& r) { r.Register<MeshRenderer>("MeshRenderer"); }};

// instance_ is left null, so the first GetMaterial on the copy cannot return the source's private
// material.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), mesh(other.mesh), sharedMaterial(other.sharedMaterial) {}

void MeshRenderer::Fields(FieldVisitor& v) {
    v.Visit("mesh", mesh);
    v.Visit("sharedMaterial", sharedMaterial);
}

void MeshRenderer::OnEnable() {
    JoinList(*this);
}

void MeshRenderer::OnDisable() {
    LeaveList(*this);
}

const MaterialRef& MeshRenderer::GetMaterial() {
    // Still ours only while nobody has put another material in its place.
    if (instance_ && instance_ == sharedMaterial) return instance_;
    Material copy = sharedMaterial ? *sharedMaterial : Material{};
    if (!sharedMaterial) copy.name = "Default-Material";
    // Added at each copying: a renderer copied from one that holds "Red (Instance)" gets "Red
    // (Instance) (Instance)".
    copy.name += " (Instance)";
    instance_ = std::make_shared<Material>(std::move(copy));
    sharedMaterial = instance_;
    return instance_;
}

LocalBounds MeshRenderer::BoundsOfMesh(const std::string& mesh) {
    // Asked for every renderer every frame: views compare the lengths first.
    using namespace std::string_view_literals;
    LocalBounds b;
    if (mesh == "capsule"sv || mesh == "cylinder"sv)
        b.size = Vec3(1, 2, 1);
    else if (mesh == "plane"sv)
        b.size = Vec3(10, 0, 10);
    // Other names, "quad" and unknown ones included, keep the default box.
    return b;
}

std::optional<LocalBounds> MeshRenderer::BoundsOf(const SceneObject& object) {
    if (const auto* r = object.GetComponent<MeshRenderer>()) return r->Bounds();
    return std::nullopt;
}

} // namespace engine
