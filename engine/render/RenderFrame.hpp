#pragma once
// Everything one frame draws, as plain data: built on the CPU from the scenes
// (FrameBuilder, plus any overlay the app adds) and drawn by a GPU renderer.
// Batches are already merged: one draw per batch, but for a UI batch's turns between images and text.
#include <string>
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/core/Math.hpp"

namespace engine {

class FontAtlas;

struct MeshInstance {
    Mat4 model{1.0f};
    Color color = Color::White();
    Vec4 uvTransform{1, 1, 0, 0}; // tiling xy, offset zw
};

// Instances of one mesh with one texture; colour, tiling and offset vary per instance.
struct MeshBatch {
    std::string mesh;
    std::string texture;
    std::vector<MeshInstance> instances;
};

struct ShadowSpot {
    Vec3 center{0, 0, 0}; // on the ground
    float radius = 0.5f;
    float strength = 0.4f; // darkness at the middle, 0..1
};

// Corners of quads, four per quad in turn (min-min, max-min, max-max, min-max).
struct QuadVertex {
    Vec3 position{0, 0, 0};
    Vec2 uv{0, 0};
    Color color = Color::White();
};

struct TextBatch {
    const FontAtlas* font = nullptr;
    std::vector<QuadVertex> quads;
};

// Screen-space triangles, in screen pixels (origin bottom left).
struct UiVertex {
    Vec2 position{0, 0};
    Vec2 uv{0, 0};
    Color color = Color::White();
    float text = 0; // 1: uv is in the font atlas and the texel is a distance; 0: uv is in the texture
};

struct UiBatch {
    std::string texture;             // of the images in it; empty for white
    const FontAtlas* font = nullptr; // of the text in it
    bool hasImages = false;
    std::vector<UiVertex> triangles; // three per triangle
};

struct RenderFrame {
    float screenWidth = 1080, screenHeight = 1920; // the screen the game sees; the UI's pixels

    bool hasCamera = false;
    Mat4 view{1.0f}, projection{1.0f};
    Vec3 cameraPosition{0, 0, 0};
    Color skyColor{0.45f, 0.75f, 1.0f, 1};
    Color horizonColor{0.8f, 0.92f, 1.0f, 1}; // also the fog's colour
    float fogStart = 40, fogEnd = 140;        // distances from the camera
    Vec3 lightDirection{0, -1, 0};            // the way light travels
    Color lightColor = Color::White();

    std::vector<MeshBatch> opaque;
    std::vector<MeshBatch> transparent; // far to near
    std::vector<ShadowSpot> shadows;
    std::vector<TextBatch> worldText;
    std::vector<QuadVertex> particles; // uv -1..1 across each quad
    std::vector<UiBatch> ui;           // in drawing order
    // Particles drawn with no depth test after the first topParticlesAfterUi batches of ui (the
    // game's widgets), so over the screens but under what the app adds after them.
    std::vector<QuadVertex> topParticles;
    size_t topParticlesAfterUi = 0;

    // Back to an empty frame with the defaults, keeping the storage of its lists: a frame built every
    // frame allocates only while it grows.
    void Clear() {
        RenderFrame fresh;
        auto keep = [](auto& list, auto& into) {
            list.clear();
            into.swap(list);
        };
        keep(opaque, fresh.opaque);
        keep(transparent, fresh.transparent);
        keep(shadows, fresh.shadows);
        keep(worldText, fresh.worldText);
        keep(particles, fresh.particles);
        keep(ui, fresh.ui);
        keep(topParticles, fresh.topParticles);
        *this = std::move(fresh);
    }
};

} // namespace engine
