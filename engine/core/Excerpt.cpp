/*
 * Shortens long text at a UTF-8 character boundary and notes its full size.
 */
#include "engine/core/Excerpt.hpp"

namespace engine {

namespace {
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

// With maxBytes 80, a 100-byte text is cut at byte 60, or earlier if that byte continues a
// character.
std::string Excerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Room for the note on the cut.
    size_t cut = maxBytes > 40 ? maxBytes - 20 : maxBytes;
    while (cut > 0 && IsContinuationByte(text[cut])) --cut;
    return std::string(text.substr(0, cut)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

} // namespace engine
