#pragma once
// An SDL2 window with an OpenGL ES 3.0 context: a real resizable window, or
// (offscreen) SDL's offscreen video driver, which draws with EGL and needs no
// display. In the browser build (web/GlWindow.cpp) it is the page's canvas with a
// WebGL 2 context. SDL, emscripten and GL stay inside the .cpp.
#include <stdexcept>
#include <string>

namespace engine {

struct WindowOptions {
    int width = 540; // window points; portrait
    int height = 960;
    bool offscreen = false;
    bool vsync = true;
    std::string title = "snakedash";
};

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GlWindow {
public:
    // Opens video, the window and a current context; throws HostError with SDL's reason when it cannot.
    // lastRenderer is the GL_RENDERER of the last window on this machine ("" when unknown): where that
    // was a software rasteriser the window is first made without multisampling, as it would be kept; a
    // context that then says otherwise is made again the way its own renderer wants.
    explicit GlWindow(const WindowOptions& options, const std::string& lastRenderer = {});
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
    ~GlWindow();

    // Size in window points (what input events use) and in drawable pixels (what GL draws).
    int Width() const;
    int Height() const;
    int DrawableWidth() const;
    int DrawableHeight() const;
    unsigned WindowId() const;
    // GL_RENDERER of the context: what draws ("" when the driver does not say).
    const std::string& Renderer() const;
    // Whether the window's framebuffer has several samples a pixel.
    bool Multisampled() const;

    // Shows the frame drawn since the last call.
    void Present();
    // Waits until the GL has drawn everything asked of it so far.
    void Finish();
    // The refresh rate of the display the window is on, in Hz; 0 when the display does not say.
    int RefreshRate() const;
    // Deletes the GL context and makes a new one, as a phone does when the app pauses: every GPU
    // object made before is gone.
    void RecreateContext();
    // False while the context is lost (a browser took it away): nothing can be drawn until it is back.
    bool ContextReady() const;
    // True once after the context was made again (RecreateContext, or a browser gave it back): every
    // GPU object made before is gone.
    bool TakeContextRenewed();

    // Whether a GL_RENDERER names a rasteriser on the processor (Mesa's llvmpipe, SwiftShader, ...).
    static bool IsSoftware(const std::string& renderer);
    // True when the environment names a display that a window could open on.
    static bool DisplayNamed();

    struct Impl;

private:
    friend class WindowInput; // reads the events the window's callbacks queue, where it has them
    Impl* impl_;
};

} // namespace engine
