#pragma once
// Writes screenshots: RGBA rows from the top, as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace engine
