/*
 * Draws the engine's frames into a window or an offscreen surface. Draw has the builder turn the
 * scenes into the one reused frame_, lets the overlay paint on top of its ui and gives the result
 * to the renderer; Present then shows it. Both constructors end in the one that takes a finished
 * window, so the window exists before the renderer is made.
 */
#include "app/Display.hpp"

#include <cstdio>
#include <filesystem>

#include "app/ServiceOverlay.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/render/gl/GlRenderer.hpp"

namespace app {

engine::WindowOptions Display::OptionsFor(bool offscreen, engine::Screen offscreenSize) {
    engine::WindowOptions w;
    w.offscreen = offscreen;
    if (offscreen) {
        w.width = static_cast<int>(offscreenSize.width);
        w.height = static_cast<int>(offscreenSize.height);
    }
    w.vsync = !offscreen;
    return w;
}

// The window and the assets are arguments, so either may be made first; that works because
// LoadAssets needs no GL.
Display::Display(engine::Engine& engine, bool offscreen, engine::Screen offscreenSize)
    : Display(std::make_unique<engine::GlWindow>(OptionsFor(offscreen, offscreenSize)), offscreen,
              LoadAssets(engine)) {}

Display::Display(std::unique_ptr<engine::GlWindow> window, bool offscreen,
                 std::unique_ptr<engine::RenderAssets> assets)
    : offscreen_(offscreen), window_(std::move(window)), assets_(std::move(assets)) {
    builder_ = std::make_unique<engine::FrameBuilder>(*assets_);
    renderer_ = std::make_unique<engine::GlRenderer>(*assets_);
    frame_ = std::make_unique<engine::RenderFrame>();
}

std::unique_ptr<engine::RenderAssets> Display::LoadAssets(engine::Engine& engine) {
    auto assets = std::make_unique<engine::RenderAssets>(engine.GetResources().ContentDir(), engine.GetLog());
    assets->Fonts().Get("");
    return assets;
}

Display::~Display() {
    renderer_.reset(); // while its context is still there
}

void Display::SetScreenshots(int every, std::string dir) {
    shotEvery_ = every;
    shotDir_ = std::move(dir);
    if (shotEvery_ > 0) std::filesystem::create_directories(shotDir_);
}

bool Display::WantsFrame(uint64_t frame) const {
    // With shotEvery_ at 30, offscreen frames 30 and 60 pass and 31 does not. The test for above 0
    // comes first and keeps the modulus from dividing by zero.
    return !offscreen_ || (shotEvery_ > 0 && frame % static_cast<uint64_t>(shotEvery_) == 0);
}

void Display::Draw(engine::Engine& engine, const ServiceOverlay* overlay, uint64_t frame) {
    if (!window_->ContextReady()) return; // drawing goes on once the context is back
    // GL objects die with their context, so the renderer must hear of a new one before Render uses
    // the old ones.
    if (window_->TakeContextRenewed()) renderer_->LoseContext();
    builder_->Build(engine, *frame_);
    engine::Screen screen{frame_->screenWidth, frame_->screenHeight, engine::Screen::Of(engine).safe};
    if (overlay) {
        // Paints into the built frame, so it has to come after Build and before Render.
        engine::UiPainter painter(frame_->ui, assets_->Fonts());
        overlay->Paint(painter, screen);
    }
    int w = window_->DrawableWidth(), h = window_->DrawableHeight();
    renderer_->Render(*frame_, w, h);
    drewSinceShow_ = true;
    if (shotEvery_ > 0 && frame % static_cast<uint64_t>(shotEvery_) == 0) {
        char name[32];
        // Frame 30 gives frame_000030.png. Six digits are a minimum: the longest 64-bit number has
        // 20, which makes 31 characters with the final zero.
        std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
        std::string path = (std::filesystem::path(shotDir_) / name).string();
        if (!engine::WritePng(path, w, h, renderer_->ReadPixels(w, h)))
            engine.GetLog().Error("Screenshot: cannot write " + path);
    }
}

void Display::Present() {
    // RunLoop presents after each step, even one whose Draw was skipped; without the flag a swap
    // could show a stale or undefined buffer.
    if (!offscreen_ && drewSinceShow_) window_->Present();
    drewSinceShow_ = false;
}

} // namespace app
