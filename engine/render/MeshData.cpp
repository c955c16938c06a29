/*
 * Generates the vertices and indices of the built-in shapes with three helpers: flat quads,
 * surfaces swept around the y axis, and discs. Each helper appends to the mesh it is given and
 * offsets its indices by the vertices already there, so a shape can be put together from several
 * calls, as the cylinder is. All three share one winding: the cross product of a triangle's edges,
 * taken in index order, points against the outward normal. BuiltIn maps a name to one of the
 * shapes, built afresh on each call.
 */
#include "engine/render/MeshData.hpp"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// u and v are whole edges, not directions, and cross(u, v) must point against normal: the cube's
// front has (1,0,0) x (0,1,0) = (0,0,1) with normal (0,0,-1). The normal is stored as given, so
// swapping u and v flips the winding without changing it.
void AddQuad(MeshData& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, normal, {0, 0}});
    m.vertices.push_back({origin + u, normal, {1, 0}});
    m.vertices.push_back({origin + u + v, normal, {1, 1}});
    m.vertices.push_back({origin + v, normal, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Rings of a surface of revolution around y, from the bottom up: each ring is
// (radius, y, normal in the xz direction scaled by nr, normal y).
struct Ring {
    float radius, y, nr, ny, v;
};

void AddRevolution(MeshData& m, const std::vector<Ring>& rings, int slices) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        // Runs to slices inclusive: the last vertex repeats the first one's position but has u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int s = 0; s <= slices; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(slices);
            // The angle runs so that the rising rings wind front-facing seen from outside.
            float a = -u * 2 * kPi;
            float c = std::cos(a), sn = std::sin(a);
            // The tiny y term keeps normalize from dividing by zero for a ring whose nr and ny are
            // both 0.
            Vec3 n = glm::normalize(Vec3(c * r.nr, r.ny, sn * r.nr) + Vec3(0, 1e-9f, 0));
            m.vertices.push_back({{c * r.radius, r.y, sn * r.radius}, n, {u, r.v}});
        }
    }
    auto stride = static_cast<uint32_t>(slices + 1);
    for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            // a and b are neighbours on the lower ring, c and d the ones above them. Where a
            // ring's radius shrinks to a pole, one of the two triangles collapses to practically
            // no area.
            uint32_t a = base + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
        }
    }
}

void AddDisc(MeshData& m, float y, float radius, bool up, int slices) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= slices; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(slices) * 2 * kPi;
        float c = std::cos(a), sn = std::sin(a);
        m.vertices.push_back({{c * radius, y, sn * radius}, n, {0.5f + c * 0.5f, 0.5f + sn * 0.5f}});
    }
    // The rim angle grows the opposite way to AddRevolution's, so the upward disc takes a before b
    // and the downward one swaps them.
    for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        if (up)
            for (uint32_t k : {centre, a, b}) m.indices.push_back(k);
        else
            for (uint32_t k : {centre, b, a}) m.indices.push_back(k);
    }
}

} // namespace

MeshData MeshData::Cube() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}); // front (-z)
    AddQuad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});   // back (+z)
    AddQuad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}); // left
    AddQuad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});   // right
    AddQuad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});   // top
    AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}); // bottom
    return m;
}

MeshData MeshData::Sphere(int slices, int stacks) {
    MeshData m;
    std::vector<Ring> rings;
    // One more ring than stacks, pole to pole; stacks must be at least 1. With 16 stacks, ring 8
    // has t = 0.5 and phi = 0: the equator, radius 0.5 at y = 0.
    for (int i = 0; i <= stacks; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(stacks);
        float phi = -kPi / 2 + t * kPi;
        float c = std::cos(phi), s = std::sin(phi);
        rings.push_back({0.5f * c, 0.5f * s, c, s, t});
    }
    AddRevolution(m, rings, slices);
    return m;
}

MeshData MeshData::Capsule(int slices, int capStacks) {
    MeshData m;
    std::vector<Ring> rings;
    const float r = 0.5f, half = 0.5f; // the straight part spans y in [-0.5, 0.5]
    for (int i = 0; i <= capStacks; ++i) {
        float phi = -kPi / 2 + static_cast<float>(i) / static_cast<float>(capStacks) * kPi / 2;
        float c = std::cos(phi), s = std::sin(phi);
        float y = -half + r * s;
        rings.push_back({r * c, y, c, s, (y + 1) / 2});
    }
    // Starts again at phi = 0, so there are full-width rings at both y = -0.5 and y = 0.5, and the
    // strip between them is the straight wall. v follows height, so that wall covers 0.25 to 0.75.
    for (int i = 0; i <= capStacks; ++i) {
        float phi = static_cast<float>(i) / static_cast<float>(capStacks) * kPi / 2;
        float c = std::cos(phi), s = std::sin(phi);
        float y = half + r * s;
        rings.push_back({r * c, y, c, s, (y + 1) / 2});
    }
    AddRevolution(m, rings, slices);
    return m;
}

MeshData MeshData::Cylinder(int slices) {
    MeshData m;
    AddRevolution(m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, slices);
    // The ends bring their own rim vertices, because the wall's normals there point sideways and
    // sharing them would round off the edge's shading.
    AddDisc(m, 1, 0.5f, true, slices);
    AddDisc(m, -1, 0.5f, false, slices);
    return m;
}

MeshData MeshData::Plane() {
    MeshData m;
    AddQuad(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
    return m;
}

MeshData MeshData::Quad() {
    MeshData m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    return m;
}

std::optional<MeshData> MeshData::BuiltIn(std::string_view name) {
    if (name == "cube") return Cube();
    if (name == "sphere") return Sphere();
    if (name == "capsule") return Capsule();
    if (name == "cylinder") return Cylinder();
    if (name == "plane") return Plane();
    if (name == "quad") return Quad();
    return std::nullopt;
}

} // namespace engine
