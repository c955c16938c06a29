/*
 * Finds a text's glyph quads by key and lays them out only on a miss. Get stamps an entry with the
 * current frame number and counts it once per frame. NextFrame drops entries by that stamp and
 * count, then starts both afresh.
 */
#include "engine/render/TextLayouts.hpp"

#include <cstring>
#include <functional>

namespace engine {

// Both key forms hash through here, so a view finds its stored key.
size_t TextLayouts::Hash::operator()(const KeyView& k) const {
    size_t h = std::hash<std::string_view>()(k.text);
    for (size_t v :
         {reinterpret_cast<uintptr_t>(k.font), size_t{k.sizeBits}, static_cast<size_t>(k.alignment)})
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

const std::vector<GlyphQuad>& TextLayouts::Get(const FontAtlas& font, std::string_view text, float size,
                                               TextAlignment alignment) {
    uint32_t sizeBits; // memcpy, not std::bit_cast: the browser build's library lacks it
    std::memcpy(&sizeBits, &size, sizeof sizeBits);
    const KeyView key{&font, text, sizeBits, alignment};
    auto it = layouts_.find(key);
    if (it == layouts_.end())
        it = layouts_
                 .emplace(Key{&font, std::string(text), key.sizeBits, alignment},
                          Kept{font.Layout(text, size, alignment), 0})
                 .first;
    // New entries hold frame 0 while frame_ starts at 1, so they count too.
    if (it->second.frame != frame_) {
        it->second.frame = frame_;
        ++used_;
    }
    return it->second.quads;
}

void TextLayouts::NextFrame() {
    // With 10 layouts used, nothing is dropped until more than 84 are kept.
    if (layouts_.size() > 2 * used_ + 64)
        std::erase_if(layouts_, [&](const auto& entry) { return entry.second.frame != frame_; });
    ++frame_;
    used_ = 0;
}

} // namespace engine
