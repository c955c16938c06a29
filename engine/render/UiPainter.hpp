#pragma once
// Appends screen-space rectangles, images and text to a frame's UI batches,
// keeping one batch for as long as the texture and font allow. The batches
// already there when a painter is made are left as they are, so what it paints
// stays after whatever a renderer draws after them (particles on top).
#include <string_view>
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/render/RenderFrame.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextAlignment.hpp"

namespace engine {

class FontLibrary;
class TextLayouts;

class UiPainter {
public:
    // layouts, when given, keeps the text's glyph layouts from frame to frame.
    UiPainter(std::vector<UiBatch>& out, FontLibrary& fonts, TextLayouts* layouts = nullptr)
        : out_(out), fonts_(fonts), layouts_(layouts), first_(out.size()) {}

    // The part of the rectangle the fill method and amount keep, tinted by colour.
    void Image(const Rect& rect, Color color, std::string_view texture = {},
               FillMethod fill = FillMethod::None, float amount = 1);
    // One line (or lines split at '\n') of text in the rectangle, centred vertically and
    // placed horizontally by the alignment; size is pixels per line.
    void Text(const Rect& rect, std::string_view text, float size, Color color,
              TextAlignment alignment = TextAlignment::Center, std::string_view font = {});

private:
    UiBatch& ForImage(std::string_view texture);
    UiBatch& ForText(const FontAtlas* font);

    // The batch it may add to, if it has made one.
    UiBatch* Last() { return out_.size() > first_ ? &out_.back() : nullptr; }

    std::vector<UiBatch>& out_;
    FontLibrary& fonts_;
    TextLayouts* layouts_;
    size_t first_;
};

} // namespace engine
