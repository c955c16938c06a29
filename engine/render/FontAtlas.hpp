#pragma once
// One TrueType font baked into a signed-distance atlas (stb_truetype), so that
// text stays sharp at every size on screen and in the world. The atlas and the
// glyph metrics stay on the CPU; a renderer uploads the pixels.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/ui/TextAlignment.hpp"

namespace engine {

struct GlyphQuad {
    Vec2 min{0, 0}, max{0, 0};     // in text space, y up
    Vec2 uvMin{0, 0}, uvMax{0, 0}; // in the atlas, v down from the top row
};

class FontAtlas {
public:
    // Pixels per line that the glyphs are baked at.
    static constexpr float kBakeSize = 48.0f;

    // Bakes the font's Latin glyphs; false when the data is no font.
    bool Load(std::vector<uint8_t> ttf);

    // What a baked atlas is made from: the font file's bytes, the bake size, the glyph set and the
    // file format. A baked file made from other inputs is stale.
    static uint64_t SourceKey(const std::vector<uint8_t>& ttf);
    // The atlas and its metrics as a file's bytes, marked with the key of what it was baked from.
    std::vector<uint8_t> Baked(uint64_t sourceKey) const;
    enum class BakedResult { Loaded, Stale, Damaged };
    // Takes the atlas from a file Baked wrote. On Damaged, why says what is wrong; on anything but
    // Loaded this atlas is left as it was.
    BakedResult LoadBaked(const std::vector<uint8_t>& file, uint64_t sourceKey, std::string& why);
    // The key a baked file says it was made from (0 for a file too short to say), for a build that
    // ships the atlas without its font.
    static uint64_t BakedKey(const std::vector<uint8_t>& file);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // One byte per pixel, rows from the top: 128 on a glyph's outline, more inside.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // Quads for the text at size units per line. Lines split at '\n'. The anchor
    // (0, 0) is the left end, the middle or the right end of each line, as the
    // alignment says, and the middle of the block of lines vertically (halfway up
    // the capitals for one line). Characters the atlas lacks show as '?'.
    std::vector<GlyphQuad> Layout(std::string_view utf8, float size, TextAlignment alignment) const;
    // Width of the widest line at size units per line.
    float MeasureWidth(std::string_view utf8, float size) const;

private:
    struct Glyph {
        Vec2 offset{0, 0}; // bitmap's bottom left from the pen, baked pixels, y up
        Vec2 size{0, 0};   // bitmap size, baked pixels
        Vec2 uvMin{0, 0}, uvMax{0, 0};
        float advance = 0;
        int index = 0; // glyph index, for kerning
    };
    const Glyph* Find(uint32_t codepoint) const;
    float LineWidth(const std::vector<uint32_t>& line, float scale) const;

    std::vector<uint8_t> ttf_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float lineAdvance_ = kBakeSize; // baked pixels between baselines
    float capHeight_ = kBakeSize * 0.7f;
    std::map<uint32_t, Glyph> glyphs_;
    std::map<std::pair<int, int>, float> kerning_; // baked pixels, pairs that have any
};

} // namespace engine
