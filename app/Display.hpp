#pragma once
// The game's picture: a window, or an offscreen surface for screenshots, with
// the renderer, drawing the scenes and the services' overlay. Screenshots are
// PNG files DIR/frame_NNNNNN.png.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Screen.hpp"
#include "engine/host/GlWindow.hpp"

namespace engine {
class Engine;
class FrameBuilder;
class GlRenderer;
class RenderAssets;
struct RenderFrame;
} // namespace engine

namespace app {

class ServiceOverlay;

class Display {
public:
    // Opens the window (or the offscreen surface, of the given size, so that screenshots have the
    // run's own screen shape); throws engine::HostError when it cannot.
    Display(engine::Engine& engine, bool offscreen, engine::Screen offscreenSize = {540, 960});
    // Draws into a window opened before the engine was made (so that the GL driver could load while the
    // content did), made with OptionsFor, with assets from LoadAssets.
    Display(std::unique_ptr<engine::GlWindow> window, bool offscreen,
            std::unique_ptr<engine::RenderAssets> assets);
    // What a display draws with, the default font already read (the text of every screen uses it).
    // Needs no GL: it can be made on another thread while the window opens.
    static std::unique_ptr<engine::RenderAssets> LoadAssets(engine::Engine& engine);
    // The window the display opens.
    static engine::WindowOptions OptionsFor(bool offscreen, engine::Screen offscreenSize = {540, 960});
    ~Display();

    engine::GlWindow& Window() { return *window_; }
    bool Offscreen() const { return offscreen_; }
    // Every n-th frame is written to dir (made when missing); 0 writes none.
    void SetScreenshots(int every, std::string dir);
    // Whether the frame is to be drawn: every frame in a window, shot frames offscreen.
    bool WantsFrame(uint64_t frame) const;
    // Draws the engine's scenes and the overlay; writes the screenshot when one is due.
    void Draw(engine::Engine& engine, const ServiceOverlay* overlay, uint64_t frame);
    // Shows the drawn frame in the window.
    void Present();

private:
    bool offscreen_;
    std::unique_ptr<engine::GlWindow> window_;
    std::unique_ptr<engine::RenderAssets> assets_;
    std::unique_ptr<engine::FrameBuilder> builder_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::RenderFrame> frame_;
    int shotEvery_ = 0;
    std::string shotDir_;
    bool drewSinceShow_ = false;
};

} // namespace app
