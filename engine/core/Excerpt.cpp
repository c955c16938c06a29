#include "engine/core/Excerpt.hpp"

namespace engine {

namespace {
constexpr size_t kMaxBytes = 80, kKeptBytes = 60;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::string Excerpt(std::string_view text) {
    if (text.size() <= kMaxBytes) return std::string(text);
    size_t cut = kKeptBytes;
    while (cut > 0 && IsContinuationByte(text[cut])) --cut;
    return std::string(text.substr(0, cut)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

} // namespace engine
