#pragma once
// Fonts by resource name, each baked once: the default font (found at build
// time, and baked then too: its atlas is read from the build folder), or
// fonts/NAME.ttf in the content folder.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/FontAtlas.hpp"

namespace engine {

class Log;

class FontLibrary {
public:
    FontLibrary(std::string contentDir, Log& log);
    ~FontLibrary();

    // An empty name is the default font. A font that cannot be read writes one
    // error line and gives the default font. The reference stays valid.
    const FontAtlas& Get(std::string_view name);
    // The default font's file, and the atlas baked from it at build time.
    static std::string DefaultFontFile();
    static std::string DefaultAtlasFile();

    // The font at ttfPath, from the atlas file baked from it when that is there and current, else
    // baked now. A missing or stale atlas file is no error; a damaged one writes an error line naming
    // it. Null when the font itself cannot be read. fromFile, when given, says where it came from.
    // An empty ttfPath is a build that ships only the atlas it baked (the browser's): the atlas is
    // taken as it is, and null when it is missing or damaged (an error line names a damaged one).
    static std::unique_ptr<FontAtlas> LoadFont(const std::string& ttfPath, const std::string& atlasPath,
                                               Log& log, bool* fromFile = nullptr);

private:
    std::string contentDir_;
    Log& log_;
    std::map<std::string, std::unique_ptr<FontAtlas>, std::less<>> fonts_;
};

} // namespace engine
