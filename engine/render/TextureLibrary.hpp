#pragma once
// Textures by resource name, decoded once and kept on the CPU so that a
// renderer can upload them again after losing its context. A name is a PNG in
// the content folder's textures/ (textures/NAME.png), or one of the built-in
// "white" and "checker".
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

struct TextureImage {
    int width = 1;
    int height = 1;
    std::vector<uint8_t> rgba; // rows from the top, 4 bytes per pixel
};

class TextureLibrary {
public:
    TextureLibrary(std::string contentDir, Log& log);

    // The image of a name; an empty name is "white". A name that cannot be read
    // writes one error line and gives white.
    const TextureImage& Get(std::string_view name);

private:
    std::string contentDir_;
    Log& log_;
    std::map<std::string, TextureImage, std::less<>> images_;
};

} // namespace engine
