#pragma once
// Builds a RenderFrame from the loaded scenes: the main camera and the first
// directional light; mesh renderers batched by mesh and texture (opaque ones in
// one pass, transparent ones far to near), shadow blobs, world-space labels,
// particles (those drawn on top apart), and the widgets in drawing order.
// Widgets under a canvas are laid out on the screen; widgets outside any canvas
// hang from a point in the world (their nearest ancestor without a RectLayout),
// drawn over the 3-D picture at that point's place on screen, sized in
// reference pixels, far ones first. CPU only; no GPU.
//
// It walks the engine's lists of enabled renderers, cameras, lights, particle
// systems, shadow blobs and widgets (ComponentList), finds the components it reads
// off an object by their registered type (no dynamic_cast), lays canvas trees out
// from the top down, groups meshes by small ids of their mesh and texture names,
// casts a shadow blob's ray to the ground only when the ray or the solid world it
// is cast into changed, keeps text layouts from frame to frame (TextLayouts), and
// builds into the storage of the frame it built last.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/RenderFrame.hpp"
#include "engine/render/TextLayouts.hpp"
#include "engine/ui/RectLayout.hpp"

namespace engine {

class ComponentType;
class Engine;
class MeshRenderer;
class PhysicsSystem;
class RenderAssets;
class SceneObject;
class UiPainter;

class FrameBuilder {
public:
    explicit FrameBuilder(RenderAssets& assets) : assets_(assets) {}

    // Replaces out with what the engine shows now.
    void Build(Engine& engine, RenderFrame& out);

private:
    void AddMeshes(Engine& engine, RenderFrame& out);
    void AddShadows(Engine& engine, RenderFrame& out);
    void AddLabels(Engine& engine, RenderFrame& out);
    void AddParticles(Engine& engine, RenderFrame& out);
    void AddWorldWidgets(Engine& engine, RenderFrame& out, UiPainter& painter);
    void AddUi(Engine& engine, RenderFrame& out);
    // A canvas's tree; parent: the rectangle the object anchors to (RectLayout::LocalRectOf its parent).
    // Elements raised above order are left in later, with the rectangle they anchor to, for PaintCanvas.
    struct Raised {
        const SceneObject* object;
        Rect parent;
        int order;
    };
    void PaintTree(const SceneObject& o, const Rect& parent, UiPainter& painter, int order,
                   std::vector<Raised>& later);
    // A canvas's tree, its raised elements after the rest in rising order.
    void PaintCanvas(const SceneObject& canvas, const Rect& parent, UiPainter& painter);
    void PaintAnchored(const SceneObject& o, Vec2 origin, float k, UiPainter& painter);
    bool UnderCanvas(const SceneObject& o) const;
    const SceneObject& WorldAnchor(const SceneObject& o) const;

    // A batch at the end of list, taking the storage of one of the last frame's.
    MeshBatch& AddBatch(std::vector<MeshBatch>& list, const std::string& mesh, const std::string& texture);
    // The index in out.opaque of the batch for (mesh id, texture id), added when it is the first.
    size_t OpaqueBatch(uint64_t key, const std::string& mesh, const std::string& texture, RenderFrame& out);

    // A small id for a mesh or texture name, the same one for as long as the builder lives.
    uint32_t NameId(const std::string& name);

    // The last ray cast down from an object and where it found the ground.
    struct GroundRay {
        Vec3 origin{0, 0, 0};
        uint64_t solidVersion = 0;
        float ground = 0;
        uint64_t frame = 0; // the last Build that cast from the object: one shadow an object a frame
    };

    RenderAssets& assets_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> nameIds_;
    std::vector<uint64_t> opaqueKeys_; // (mesh id, texture id) of each of the frame's opaque batches
    size_t lastOpaque_ = 0;
    std::vector<MeshBatch> spareMeshBatches_;
    std::vector<TextBatch> spareTextBatches_;
    std::vector<Raised> raised_; // PaintCanvas's, kept so a frame reuses last frame's storage
    // See-through meshes of the frame, to be sorted far to near.
    struct Far {
        float depth;
        size_t order;
        const MeshRenderer* renderer;
        MeshInstance instance;
    };
    std::vector<Far> farMeshes_;
    // The types of the components read off objects, in the engine being built from.
    struct OwnTypes {
        const ComponentType* mesh = nullptr;
        const ComponentType* layout = nullptr;
        const ComponentType* image = nullptr;
        const ComponentType* text = nullptr;
        const ComponentType* canvas = nullptr;
    };
    OwnTypes types_;
    Rect screenRect_; // the whole screen, in its pixels
    std::unordered_map<const SceneObject*, GroundRay> groundRays_;
    const PhysicsSystem* raysFrom_ = nullptr;
    TextLayouts layouts_;
    uint64_t builds_ = 0;
};

} // namespace engine
