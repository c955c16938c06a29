#pragma once
// Fonts by resource name, each baked once: the default font (found at build
// time), or fonts/NAME.ttf in the content folder.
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
    // The default font's file.
    static std::string DefaultFontFile();

private:
    std::string contentDir_;
    Log& log_;
    std::map<std::string, std::unique_ptr<FontAtlas>, std::less<>> fonts_;
};

} // namespace engine
