#include "engine/render/FontLibrary.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.hpp"

namespace engine {

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

FontLibrary::FontLibrary(std::string contentDir, Log& log) : contentDir_(std::move(contentDir)), log_(log) {}

FontLibrary::~FontLibrary() = default;

std::string FontLibrary::DefaultFontFile() {
    return SNAKEDASH_DEFAULT_FONT;
}

const FontAtlas& FontLibrary::Get(std::string_view name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second ? *it->second : Get("");
    auto font = std::make_unique<FontAtlas>();
    if (name.empty()) {
        if (!font->Load(ReadFile(DefaultFontFile())))
            log_.Error("Default font: cannot read " + DefaultFontFile());
        return *fonts_.emplace("", std::move(font)).first->second;
    }
    std::string path = (std::filesystem::path(contentDir_) / "fonts" / (std::string(name) + ".ttf")).string();
    bool safe = name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
    if (safe && font->Load(ReadFile(path)))
        return *fonts_.emplace(std::string(name), std::move(font)).first->second;
    log_.Error("Font '" + std::string(name) + "': cannot read " + path);
    fonts_.emplace(std::string(name), nullptr); // stands for the default from now on
    return Get("");
}

} // namespace engine
