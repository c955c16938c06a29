#pragma once
// Bullet as the reference tests and the benchmark set it up: a collision world on a dynamic tree
// broadphase, and our authored shapes and poses as Bullet shapes and transforms, posed by the same
// rules but built from the authored values.
#include "engine/physics/LocalShape.hpp"
#include "engine/physics/Pose.hpp"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <memory>

namespace engine::test {

struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
};

inline btVector3 ToBullet(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// `boxMargin` is Bullet's rounding of box edges; the box keeps its outer size.
inline std::unique_ptr<btCollisionShape> MakeBulletShape(const LocalShape& s, const Pose& pose,
                                                         float boxMargin) {
    const glm::vec3 scale = glm::abs(pose.scale);
    if (s.type == ShapeType::Box) {
        auto box = std::make_unique<btBoxShape>(ToBullet(0.5f * s.size));
        box->setMargin(boxMargin);
        box->setLocalScaling(ToBullet(scale));
        return box;
    }
    if (s.type == ShapeType::Sphere)
        return std::make_unique<btSphereShape>(s.radius * std::max({scale.x, scale.y, scale.z}));
    const float r = s.radius * std::max(scale[(s.axis + 1) % 3], scale[(s.axis + 2) % 3]);
    const float between =
        std::max(s.height * scale[s.axis], 2 * r) - 2 * r; // Bullet's height: centre to centre
    if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, between);
    if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
    return std::make_unique<btCapsuleShape>(r, between);
}

inline btTransform BulletTransform(const LocalShape& s, const Pose& pose) {
    const glm::quat q = glm::normalize(pose.rotation);
    const glm::vec3 origin = pose.position + q * (pose.scale * s.center);
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBullet(origin));
}

} // namespace engine::test
