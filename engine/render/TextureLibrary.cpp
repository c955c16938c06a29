/*
 * Hands out RGBA textures by name, reading each PNG from the content folder's textures directory
 * on first request and keeping the result. The constructor puts in two generated images, so those
 * names never reach the disk. A failed read is kept too, as plain white.
 */
#include "engine/render/TextureLibrary.hpp"

#include <cstdint>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "engine/core/Log.hpp"
#include "engine/core/RegularFile.hpp"

namespace engine {

namespace {

constexpr size_t kMaxImageBytes = 64u << 20;

TextureImage Solid(uint8_t r, uint8_t g, uint8_t b) {
    return {1, 1, {r, g, b, 255}};
}

// Two soft greys in 8 by 8 squares: a track that shows its motion.
TextureImage Checker() {
    TextureImage t{64, 64, {}};
    t.rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Odd sums are white, even ones grey: texel (40, 10) gives 1 + 0, so 255; (40, 40)
            // gives 1 + 1, so 215.
            uint8_t v = ((x / 32) + (y / 32)) % 2 ? 255 : 215;
            uint8_t* p = &t.rgba[(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return t;
}

} // namespace

TextureLibrary::TextureLibrary(std::string contentDir, Log& log)
    : contentDir_(std::move(contentDir)), log_(log) {
    images_.emplace("white", Solid(255, 255, 255));
    images_.emplace("checker", Checker());
}

const TextureImage& TextureLibrary::Get(std::string_view name) {
    if (name.empty()) name = "white";
    if (auto it = images_.find(name); it != images_.end()) return it->second;
    std::string path =
        (std::filesystem::path(contentDir_) / "textures" / (std::string(name) + ".png")).string();
    int w = 0, h = 0, n = 0;
    TextureImage image;
    // A name with a path separator is not looked up on disk; it ends in the error branch below.
    bool safeName = name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
    const FileRead file = safeName ? ReadRegularFile(path, kMaxImageBytes, "texture file") : FileRead{};
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.text.data());
    // The decoder takes its length as an int, hence the size check; the final 4 asks for RGBA
    // whatever the file holds.
    if (unsigned char* data =
            file && !file.text.empty() && file.text.size() <= INT32_MAX
                ? stbi_load_from_memory(bytes, static_cast<int>(file.text.size()), &w, &h, &n, 4)
                : nullptr) {
        image = {w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
        stbi_image_free(data);
    } else {
        log_.Error("Texture '" + std::string(name) + "': cannot read " + path +
                   (file.error.empty() ? "" : " (it " + file.error + ")"));
        // Stored under the failed name, so the error is logged once and the file is not tried
        // again.
        image = Solid(255, 255, 255);
    }
    return images_.emplace(std::string(name), std::move(image)).first->second;
}

} // namespace engine
