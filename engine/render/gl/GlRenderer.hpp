#pragma once
// Draws RenderFrames with OpenGL ES 3.0 into the framebuffer that is bound:
// instanced lit meshes, shadow blobs, transparent meshes, world labels,
// particles and the UI, with the particles drawn on top between the game's
// widgets and the rest of the UI. Every GPU object is a copy of what RenderAssets and the
// frame hold, made when first needed, so after a lost context the next Render
// draws the same picture. Each pass sets the GL state it draws with through
// GlRenderState. Needs a current GLES 3 context for every call but LoseContext.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class RenderAssets;
struct RenderFrame;

class GlRenderer {
public:
    explicit GlRenderer(RenderAssets& assets);
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    // Deletes the GPU objects; the context must still be current (or LoseContext called first).
    ~GlRenderer();

    // Draws the frame over a width by height pixel framebuffer. Throws std::runtime_error when a
    // shader does not build.
    void Render(const RenderFrame& frame, int width, int height);
    // Draw calls the last Render made.
    int DrawCalls() const { return drawCalls_; }

    // The context went away: forgets every GPU object without touching GL.
    void LoseContext();
    // The bound framebuffer's pixels, RGBA, rows from the top.
    std::vector<uint8_t> ReadPixels(int width, int height) const;

    struct Gpu; // GL objects, defined where GL is

private:
    RenderAssets& assets_;
    std::unique_ptr<Gpu> gpu_;
    int drawCalls_ = 0;
};

} // namespace engine
