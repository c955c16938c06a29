#pragma once
// Glyph layouts of the texts a frame shows, kept from frame to frame so that text that stays the same
// is not laid out again. A layout is FontAtlas::Layout of its font, text, size and alignment and of
// nothing else, so those four are its key and a kept one is never stale: a text that changes asks for
// another key. Layouts no frame asked for since the last NextFrame are dropped once they outnumber
// the ones in use.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/FontAtlas.hpp"

namespace engine {

class TextLayouts {
public:
    // font.Layout(text, size, alignment); the reference stays valid until the next NextFrame.
    const std::vector<GlyphQuad>& Get(const FontAtlas& font, std::string_view text, float size,
                                      TextAlignment alignment);
    // Ends a frame: drops what it did not use when that is most of what is kept.
    void NextFrame();
    size_t Size() const { return layouts_.size(); }

private:
    struct KeyView {
        const FontAtlas* font;
        std::string_view text;
        uint32_t sizeBits; // the float's bits: equal sizes lay out alike, and a NaN is found again
        TextAlignment alignment;
        bool operator==(const KeyView&) const = default;
    };
    struct Key {
        const FontAtlas* font;
        std::string text;
        uint32_t sizeBits;
        TextAlignment alignment;
        KeyView View() const { return {font, text, sizeBits, alignment}; }
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(const KeyView& k) const;
        size_t operator()(const Key& k) const { return (*this)(k.View()); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const Key& a, const Key& b) const { return a.View() == b.View(); }
        bool operator()(const Key& a, const KeyView& b) const { return a.View() == b; }
        bool operator()(const KeyView& a, const Key& b) const { return a == b.View(); }
    };
    struct Kept {
        std::vector<GlyphQuad> quads;
        uint64_t frame = 0; // the last frame that asked for it
    };

    std::unordered_map<Key, Kept, Hash, Equal> layouts_;
    uint64_t frame_ = 1;
    size_t used_ = 0; // layouts asked for this frame
};

} // namespace engine
