#pragma once
// Triangle meshes as the CPU keeps them: the built-in shapes are generated here,
// sized as MeshRenderer::BoundsOfMesh says, counter-clockwise seen from outside.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

struct MeshVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0, 0};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle

    // Unit cube centred on the origin, each face with its own corners and uv 0..1.
    static MeshData Cube();
    // Diameter 1.
    static MeshData Sphere(int slices = 24, int stacks = 16);
    // Radius 0.5, 2 tall along y, ends included.
    static MeshData Capsule(int slices = 24, int capStacks = 8);
    // Radius 0.5, 2 tall along y, with caps.
    static MeshData Cylinder(int slices = 24);
    // 10 by 10 in x and z, facing +y.
    static MeshData Plane();
    // A camera-facing unit quad in x and y, facing -z (towards a camera looking along +z).
    static MeshData Quad();
    // "cube", "sphere", "capsule", "cylinder", "plane", "quad"; nothing for any other name.
    static std::optional<MeshData> BuiltIn(std::string_view name);
};

} // namespace engine
