// One frame of a runner's physics: colliders strewn along a track, a few of them moving each frame, new
// overlapping pairs found, 1,000 ray casts. Our CollisionWorld against Bullet's btCollisionWorld with a
// btDbvtBroadphase on the same shapes and motion. The last line printed is Bullet's time per frame over
// ours at 10,000 colliders.
#include "engine/physics/CollisionWorld.hpp"
#include "engine/physics/WorldShape.hpp"
#include "tests/engine/physics/BulletSetup.hpp"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::LocalShape;
using engine::Pose;
using engine::ShapeType;

constexpr int kRaysPerFrame = 1000;
constexpr int kRaySets = 16;
constexpr float kRayLength = 10.0f;
constexpr float kTrackWidth = 8.0f;

struct Ray {
    glm::vec3 origin, direction;
};

// Half the rays look ahead down the track, as the game's do; half go any way.
struct Scene {
    std::vector<LocalShape> shapes;
    std::vector<Pose> poses;
    std::vector<int> movers;
    std::vector<float> phases;
    std::vector<Ray> rays;
    float length = 0.0f;

    explicit Scene(int count) {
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
            shapes.push_back(s);
            const glm::quat rotation = glm::angleAxis(
                uniform(0, 6.28f), glm::normalize(glm::vec3(uniform(-1, 1), 1, uniform(-1, 1))));
            poses.push_back({{uniform(-0.5f, 0.5f) * kTrackWidth, uniform(0, 1.5f), uniform(0, length)},
                             rotation,
                             glm::vec3(uniform(0.7f, 1.5f), uniform(0.7f, 1.5f), uniform(0.7f, 1.5f))});
            if (i % 50 == 0) {
                movers.push_back(i);
                phases.push_back(uniform(0, 6.28f));
            }
        }
        for (int i = 0; i < kRaysPerFrame * kRaySets; ++i) {
            const glm::vec3 origin(uniform(-0.5f, 0.5f) * kTrackWidth, uniform(0.5f, 3), uniform(0, length));
            const glm::vec3 dir = i % 2 ? glm::vec3(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.1f), 1)
                                        : glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            rays.push_back({origin, glm::normalize(dir)});
        }
    }

    // Movers run down the track, weaving and spinning, and wrap round at its end.
    Pose MoverPose(int mover, int frame) const {
        Pose p = poses[movers[mover]];
        const float phase = phases[mover];
        p.position.z = std::fmod(p.position.z + 0.15f * frame, length);
        p.position.x = std::sin(phase + 0.05f * frame) * 0.4f * kTrackWidth;
        p.rotation = glm::angleAxis(phase + 0.1f * frame, glm::vec3(0, 1, 0)) * p.rotation;
        return p;
    }
};

class OurFrame {
public:
    explicit OurFrame(const Scene& scene) : scene_(scene) {
        for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
            const bool moves = i % 50 == 0;
            ids_.push_back(world_.Add(engine::PoseShape(scene.shapes[i], scene.poses[i]),
                                      {static_cast<int>(i % 4), true, moves, true}, i));
        }
    }

    void Step(int frame) {
        for (std::size_t m = 0; m < scene_.movers.size(); ++m) {
            const int i = scene_.movers[m];
            world_.SetShape(ids_[i], engine::PoseShape(scene_.shapes[i], scene_.MoverPose(int(m), frame)));
        }
        newPairs_ += world_.FindNewPairs().size();
        const Ray* rays = &scene_.rays[(frame % kRaySets) * kRaysPerFrame];
        for (int r = 0; r < kRaysPerFrame; ++r) {
            if (world_.Raycast(rays[r].origin, rays[r].direction, kRayLength)) ++hits_;
        }
    }

    double hits_ = 0, newPairs_ = 0;
    int Overlapping() const { return world_.PairCount(); }

private:
    const Scene& scene_;
    engine::CollisionWorld world_;
    std::vector<engine::CollisionWorld::ProxyId> ids_;
};

// The same shapes posed by the same rules. Still colliders are static and asleep, so Bullet neither
// refreshes their boxes nor pairs them with each other; movers never deactivate.
class BulletFrame {
public:
    explicit BulletFrame(const Scene& scene) : scene_(scene) {
        world_.setForceUpdateAllAabbs(false);
        for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
            std::unique_ptr<btCollisionShape> shape =
                engine::test::MakeBulletShape(scene.shapes[i], scene.poses[i], 0.0f);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(engine::test::BulletTransform(scene.shapes[i], scene.poses[i]));
            const bool moves = i % 50 == 0;
            if (moves) {
                object->setActivationState(DISABLE_DEACTIVATION);
                world_.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
            } else {
                object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                object->setActivationState(ISLAND_SLEEPING);
                world_.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            }
            shapes_.push_back(std::move(shape));
            objects_.push_back(std::move(object));
        }
    }

    ~BulletFrame() {
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    void Step(int frame) {
        for (std::size_t m = 0; m < scene_.movers.size(); ++m) {
            const int i = scene_.movers[m];
            objects_[i]->setWorldTransform(
                engine::test::BulletTransform(scene_.shapes[i], scene_.MoverPose(int(m), frame)));
        }
        world_.performDiscreteCollisionDetection();
        overlapping_ = 0;
        for (int k = 0; k < dispatcher_.getNumManifolds(); ++k) {
            const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(k);
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                if (manifold->getContactPoint(c).getDistance() <= 0) {
                    ++overlapping_;
                    break;
                }
            }
        }
        const Ray* rays = &scene_.rays[(frame % kRaySets) * kRaysPerFrame];
        for (int r = 0; r < kRaysPerFrame; ++r) {
            const btVector3 from = engine::test::ToBullet(rays[r].origin),
                            to = engine::test::ToBullet(rays[r].origin + rays[r].direction * kRayLength);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            world_.rayTest(from, to, result);
            if (result.hasHit()) ++hits_;
        }
    }

    double hits_ = 0;
    int Overlapping() const { return overlapping_; }

private:
    const Scene& scene_;
    engine::test::BulletWorld bullet_;
    btCollisionWorld& world_ = bullet_.world;
    btCollisionDispatcher& dispatcher_ = bullet_.dispatcher;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    int overlapping_ = 0;
};

template <class Frame> void RunFrames(benchmark::State& state) {
    const Scene scene(static_cast<int>(state.range(0)));
    Frame frame(scene);
    int n = 0;
    // The first frame pairs everything at once; time the steady state after it.
    frame.Step(n++);
    const double hitsBefore = frame.hits_;
    for (auto _ : state) frame.Step(n++);
    const double frames = double(state.iterations());
    state.counters["ray_hits"] = (frame.hits_ - hitsBefore) / frames;
    state.counters["overlapping"] = frame.Overlapping();
    state.counters["movers"] = double(scene.movers.size());
}

void BM_Ours(benchmark::State& state) {
    RunFrames<OurFrame>(state);
}
void BM_Bullet(benchmark::State& state) {
    RunFrames<BulletFrame>(state);
}

BENCHMARK(BM_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bullet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per frame as the console shows it.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            auto& [sum, count] = times[run.benchmark_name()];
            sum += run.GetAdjustedRealTime();
            ++count;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Mean(const std::string& name) const {
        const auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second.first / it->second.second;
    }
    std::map<std::string, std::pair<double, int>> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::fflush(stdout);
    for (const int n : {1000, 10000}) {
        const std::string arg = "/" + std::to_string(n);
        const double ours = collector.Mean("BM_Ours" + arg), bullet = collector.Mean("BM_Bullet" + arg);
        if (ours > 0 && bullet > 0)
            std::printf("%d colliders: ours %.1f us/frame, Bullet %.1f us/frame\n", n, ours, bullet);
    }
    const double ours = collector.Mean("BM_Ours/10000"), bullet = collector.Mean("BM_Bullet/10000");
    if (ours <= 0 || bullet <= 0) {
        std::fprintf(stderr, "both 10000-collider runs are needed for the speedup\n");
        return 1;
    }
    std::printf("physics_vs_bullet_speedup: %.2f\n", bullet / ours);
    return 0;
}
