#include "engine/render/FontAtlas.hpp"

#include <algorithm>
#include <cmath>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

namespace {

constexpr int kPadding = 6;  // baked pixels of distance field around each glyph
constexpr int kOnEdge = 128; // field value on the outline
constexpr int kAtlasWidth = 1024;

std::vector<uint32_t> Codepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu})
        cps.push_back(c);
    return cps;
}

// Lines of codepoints; malformed bytes read as '?'.
std::vector<std::vector<uint32_t>> DecodeLines(std::string_view s) {
    std::vector<std::vector<uint32_t>> lines(1);
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = '?';
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
        } else {
            cp = n == 1 ? b : b & (0x7F >> n);
            bool ok = true;
            for (size_t k = 1; k < n; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                ok = ok && (c >> 6) == 2;
                cp = (cp << 6) | (c & 0x3F);
            }
            if (!ok) cp = '?';
            i += ok ? n : 1;
        }
        if (cp == '\n')
            lines.emplace_back();
        else if (cp != '\r')
            lines.back().push_back(cp);
    }
    return lines;
}

} // namespace

bool FontAtlas::Load(std::vector<uint8_t> ttf) {
    ttf_ = std::move(ttf);
    stbtt_fontinfo info;
    if (ttf_.empty() || !stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0)))
        return false;
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    lineAdvance_ = static_cast<float>(ascent - descent + gap) * scale;
    int x0, y0, x1, y1;
    if (stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1)) capHeight_ = static_cast<float>(y1) * scale;

    struct Baked {
        uint32_t cp;
        unsigned char* bitmap;
        int w, h, xoff, yoff;
    };
    std::vector<Baked> baked;
    std::vector<uint32_t> cps = Codepoints();
    for (uint32_t cp : cps) {
        int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (index == 0 && cp != '?') continue;
        Baked b{cp, nullptr, 0, 0, 0, 0};
        b.bitmap = stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge,
                                     static_cast<float>(kOnEdge) / kPadding, &b.w, &b.h, &b.xoff, &b.yoff);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
        Glyph g;
        g.advance = static_cast<float>(adv) * scale;
        g.index = index;
        g.size = Vec2(static_cast<float>(b.w), static_cast<float>(b.h));
        g.offset = Vec2(static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.h)));
        glyphs_[cp] = g;
        baked.push_back(b);
    }

    // Shelf packing, tallest first, one pixel apart.
    std::vector<size_t> order(baked.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return baked[a].h > baked[b].h; });
    std::vector<std::pair<int, int>> at(baked.size());
    int x = 1, y = 1, shelf = 0;
    for (size_t i : order) {
        if (x + baked[i].w + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {x, y};
        x += baked[i].w + 1;
        shelf = std::max(shelf, baked[i].h);
    }
    width_ = kAtlasWidth;
    height_ = 1;
    while (height_ < y + shelf + 1) height_ *= 2;
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    for (size_t i = 0; i < baked.size(); ++i) {
        const Baked& b = baked[i];
        auto [px, py] = at[i];
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.bitmap + row * b.w, b.w, pixels_.begin() + (py + row) * width_ + px);
        Glyph& g = glyphs_[b.cp];
        float fw = static_cast<float>(width_), fh = static_cast<float>(height_);
        g.uvMin = Vec2(static_cast<float>(px) / fw, static_cast<float>(py) / fh);
        g.uvMax = Vec2(static_cast<float>(px + b.w) / fw, static_cast<float>(py + b.h) / fh);
        stbtt_FreeSDF(b.bitmap, nullptr);
    }

    // Kerning of the printable ASCII pairs, the only ones where it shows.
    for (uint32_t a = 32; a < 127; ++a)
        for (uint32_t b = 32; b < 127; ++b) {
            auto ga = glyphs_.find(a), gb = glyphs_.find(b);
            if (ga == glyphs_.end() || gb == glyphs_.end()) continue;
            int k = stbtt_GetGlyphKernAdvance(&info, ga->second.index, gb->second.index);
            if (k != 0) kerning_[{ga->second.index, gb->second.index}] = static_cast<float>(k) * scale;
        }
    return true;
}

const FontAtlas::Glyph* FontAtlas::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end()) it = glyphs_.find('?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

float FontAtlas::LineWidth(const std::vector<uint32_t>& line, float scale) const {
    float w = 0;
    const Glyph* prev = nullptr;
    for (uint32_t cp : line) {
        const Glyph* g = Find(cp);
        if (!g) continue;
        if (prev)
            if (auto k = kerning_.find({prev->index, g->index}); k != kerning_.end()) w += k->second * scale;
        w += g->advance * scale;
        prev = g;
    }
    return w;
}

float FontAtlas::MeasureWidth(std::string_view utf8, float size) const {
    float scale = size / kBakeSize, w = 0;
    for (const auto& line : DecodeLines(utf8)) w = std::max(w, LineWidth(line, scale));
    return w;
}

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view utf8, float size, TextAlignment alignment) const {
    std::vector<GlyphQuad> out;
    if (glyphs_.empty()) return out;
    float scale = size / kBakeSize;
    auto lines = DecodeLines(utf8);
    float advance = lineAdvance_ * scale;
    float first = -capHeight_ * scale / 2 + (static_cast<float>(lines.size()) - 1) / 2 * advance;
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        float width = LineWidth(line, scale);
        float x = alignment == TextAlignment::Left     ? 0
                  : alignment == TextAlignment::Center ? -width / 2
                                                       : -width;
        float baseline = first - static_cast<float>(li) * advance;
        const Glyph* prev = nullptr;
        for (uint32_t cp : line) {
            const Glyph* g = Find(cp);
            if (!g) continue;
            if (prev)
                if (auto k = kerning_.find({prev->index, g->index}); k != kerning_.end())
                    x += k->second * scale;
            if (g->size.x > 0 && g->size.y > 0) {
                GlyphQuad q;
                q.min = Vec2(x, baseline) + g->offset * scale;
                q.max = q.min + g->size * scale;
                // The bitmap's top row is its top: v grows downwards.
                q.uvMin = Vec2(g->uvMin.x, g->uvMax.y);
                q.uvMax = Vec2(g->uvMax.x, g->uvMin.y);
                out.push_back(q);
            }
            x += g->advance * scale;
            prev = g;
        }
    }
    return out;
}

} // namespace engine
