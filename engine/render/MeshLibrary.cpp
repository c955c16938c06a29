/*
 * Looks a mesh up by name, building and storing it on a miss.
 */
#include "engine/render/MeshLibrary.hpp"

#include "engine/core/Log.hpp"

namespace engine {

const MeshData& MeshLibrary::Get(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    std::optional<MeshData> mesh = MeshData::BuiltIn(name);
    if (!mesh) {
        log_.Error("Mesh '" + std::string(name) + "': no such mesh; drawn as a cube");
        mesh = MeshData::Cube();
    }
    // The fallback cube is stored under the unknown name, so its error is logged once. Map nodes
    // never move, so earlier references stay valid.
    return meshes_.emplace(std::string(name), std::move(*mesh)).first->second;
}

} // namespace engine
