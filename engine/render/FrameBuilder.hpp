#pragma once
// Builds a RenderFrame from the loaded scenes: the main camera and the first
// directional light; mesh renderers batched by mesh and texture (opaque ones in
// one pass, transparent ones far to near), shadow blobs, world-space labels,
// particles (those drawn on top apart), and the widgets in drawing order.
// Widgets under a canvas are laid out on the screen; widgets outside any canvas
// hang from a point in the world (their nearest ancestor without a RectLayout),
// drawn over the 3-D picture at that point's place on screen, sized in
// reference pixels, far ones first. CPU only; no GPU.
#include "engine/render/RenderFrame.hpp"

namespace engine {

class Engine;
class RenderAssets;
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

    RenderAssets& assets_;
};

} // namespace engine
