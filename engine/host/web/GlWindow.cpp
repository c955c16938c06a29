// The browser's GlWindow: a WebGL 2 context on the page's canvas, whose events
// (pointer, touch, keys, the page hidden or shown) are queued for WindowInput.
// The browser shows each frame when the animation callback returns, and may take
// the context away at any time (a lost GPU, a tab in the background): while it is
// gone nothing is drawn, and once it is back every GPU object must be made again.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/host/web/BrowserWindow.hpp"

// The probe element's padding is the page's env(safe-area-inset-*), which only CSS reads: left, right,
// top, bottom by side.
EM_JS(double, SnakedashSafeInset, (int side), {
    const probe = document.getElementById("safe-area");
    if (!probe) return 0;
    const style = getComputedStyle(probe);
    const sides = [ style.paddingLeft, style.paddingRight, style.paddingTop, style.paddingBottom ];
    return parseFloat(sides[side]) || 0;
});

namespace engine {

namespace {

float SafeInset(int side) {
    return static_cast<float>(SnakedashSafeInset(side));
}

} // namespace

void GlWindow::Impl::Fit() {
    safeCss = {SafeInset(0), SafeInset(1), SafeInset(2), SafeInset(3)};
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    cssWidth = std::max(cssWidth, 1.0);
    cssHeight = std::max(cssHeight, 1.0);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    if (w == width && h == height) return;
    width = w;
    height = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
}

namespace {

GlWindow::Impl& Of(void* data) {
    return *static_cast<GlWindow::Impl*>(data);
}

void Queue(void* data, BrowserEvent e) {
    Of(data).events.push_back(std::move(e));
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* m, void* data) {
    if (m->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    using K = BrowserEvent::Kind;
    const K kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? K::MouseDown
                   : type == EMSCRIPTEN_EVENT_MOUSEUP ? K::MouseUp
                                                      : K::MouseMove;
    Queue(data, {kind, 0, static_cast<float>(m->targetX), static_cast<float>(m->targetY), {}});
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* t, void* data) {
    using K = BrowserEvent::Kind;
    const K kind = type == EMSCRIPTEN_EVENT_TOUCHSTART    ? K::TouchDown
                   : type == EMSCRIPTEN_EVENT_TOUCHMOVE   ? K::TouchMove
                   : type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? K::TouchCancel
                                                          : K::TouchUp;
    for (int i = 0; i < t->numTouches; ++i) {
        const EmscriptenTouchPoint& p = t->touches[i];
        if (!p.isChanged) continue;
        Queue(data, {kind, p.identifier, static_cast<float>(p.targetX), static_cast<float>(p.targetY), {}});
    }
    return EM_TRUE; // no mouse events made up from the touches, no scrolling or zooming the page
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* k, void* data) {
    if (k->repeat) return EM_FALSE;
    Queue(data, {BrowserEvent::Kind::Key, 0, 0, 0, k->key});
    return EM_FALSE; // the page keeps its own keys
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* v, void* data) {
    Queue(data, {v->hidden ? BrowserEvent::Kind::Hidden : BrowserEvent::Kind::Shown, 0, 0, 0, {}});
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void* data) {
    Of(data).lost = true;
    return EM_TRUE; // prevents the default, which would keep the browser from ever giving it back
}

EM_BOOL OnContextRestored(int, const void*, void* data) {
    Of(data).lost = false;
    Of(data).renewed = true;
    return EM_TRUE;
}

} // namespace

GlWindow::GlWindow(const WindowOptions& options, const std::string&) : impl_(new Impl) {
    if (options.offscreen) {
        delete impl_;
        throw HostError("a page has no offscreen surface");
    }
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2; // OpenGL ES 3.0
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE; // four samples a pixel cost a software rasteriser most of its frame
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    impl_->Fit();
    impl_->context = emscripten_webgl_create_context(Impl::kCanvas, &a);
    if (impl_->context <= 0) {
        delete impl_;
        throw HostError("this browser has no WebGL 2");
    }
    emscripten_webgl_make_context_current(impl_->context);

    const char* canvas = Impl::kCanvas;
    emscripten_set_mousedown_callback(canvas, impl_, EM_TRUE, OnMouse);
    // Released or moved off the canvas, the button is still followed.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, impl_, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(canvas, impl_, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(canvas, impl_, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, impl_, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, impl_, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, impl_, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, impl_, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(impl_, EM_TRUE, OnVisibility);
    emscripten_set_webglcontextlost_callback(canvas, impl_, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, impl_, EM_TRUE, OnContextRestored);
}

GlWindow::~GlWindow() {
    emscripten_html5_remove_all_event_listeners();
    if (impl_->context > 0) emscripten_webgl_destroy_context(impl_->context);
    delete impl_;
}

int GlWindow::Width() const {
    return static_cast<int>(std::lround(impl_->cssWidth));
}

int GlWindow::Height() const {
    return static_cast<int>(std::lround(impl_->cssHeight));
}

int GlWindow::DrawableWidth() const {
    return impl_->width;
}

int GlWindow::DrawableHeight() const {
    return impl_->height;
}

unsigned GlWindow::WindowId() const {
    return 1;
}

const std::string& GlWindow::Renderer() const {
    static const std::string unnamed; // a page's canvas is made once, whatever draws it
    return unnamed;
}

bool GlWindow::Multisampled() const {
    return false; // antialias is off
}

void GlWindow::Present() {
    // The browser shows the canvas when the frame's callback returns.
}

void GlWindow::Finish() {
    // Nothing to wait for: the browser draws the canvas once the callback returns.
}

int GlWindow::RefreshRate() const {
    return 0; // the page's animation frames follow the display
}

void GlWindow::RecreateContext() {
    // Only the browser takes a page's context away (WEBGL_lose_context, a lost GPU).
}

bool GlWindow::ContextReady() const {
    return !impl_->lost;
}

bool GlWindow::TakeContextRenewed() {
    return std::exchange(impl_->renewed, false);
}

bool GlWindow::DisplayNamed() {
    return true;
}

} // namespace engine
