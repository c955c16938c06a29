// Our exact tests against Bullet's collision world on random scaled, rotated and mirrored shapes. Cases
// within kTouching of touching are left out: there float rounding and Bullet's solvers may fairly
// disagree. Which cases those are is decided by a separate, brute-force signed distance in doubles.
#include "BulletSetup.hpp"
#include "RandomShapes.hpp"
#include "engine/physics/ShapeQueries.hpp"
#include "engine/physics/WorldShape.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <array>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace engine {
namespace {

constexpr double kTouching = 1e-3;
// Bullet's margin rounds a box's edges. Its GJK ray cast often misses boxes with none at all; this one
// moves a corner by (sqrt(3) - 1) * 3e-4, well inside kTouching.
constexpr float kBoxMargin = 3e-4f;
using glm::dvec3;

// --- Reference distances, by minimising convex functions rather than by our closed forms.

template <class F> double MinimizeConvex(F f, double lo, double hi) {
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (f(m1) < f(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return f(0.5 * (lo + hi));
}

double PointSegmentDistance(dvec3 p, dvec3 a, dvec3 b) {
    const dvec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + ab * t));
}

double SegmentSegmentDistance(dvec3 a, dvec3 b, dvec3 c, dvec3 d) {
    return MinimizeConvex([&](double s) { return PointSegmentDistance(a + (b - a) * s, c, d); }, 0, 1);
}

// Negative inside: minus the depth.
double BoxSignedDistance(const OrientedBox& box, dvec3 p) {
    const dvec3 d = p - dvec3(box.center);
    dvec3 q;
    for (int i = 0; i < 3; ++i) q[i] = std::abs(glm::dot(d, dvec3(box.axes[i]))) - box.halfExtents[i];
    return glm::length(glm::max(q, dvec3(0))) + std::min(std::max({q.x, q.y, q.z}), 0.0);
}

double SignedDistance(const WorldShape& shape, dvec3 p) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) return BoxSignedDistance(*box, p);
    if (const auto* s = std::get_if<Sphere>(&shape)) return glm::length(p - dvec3(s->center)) - s->radius;
    const auto& c = std::get<Capsule>(shape);
    return PointSegmentDistance(p, c.a, c.b) - c.radius;
}

std::array<dvec3, 8> Corners(const OrientedBox& b) {
    std::array<dvec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        dvec3 p(b.center);
        for (int k = 0; k < 3; ++k)
            p += dvec3(b.axes[k]) * double(b.halfExtents[k]) * ((i >> k) & 1 ? 1.0 : -1.0);
        out[i] = p;
    }
    return out;
}

// Corners differing in one bit share an edge.
std::vector<std::pair<dvec3, dvec3>> Edges(const OrientedBox& b) {
    const auto c = Corners(b);
    std::vector<std::pair<dvec3, dvec3>> out;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            if (!((i >> k) & 1)) out.emplace_back(c[i], c[i | (1 << k)]);
    return out;
}

// Separated boxes: the nearest pair of points is at a corner of one or on an edge of each.
// Overlapping boxes: the smallest overlap of their projections on the 15 candidate axes.
double BoxBoxSeparation(const OrientedBox& a, const OrientedBox& b) {
    std::vector<dvec3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(a.axes[i]);
        axes.push_back(b.axes[i]);
        for (int j = 0; j < 3; ++j) {
            const dvec3 n = glm::cross(dvec3(a.axes[i]), dvec3(b.axes[j]));
            if (glm::length(n) > 1e-9) axes.push_back(glm::normalize(n));
        }
    }
    const auto ca = Corners(a), cb = Corners(b);
    double minOverlap = std::numeric_limits<double>::max();
    for (const dvec3& n : axes) {
        double loA = 1e30, hiA = -1e30, loB = 1e30, hiB = -1e30;
        for (const dvec3& p : ca) loA = std::min(loA, glm::dot(p, n)), hiA = std::max(hiA, glm::dot(p, n));
        for (const dvec3& p : cb) loB = std::min(loB, glm::dot(p, n)), hiB = std::max(hiB, glm::dot(p, n));
        minOverlap = std::min(minOverlap, std::min(hiA - loB, hiB - loA));
    }
    if (minOverlap >= 0) return -minOverlap;

    double best = std::numeric_limits<double>::max();
    for (const dvec3& p : ca) best = std::min(best, BoxSignedDistance(b, p));
    for (const dvec3& p : cb) best = std::min(best, BoxSignedDistance(a, p));
    for (const auto& [p, q] : Edges(a))
        for (const auto& [r, s] : Edges(b)) best = std::min(best, SegmentSegmentDistance(p, q, r, s));
    return best;
}

std::pair<dvec3, dvec3> CoreSegment(const WorldShape& s) {
    if (const auto* sphere = std::get_if<Sphere>(&s)) return {sphere->center, sphere->center};
    const auto& c = std::get<Capsule>(s);
    return {c.a, c.b};
}

double Radius(const WorldShape& s) {
    return std::holds_alternative<Sphere>(s) ? std::get<Sphere>(s).radius : std::get<Capsule>(s).radius;
}

// Exact while the shapes are apart; once a segment enters the box it only promises a value below -radius.
double Separation(const WorldShape& a, const WorldShape& b) {
    const auto* boxA = std::get_if<OrientedBox>(&a);
    const auto* boxB = std::get_if<OrientedBox>(&b);
    if (boxA && boxB) return BoxBoxSeparation(*boxA, *boxB);
    if (boxB) return Separation(b, a);
    const auto [p, q] = CoreSegment(b);
    if (boxA) {
        // Copies into the lambda: clang 14 cannot capture a structured binding.
        return MinimizeConvex(
                   [&, p = p, q = q](double t) { return BoxSignedDistance(*boxA, p + (q - p) * t); }, 0, 1) -
               Radius(b);
    }
    const auto [r, s] = CoreSegment(a);
    return SegmentSegmentDistance(p, q, r, s) - Radius(a) - Radius(b);
}

// --- The same shapes in Bullet.

class BulletScene {
public:
    ~BulletScene() { Clear(); }

    void Clear() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
        objects_.clear();
        shapes_.clear();
    }

    // Built from the authored shape and pose, not from our posed shape.
    btCollisionObject* Add(const LocalShape& local, const Pose& pose) {
        std::unique_ptr<btCollisionShape> shape = test::MakeBulletShape(local, pose, kBoxMargin);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(test::BulletTransform(local, pose));
        world_.addCollisionObject(object.get());
        shapes_.push_back(std::move(shape));
        objects_.push_back(std::move(object));
        return objects_.back().get();
    }

    bool Overlap(btCollisionObject* a, btCollisionObject* b) {
        struct Deepest : btCollisionWorld::ContactResultCallback {
            btScalar distance = std::numeric_limits<btScalar>::max();
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                distance = std::min(distance, cp.getDistance());
                return 0;
            }
        } result;
        world_.contactPairTest(a, b, result);
        return result.distance <= 0;
    }

    std::optional<float> Ray(const glm::vec3& from, const glm::vec3& to) {
        btCollisionWorld::ClosestRayResultCallback result(test::ToBullet(from), test::ToBullet(to));
        // The default sub-simplex cast is off by up to a few hundredths on boxes.
        result.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world_.rayTest(test::ToBullet(from), test::ToBullet(to), result);
        if (!result.hasHit()) return std::nullopt;
        return result.m_closestHitFraction * glm::length(to - from);
    }

private:
    test::BulletWorld bullet_;
    btCollisionWorld& world_ = bullet_.world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

const char* Name(ShapeType t) {
    return t == ShapeType::Box ? "box" : t == ShapeType::Sphere ? "sphere" : "capsule";
}

TEST(BulletReference, OverlapAgreesOnRandomPosedPairs) {
    const std::pair<ShapeType, ShapeType> kinds[] = {
        {ShapeType::Box, ShapeType::Box},        {ShapeType::Box, ShapeType::Sphere},
        {ShapeType::Box, ShapeType::Capsule},    {ShapeType::Sphere, ShapeType::Sphere},
        {ShapeType::Sphere, ShapeType::Capsule}, {ShapeType::Capsule, ShapeType::Capsule},
    };
    std::mt19937 rng(7);
    BulletScene bullet;
    for (const auto& [typeA, typeB] : kinds) {
        SCOPED_TRACE(std::string(Name(typeA)) + " vs " + Name(typeB));
        int overlapping = 0, apart = 0, skipped = 0;
        for (int i = 0; i < 1000; ++i) {
            const LocalShape la = test::RandomLocalShape(rng, typeA), lb = test::RandomLocalShape(rng, typeB);
            const Pose pa = test::RandomPose(rng, 1.0f), pb = test::RandomPose(rng, 1.0f);
            const WorldShape a = PoseShape(la, pa), b = PoseShape(lb, pb);
            const double separation = Separation(a, b);
            if (std::abs(separation) < kTouching) {
                ++skipped;
                continue;
            }
            bullet.Clear();
            const bool theirs = bullet.Overlap(bullet.Add(la, pa), bullet.Add(lb, pb));
            const bool ours = Overlap(a, b);
            EXPECT_EQ(ours, separation < 0) << "case " << i << " separation " << separation;
            EXPECT_EQ(ours, theirs) << "case " << i << " separation " << separation;
            EXPECT_EQ(ours, Overlap(b, a)) << "case " << i;
            (ours ? overlapping : apart)++;
        }
        // The mix must really test both answers.
        EXPECT_GT(overlapping, 200);
        EXPECT_GT(apart, 200);
        EXPECT_LT(skipped, 20);
    }
}

TEST(BulletReference, RayHitsAgreeOnRandomPosedShapes) {
    std::mt19937 rng(11);
    BulletScene bullet;
    for (const ShapeType type : {ShapeType::Box, ShapeType::Sphere, ShapeType::Capsule}) {
        SCOPED_TRACE(Name(type));
        int hits = 0, misses = 0, skipped = 0;
        for (int i = 0; i < 1000; ++i) {
            const LocalShape local = test::RandomLocalShape(rng, type);
            const Pose pose = test::RandomPose(rng, 0.3f);
            const WorldShape shape = PoseShape(local, pose);
            glm::vec3 origin;
            do {
                origin = {test::Uniform(rng, -3, 3), test::Uniform(rng, -3, 3), test::Uniform(rng, -3, 3)};
            } while (SignedDistance(shape, origin) < kTouching);
            // Aim near the shape so about half the rays hit.
            const glm::vec3 target =
                pose.position +
                glm::vec3(test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1), test::Uniform(rng, -1, 1));
            const glm::vec3 dir = glm::normalize(target - origin);
            const float length = test::Uniform(rng, 1.0f, 6.0f);
            const dvec3 o(origin), d(dir);
            const double graze =
                MinimizeConvex([&](double t) { return SignedDistance(shape, o + d * t); }, 0, length);
            if (std::abs(graze) < kTouching ||
                std::abs(SignedDistance(shape, o + d * double(length))) < kTouching) {
                ++skipped;
                continue;
            }
            bullet.Clear();
            bullet.Add(local, pose);
            const auto theirs = bullet.Ray(origin, origin + dir * length);
            const auto ours = Raycast(shape, origin, dir, length);
            ASSERT_EQ(ours.has_value(), theirs.has_value()) << "case " << i << " graze " << graze;
            ASSERT_EQ(ours.has_value(), graze < 0) << "case " << i;
            if (!ours) {
                ++misses;
                continue;
            }
            ++hits;
            // Bullet's GJK cast stops within a few thousandths of the surface; ours must be on it, where
            // the ray enters.
            EXPECT_NEAR(ours->distance, *theirs, 1e-2) << "case " << i;
            EXPECT_NEAR(glm::length(ours->point - (origin + dir * ours->distance)), 0, 1e-5);
            EXPECT_NEAR(SignedDistance(shape, ours->point), 0, 1e-4) << "case " << i;
            EXPECT_GT(SignedDistance(shape, o + d * (ours->distance - 1e-3)), 0) << "case " << i;
        }
        EXPECT_GT(hits, 150);
        EXPECT_GT(misses, 150);
        EXPECT_LT(skipped, 50);
    }
}

} // namespace
} // namespace engine
