/*
 * Keeps each requested font in a map, so reading and baking happen on the first request and later
 * ones are a lookup. Get sends the empty name through LoadFont, which prefers a baked atlas file
 * and otherwise bakes the font's bytes; other names are baked straight from their font file, with
 * no atlas file tried. A name that fails is stored as null and resolves to the default's entry,
 * which is itself never null.
 */
#include "engine/render/FontLibrary.hpp"

#include <filesystem>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/RegularFile.hpp"

namespace engine {

namespace {

constexpr size_t kMaxFontBytes = 64u << 20;

// Empty when it is no regular file of at most kMaxFontBytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
    const FileRead file = ReadRegularFile(path, kMaxFontBytes, "font file");
    return {file.text.begin(), file.text.end()};
}

// The atlas alone, trusted as baked by this build from the font it no longer carries.
std::unique_ptr<FontAtlas> LoadAtlasAlone(const std::string& atlasPath, Log& log, bool* fromFile) {
    const std::vector<uint8_t> file = ReadFile(atlasPath);
    if (file.empty()) return nullptr;
    auto font = std::make_unique<FontAtlas>();
    std::string why;
    // With no font to compute a key from, the file is checked against the key it carries itself.
    if (font->LoadBaked(file, FontAtlas::BakedKey(file), why) != FontAtlas::BakedResult::Loaded) {
        log.Error("Font atlas " + atlasPath + " is damaged (" + why + ")");
        return nullptr;
    }
    if (fromFile) *fromFile = true;
    return font;
}

} // namespace

FontLibrary::FontLibrary(std::string contentDir, Log& log) : contentDir_(std::move(contentDir)), log_(log) {}

FontLibrary::~FontLibrary() = default;

std::string FontLibrary::DefaultFontFile() {
    return SNAKEDASH_DEFAULT_FONT;
}

std::string FontLibrary::DefaultAtlasFile() {
    return SNAKEDASH_DEFAULT_FONT_ATLAS;
}

std::unique_ptr<FontAtlas> FontLibrary::LoadFont(const std::string& ttfPath, const std::string& atlasPath,
                                                 Log& log, bool* fromFile) {
    if (fromFile) *fromFile = false;
    if (ttfPath.empty()) return LoadAtlasAlone(atlasPath, log, fromFile);
    std::vector<uint8_t> ttf = ReadFile(ttfPath);
    if (ttf.empty()) return nullptr;
    auto font = std::make_unique<FontAtlas>();
    // Taking an error code keeps exists from throwing; a query that fails counts as no atlas file.
    std::error_code ignored;
    if (!atlasPath.empty() && std::filesystem::exists(atlasPath, ignored)) {
        std::string why;
        // Anything but Loaded leaves font untouched, so the same object can still be baked below.
        switch (font->LoadBaked(ReadFile(atlasPath), FontAtlas::SourceKey(ttf), why)) {
        case FontAtlas::BakedResult::Loaded:
            if (fromFile) *fromFile = true;
            return font;
        case FontAtlas::BakedResult::Damaged:
            log.Error("Font atlas " + atlasPath + " is damaged (" + why + "); baking " + ttfPath +
                      " instead");
            break;
        case FontAtlas::BakedResult::Stale: // baked from another font file; this one is baked anew
            break;
        }
    }
    if (!font->Load(std::move(ttf))) return nullptr;
    return font;
}

const FontAtlas& FontLibrary::Get(std::string_view name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second ? *it->second : Get("");
    if (name.empty()) {
        auto font = LoadFont(DefaultFontFile(), DefaultAtlasFile(), log_);
        if (!font) {
            log_.Error("Default font: cannot read " +
                       (DefaultFontFile().empty() ? DefaultAtlasFile() : DefaultFontFile()));
            // An empty atlas is stored rather than null, or the Get("") calls for failed names
            // would recurse without end.
            font = std::make_unique<FontAtlas>();
        }
        // The map owns the atlas through a pointer, so the reference holds as more fonts are
        // added.
        return *fonts_.emplace("", std::move(font)).first->second;
    }
    auto font = std::make_unique<FontAtlas>();
    std::string path = (std::filesystem::path(contentDir_) / "fonts" / (std::string(name) + ".ttf")).string();
    // A name such as "../x" skips the read and takes the error path below.
    bool safe = name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
    if (safe && font->Load(ReadFile(path)))
        return *fonts_.emplace(std::string(name), std::move(font)).first->second;
    log_.Error("Font '" + std::string(name) + "': cannot read " + path);
    fonts_.emplace(std::string(name), nullptr); // stands for the default from now on
    return Get("");
}

} // namespace engine
