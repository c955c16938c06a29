/*
 * Turns images and text into coloured triangles appended to UI batches. Image and Text first
 * reject what would draw nothing, then ask ForImage or ForText for a batch, and Triangle or Quad
 * fills it. A batch holds at most one texture and one font, so a new one starts only when the
 * needed slot is taken by another.
 */
#include "engine/render/UiPainter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/FontLibrary.hpp"
#include "engine/render/TextLayouts.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

void Triangle(UiBatch& b, const Rect& r, Color c, Vec2 p0, Vec2 p1, Vec2 p2) {
    // The floor keeps the division finite for a rectangle with no width or height.
    Vec2 size = glm::max(r.Size(), Vec2(1e-6f));
    for (Vec2 p : {p0, p1, p2}) b.triangles.push_back({p, (p - r.min) / size, c, 0});
}

void Quad(UiBatch& b, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color c, float text) {
    UiVertex v00{min, uvMin, c, text}, v10{{max.x, min.y}, {uvMax.x, uvMin.y}, c, text};
    UiVertex v11{max, uvMax, c, text}, v01{{min.x, max.y}, {uvMin.x, uvMax.y}, c, text};
    // Two triangles sharing the diagonal from v00 to v11.
    for (const UiVertex& v : {v00, v10, v11, v00, v11, v01}) b.triangles.push_back(v);
}

// The rectangle's border point in the direction a (radians clockwise from up).
Vec2 BorderPoint(const Rect& r, float a) {
    Vec2 c = r.Center(), half = r.Size() * 0.5f;
    Vec2 d(std::sin(a), std::cos(a));
    // Distance along d to the vertical sides; a direction almost parallel to them gets a huge
    // value, so the other axis wins.
    float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
    // The nearer side is the border. With half size (100, 50) and a at 45 degrees, tx is about 141
    // and ty about 71, giving centre + (50, 50).
    return c + d * std::min(tx, ty);
}

} // namespace

UiBatch& UiPainter::ForImage(std::string_view texture) {
    UiBatch* last = Last();
    // A batch with only text so far has a free texture slot, which this image claims.
    if (last && (last->texture == texture || !last->hasImages)) {
        last->texture = std::string(texture);
        last->hasImages = true;
        return *last;
    }
    // Carrying the font over lets later text in that font join the new batch.
    const FontAtlas* font = last ? last->font : nullptr;
    out_.push_back({std::string(texture), font, true, {}});
    return out_.back();
}

UiBatch& UiPainter::ForText(const FontAtlas* font) {
    UiBatch* last = Last();
    if (last && (last->font == font || !last->font)) {
        last->font = font;
        return *last;
    }
    std::string texture = last ? last->texture : std::string();
    // An empty texture may mean white images or none; either way the slot in this new batch is
    // still free.
    out_.push_back({texture, font, !texture.empty(), {}});
    return out_.back();
}

void UiPainter::Image(const Rect& rect, Color color, std::string_view texture, FillMethod fill,
                      float amount) {
    amount = Clamp01(amount);
    if (color.a <= 0 || amount <= 0 || rect.Size().x <= 0 || rect.Size().y <= 0) return;
    // Both names mean white, so one spelling keeps them in the same batch.
    UiBatch& b = ForImage(texture == "white" ? std::string_view() : texture);
    switch (fill) {
    case FillMethod::None:
        Quad(b, rect.min, rect.max, {0, 0}, {1, 1}, color, 0);
        break;
    case FillMethod::Horizontal: {
        // The uv is cut by the same share as the width, so the image is cropped, not squeezed.
        float x = rect.min.x + rect.Size().x * amount;
        Quad(b, rect.min, {x, rect.max.y}, {0, 0}, {amount, 1}, color, 0);
        break;
    }
    case FillMethod::Vertical: {
        float y = rect.min.y + rect.Size().y * amount;
        Quad(b, rect.min, {rect.max.x, y}, {0, 0}, {1, amount}, color, 0);
        break;
    }
    case FillMethod::Radial: {
        // A fan from the centre over the swept angle, with a point at every corner passed.
        float end = amount * 2 * kPi;
        Vec2 half = rect.Size() * 0.5f;
        // The arguments are x then y because angles run from up, not from the right.
        float corner = std::atan2(half.x, half.y); // angle of the top right corner
        std::vector<float> angles{0};
        // These rise in order, so the fan does too. For a 200 by 100 rectangle and amount 0.5, the
        // end is 180 degrees and the corners at about 63 and 117 are kept, giving three triangles.
        for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
            if (a < end) angles.push_back(a);
        angles.push_back(end);
        Vec2 c = rect.Center();
        for (size_t i = 0; i + 1 < angles.size(); ++i)
            Triangle(b, rect, color, c, BorderPoint(rect, angles[i]), BorderPoint(rect, angles[i + 1]));
        break;
    }
    }
}

void UiPainter::Text(const Rect& rect, std::string_view text, float size, Color color,
                     TextAlignment alignment, std::string_view font) {
    if (text.empty() || color.a <= 0 || size <= 0) return;
    const FontAtlas& atlas = fonts_.Get(font);
    Vec2 anchor(alignment == TextAlignment::Left    ? rect.min.x
                : alignment == TextAlignment::Right ? rect.max.x
                                                    : rect.Center().x,
                rect.Center().y);
    // Declared out here so the reference below outlives the layout call when there is no cache.
    std::vector<GlyphQuad> laidOut;
    if (!layouts_) laidOut = atlas.Layout(text, size, alignment);
    const std::vector<GlyphQuad>& quads = layouts_ ? layouts_->Get(atlas, text, size, alignment) : laidOut;
    // Leaves before ForText, so text without glyphs neither claims a font slot nor adds a batch.
    if (quads.empty()) return;
    UiBatch& b = ForText(&atlas);
    for (const GlyphQuad& q : quads) Quad(b, anchor + q.min, anchor + q.max, q.uvMin, q.uvMax, color, 1);
}

} // namespace engine
