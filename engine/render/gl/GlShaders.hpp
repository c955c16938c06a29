#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
#include <string>

namespace engine::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kQuadVertex;
extern const char* const kTextFragment;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiImageFragment;
extern const char* const kUiTextFragment;

// The source with UNTEXTURED defined: the variant for white, which reads no texture.
std::string Untextured(const char* source);

} // namespace engine::shaders
