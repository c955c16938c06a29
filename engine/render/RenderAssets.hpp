#pragma once
// What a renderer draws with, held on the CPU: meshes, textures and fonts by
// name. A GPU renderer keeps only copies of these, so it can rebuild them all.
#include <string>

#include "engine/render/FontLibrary.hpp"
#include "engine/render/MeshLibrary.hpp"
#include "engine/render/TextureLibrary.hpp"

namespace engine {

class RenderAssets {
public:
    RenderAssets(const std::string& contentDir, Log& log)
        : meshes_(log), textures_(contentDir, log), fonts_(contentDir, log) {}

    MeshLibrary& Meshes() { return meshes_; }
    TextureLibrary& Textures() { return textures_; }
    FontLibrary& Fonts() { return fonts_; }

private:
    MeshLibrary meshes_;
    TextureLibrary textures_;
    FontLibrary fonts_;
};

} // namespace engine
