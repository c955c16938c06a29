/*
 * Moves copies of templates between two states: out_ holds those on show with their due time,
 * kept_ the hidden ones by template. Spawn takes from kept_ or instantiates, End brings a due time
 * forward, and ReturnDue hides what is due and files it under its template. Both hold weak
 * references, since the scene owns the objects and may free them at any time.
 */
#include "engine/core/TemplatePool.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

namespace engine {

namespace {
// The destruction queue's margin: a due time reached within it counts as reached.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

bool TemplatePool::Usable(const Weak<SceneObject>& copy) const {
    const SceneObject* o = copy.Get();
    return o && !o->IsDestroyed() && o->GetScene() == &engine_.ActiveScene();
}

SceneObject& TemplatePool::Spawn(const Template& source, Vec3 position, Quat rotation, float lifetime) {
    // A negative lifetime counts as 0. At time 2.0 a lifetime of 0.5 gives a due time of 2.5.
    const double due = engine_.GetTime().time + std::max(0.0f, lifetime);
    std::vector<Weak<SceneObject>>& kept = kept_[&source];
    // Copies of a scene that went, or that someone destroyed, are dropped as they are met.
    while (!kept.empty() && !Usable(kept.back())) kept.pop_back();
    if (kept.empty()) {
        SceneObject& copy = engine_.Instantiate(source, position, rotation);
        out_.push_back({copy.WeakRef(), &source, due});
        return copy;
    }
    SceneObject& copy = *kept.back().Get();
    // Taken off the list before SetActive, whose hooks may call Spawn again and must not get this
    // same copy.
    kept.pop_back();
    Transform& t = copy.GetTransform();
    // Placed while still hidden, so that OnEnable hooks already see the new pose.
    t.SetPosition(position);
    t.SetRotation(rotation);
    engine_.Reissue(copy);
    copy.SetActive(true);
    out_.push_back({copy.WeakRef(), &source, due});
    return copy;
}

void TemplatePool::End(SceneObject& object) {
    for (Out& o : out_)
        if (o.object.Get() == &object) {
            // Only ever brings the time forward; the copy stays visible until ReturnDue runs.
            o.due = std::min(o.due, engine_.GetTime().time);
            return;
        }
    engine_.Destroy(object);
}

void TemplatePool::ReturnDue(double now) {
    if (out_.empty()) return;
    std::vector<Out> due;
    // Due entries are moved out first and hidden afterwards, because OnDisable hooks may call
    // Spawn or End, which use out_ while it would still be walked.
    std::erase_if(out_, [&](Out& o) {
        if (now + kTimeEpsilon < o.due) return false;
        due.push_back(std::move(o));
        return true;
    });
    for (Out& o : due) {
        SceneObject* copy = o.object.Get();
        if (!copy || copy->IsDestroyed()) continue;
        copy->SetActive(false);
        kept_[o.source].push_back(std::move(o.object));
    }
}

size_t TemplatePool::KeptCount(const Template& source) const {
    // Looks up without operator[], which would add an empty list for a template not yet spawned.
    auto it = kept_.find(&source);
    if (it == kept_.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [&](const Weak<SceneObject>& c) { return Usable(c); }));
}

} // namespace engine
