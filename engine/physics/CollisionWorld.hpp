#pragma once
// World shapes in a broadphase, for ray casts and for finding the pairs that begin to overlap. The
// collider components own one and map proxies back through their user data.
#include "engine/physics/AabbTree.hpp"
#include "engine/physics/QueryFilter.hpp"
#include "engine/physics/RaycastHit.hpp"
#include "engine/physics/ShapeQueries.hpp"
#include "engine/physics/StaticTree.hpp"
#include "engine/physics/WorldShape.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>
#include <vector>

namespace engine {

struct ProxyFlags {
    int layer = 0; // 0 to 31
    bool trigger = false;
    // Belongs to an object whose colliders report contacts.
    bool body = false;
    // A disabled proxy is in no query and no pair.
    bool enabled = true;
    bool operator==(const ProxyFlags&) const = default;
};

class CollisionWorld {
public:
    using ProxyId = std::int32_t;

    // What a ray does with a shape that holds its origin.
    enum class RayFromInside {
        Hits,     // hits it at distance 0
        SeesPast, // sees past it, unless the origin lies on its surface and the ray points into it
    };

    // Two proxies that began to overlap, a < b; user data is copied so the pair outlives the proxies.
    struct Pair {
        ProxyId a = -1, b = -1;
        std::uint64_t userDataA = 0, userDataB = 0;
        bool operator==(const Pair&) const = default;
    };

    // `fatMargin`: how far the broadphase boxes reach past the shapes; larger means fewer new fat boxes
    // for moving proxies and more candidates per query.
    explicit CollisionWorld(float fatMargin = 0.1f);

    // The id stays valid until Remove and may then be reused.
    ProxyId Add(const WorldShape& shape, const ProxyFlags& flags, std::uint64_t userData);
    // Drops the proxy and its current pairs, without reporting them.
    void Remove(ProxyId id);
    // Cheap when the shape is unchanged, so callers may hand in every pose every frame.
    void SetShape(ProxyId id, const WorldShape& shape);
    void SetFlags(ProxyId id, const ProxyFlags& flags);

    bool Contains(ProxyId id) const;
    const WorldShape& Shape(ProxyId id) const { return proxies_[id].shape; }
    const ProxyFlags& Flags(ProxyId id) const { return proxies_[id].flags; }
    std::uint64_t UserData(ProxyId id) const { return proxies_[id].userData; }
    int ProxyCount() const { return tree_.ProxyCount() + settledCount_; }
    // Pairs overlapping as of the last FindNewPairs.
    int PairCount() const { return pairCount_; }

    // Nearest enabled proxy on the ray within maxDistance that the filter sees; nothing when there is none
    // or `direction` is zero. `direction` need not be unit: the distance is along its unit vector. A ray
    // starting inside a shape hits it at distance 0, or with SeesPast sees past it unless the origin lies on
    // its surface and the ray points into it: a ray cast down from a point on the ground's top face hits the
    // ground at 0. Of hits at the same distance, the one with the lowest proxy id. The hit's collider is
    // null.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      const QueryFilter& filter = {},
                                      RayFromInside fromInside = RayFromInside::Hits) const;

    // The point of the proxy's shape nearest to `point`; `point` itself when it is inside.
    glm::vec3 ClosestPoint(ProxyId id, const glm::vec3& point) const;

    // Pairs of enabled proxies, at least one a trigger and at least one a body, that overlap now and did
    // not at the last call. A pair is reported again only after it has separated (or one side was
    // disabled, removed or stopped qualifying) and overlapped anew. Returns the list; nothing is called.
    // The list is in the order the proxies were first added, moved or changed since the last call (an id
    // removed and reused keeps its place), each pair in the turn of the first of its two, each one's new
    // pairs by the other's id: the same whatever the broadphase's shape.
    std::vector<Pair> FindNewPairs();

    // Whether the pair is among those overlapping as of the last FindNewPairs.
    bool IsOverlapping(ProxyId a, ProxyId b) const;

private:
    struct Proxy {
        WorldShape shape;
        Aabb aabb;
        ProxyFlags flags;
        std::uint64_t userData = 0;
        AabbTree::ProxyId treeId = AabbTree::NullProxy;
        std::vector<ProxyId> partners; // current overlapping pairs
        // Every proxy whose fat box overlapped this one's when either was last put in the tree (some
        // may have moved apart since). `back` is where this proxy is in the other's list.
        struct Near {
            ProxyId other;
            std::uint32_t back;
        };
        std::vector<Near> near;
        Aabb stillBox;               // its box in still_, while settled
        std::uint32_t changedAt = 0; // the FindNewPairs call it was last added, moved or changed before
        std::int32_t dynamicAt = -1; // where it is in dynamic_
        std::int32_t stillSlot = -1; // its slot in still_, while settled
        bool nearStale = false;      // in stale_: the fat box went into the tree since the list was refreshed
        bool alive = false;
        bool queued = false;  // in moved_
        bool settled = false; // in still_ rather than tree_
    };

    static bool CanPair(const Proxy& p, const Proxy& q) {
        return (p.flags.body || q.flags.body) && (p.flags.trigger || q.flags.trigger);
    }
    void Queue(ProxyId id);
    void Unlink(ProxyId a, ProxyId b);
    void UnlinkAll(ProxyId id);
    // Links the proxy with every proxy whose fat box overlaps its own.
    void FindNear(ProxyId id);
    void DropNear(ProxyId id, std::size_t index);
    void DropAllNear(ProxyId id);
    // The box the proxy is in the pairs and rays by: its fat box in tree_, or its box in still_.
    const Aabb& BroadBox(const Proxy& p) const { return p.settled ? p.stillBox : tree_.FatAabb(p.treeId); }
    void MarkStale(ProxyId id);
    void InsertMoving(ProxyId id);
    void LeaveMoving(ProxyId id);
    void Unsettle(ProxyId id);
    // Moves the proxies that have been still a while from tree_ into a new still_, when enough have.
    void Settle();

    // Enabled proxies that move or have lately, in an incremental tree; those that have stayed put in a
    // tree built over them at once, with boxes fitted close.
    AabbTree tree_;
    StaticTree still_;
    std::vector<ProxyId> dynamic_; // the proxies in tree_
    // What a ray tests of the settled proxies, by slot of still_: its walks read neighbouring memory.
    struct alignas(64) StillShape {
        WorldShape shape;
    };
    struct StillFilter {
        std::uint64_t userData = 0;
        std::uint32_t layerBit = 0; // 0 once the proxy has left still_
        bool trigger = false;
    };
    static SeenLayers SeenOf(const ProxyFlags& f) { return SeenLayers::Of(f.layer, f.trigger); }
    static StillFilter FilterOf(const Proxy& p) {
        return {p.userData, 1u << (p.flags.layer & 31), p.flags.trigger};
    }
    std::vector<StillShape> stillShapes_;
    std::vector<StillFilter> stillFilters_;
    int settledCount_ = 0;
    int leftStill_ = 0;       // items of still_ whose proxy has left it since it was built
    std::uint32_t calls_ = 0; // of FindNewPairs
    // Every so many calls, proxies unchanged for kStillFor calls settle, when there are enough of them to
    // be worth a build or still_ holds many that have left.
    static constexpr std::uint32_t kSettleEvery = 32, kStillFor = 32;
    static constexpr int kFewestToSettle = 32;
    std::vector<Proxy> proxies_;
    std::vector<ProxyId> freeIds_;
    // Proxies whose shape or flags changed since the last FindNewPairs: only their pairs can change.
    std::vector<ProxyId> moved_;
    // Proxies whose near list is to be refreshed at the next FindNewPairs (some may have gone since).
    std::vector<ProxyId> stale_;
    int pairCount_ = 0;
};

} // namespace engine
