// One frame of a runner's physics, in two shapes. Strewn: colliders strewn along a track, one in fifty moving
// each frame, the overlapping pairs found, 1,000 ray casts. Game: the game's own frame, a long snake of
// sphere triggers on bodies running down a weaving track together, about 150 still colliders (ground
// pieces, solid obstacles, trigger gates) and one downward ray per part that skips triggers, as a shadow's
// does. Three sides step the same frames on their own copy of the world:
//   ours       CollisionWorld (its two trees, one for what moves and one built over what has stayed put
//              a while, its incremental pairs, the exact tests of ShapeQueries);
//   Bullet     btCollisionWorld on a btDbvtBroadphase, as is: Bullet's broadphase, its contact manifolds
//              and its ray test;
//   same work  Bullet's btDbvtBroadphase feeding our exact tests: its pairs each tested with Overlap, its
//              ray candidates each cast with our Raycast.
// Bullet's broadphase, too, moves what stays put into a tree of its own (after two frames; ours after 32):
// every side has done so within the compared frames. Before any timing the three answer the same frames and
// are compared frame by frame: the set of overlapping pairs, and for each ray whether it hits, what and how
// far. A ray that starts inside a shape is counted the same way on every side: the scene starts none inside a
// still shape, and the few that start inside a moving one are counted apart and left out of the comparison,
// since from there Bullet's GJK cast (the one that agrees with exact tests; its default lands tenths off on
// boxes) may hit the shape at 0 or see past it, where ours and the same-work side hit it at 0. Then the sides
// are timed in alternating blocks of identical frames, the order of the sides turning each round, each
// frame's pair phase (moving the movers, finding the pairs) and ray phase timed apart, in the thread's
// processor time. Each round gives the ratio of a side's block to ours; the lines give the median ratio over
// the rounds and its spread (the middle half and the whole range). The last lines are the speedups at
// 10,000 strewn colliders and with a snake of 2,000 parts.
#include "bench/RunAll.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/physics/ShapeQueries.hpp"
#include "engine/physics/WorldShape.hpp"
#include "tests/engine/physics/BulletSetup.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using engine::LocalShape;
using engine::Pose;
using engine::ShapeType;
using engine::WorldShape;

constexpr int kRaysPerFrame = 1000;
constexpr int kRaySets = 16;
constexpr float kRayLength = 10.0f;
constexpr float kTrackWidth = 8.0f;
constexpr int kComparedFrames = 64;
constexpr int kRounds = 31;
constexpr int kFramesPerBlock = 8;
// Bullet's GJK needs boxes with a margin to cast rays on them; this one, as in the reference tests, rounds
// their edges well inside the tolerance below (with none, it misses one box in eight).
constexpr float kBulletBoxMargin = 3e-4f;
// Bullet's contact points and GJK ray casts are computed to about this; our tests are exact to float.
constexpr float kDistanceTolerance = 2e-3f;

struct Ray {
    glm::vec3 origin, direction;
};

struct Role {
    int layer = 0;
    bool trigger = false, body = false;
};

enum class Shape { Strewn, Game };

struct Scene {
    std::vector<LocalShape> shapes;
    std::vector<Pose> poses;
    std::vector<Role> roles;
    std::vector<char> moves; // by collider
    std::vector<int> movers;
    std::vector<float> phases;
    std::vector<Ray> rays;
    int raysPerFrame = kRaysPerFrame, raySets = kRaySets;
    float rayLength = kRayLength;
    bool raysSeeTriggers = true;
    float length = 0.0f;
    Shape shape;

    Scene(Shape kind, int count) : shape(kind) {
        if (kind == Shape::Strewn)
            Strew(count);
        else
            Snake(count);
    }

    bool Moves(std::size_t i) const { return moves[i] != 0; }

    Pose MoverPose(int mover, int frame) const {
        return shape == Shape::Strewn ? StrewnPose(mover, frame) : PartPose(mover, frame);
    }

    const Ray* FrameRays(int frame) const { return &rays[std::size_t(frame % raySets * raysPerFrame)]; }

private:
    void Add(const LocalShape& s, const Pose& pose, Role role, bool moving) {
        shapes.push_back(s);
        poses.push_back(pose);
        roles.push_back(role);
        moves.push_back(moving);
        if (moving) movers.push_back(int(shapes.size() - 1));
    }

    // Half the rays look ahead down the track, as the game's do; half go any way.
    void Strew(int count) {
        std::mt19937 rng(1234);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        length = count * 0.4f;
        for (int i = 0; i < count; ++i) {
            LocalShape s;
            s.type = static_cast<ShapeType>(i % 3);
            s.size = {uniform(0.3f, 1.2f), uniform(0.3f, 1.2f), uniform(0.3f, 1.2f)};
            s.radius = uniform(0.15f, 0.6f);
            s.height = uniform(0.5f, 2.0f);
            s.axis = i % 7 % 3;
            const glm::quat rotation = glm::angleAxis(
                uniform(0, 6.28f), glm::normalize(glm::vec3(uniform(-1, 1), 1, uniform(-1, 1))));
            const Pose pose{{uniform(-0.5f, 0.5f) * kTrackWidth, uniform(0, 1.5f), uniform(0, length)},
                            rotation,
                            glm::vec3(uniform(0.7f, 1.5f), uniform(0.7f, 1.5f), uniform(0.7f, 1.5f))};
            const bool moving = i % 50 == 0;
            Add(s, pose, {i % 4, true, moving}, moving);
            if (moving) phases.push_back(uniform(0, 6.28f));
        }
        // No ray starts inside a still shape; the few in a moving one are left out of the comparison.
        engine::CollisionWorld still;
        for (int i = 0; i < count; ++i)
            if (!Moves(i)) still.Add(engine::PoseShape(shapes[i], poses[i]), {}, 0);
        for (int i = 0; i < kRaysPerFrame * kRaySets; ++i) {
            glm::vec3 origin;
            do origin = {uniform(-0.5f, 0.5f) * kTrackWidth, uniform(0.5f, 3), uniform(0, length)};
            while (still.Raycast(origin, glm::vec3(0, 0, 1), 0.0f));
            const glm::vec3 dir = i % 2 ? glm::vec3(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.1f), 1)
                                        : glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            rays.push_back({origin, glm::normalize(dir)});
        }
    }

    // Movers run down the track, weaving and spinning, and wrap round at its end.
    Pose StrewnPose(int mover, int frame) const {
        Pose p = poses[std::size_t(movers[std::size_t(mover)])];
        const float phase = phases[std::size_t(mover)];
        p.position.z = std::fmod(p.position.z + 0.15f * frame, length);
        p.position.x = std::sin(phase + 0.05f * frame) * 0.4f * kTrackWidth;
        p.rotation = glm::angleAxis(phase + 0.1f * frame, glm::vec3(0, 1, 0)) * p.rotation;
        return p;
    }

    // The game's segment: a sphere of radius 0.5 at scale 0.9, kSpacing behind the one before along the
    // head's weaving path; the head runs kSpeed a frame.
    static constexpr float kSpacing = 0.8f, kSpeed = 0.15f, kPartScale = 0.9f;
    static glm::vec3 PathAt(float s) { return {2.5f * std::sin(0.2f * s), 0.5f, s}; }

    void Snake(int parts) {
        std::mt19937 rng(4321);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        // The track reaches from behind the tail to past where the head gets to.
        const float back = -kSpacing * float(parts) - 20.0f, front = 100.0f;
        length = front - back;
        constexpr int kStill = 150;
        const int pieces = int(std::ceil(length / 40.0f));
        LocalShape ground;
        ground.type = ShapeType::Box;
        ground.size = {12.0f, 1.0f, 40.0f};
        for (int k = 0; k < pieces; ++k)
            Add(ground, {{0, -0.5f, back + 20.0f + 40.0f * float(k)}, glm::quat(1, 0, 0, 0), glm::vec3(1)},
                {}, false);
        // Obstacles lower than the rays' starts (they start just above each part), and taller gates.
        for (int k = pieces; k < kStill; ++k) {
            LocalShape s;
            const bool gate = k % 3 == 0;
            s.type = gate ? ShapeType::Box : static_cast<ShapeType>(k % 2 ? 0 : 2);
            s.size = gate ? glm::vec3(3.0f, 2.5f, 0.3f)
                          : glm::vec3(uniform(0.4f, 1.2f), 0.8f, uniform(0.4f, 1.2f));
            s.radius = 0.35f;
            s.height = 1.4f;
            s.axis = 0;
            const glm::vec3 at(uniform(-4, 4), gate ? 1.25f : 0.4f, uniform(back, front));
            Add(s, {at, glm::angleAxis(uniform(-0.5f, 0.5f), glm::vec3(0, 1, 0)), glm::vec3(1)},
                {2, gate, false}, false);
        }
        LocalShape part;
        part.type = ShapeType::Sphere;
        part.radius = 0.5f;
        for (int i = 0; i < parts; ++i) Add(part, PartPose(i, 0), {10, true, true}, true);
        raysPerFrame = parts;
        raySets = kComparedFrames + kRounds * kFramesPerBlock;
        rayLength = 30.0f;
        raysSeeTriggers = false;
        for (int frame = 0; frame < raySets; ++frame)
            for (int i = 0; i < parts; ++i) {
                const glm::vec3 at = PartPose(i, frame).position;
                rays.push_back({at + glm::vec3(0, 0.5f * kPartScale + 0.05f, 0), glm::vec3(0, -1, 0)});
            }
    }

    static Pose PartPose(int part, int frame) {
        const float s = kSpeed * float(frame) - kSpacing * float(part);
        const glm::vec3 ahead = PathAt(s + 0.1f) - PathAt(s - 0.1f);
        return {PathAt(s), glm::angleAxis(std::atan2(ahead.x, ahead.z), glm::vec3(0, 1, 0)),
                glm::vec3(kPartScale)};
    }
};

// What a side answers for a frame. Pairs are collider indices, lower first; a ray's hit is the collider
// it enters first (-1: none) and how far along.
struct RayAnswer {
    int collider = -1;
    float distance = 0.0f;
};
using PairList = std::vector<std::pair<int, int>>;

PairList Sorted(PairList pairs) {
    for (auto& [a, b] : pairs)
        if (a > b) std::swap(a, b);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

class OurSide {
public:
    explicit OurSide(const Scene& scene) : scene_(scene) {
        for (std::size_t i = 0; i < scene.shapes.size(); ++i)
            ids_.push_back(
                world_.Add(engine::PoseShape(scene.shapes[i], scene.poses[i]),
                           {scene.roles[i].layer, scene.roles[i].trigger, scene.roles[i].body, true}, i));
    }

    void StepPairs(int frame) {
        for (std::size_t m = 0; m < scene_.movers.size(); ++m) {
            const int i = scene_.movers[m];
            world_.SetShape(ids_[i], engine::PoseShape(scene_.shapes[i], scene_.MoverPose(int(m), frame)));
        }
        const std::vector<engine::CollisionWorld::Pair> found = world_.FindNewPairs();
        newPairs_ += long(found.size());
        if (!tracking_) return;
        // Every pair is new once: the list holds them all, less those that have ended.
        for (const auto& p : found) current_.push_back({int(p.userDataA), int(p.userDataB)});
        std::erase_if(current_,
                      [&](const auto& p) { return !world_.IsOverlapping(ids_[p.first], ids_[p.second]); });
    }

    void CastRays(int frame, std::vector<RayAnswer>* out) {
        const Ray* rays = scene_.FrameRays(frame);
        for (int r = 0; r < scene_.raysPerFrame; ++r) {
            const auto hit = world_.Raycast(rays[r].origin, rays[r].direction, scene_.rayLength,
                                            {.triggers = scene_.raysSeeTriggers});
            if (hit) ++hits_;
            if (out) out->push_back(hit ? RayAnswer{int(hit->userData), hit->distance} : RayAnswer{});
        }
    }

    // The pairs overlapping now, while tracking: from the first frame until the timing starts.
    PairList Overlapping() const { return Sorted(current_); }
    void StopTracking() { tracking_ = false; }

    long hits_ = 0, newPairs_ = 0;

private:
    const Scene& scene_;
    engine::CollisionWorld world_;
    std::vector<engine::CollisionWorld::ProxyId> ids_;
    bool tracking_ = true;
    PairList current_;
};

// Bullet's closest hit, skipping triggers unless asked to see them.
struct ClosestSeen : btCollisionWorld::ClosestRayResultCallback {
    ClosestSeen(const btVector3& from, const btVector3& to, bool seeTriggers)
        : ClosestRayResultCallback(from, to), seeTriggers_(seeTriggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!seeTriggers_ && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    bool seeTriggers_;
};

// Still colliders are static and asleep, so Bullet neither refreshes their boxes nor pairs them with each
// other; movers never deactivate.
class BulletSide {
public:
    explicit BulletSide(const Scene& scene) : scene_(scene) {
        world_.setForceUpdateAllAabbs(false);
        for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
            std::unique_ptr<btCollisionShape> shape =
                engine::test::MakeBulletShape(scene.shapes[i], scene.poses[i], kBulletBoxMargin);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(engine::test::BulletTransform(scene.shapes[i], scene.poses[i]));
            object->setUserIndex(static_cast<int>(i));
            // Bullet's mark of a trigger: it takes part in pairs and contacts, and these rays skip it.
            if (scene.roles[i].trigger)
                object->setCollisionFlags(object->getCollisionFlags() |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
            if (scene.Moves(i)) {
                object->setActivationState(DISABLE_DEACTIVATION);
                world_.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
            } else {
                object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                object->setActivationState(ISLAND_SLEEPING);
                world_.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            }
            shapes_.push_back(std::move(shape));
            objects_.push_back(std::move(object));
        }
    }

    ~BulletSide() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    void StepPairs(int frame) {
        for (std::size_t m = 0; m < scene_.movers.size(); ++m) {
            const int i = scene_.movers[m];
            objects_[i]->setWorldTransform(
                engine::test::BulletTransform(scene_.shapes[i], scene_.MoverPose(int(m), frame)));
        }
        world_.performDiscreteCollisionDetection();
        overlapping_ = 0;
        for (int k = 0; k < dispatcher_.getNumManifolds(); ++k)
            if (Touching(*dispatcher_.getManifoldByIndexInternal(k))) ++overlapping_;
    }

    void CastRays(int frame, std::vector<RayAnswer>* out) {
        const Ray* rays = scene_.FrameRays(frame);
        const float length = scene_.rayLength;
        for (int r = 0; r < scene_.raysPerFrame; ++r) {
            const btVector3 from = engine::test::ToBullet(rays[r].origin),
                            to = engine::test::ToBullet(rays[r].origin + rays[r].direction * length);
            ClosestSeen result(from, to, scene_.raysSeeTriggers);
            // Bullet's default sub-simplex cast lands tenths off on boxes: its answers would not be ours.
            result.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world_.rayTest(from, to, result);
            if (result.hasHit()) ++hits_;
            if (out)
                out->push_back(result.hasHit() ? RayAnswer{result.m_collisionObject->getUserIndex(),
                                                           result.m_closestHitFraction * length}
                                               : RayAnswer{});
        }
    }

    // Pairs whose manifold holds a point at or inside contact.
    PairList Overlapping() const {
        PairList pairs;
        for (int k = 0; k < dispatcher_.getNumManifolds(); ++k) {
            const btPersistentManifold& m = *dispatcher_.getManifoldByIndexInternal(k);
            if (Touching(m)) pairs.push_back({m.getBody0()->getUserIndex(), m.getBody1()->getUserIndex()});
        }
        return Sorted(std::move(pairs));
    }

    // The deepest point of the pair's manifold (positive: apart), or nothing when Bullet holds none.
    std::optional<float> Separation(int a, int b) const {
        for (int k = 0; k < dispatcher_.getNumManifolds(); ++k) {
            const btPersistentManifold& m = *dispatcher_.getManifoldByIndexInternal(k);
            const int x = m.getBody0()->getUserIndex(), y = m.getBody1()->getUserIndex();
            if (std::minmax(x, y) != std::minmax(a, b) || m.getNumContacts() == 0) continue;
            float deepest = m.getContactPoint(0).getDistance();
            for (int c = 1; c < m.getNumContacts(); ++c)
                deepest = std::min(deepest, m.getContactPoint(c).getDistance());
            return deepest;
        }
        return std::nullopt;
    }

    long hits_ = 0;
    int overlapping_ = 0;

private:
    static bool Touching(const btPersistentManifold& manifold) {
        for (int c = 0; c < manifold.getNumContacts(); ++c)
            if (manifold.getContactPoint(c).getDistance() <= 0) return true;
        return false;
    }

    const Scene& scene_;
    engine::test::BulletWorld bullet_;
    btCollisionWorld& world_ = bullet_.world;
    btCollisionDispatcher& dispatcher_ = bullet_.dispatcher;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// Bullet's broadphase alone, with the same filters as BulletSide, and our world shapes and exact tests.
class SameWorkSide {
public:
    explicit SameWorkSide(const Scene& scene) : scene_(scene) {
        for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
            shapes_.push_back(engine::PoseShape(scene.shapes[i], scene.poses[i]));
            const engine::Aabb box = engine::ComputeAabb(shapes_.back());
            const bool moves = scene.Moves(i);
            proxies_.push_back(broadphase_.createProxy(
                engine::test::ToBullet(box.min), engine::test::ToBullet(box.max), SPHERE_SHAPE_PROXYTYPE,
                reinterpret_cast<void*>(static_cast<std::intptr_t>(i)),
                moves ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter,
                moves ? btBroadphaseProxy::AllFilter
                      : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter,
                &dispatcher_));
        }
    }

    ~SameWorkSide() {
        for (btBroadphaseProxy* p : proxies_) broadphase_.destroyProxy(p, &dispatcher_);
    }

    void StepPairs(int frame) {
        for (std::size_t m = 0; m < scene_.movers.size(); ++m) {
            const int i = scene_.movers[m];
            shapes_[i] = engine::PoseShape(scene_.shapes[i], scene_.MoverPose(int(m), frame));
            const engine::Aabb box = engine::ComputeAabb(shapes_[i]);
            broadphase_.setAabb(proxies_[i], engine::test::ToBullet(box.min), engine::test::ToBullet(box.max),
                                &dispatcher_);
        }
        broadphase_.calculateOverlappingPairs(&dispatcher_);
        overlapping_.clear();
        btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
        for (int k = 0; k < pairs.size(); ++k) {
            const int a = Index(pairs[k].m_pProxy0), b = Index(pairs[k].m_pProxy1);
            if (engine::Overlap(shapes_[a], shapes_[b])) overlapping_.push_back({a, b});
        }
    }

    void CastRays(int frame, std::vector<RayAnswer>* out) {
        const Ray* rays = scene_.FrameRays(frame);
        for (int r = 0; r < scene_.raysPerFrame; ++r) {
            NearestHit nearest(*this, rays[r]);
            broadphase_.rayTest(engine::test::ToBullet(rays[r].origin),
                                engine::test::ToBullet(rays[r].origin + rays[r].direction * scene_.rayLength),
                                nearest);
            if (nearest.best.collider >= 0) ++hits_;
            if (out) out->push_back(nearest.best);
        }
    }

    PairList Overlapping() const { return Sorted(overlapping_); }

    // Whether the ray's origin lies in a moving shape (the scene keeps them out of the others).
    bool StartsInside(const Ray& ray) const {
        for (const int i : scene_.movers)
            if (engine::Raycast(shapes_[i], ray.origin, ray.direction, 0.0f)) return true;
        return false;
    }

    long hits_ = 0;

private:
    static int Index(const btBroadphaseProxy* proxy) {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(proxy->m_clientObject));
    }

    // Each candidate the broadphase finds on the ray cast exactly, as CollisionWorld::Raycast does: the
    // shape holding the origin is hit at 0.
    struct NearestHit : btBroadphaseRayCallback {
        NearestHit(const SameWorkSide& side, const Ray& ray)
            : side_(side), origin_(ray.origin),
              // As CollisionWorld::Raycast makes it, to the last bit.
              unit_(ray.direction / std::sqrt(glm::dot(ray.direction, ray.direction))) {
            for (int k = 0; k < 3; ++k) {
                m_rayDirectionInverse[k] = unit_[k] == 0.0f ? BT_LARGE_FLOAT : 1.0f / unit_[k];
                m_signs[k] = m_rayDirectionInverse[k] < 0.0f;
            }
            m_lambda_max = side.scene_.rayLength;
        }
        bool process(const btBroadphaseProxy* proxy) override {
            const int i = Index(proxy);
            if (!side_.scene_.raysSeeTriggers && side_.scene_.roles[std::size_t(i)].trigger) return true;
            const WorldShape& shape = side_.shapes_[i];
            const float cutoff = best.collider >= 0 ? best.distance : side_.scene_.rayLength;
            const auto hit = engine::Raycast(shape, origin_, unit_, cutoff);
            if (!hit || (best.collider >= 0 && hit->distance >= best.distance)) return true;
            best = {i, hit->distance};
            return true;
        }
        const SameWorkSide& side_;
        const glm::vec3 origin_, unit_;
        RayAnswer best;
    };

    const Scene& scene_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    std::vector<WorldShape> shapes_;
    std::vector<btBroadphaseProxy*> proxies_;
    PairList overlapping_;
};

// --- The comparison ---

struct Disagreements {
    long frames = 0, pairs = 0, rays = 0, hits = 0;
    long pairsDiffering = 0;
    // Pair differences where Bullet's manifold lies within kDistanceTolerance of contact.
    long pairsAtTouching = 0;
    // Rays that hit only on our side, only on theirs, or other colliders; the same one further apart than
    // kDistanceTolerance, and the largest distance between two hits on the same collider.
    long oursAlone = 0, theirsAlone = 0, otherCollider = 0, raysOffInDistance = 0;
    // Rays from inside a shape, left out: from there Bullet's GJK cast hits the shape at 0 or sees past it.
    long raysFromInside = 0;
    float farthestApart = 0.0f;
    long RaysDiffering() const { return oursAlone + theirsAlone + otherCollider; }
    std::string firstDifference;
};

void Note(Disagreements& d, long& count, const std::string& what) {
    ++count;
    if (d.firstDifference.empty()) d.firstDifference = what;
}

// Our answers against the same-work side's (the same exact tests: identical) and Bullet's (within its
// tolerance, or a difference counted apart when it lies within it).
void CompareFrame(const Scene& scene, int frame, OurSide& ours, BulletSide& bullet, SameWorkSide& same,
                  Disagreements& vsSame, Disagreements& vsBullet) {
    ours.StepPairs(frame);
    bullet.StepPairs(frame);
    same.StepPairs(frame);
    const std::string at = "frame " + std::to_string(frame) + ": ";

    const PairList ourPairs = ours.Overlapping(), samePairs = same.Overlapping(),
                   bulletPairs = bullet.Overlapping();
    const auto missing = [](const PairList& from, const PairList& in) {
        PairList out;
        std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(out));
        return out;
    };
    const auto name = [](const std::pair<int, int>& p) {
        return std::to_string(p.first) + "-" + std::to_string(p.second);
    };
    for (Disagreements* d : {&vsSame, &vsBullet}) {
        ++d->frames;
        d->pairs += long(ourPairs.size());
    }
    for (const auto& p : missing(ourPairs, samePairs))
        Note(vsSame, vsSame.pairsDiffering, at + "ours holds pair " + name(p) + ", same work not");
    for (const auto& p : missing(samePairs, ourPairs))
        Note(vsSame, vsSame.pairsDiffering, at + "same work holds pair " + name(p) + ", ours not");
    // Bullet keeps a manifold for a pair near contact: a difference at touching is one where it is close.
    for (const auto& [from, in, holder] :
         {std::tuple{&ourPairs, &bulletPairs, "ours"}, std::tuple{&bulletPairs, &ourPairs, "Bullet"}})
        for (const auto& p : missing(*from, *in)) {
            const auto separation = bullet.Separation(p.first, p.second);
            if (separation && std::abs(*separation) <= kDistanceTolerance)
                ++vsBullet.pairsAtTouching;
            else
                Note(vsBullet, vsBullet.pairsDiffering, at + holder + " alone holds pair " + name(p));
        }

    std::vector<RayAnswer> ourRays, bulletRays, sameRays;
    const Ray* frameRays = scene.FrameRays(frame);
    ours.CastRays(frame, &ourRays);
    bullet.CastRays(frame, &bulletRays);
    same.CastRays(frame, &sameRays);
    for (int r = 0; r < scene.raysPerFrame; ++r) {
        const RayAnswer& o = ourRays[r];
        const bool startsInside = same.StartsInside(frameRays[r]);
        const std::string ray = at + "ray " + std::to_string(r) + ": ";
        for (auto [d, theirs, exact] :
             {std::tuple{&vsSame, &sameRays[r], true}, std::tuple{&vsBullet, &bulletRays[r], false}}) {
            ++d->rays;
            if (o.collider >= 0) ++d->hits;
            if (startsInside) {
                ++d->raysFromInside;
                continue;
            }
            if (o.collider < 0 && theirs->collider < 0) continue;
            if (o.collider >= 0 && theirs->collider >= 0) {
                const float off = std::abs(o.distance - theirs->distance);
                if (o.collider == theirs->collider) d->farthestApart = std::max(d->farthestApart, off);
                // Two shapes the ray meets at the same distance: either is the answer.
                if (off == 0.0f || (!exact && off <= kDistanceTolerance)) continue;
                if (!exact && o.collider == theirs->collider) {
                    ++d->raysOffInDistance;
                    continue;
                }
            }
            long& count = o.collider < 0         ? d->theirsAlone
                          : theirs->collider < 0 ? d->oursAlone
                                                 : d->otherCollider;
            Note(*d, count,
                 ray + "ours " + std::to_string(o.collider) + " at " + std::to_string(o.distance) +
                     ", the other " + std::to_string(theirs->collider) + " at " +
                     std::to_string(theirs->distance));
        }
    }
}

// --- The timing ---

// The thread's own processor time: a block the machine's other work preempts is not stretched by it.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

struct PhaseTimes {
    double pairs = 0, rays = 0;
    double Total() const { return pairs + rays; }
};

template <class Side> PhaseTimes TimeBlock(Side& side, int firstFrame) {
    PhaseTimes t;
    for (int f = firstFrame; f < firstFrame + kFramesPerBlock; ++f) {
        const double start = ThreadMicros();
        side.StepPairs(f);
        const double between = ThreadMicros();
        side.CastRays(f, nullptr);
        t.pairs += between - start;
        t.rays += ThreadMicros() - between;
    }
    return t;
}

struct Spread {
    double median = 0, lowQuartile = 0, highQuartile = 0, lowest = 0, highest = 0;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[static_cast<std::size_t>(q * double(values.size() - 1) + 0.5)];
    };
    return {at(0.5), at(0.25), at(0.75), values.front(), values.back()};
}

struct Result {
    Disagreements vsSame, vsBullet;
    // Per round: a side's block over ours, in all and by phase; and each side's time per frame.
    std::vector<double> bulletRatio, sameRatio, bulletPairRatio, samePairRatio, bulletRayRatio, sameRayRatio;
    std::vector<double> ourUs, bulletUs, sameUs, ourPairUs, ourRayUs, bulletPairUs, bulletRayUs, samePairUs,
        sameRayUs;
    long ourHits = 0, bulletHits = 0, sameHits = 0, frames = 0;
};

// By shape and count: colliders strewn, or parts of the snake.
std::map<std::pair<Shape, int>, Result> g_results;

void AlternatingBlocks(benchmark::State& state, Shape shape) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Scene scene(shape, count);
        OurSide ours(scene);
        BulletSide bullet(scene);
        SameWorkSide same(scene);
        Result result;
        int frame = 0;
        for (; frame < kComparedFrames; ++frame)
            CompareFrame(scene, frame, ours, bullet, same, result.vsSame, result.vsBullet);
        ours.StopTracking();
        const long oursBefore = ours.hits_, bulletBefore = bullet.hits_, sameBefore = same.hits_;
        for (int round = 0; round < kRounds; ++round, frame += kFramesPerBlock) {
            PhaseTimes o, b, s;
            // The order turns each round, so that no side always follows the same one.
            for (int k = 0; k < 3; ++k) {
                switch ((round + k) % 3) {
                case 0:
                    o = TimeBlock(ours, frame);
                    break;
                case 1:
                    b = TimeBlock(bullet, frame);
                    break;
                default:
                    s = TimeBlock(same, frame);
                    break;
                }
            }
            result.bulletRatio.push_back(b.Total() / o.Total());
            result.sameRatio.push_back(s.Total() / o.Total());
            result.bulletPairRatio.push_back(b.pairs / o.pairs);
            result.samePairRatio.push_back(s.pairs / o.pairs);
            result.bulletRayRatio.push_back(b.rays / o.rays);
            result.sameRayRatio.push_back(s.rays / o.rays);
            for (auto [list, value] : {std::pair{&result.ourUs, o.Total()},
                                       {&result.bulletUs, b.Total()},
                                       {&result.sameUs, s.Total()},
                                       {&result.ourPairUs, o.pairs},
                                       {&result.ourRayUs, o.rays},
                                       {&result.bulletPairUs, b.pairs},
                                       {&result.bulletRayUs, b.rays},
                                       {&result.samePairUs, s.pairs},
                                       {&result.sameRayUs, s.rays}})
                list->push_back(value / kFramesPerBlock);
        }
        result.frames = long(kRounds) * kFramesPerBlock;
        result.ourHits = ours.hits_ - oursBefore;
        result.bulletHits = bullet.hits_ - bulletBefore;
        result.sameHits = same.hits_ - sameBefore;
        state.counters["ours_us"] = SpreadOf(result.ourUs).median;
        state.counters["bullet_us"] = SpreadOf(result.bulletUs).median;
        state.counters["same_work_us"] = SpreadOf(result.sameUs).median;
        state.counters["overlapping"] = bullet.overlapping_;
        g_results[{shape, count}] = std::move(result);
    }
}

void BM_AlternatingBlocks(benchmark::State& state) {
    AlternatingBlocks(state, Shape::Strewn);
}
void BM_GameShape(benchmark::State& state) {
    AlternatingBlocks(state, Shape::Game);
}

BENCHMARK(BM_AlternatingBlocks)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameShape)->Arg(300)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string Label(Shape shape, int count) {
    return std::to_string(count) + (shape == Shape::Strewn ? " colliders" : " snake parts");
}

void PrintAgreement(const std::string& label, const char* name, const Disagreements& d) {
    std::printf(
        "%s, ours against %s over %ld frames: %ld pairs, %ld differ (%ld more at touching); "
        "%ld rays, %ld hits on ours; hit on ours alone %ld, on theirs alone %ld, on another collider %ld; "
        "same collider further than %g apart %ld (at most %.4f); from inside a shape, left out, %ld\n",
        label.c_str(), name, d.frames, d.pairs, d.pairsDiffering, d.pairsAtTouching, d.rays, d.hits,
        d.oursAlone, d.theirsAlone, d.otherCollider, kDistanceTolerance, d.raysOffInDistance, d.farthestApart,
        d.raysFromInside);
    if (!d.firstDifference.empty()) std::printf("  first difference: %s\n", d.firstDifference.c_str());
}

void PrintRatio(const char* what, const std::vector<double>& ratios) {
    const Spread s = SpreadOf(ratios);
    std::printf("  %s: median %.2f (middle half %.2f to %.2f, all %.2f to %.2f)\n", what, s.median,
                s.lowQuartile, s.highQuartile, s.lowest, s.highest);
}

} // namespace

int main(int argc, char** argv) {
    if (!bench::RunAll(argc, argv)) return 1;
    bool agree = true;
    for (const auto& [key, r] : g_results) {
        const std::string label = Label(key.first, key.second);
        PrintAgreement(label, "same work", r.vsSame);
        PrintAgreement(label, "Bullet", r.vsBullet);
        agree = agree && r.vsSame.pairsDiffering == 0 && r.vsSame.RaysDiffering() == 0 &&
                r.vsSame.farthestApart == 0;
        std::printf("%s, %d rounds of %d frames, us per frame (median): ours %.1f (pairs %.1f, rays "
                    "%.1f), Bullet %.1f (pairs %.1f, rays %.1f), same work %.1f (pairs %.1f, rays %.1f)\n",
                    label.c_str(), kRounds, kFramesPerBlock, SpreadOf(r.ourUs).median,
                    SpreadOf(r.ourPairUs).median, SpreadOf(r.ourRayUs).median, SpreadOf(r.bulletUs).median,
                    SpreadOf(r.bulletPairUs).median, SpreadOf(r.bulletRayUs).median,
                    SpreadOf(r.sameUs).median, SpreadOf(r.samePairUs).median, SpreadOf(r.sameRayUs).median);
        std::printf("  ray hits while timed: ours %ld, Bullet %ld, same work %ld\n", r.ourHits, r.bulletHits,
                    r.sameHits);
        PrintRatio("Bullet over ours", r.bulletRatio);
        PrintRatio("Bullet over ours, pair phase", r.bulletPairRatio);
        PrintRatio("Bullet over ours, ray phase", r.bulletRayRatio);
        PrintRatio("same work over ours", r.sameRatio);
        PrintRatio("same work over ours, pair phase", r.samePairRatio);
        PrintRatio("same work over ours, ray phase", r.sameRayRatio);
    }
    if (!agree) {
        std::fprintf(stderr, "ours and the same-work side disagree: the speedups would compare other work\n");
        return 1;
    }
    // Each figure from the run it needs, when the filter left it in.
    bool any = false;
    if (const auto found = g_results.find({Shape::Strewn, 10000}); found != g_results.end()) {
        std::printf("physics_vs_bullet_same_work_speedup: %.2f\n", SpreadOf(found->second.sameRatio).median);
        std::printf("physics_vs_bullet_speedup: %.2f\n", SpreadOf(found->second.bulletRatio).median);
        any = true;
    }
    if (const auto found = g_results.find({Shape::Game, 2000}); found != g_results.end()) {
        std::printf("physics_vs_bullet_game_shape_same_work_speedup: %.2f\n",
                    SpreadOf(found->second.sameRatio).median);
        std::printf("physics_vs_bullet_game_shape_speedup: %.2f\n",
                    SpreadOf(found->second.bulletRatio).median);
        any = true;
    }
    if (!any) {
        std::fprintf(stderr, "the 10000-collider or the 2000-part run is needed for the speedups\n");
        return 1;
    }
    return 0;
}
