// A clip file:
//
//   {"length": 1.5, "wrap": "once" | "loop" | "pingpong" | "clamp",
//    "curves": [{"path": "Body/Arm", "property": "position.y", "curve": CURVE}, ...],
//    "events": [{"time": 0.5, "operation": "MoveBackDown", "argument": 2}, ...]}
//
// "length" (above 0) is required; "wrap" defaults to "once"; "path" to the animated object itself;
// "argument" to 0. CURVE is what scene files hold for a curve: an array of [time, value] or
// [time, value, inTangent, outTangent] keys, or {"keys": [...], "before": .., "after": ..}.
// A property is "position.x|y|z", "rotation.x|y|z" (local Euler degrees), "scale.x|y|z", "active"
// (a step: above 0.5 is active), "alpha" (the colour alpha of the target's image widgets, text
// widgets, 3-D labels and mesh materials) or "Type.field": a number field of the target's first
// component of that registered type, as its Fields list names it.
//
// Events fire once per pass over their time: playing time runs on without wrapping, each pass of
// the clip maps event times onto it (backwards on the return passes of a ping-pong), and a step
// fires what lies in (previous time, new time], so consecutive steps never fire an event twice.
#include "engine/anim/AnimationClip.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Tinted.hpp"

namespace engine {

using nlohmann::json;

namespace {

// A step longer than this many passes of a looping clip fires the events of the last ones only.
constexpr double kMaxPassesPerStep = 64;

enum class NumberKind { None, Float, Int, Bool, Other };

// Finds the kind of one field by name.
class FieldKindFinder final : public FieldVisitor {
public:
    explicit FieldKindFinder(std::string_view field) : field_(field) {}
    NumberKind kind = NumberKind::None;

    void Visit(const char* n, bool&) override { Found(n, NumberKind::Bool); }
    void Visit(const char* n, int&) override { Found(n, NumberKind::Int); }
    void Visit(const char* n, float&) override { Found(n, NumberKind::Float); }
    void Visit(const char* n, std::string&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, Vec2&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, Vec3&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, Quat&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, Color&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, LayerMask&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, std::shared_ptr<Material>&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, Curve&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, Gradient&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, std::vector<float>&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, std::vector<int>&) override { Found(n, NumberKind::Other); }
    void Visit(const char* n, std::vector<std::string>&) override { Found(n, NumberKind::Other); }
    void VisitRef(const char* n, const RefSlot&) override { Found(n, NumberKind::Other); }
    void VisitRefList(const char* n, const RefListSlot&) override { Found(n, NumberKind::Other); }

private:
    void Found(const char* name, NumberKind k) {
        if (kind == NumberKind::None && field_ == name) kind = k;
    }
    std::string_view field_;
};

// Writes one number field by name and leaves every other field alone.
class NumberFieldSetter final : public NoOpFieldVisitor {
public:
    using NoOpFieldVisitor::Visit;
    NumberFieldSetter(std::string_view field, float value) : field_(field), value_(value) {}
    bool done = false;

    void Visit(const char* n, bool& v) override {
        if (Take(n)) v = value_ > 0.5f;
    }
    void Visit(const char* n, int& v) override {
        if (Take(n)) v = static_cast<int>(std::lround(value_));
    }
    void Visit(const char* n, float& v) override {
        if (Take(n)) v = value_;
    }

private:
    bool Take(const char* name) {
        if (done || field_ != name) return false;
        done = true;
        return true;
    }
    std::string_view field_;
    float value_;
};

struct NamedProperty {
    const char* name;
    ClipProperty property;
};
constexpr NamedProperty kProperties[] = {
    {"position.x", ClipProperty::PositionX}, {"position.y", ClipProperty::PositionY},
    {"position.z", ClipProperty::PositionZ}, {"rotation.x", ClipProperty::RotationX},
    {"rotation.y", ClipProperty::RotationY}, {"rotation.z", ClipProperty::RotationZ},
    {"scale.x", ClipProperty::ScaleX},       {"scale.y", ClipProperty::ScaleY},
    {"scale.z", ClipProperty::ScaleZ},       {"active", ClipProperty::Active},
    {"alpha", ClipProperty::Alpha},
};

void ReadProperty(const JsonCursor& at, ClipCurve& out, const ComponentRegistry* registry) {
    const std::string& text = at.String();
    for (const auto& p : kProperties)
        if (text == p.name) {
            out.property = p.property;
            return;
        }
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        at.Fail("unknown property \"" + text +
                "\": expected position/rotation/scale.x|y|z, active, alpha or Type.field");
    out.property = ClipProperty::Field;
    out.component = text.substr(0, dot);
    out.field = text.substr(dot + 1);
    if (!registry) return;
    const ComponentType* type = registry->Find(out.component);
    if (!type) at.Fail("unknown component type \"" + out.component + "\"");
    std::unique_ptr<Component> probe = type->create();
    FieldKindFinder finder(out.field);
    probe->Fields(finder);
    if (finder.kind == NumberKind::None) at.Fail(out.component + " has no field \"" + out.field + "\"");
    if (finder.kind == NumberKind::Other)
        at.Fail("field \"" + out.field + "\" of " + out.component + " is not a number");
}

ClipCurve ReadClipCurve(const JsonCursor& c, const ComponentRegistry* registry) {
    c.Object("expected {\"path\", \"property\", \"curve\"}")
        .OnlyKeys({"path", "property", "curve"}, "unknown member of a clip curve");
    ClipCurve curve;
    if (auto path = c.Find("path")) curve.path = path->String();
    ReadProperty(c.Require("property", "a clip curve needs a \"property\""), curve, registry);
    ReadCurve(c.Require("curve", "a clip curve needs a \"curve\""), curve.curve);
    return curve;
}

ClipEvent ReadClipEvent(const JsonCursor& c, float length) {
    c.Object("expected {\"time\", \"operation\", \"argument\"}")
        .OnlyKeys({"time", "operation", "argument"}, "unknown member of a clip event");
    ClipEvent e;
    e.time = c.Require("time", "an event needs a \"time\"")
                 .Float(0, length, "an event's time lies within the clip's length");
    const JsonCursor operation = c.Require("operation", "an event needs an \"operation\"");
    e.operation = operation.String();
    if (e.operation.empty()) operation.Fail("the operation's name is empty");
    if (auto argument = c.Find("argument")) e.argument = argument->Int("expected an integer");
    return e;
}

// Collected per target so that one axis animated leaves the others as they are.
struct TransformWrite {
    Transform* target;
    float values[9];
    unsigned mask = 0; // bit per ClipProperty PositionX..ScaleZ
};

void SetAlpha(SceneObject& o, float alpha) {
    for (auto& c : o.Components()) {
        if (c->IsDestroyed()) continue;
        if (auto* tinted = dynamic_cast<Tinted*>(c.get())) tinted->SetAlpha(alpha);
    }
}

void SetField(Engine& engine, SceneObject& o, const ClipCurve& c, float value) {
    const ComponentType* type = engine.Registry().Find(c.component);
    if (!type) return;
    for (auto& comp : o.Components())
        if (!comp->IsDestroyed() && &comp->Type() == type) {
            SetNumberField(*comp, c.field, value);
            return;
        }
}

} // namespace

bool SetNumberField(Component& component, std::string_view field, float value) {
    NumberFieldSetter setter(field, value);
    component.Fields(setter);
    return setter.done;
}

AnimationClip AnimationClip::Read(const json& doc, const std::string& file, std::string name,
                                  const ComponentRegistry* registry) {
    const JsonCursor c(doc, file);
    c.Object("a clip is an object with \"length\", \"curves\" and \"events\"")
        .OnlyKeys({"length", "wrap", "curves", "events"}, "unknown member of a clip");
    AnimationClip clip;
    clip.name = std::move(name);
    const JsonCursor length = c.Require("length", "a clip needs a \"length\" in seconds");
    clip.length = length.Float();
    // A number too large for a float reads as infinite.
    if (!(clip.length > 0) || !std::isfinite(clip.length)) length.Fail("the length must be above 0");
    if (auto wrap = c.Find("wrap"))
        clip.wrap = wrap->Choice<ClipWrap>({{"once", ClipWrap::Once},
                                            {"loop", ClipWrap::Loop},
                                            {"pingpong", ClipWrap::PingPong},
                                            {"clamp", ClipWrap::ClampForever}},
                                           "expected \"once\", \"loop\", \"pingpong\" or \"clamp\"");
    if (auto curves = c.Find("curves")) {
        curves->Array("expected an array of curves");
        for (size_t i = 0; i < curves->Size(); ++i)
            clip.curves.push_back(ReadClipCurve((*curves)[i], registry));
    }
    if (auto events = c.Find("events")) {
        events->Array("expected an array of events");
        for (size_t i = 0; i < events->Size(); ++i)
            clip.events.push_back(ReadClipEvent((*events)[i], clip.length));
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    return clip;
}

AnimationClip AnimationClip::Load(Engine& engine, std::string_view name) {
    if (!IsPlainContentName(name)) throw ContentError(std::string(name), "", "not a valid clip name");
    std::string relative = "clips/" + std::string(name) + ".json";
    std::string file = engine.GetResources().Path(relative);
    return Read(engine.GetResources().Document(relative), file, std::string(name), &engine.Registry());
}

float AnimationClip::TimeAt(double elapsed) const {
    double l = length;
    switch (wrap) {
    case ClipWrap::Once:
    case ClipWrap::ClampForever:
        return static_cast<float>(std::clamp(elapsed, 0.0, l));
    case ClipWrap::Loop:
        return static_cast<float>(std::fmod(std::max(elapsed, 0.0), l));
    case ClipWrap::PingPong: {
        double p = std::fmod(std::max(elapsed, 0.0), 2 * l);
        return static_cast<float>(p <= l ? p : 2 * l - p);
    }
    }
    return 0;
}

std::vector<std::pair<double, size_t>> AnimationClip::EventsBetween(double from, double to,
                                                                    bool includeFrom) const {
    std::vector<std::pair<double, size_t>> out;
    if (events.empty() || to < from) return out;
    auto inside = [&](double u) { return (u > from || (includeFrom && u == from)) && u <= to; };
    double l = length;
    if (wrap == ClipWrap::Once || wrap == ClipWrap::ClampForever) {
        for (size_t i = 0; i < events.size(); ++i)
            if (inside(events[i].time)) out.push_back({events[i].time, i});
        return out;
    }
    double first = std::floor(from / l), last = std::floor(to / l);
    first = std::max(first, last - kMaxPassesPerStep);
    for (double k = first; k <= last; ++k) {
        bool backwards = wrap == ClipWrap::PingPong && std::fmod(k, 2.0) != 0;
        for (size_t i = 0; i < events.size(); ++i) {
            double u = k * l + (backwards ? l - events[i].time : events[i].time);
            if (inside(u)) out.push_back({u, i});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void AnimationClip::Apply(SceneObject& root, float t) const {
    std::vector<TransformWrite> writes;
    std::vector<std::pair<SceneObject*, bool>> activations;
    Engine& engine = root.GetEngine();
    for (const ClipCurve& c : curves) {
        Transform* target = c.path.empty() ? &root.GetTransform() : root.GetTransform().Find(c.path);
        if (!target) continue;
        float v = static_cast<float>(c.curve.Evaluate(t));
        switch (c.property) {
        case ClipProperty::Active:
            activations.push_back({&target->Object(), v > 0.5f});
            break;
        case ClipProperty::Alpha:
            SetAlpha(target->Object(), v);
            break;
        case ClipProperty::Field:
            SetField(engine, target->Object(), c, v);
            break;
        default: {
            auto it = std::find_if(writes.begin(), writes.end(),
                                   [&](const TransformWrite& w) { return w.target == target; });
            if (it == writes.end()) it = writes.insert(writes.end(), TransformWrite{target, {}, 0});
            auto axis = static_cast<unsigned>(c.property);
            it->values[axis] = v;
            it->mask |= 1u << axis;
        }
        }
    }
    for (const TransformWrite& w : writes) {
        Transform& tr = *w.target;
        auto merged = [&](Vec3 current, unsigned first) {
            for (unsigned a = 0; a < 3; ++a)
                if (w.mask & (1u << (first + a))) current[static_cast<int>(a)] = w.values[first + a];
            return current;
        };
        if (w.mask & 0007u) tr.SetLocalPosition(merged(tr.LocalPosition(), 0));
        if (w.mask & 0070u) {
            // Only a partly animated rotation needs the current angles of the other axes.
            Vec3 current = (w.mask & 0070u) == 0070u ? Vec3(0) : tr.LocalEulerAngles();
            tr.SetLocalEulerAngles(merged(current, 3));
        }
        if (w.mask & 0700u) tr.SetLocalScale(merged(tr.LocalScale(), 6));
    }
    // Last: activation runs hooks at once, which should see this frame's pose.
    for (auto& [object, active] : activations)
        if (object->ActiveSelf() != active) object->SetActive(active);
}

} // namespace engine
