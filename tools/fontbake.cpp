// Bakes a font's signed-distance atlas at build time, so that the game's first frame does not wait
// for it: snakedash_fontbake FONT.ttf OUT.atlas. The game reads OUT at start while it is current
// for FONT (FontLibrary::LoadFont), and bakes the font itself when it is not.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/FontAtlas.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: snakedash_fontbake FONT.ttf OUT.atlas\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> ttf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const uint64_t key = engine::FontAtlas::SourceKey(ttf);
    engine::FontAtlas atlas;
    if (!atlas.Load(std::move(ttf))) {
        std::fprintf(stderr, "snakedash_fontbake: %s is no font\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes = atlas.Baked(key);
    // Written beside and moved into place, so an interrupted build leaves no half a file.
    const std::string part = std::string(argv[2]) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "snakedash_fontbake: cannot write %s\n", part.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, argv[2], error);
    if (error) {
        std::fprintf(stderr, "snakedash_fontbake: cannot write %s: %s\n", argv[2], error.message().c_str());
        return 1;
    }
    return 0;
}
