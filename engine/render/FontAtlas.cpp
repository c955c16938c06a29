/*
 * Turns a TrueType font into one 8-bit texture of signed distance fields plus metrics, and lays
 * out UTF-8 text as quads over it. The glyphs, kerning and pixels come either from Load, which
 * rasterises and packs the font, or from LoadBaked, which reads back the bytes Baked wrote.
 * SourceKey ties those bytes to the font and bake settings, so a caller can tell a stale file from
 * a usable one. Layout and MeasureWidth read the tables that either path fills, scaling from
 * kBakeSize to the size asked for.
 */
#include "engine/render/FontAtlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

namespace {

constexpr int kPadding = 6;  // baked pixels of distance field around each glyph
constexpr int kOnEdge = 128; // field value on the outline
constexpr int kAtlasWidth = 1024;

// The list and its order are hashed into SourceKey, so an edit here turns files baked earlier
// stale.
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
    // Starting with one line means empty text counts as one empty line, and "a\n" as two.
    std::vector<std::vector<uint32_t>> lines(1);
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = '?';
        // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
        } else {
            // The mask drops the length bits: for n = 3 it is 0x0F, so E2 82 AC gives 2, then
            // 0x82, then 0x20AC.
            cp = n == 1 ? b : b & (0x7F >> n);
            bool ok = true;
            for (size_t k = 1; k < n; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                ok = ok && (c >> 6) == 2;
                cp = (cp << 6) | (c & 0x3F);
            }
            if (!ok) cp = '?';
            // A broken sequence consumes one byte only, so that a good character right after it
            // survives: C3 41 reads as '?' and then 'A'.
            i += ok ? n : 1;
        }
        if (cp == '\n')
            lines.emplace_back();
        else if (cp != '\r')
            lines.back().push_back(cp);
    }
    return lines;
}

// FNV-1a, 64 bits: enough to tell a damaged or stale file from a good one.
uint64_t Hash(const uint8_t* data, size_t size, uint64_t h = 14695981039346656037ull) {
    // Passing an earlier result as h continues that hash, as if the two blocks were one.
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

constexpr char kMagic[8] = {'S', 'D', 'A', 'T', 'L', 'A', 'S', '1'};

// Appends plain values as their bytes; the file is read back on the machine that built it.
class Writer {
public:
    // Writes sizeof(T) bytes with no tag, so the type passed here must match the one given to Get.
    // T has to be trivially copyable.
    template <class T> void Put(const T& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    std::vector<uint8_t> bytes;
};

// Reads them back; ok turns false, for good, at the first read past the end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <class T> T Get() {
        T v{};
        if (!Need(sizeof v)) return v;
        std::memcpy(&v, data_ + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    const uint8_t* Take(size_t n) {
        if (!Need(n)) return nullptr;
        at_ += n;
        return data_ + at_ - n;
    }
    size_t Left() const { return size_ - at_; }
    bool ok = true;

private:
    bool Need(size_t n) {
        // Compared with what is left rather than as at_ + n, which could overflow; at_ never
        // passes size_, so the subtraction cannot wrap.
        ok = ok && n <= size_ - at_;
        return ok;
    }
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

} // namespace

// A change to the packing or the kerning range leaves this key as it is; changing kMagic is what
// makes files from before it be refused.
uint64_t FontAtlas::SourceKey(const std::vector<uint8_t>& ttf) {
    Writer w;
    w.bytes.assign(kMagic, kMagic + sizeof kMagic);
    w.Put(kBakeSize);
    w.Put(kPadding);
    w.Put(kOnEdge);
    w.Put(kAtlasWidth);
    for (uint32_t cp : Codepoints()) w.Put(cp);
    return Hash(ttf.data(), ttf.size(), Hash(w.bytes.data(), w.bytes.size()));
}

// The order and widths of these fields are the file format: LoadBaked reads them in the same
// sequence, so the two must change together.
std::vector<uint8_t> FontAtlas::Baked(uint64_t sourceKey) const {
    Writer w;
    w.bytes.assign(kMagic, kMagic + sizeof kMagic);
    w.Put(sourceKey);
    w.Put(width_);
    w.Put(height_);
    w.Put(lineAdvance_);
    w.Put(capHeight_);
    w.Put(static_cast<uint32_t>(glyphs_.size()));
    for (const auto& [cp, g] : glyphs_) {
        w.Put(cp);
        for (float f : {g.offset.x, g.offset.y, g.size.x, g.size.y, g.uvMin.x, g.uvMin.y, g.uvMax.x,
                        g.uvMax.y, g.advance})
            w.Put(f);
        w.Put(g.index);
    }
    w.Put(static_cast<uint32_t>(kerning_.size()));
    for (const auto& [pair, k] : kerning_) {
        w.Put(pair.first);
        w.Put(pair.second);
        w.Put(k);
    }
    w.bytes.insert(w.bytes.end(), pixels_.begin(), pixels_.end());
    // The sum is computed before Put appends it, so it covers all the bytes ahead of it, the magic
    // included.
    w.Put(Hash(w.bytes.data(), w.bytes.size()));
    // The move is needed because a member of a local is not moved implicitly on return; without it
    // the whole buffer would be copied.
    return std::move(w.bytes);
}

// Reads the key at byte 8 without checking the magic or the checksum; a file under 16 bytes gives
// 0.
uint64_t FontAtlas::BakedKey(const std::vector<uint8_t>& file) {
    uint64_t key = 0;
    if (file.size() >= sizeof kMagic + sizeof key) std::memcpy(&key, file.data() + sizeof kMagic, sizeof key);
    return key;
}

// Fills a separate atlas and moves it into this one only at the end, so a stale or damaged file
// leaves the current contents untouched. `why` is set only for Damaged.
FontAtlas::BakedResult FontAtlas::LoadBaked(const std::vector<uint8_t>& file, uint64_t sourceKey,
                                            std::string& why) {
    auto damaged = [&](const char* what) {
        why = what;
        return BakedResult::Damaged;
    };
    uint64_t sum = 0;
    // Requiring 16 bytes here keeps both subtractions of sizes below from wrapping.
    if (file.size() < sizeof kMagic + sizeof sum || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return damaged("not a baked font atlas");
    const size_t body = file.size() - sizeof sum;
    std::memcpy(&sum, file.data() + body, sizeof sum);
    if (Hash(file.data(), body) != sum) return damaged("its checksum does not match");
    Reader r(file.data() + sizeof kMagic, body - sizeof kMagic);
    // A read past the end yields 0, which also differs from most keys; r.ok tells that case from a
    // real mismatch.
    if (r.Get<uint64_t>() != sourceKey) return r.ok ? BakedResult::Stale : damaged("it is cut short");
    FontAtlas a;
    a.width_ = r.Get<int>();
    a.height_ = r.Get<int>();
    a.lineAdvance_ = r.Get<float>();
    a.capHeight_ = r.Get<float>();
    // Testing r.ok ends the loop at the first short read, however large the count claims to be.
    for (uint32_t n = r.Get<uint32_t>(); r.ok && n > 0; --n) {
        const auto cp = r.Get<uint32_t>();
        Glyph& g = a.glyphs_[cp];
        for (float* f : {&g.offset.x, &g.offset.y, &g.size.x, &g.size.y, &g.uvMin.x, &g.uvMin.y, &g.uvMax.x,
                         &g.uvMax.y, &g.advance})
            *f = r.Get<float>();
        g.index = r.Get<int>();
    }
    for (uint32_t n = r.Get<uint32_t>(); r.ok && n > 0; --n) {
        const int first = r.Get<int>(), second = r.Get<int>();
        a.kerning_[{first, second}] = r.Get<float>();
    }
    // The signs are checked before the casts, since a negative size would become a huge one. The
    // pixels must fill the rest exactly: 1024 by 512 needs 524288 bytes left.
    if (!r.ok || a.width_ <= 0 || a.height_ <= 0 ||
        r.Left() != static_cast<size_t>(a.width_) * static_cast<size_t>(a.height_))
        return damaged("its sizes do not add up");
    const uint8_t* pixels = r.Take(r.Left());
    a.pixels_.assign(pixels, pixels + static_cast<size_t>(a.width_) * static_cast<size_t>(a.height_));
    *this = std::move(a);
    return BakedResult::Loaded;
}

bool FontAtlas::Load(std::vector<uint8_t> ttf) {
    ttf_ = std::move(ttf);
    stbtt_fontinfo info;
    // info keeps a pointer into ttf_, so those bytes must not move or change while it is in use
    // below.
    if (ttf_.empty() || !stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0)))
        return false;
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // descent is negative below the baseline, so subtracting it adds: 800, -200 and a gap of 90
    // make 1090 font units.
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
        // Index 0 is the font's missing-glyph shape. It is kept for '?' alone, so that Find has
        // its fallback even in a font without one.
        if (index == 0 && cp != '?') continue;
        Baked b{cp, nullptr, 0, 0, 0, 0};
        // The field falls by 128 / 6, about 21.3, per pixel outwards, reaching 0 just at the
        // padding's edge. A glyph without an outline, such as a space, gives a null bitmap and
        // keeps the zero size set above.
        b.bitmap = stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge,
                                     static_cast<float>(kOnEdge) / kPadding, &b.w, &b.h, &b.xoff, &b.yoff);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
        Glyph g;
        g.advance = static_cast<float>(adv) * scale;
        g.index = index;
        g.size = Vec2(static_cast<float>(b.w), static_cast<float>(b.h));
        // yoff counts downwards from the baseline to the bitmap's top, while offset is its bottom
        // with y up: yoff -30 and height 36 give -6, six pixels below the baseline.
        g.offset = Vec2(static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.h)));
        glyphs_[cp] = g;
        baked.push_back(b);
    }

    // Shelf packing, tallest first, one pixel apart.
    std::vector<size_t> order(baked.size());
    // Sorting indices leaves `baked` in place, so at[i] still belongs to baked[i].
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return baked[a].h > baked[b].h; });
    std::vector<std::pair<int, int>> at(baked.size());
    int x = 1, y = 1, shelf = 0;
    for (size_t i : order) {
        // At x = 1000 a glyph 30 wide would need 1031 columns, so it opens a new shelf below the
        // tallest glyph of this one.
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
    // Doubling from 1 keeps the height a power of two: 600 rows needed become 1024.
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
            // Pairs are keyed by glyph index, not codepoint, and zero kerning is not stored; a
            // failed lookup means no adjustment.
            auto ga = glyphs_.find(a), gb = glyphs_.find(b);
            if (ga == glyphs_.end() || gb == glyphs_.end()) continue;
            int k = stbtt_GetGlyphKernAdvance(&info, ga->second.index, gb->second.index);
            if (k != 0) kerning_[{ga->second.index, gb->second.index}] = static_cast<float>(k) * scale;
        }
    return true;
}

// Null comes back only when '?' is absent too, as in an atlas not yet loaded.
const FontAtlas::Glyph* FontAtlas::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end()) it = glyphs_.find('?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Must advance exactly as Layout does, kerning included, or centred and right-aligned lines would
// drift from their anchor.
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
    // Centres the block, from the first line's cap top to the last baseline, on y = 0. With three
    // lines, an advance of 20 and caps of 14, the baselines are 13, -7 and -27 and the top is 27.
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
            // A space has no bitmap, so it moves x without adding a quad.
            if (g->size.x > 0 && g->size.y > 0) {
                GlyphQuad q;
                // The quad covers the padded bitmap, so it reaches past the visible outline and
                // neighbouring quads may overlap.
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
