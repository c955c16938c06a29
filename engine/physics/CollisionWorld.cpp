// Pair finding is incremental. Every proxy that was added, moved, re-enabled or changed flags since the
// last call first re-tests the pairs it is in, dropping those that separated, then tests the proxies
// near it for pairs it has begun. Two shapes can only overlap while their fat boxes do, and a proxy gets a
// new fat box only when it leaves its old one (every few steps of a steady motion, at different steps for
// parts moving together), so each proxy keeps the list of those whose fat boxes overlap its own, refreshed
// from the trees after it got a new one. Proxies that did not change cannot have begun or ended a pair
// among themselves, so a frame costs a few tests per moved proxy and a tree query per new fat box, not a
// pass over the world.
//
// The broadphase is two trees. Proxies go into an incremental tree; those unchanged for a while settle,
// every so often, into a tree built over all of them at once (flat, four-wide, boxes fitted close), and
// leave it again when they move or go; it is built anew when enough have settled or left. A ray walks the
// settled tree first, then the moving one within the nearest hit so far, past the subtrees of what its
// filter does not see. Neither tree's shape shows in
// the answers: pairs are reported in queue order and by the other's id, ray ties go to the lowest id.
#include "engine/physics/CollisionWorld.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/vector_relational.hpp>
#include <utility>

namespace engine {

CollisionWorld::CollisionWorld(float fatMargin) : tree_(fatMargin) {}

CollisionWorld::ProxyId CollisionWorld::Add(const WorldShape& shape, const ProxyFlags& flags,
                                            std::uint64_t userData) {
    ProxyId id;
    if (freeIds_.empty()) {
        id = static_cast<ProxyId>(proxies_.size());
        proxies_.emplace_back();
    } else {
        id = freeIds_.back();
        freeIds_.pop_back();
    }
    Proxy& p = proxies_[id];
    p.shape = shape;
    p.aabb = ComputeAabb(shape);
    p.flags = flags;
    p.userData = userData;
    p.alive = true;
    p.treeId = AabbTree::NullProxy;
    p.settled = false;
    if (flags.enabled) InsertMoving(id);
    p.changedAt = calls_;
    Queue(id);
    return id;
}

void CollisionWorld::MarkStale(ProxyId id) {
    if (proxies_[id].nearStale) return;
    proxies_[id].nearStale = true;
    stale_.push_back(id);
}

void CollisionWorld::InsertMoving(ProxyId id) {
    Proxy& p = proxies_[id];
    p.treeId = tree_.CreateProxy(p.aabb, static_cast<std::uint64_t>(id), SeenOf(p.flags));
    MarkStale(id);
    p.dynamicAt = static_cast<std::int32_t>(dynamic_.size());
    dynamic_.push_back(id);
}

void CollisionWorld::LeaveMoving(ProxyId id) {
    Proxy& p = proxies_[id];
    tree_.DestroyProxy(p.treeId);
    p.treeId = AabbTree::NullProxy;
    const ProxyId last = dynamic_.back();
    dynamic_[static_cast<std::size_t>(p.dynamicAt)] = last;
    proxies_[last].dynamicAt = p.dynamicAt;
    dynamic_.pop_back();
    p.dynamicAt = -1;
}

// Its item in still_ stays, skipped, until the next build.
void CollisionWorld::Unsettle(ProxyId id) {
    Proxy& p = proxies_[id];
    stillFilters_[static_cast<std::size_t>(p.stillSlot)].layerBit = 0;
    p.stillSlot = -1;
    p.settled = false;
    --settledCount_;
    ++leftStill_;
}

void CollisionWorld::Remove(ProxyId id) {
    assert(Contains(id));
    Proxy& p = proxies_[id];
    UnlinkAll(id);
    DropAllNear(id);
    if (p.settled) {
        Unsettle(id);
    } else if (p.treeId != AabbTree::NullProxy) {
        LeaveMoving(id);
    }
    p.alive = false;
    // A stale entry in moved_ stays and is skipped, or serves whoever reuses the id.
    freeIds_.push_back(id);
}

void CollisionWorld::SetShape(ProxyId id, const WorldShape& shape) {
    assert(Contains(id));
    Proxy& p = proxies_[id];
    if (p.shape == shape) return;
    const Aabb aabb = ComputeAabb(shape);
    // A jump further than the proxy's own size is a placement, not a motion to stretch the fat box for:
    // a box stretched along a long jump would be near everything it passed.
    glm::vec3 motion = aabb.Center() - p.aabb.Center();
    if (glm::any(glm::greaterThan(glm::abs(motion), aabb.max - aabb.min))) motion = glm::vec3(0.0f);
    p.shape = shape;
    p.aabb = aabb;
    if (p.settled) {
        Unsettle(id);
        InsertMoving(id);
    } else if (p.treeId != AabbTree::NullProxy &&
               tree_.MoveProxy(p.treeId, aabb, motion) != AabbTree::Move::Kept) {
        MarkStale(id);
    }
    p.changedAt = calls_;
    Queue(id);
}

void CollisionWorld::SetFlags(ProxyId id, const ProxyFlags& flags) {
    assert(Contains(id));
    Proxy& p = proxies_[id];
    if (p.flags == flags) return;
    if (p.flags.enabled && !flags.enabled) {
        UnlinkAll(id);
        DropAllNear(id);
        if (p.settled) {
            Unsettle(id);
        } else {
            LeaveMoving(id);
        }
    } else if (!p.flags.enabled && flags.enabled) {
        InsertMoving(id);
    }
    // A settled proxy whose layer or role changed stays where it is: its box and near list still hold.
    p.flags = flags;
    if (p.settled) stillFilters_[static_cast<std::size_t>(p.stillSlot)] = FilterOf(p);
    if (p.treeId != AabbTree::NullProxy) tree_.SetSeen(p.treeId, SeenOf(flags));
    p.changedAt = calls_;
    Queue(id);
}

bool CollisionWorld::Contains(ProxyId id) const {
    return id >= 0 && id < static_cast<ProxyId>(proxies_.size()) && proxies_[id].alive;
}

std::optional<RaycastHit> CollisionWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                  float maxDistance, const QueryFilter& filter,
                                                  RayFromInside fromInside) const {
    const float length = std::sqrt(glm::dot(direction, direction));
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
    const glm::vec3 unit = direction / length;
    std::optional<RaycastHit> best;
    const auto cast = [&](const StillFilter& seen, const WorldShape& shape, ProxyId id, float cutoff) {
        if (!filter.Accepts(seen.layerBit, seen.trigger)) return cutoff;
        const auto hit = engine::Raycast(shape, origin, unit, cutoff);
        // Of two hits at the same distance the lower proxy id wins, whichever the walk met first.
        if (!hit || (best && (hit->distance > best->distance ||
                              (hit->distance == best->distance && id > best->proxy))))
            return cutoff;
        // A hit at the origin means the shape holds it; seen past unless the ray enters from its surface.
        if (fromInside == RayFromInside::SeesPast && hit->distance <= 0.0f &&
            !EntersFromSurface(shape, origin, unit))
            return cutoff;
        best = RaycastHit{hit->point, hit->distance, id, seen.userData};
        return hit->distance;
    };
    // The still proxies first: most of the world, and a hit among them cuts the walk of the moving ones.
    still_.Raycast(origin, unit, maxDistance, [&](std::int32_t slot, float cutoff) {
        const auto at = static_cast<std::size_t>(slot);
        return cast(stillFilters_[at], stillShapes_[at].shape, still_.Id(slot), cutoff);
    });
    // Subtrees of only what the filter does not see (the snake's own trigger parts, to a shadow's ray)
    // are not entered.
    tree_.Raycast(origin, unit, best ? best->distance : maxDistance, filter,
                  [&](AabbTree::ProxyId leaf, float cutoff) {
                      const auto id = static_cast<ProxyId>(tree_.UserData(leaf));
                      const Proxy& p = proxies_[id];
                      return cast(FilterOf(p), p.shape, id, cutoff);
                  });
    return best;
}

glm::vec3 CollisionWorld::ClosestPoint(ProxyId id, const glm::vec3& point) const {
    assert(Contains(id));
    return engine::ClosestPoint(proxies_[id].shape, point);
}

std::vector<CollisionWorld::Pair> CollisionWorld::FindNewPairs() {
    // Refreshed here, not at each insert: objects made in one spot and then placed are linked where they
    // were placed. All before any pair is looked for, so that a pair of two changed proxies is found in
    // the turn of the first, whichever went into the tree.
    for (const ProxyId id : stale_) {
        Proxy& p = proxies_[id];
        if (p.alive && p.flags.enabled) FindNear(id);
        p.nearStale = false;
    }
    stale_.clear();
    std::vector<Pair> found;
    for (const ProxyId id : moved_) {
        Proxy& p = proxies_[id];
        p.queued = false;
        if (!p.alive || !p.flags.enabled) continue;

        for (std::size_t i = 0; i < p.partners.size();) {
            const ProxyId other = p.partners[i];
            const Proxy& q = proxies_[other];
            if (CanPair(p, q) && Overlap(p.shape, q.shape)) {
                ++i;
            } else {
                Unlink(id, other); // removes p.partners[i]
            }
        }

        const Aabb& fat = BroadBox(p);
        const std::size_t first = found.size();
        for (std::size_t i = 0; i < p.near.size();) {
            const ProxyId other = p.near[i].other;
            Proxy& q = proxies_[other];
            if (!fat.Overlaps(BroadBox(q))) {
                DropNear(id, i); // moved apart since they were linked
                continue;
            }
            ++i;
            if (!CanPair(p, q) || !p.aabb.Overlaps(q.aabb)) continue;
            if (std::find(p.partners.begin(), p.partners.end(), other) != p.partners.end()) continue;
            if (!Overlap(p.shape, q.shape)) continue;
            p.partners.push_back(other);
            q.partners.push_back(id);
            ++pairCount_;
            const bool ordered = id < other;
            found.push_back({ordered ? id : other, ordered ? other : id, ordered ? p.userData : q.userData,
                             ordered ? q.userData : p.userData});
        }
        // The near list is in the order the tree's walks met its entries: sorted here, so that contacts come
        // out in an order of the proxies' own, whatever shape the tree has.
        const auto byOther = [id](const Pair& x, const Pair& y) {
            return (x.a == id ? x.b : x.a) < (y.a == id ? y.b : y.a);
        };
        std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(), byOther);
    }
    moved_.clear();
    ++calls_;
    if (calls_ % kSettleEvery == 0) Settle();
    return found;
}

void CollisionWorld::Settle() {
    std::vector<ProxyId> still;
    for (const ProxyId id : dynamic_)
        if (calls_ - proxies_[id].changedAt >= kStillFor) still.push_back(id);
    const bool worth = still.size() >= std::max<std::size_t>(kFewestToSettle, std::size_t(settledCount_) / 4);
    const bool stale = leftStill_ >= kFewestToSettle && leftStill_ * 4 >= still_.ItemCount();
    if (!worth && !stale) return;
    // In id order, so that the next build's shape depends only on which proxies are still.
    std::sort(still.begin(), still.end());
    for (const ProxyId id : still) {
        LeaveMoving(id);
        Proxy& p = proxies_[id];
        p.settled = true;
        // A hair past the shape's box, for a ray that grazes it at float rounding.
        const float hair = 1e-4f + 4e-7f * std::max({glm::abs(p.aabb.min.x), glm::abs(p.aabb.min.y),
                                                     glm::abs(p.aabb.min.z), glm::abs(p.aabb.max.x),
                                                     glm::abs(p.aabb.max.y), glm::abs(p.aabb.max.z)});
        p.stillBox = p.aabb.Expanded(hair);
        ++settledCount_;
    }
    std::vector<StaticTree::Item> items;
    items.reserve(static_cast<std::size_t>(settledCount_));
    for (std::size_t id = 0; id < proxies_.size(); ++id)
        if (proxies_[id].alive && proxies_[id].settled)
            items.push_back({proxies_[id].stillBox, static_cast<std::int32_t>(id)});
    still_.Build(std::move(items));
    leftStill_ = 0;
    // What is left in tree_ is walked by every ray: packed, it is walked out of a few cache lines.
    std::vector<AabbTree::ProxyId> newIds;
    if (tree_.Compact(newIds))
        for (const ProxyId id : dynamic_) proxies_[id].treeId = newIds[proxies_[id].treeId];
    stillShapes_.resize(static_cast<std::size_t>(still_.ItemCount()));
    stillFilters_.resize(static_cast<std::size_t>(still_.ItemCount()));
    for (std::int32_t slot = 0; slot < still_.ItemCount(); ++slot) {
        Proxy& p = proxies_[still_.Id(slot)];
        const auto at = static_cast<std::size_t>(slot);
        p.stillSlot = slot;
        stillShapes_[at].shape = p.shape;
        stillFilters_[at] = FilterOf(p);
    }
}

bool CollisionWorld::IsOverlapping(ProxyId a, ProxyId b) const {
    if (!Contains(a) || !Contains(b)) return false;
    const auto& partners = proxies_[a].partners;
    return std::find(partners.begin(), partners.end(), b) != partners.end();
}

void CollisionWorld::Queue(ProxyId id) {
    if (proxies_[id].queued) return;
    proxies_[id].queued = true;
    moved_.push_back(id);
}

void CollisionWorld::Unlink(ProxyId a, ProxyId b) {
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        auto& partners = proxies_[from].partners;
        const auto it = std::find(partners.begin(), partners.end(), to);
        assert(it != partners.end());
        *it = partners.back();
        partners.pop_back();
    }
    --pairCount_;
}

void CollisionWorld::UnlinkAll(ProxyId id) {
    while (!proxies_[id].partners.empty()) Unlink(id, proxies_[id].partners.back());
}

void CollisionWorld::FindNear(ProxyId id) {
    const auto link = [&](ProxyId other) {
        if (other == id) return true;
        auto& mine = proxies_[id].near;
        auto& theirs = proxies_[other].near;
        // Looked up in the shorter list: a large still proxy (the ground) is near very many.
        const bool linked = mine.size() <= theirs.size()
                                ? std::any_of(mine.begin(), mine.end(),
                                              [&](const Proxy::Near& n) { return n.other == other; })
                                : std::any_of(theirs.begin(), theirs.end(),
                                              [&](const Proxy::Near& n) { return n.other == id; });
        if (!linked) {
            mine.push_back({other, static_cast<std::uint32_t>(theirs.size())});
            theirs.push_back({id, static_cast<std::uint32_t>(mine.size() - 1)});
        }
        return true;
    };
    const Aabb box = BroadBox(proxies_[id]);
    tree_.Query(box,
                [&](AabbTree::ProxyId leaf) { return link(static_cast<ProxyId>(tree_.UserData(leaf))); });
    still_.Query(box, [&](std::int32_t slot) {
        return stillFilters_[static_cast<std::size_t>(slot)].layerBit == 0 || link(still_.Id(slot));
    });
}

void CollisionWorld::DropNear(ProxyId id, std::size_t index) {
    // Removes an entry by moving the last one into its place and telling that one's other side.
    const auto remove = [this](ProxyId from, std::size_t at) {
        auto& list = proxies_[from].near;
        list[at] = list.back();
        list.pop_back();
        if (at < list.size())
            proxies_[list[at].other].near[list[at].back].back = static_cast<std::uint32_t>(at);
    };
    const Proxy::Near entry = proxies_[id].near[index];
    remove(entry.other, entry.back);
    remove(id, index);
}

void CollisionWorld::DropAllNear(ProxyId id) {
    while (!proxies_[id].near.empty()) DropNear(id, proxies_[id].near.size() - 1);
}

} // namespace engine
