/*
 * Asks the layout cache and the font atlas for the same text and expects identical glyph quads,
 * first for a fixed set of requests repeated over several frames, then for a counter that changes
 * each frame. NextFrame closes each frame, which lets the cache tell texts still shown from those
 * that are not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/render/TextLayouts.hpp"

using namespace engine;

namespace {

// Compares bits, not values within a tolerance. Sizes are checked first so memcmp stays inside
// both arrays, and empty vectors skip it because their data() may be null.
bool Same(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GlyphQuad)) == 0);
}

} // namespace

// A kept layout is the one the atlas gives for the same four things, whatever was asked before it;
// a text that changes every frame (a counter) keeps only a bounded number of layouts.
TEST(TextLayouts, GiveTheAtlasLayoutAndForgetTextsNoLongerShown) {
    Log log;
    FontLibrary fonts(SNAKEDASH_CONTENT_DIR, log);
    const FontAtlas& font = fonts.Get("");
    TextLayouts layouts;
    struct Ask {
        const char* text;
        float size;
        TextAlignment alignment;
    };
    // The second to fourth differ from the first in just one of alignment, size or text, so a key
    // that left one out would return the wrong layout.
    const Ask asks[] = {
        {"LEVEL 7", 48, TextAlignment::Center}, {"LEVEL 7", 48, TextAlignment::Left},
        {"LEVEL 7", 36, TextAlignment::Center}, {"LEVEL 8", 48, TextAlignment::Center},
        {"AV\nWA", 20, TextAlignment::Right},   {"", 48, TextAlignment::Center},
    };
    // The first frame fills the cache; the next two ask again after NextFrame.
    for (int frame = 0; frame < 3; ++frame) {
        for (const Ask& a : asks)
            EXPECT_TRUE(Same(layouts.Get(font, a.text, a.size, a.alignment),
                             font.Layout(a.text, a.size, a.alignment)))
                << a.text << " at " << a.size << ", frame " << frame;
        layouts.NextFrame();
    }
    // Repeats add no entries, and the empty text counts as one.
    EXPECT_EQ(layouts.Size(), std::size(asks));

    for (int frame = 0; frame < 1000; ++frame) {
        const std::string counter = std::to_string(frame);
        EXPECT_TRUE(Same(layouts.Get(font, counter, 40, TextAlignment::Right),
                         font.Layout(counter, 40, TextAlignment::Right)));
        EXPECT_TRUE(Same(layouts.Get(font, "LEVEL 7", 48, TextAlignment::Center),
                         font.Layout("LEVEL 7", 48, TextAlignment::Center)));
        layouts.NextFrame();
    }
    // Keeping everything would give 1006 entries: the six above and a thousand counters.
    EXPECT_LT(layouts.Size(), 100u);
}
