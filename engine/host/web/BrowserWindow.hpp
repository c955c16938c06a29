#pragma once
// The browser's GlWindow inside: the page's canvas, its WebGL 2 context and the
// events its callbacks queued since the input last read them. Shared by the
// browser's GlWindow and WindowInput only; emscripten stays behind this header.
#include <emscripten/html5.h>

#include <string>
#include <vector>

#include "engine/core/Screen.hpp"
#include "engine/host/GlWindow.hpp"

namespace engine {

struct BrowserEvent {
    enum class Kind {
        MouseDown,
        MouseMove,
        MouseUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel, // the system took the touch: it lifts, but presses nothing
        Key,
        Hidden,
        Shown
    };
    Kind kind;
    long id = 0;        // the touch's identifier
    float x = 0, y = 0; // CSS pixels from the canvas's top left
    std::string key;    // KeyboardEvent.key
};

struct GlWindow::Impl {
    static constexpr const char* kCanvas = "#canvas";

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool lost = false;    // the browser took the context away and has not given it back
    bool renewed = false; // given back since the last TakeContextRenewed
    double cssWidth = 1, cssHeight = 1;
    int width = 1, height = 1; // drawable pixels
    Screen::Insets safeCss;    // the page's safe-area insets, CSS pixels
    std::vector<BrowserEvent> events;

    // Sizes the canvas's pixels to its CSS box times the device pixel ratio, so it stays crisp when
    // the page is resized or turned; reads the safe-area insets again.
    void Fit();
};

} // namespace engine
