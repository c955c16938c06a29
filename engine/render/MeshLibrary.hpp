#pragma once
// Meshes by name, built once and kept on the CPU so a renderer can upload them
// again after losing its context.
#include <map>
#include <string>
#include <string_view>

#include "engine/render/MeshData.hpp"

namespace engine {

class Log;

class MeshLibrary {
public:
    explicit MeshLibrary(Log& log) : log_(log) {}
    // A built-in shape; any other name writes one error line and draws a cube.
    const MeshData& Get(std::string_view name);

private:
    Log& log_;
    std::map<std::string, MeshData, std::less<>> meshes_;
};

} // namespace engine
