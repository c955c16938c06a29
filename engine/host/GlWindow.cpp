#include "engine/host/GlWindow.hpp"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

struct GlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = true;
    bool renewed = false; // RecreateContext ran since the last TakeContextRenewed
    bool library = false; // SDL_GL_LoadLibrary succeeded: unloaded once the window is gone
    std::string renderer;
};

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw HostError(what + ": " + SDL_GetError());
}

void ContextAttributes(bool multisample) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

std::string CurrentRenderer() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer ? renderer : "";
}

} // namespace

GlWindow::GlWindow(const WindowOptions& options, const std::string& lastRenderer) : impl_(new Impl) {
    impl_->vsync = options.vsync;
    // Touches are read as fingers and the mouse as the mouse; neither is echoed as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (options.offscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER); // the environment's choice, or SDL's own
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        delete impl_;
        Fail("cannot start SDL video");
    }
    // Held for the window's life, so that a window made again below keeps the driver SDL loaded for
    // the first one instead of unloading it and loading it anew.
    impl_->library = SDL_GL_LoadLibrary(nullptr) == 0;
    // Shown once its context is settled, so a window made again without multisampling never flashes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (options.offscreen ? 0 : SDL_WINDOW_RESIZABLE) |
                   SDL_WINDOW_ALLOW_HIGHDPI;
    // Smoother edges where a GPU offers them; plain buffers otherwise, and on a software rasteriser,
    // where four samples a pixel would nearly double the processor's work every frame (and its first
    // multisampled context alone costs more than a plain window does).
    bool multisample = !options.offscreen && !IsSoftware(lastRenderer);
    bool multisampleRefused = false;
    for (int tries = 1;; ++tries) {
        ContextAttributes(multisample);
        impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (impl_->window) impl_->context = SDL_GL_CreateContext(impl_->window);
        if (impl_->context) {
            impl_->renderer = CurrentRenderer();
            const bool wanted = !options.offscreen && !multisampleRefused && !IsSoftware(impl_->renderer);
            // A driver that says one thing with one buffer and another with the other keeps the third.
            if (wanted == multisample || tries == 3) break;
            SDL_GL_DeleteContext(impl_->context);
            impl_->context = nullptr;
            SDL_DestroyWindow(impl_->window);
            impl_->window = nullptr;
            multisample = wanted;
            continue;
        }
        if (impl_->window) SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
        if (!multisample) {
            std::string why = SDL_GetError();
            if (impl_->library) SDL_GL_UnloadLibrary();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            delete impl_;
            throw HostError("cannot open a GLES 3 window: " + why);
        }
        multisampleRefused = true;
        multisample = false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    if (!options.offscreen) SDL_ShowWindow(impl_->window);
}

GlWindow::~GlWindow() {
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->library) SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete impl_;
}

namespace {

struct Size {
    int w = 0, h = 0;
};

Size PointsOf(SDL_Window* window) {
    Size s;
    SDL_GetWindowSize(window, &s.w, &s.h);
    return s;
}

Size PixelsOf(SDL_Window* window) {
    Size s;
    SDL_GL_GetDrawableSize(window, &s.w, &s.h);
    return s;
}

} // namespace

int GlWindow::Width() const {
    return PointsOf(impl_->window).w;
}

int GlWindow::Height() const {
    return PointsOf(impl_->window).h;
}

int GlWindow::DrawableWidth() const {
    return PixelsOf(impl_->window).w;
}

int GlWindow::DrawableHeight() const {
    return PixelsOf(impl_->window).h;
}

unsigned GlWindow::WindowId() const {
    return SDL_GetWindowID(impl_->window);
}

const std::string& GlWindow::Renderer() const {
    return impl_->renderer;
}

bool GlWindow::Multisampled() const {
    int buffers = 0; // as the context reports it
    return SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) == 0 && buffers > 0;
}

void GlWindow::Present() {
    SDL_GL_SwapWindow(impl_->window);
}

void GlWindow::Finish() {
    glFinish();
}

int GlWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(impl_->window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0) return std::max(mode.refresh_rate, 0);
    return 0;
}

void GlWindow::RecreateContext() {
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_DeleteContext(impl_->context);
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) Fail("cannot make a new GLES context");
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    if (impl_->vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    impl_->renewed = true;
}

bool GlWindow::ContextReady() const {
    return true;
}

bool GlWindow::TakeContextRenewed() {
    return std::exchange(impl_->renewed, false);
}

bool GlWindow::IsSoftware(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

bool GlWindow::DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

} // namespace engine
