#include <gtest/gtest.h>

#include "engine/render/MeshData.hpp"
#include "engine/render/MeshRenderer.hpp"

using namespace engine;

// Every built-in shape fills the bounds the mesh renderer reports for it, has unit normals
// pointing out, and winds each triangle front-facing as GL sees it from outside (counter-clockwise
// on a screen whose x is right and y up, looking along +z: the plain cross product points inwards).
TEST(MeshData, BuiltInShapesMatchTheirBoundsAndFaceOutwards) {
    for (const char* name : {"cube", "sphere", "capsule", "cylinder", "plane"}) {
        SCOPED_TRACE(name);
        std::optional<MeshData> mesh = MeshData::BuiltIn(name);
        ASSERT_TRUE(mesh);
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : mesh->vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            if (std::string(name) != "plane") {
                EXPECT_GE(glm::dot(v.normal, v.position), -1e-4f);
            }
        }
        LocalBounds b = MeshRenderer::BoundsOfMesh(name);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(hi[k] - lo[k], b.size[k], 1e-4f) << "axis " << k;
            EXPECT_NEAR((hi[k] + lo[k]) / 2, b.center[k], 1e-4f) << "axis " << k;
        }
        int wrong = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            for (size_t k = 0; k < 3; ++k) ASSERT_LT(mesh->indices[i + k], mesh->vertices.size());
            const MeshVertex& a = mesh->vertices[mesh->indices[i]];
            const MeshVertex& c1 = mesh->vertices[mesh->indices[i + 1]];
            const MeshVertex& c2 = mesh->vertices[mesh->indices[i + 2]];
            Vec3 cross = glm::cross(c1.position - a.position, c2.position - a.position);
            if (glm::length(cross) < 1e-9f) continue; // a pole's sliver
            wrong += glm::dot(cross, a.normal + c1.normal + c2.normal) >= 0;
        }
        EXPECT_EQ(wrong, 0) << "triangles wound back to front";
    }
    EXPECT_FALSE(MeshData::BuiltIn("teapot"));
}
