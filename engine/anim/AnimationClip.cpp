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

[[noreturn]] void Fail(const std::string& file, const std::string& ptr, const std::string& message) {
    throw ContentError(file, ptr.empty() ? "/" : ptr, message);
}

std::string Ptr(const std::string& base, const std::string& key) {
    return base + "/" + key;
}
std::string Ptr(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& ptr, const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
            Fail(file, Ptr(ptr, it.key()), std::string("unknown member of ") + what);
}

float Number(const json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_number()) Fail(file, ptr, std::string("expected a number, found ") + j.type_name());
    return j.get<float>();
}

const std::string& String(const json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_string()) Fail(file, ptr, std::string("expected a string, found ") + j.type_name());
    return j.get_ref<const std::string&>();
}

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

void ReadProperty(const std::string& text, ClipCurve& out, const std::string& file, const std::string& ptr,
                  const ComponentRegistry* registry) {
    for (const auto& p : kProperties)
        if (text == p.name) {
            out.property = p.property;
            return;
        }
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        Fail(file, ptr,
             "unknown property \"" + text +
                 "\": expected position/rotation/scale.x|y|z, active, alpha or Type.field");
    out.property = ClipProperty::Field;
    out.component = text.substr(0, dot);
    out.field = text.substr(dot + 1);
    if (!registry) return;
    const ComponentType* type = registry->Find(out.component);
    if (!type) Fail(file, ptr, "unknown component type \"" + out.component + "\"");
    std::unique_ptr<Component> probe = type->create();
    FieldKindFinder finder(out.field);
    probe->Fields(finder);
    if (finder.kind == NumberKind::None)
        Fail(file, ptr, out.component + " has no field \"" + out.field + "\"");
    if (finder.kind == NumberKind::Other)
        Fail(file, ptr, "field \"" + out.field + "\" of " + out.component + " is not a number");
}

ClipWrap ReadClipWrap(const json& j, const std::string& file, const std::string& ptr) {
    if (j == "once") return ClipWrap::Once;
    if (j == "loop") return ClipWrap::Loop;
    if (j == "pingpong") return ClipWrap::PingPong;
    if (j == "clamp") return ClipWrap::ClampForever;
    Fail(file, ptr, "expected \"once\", \"loop\", \"pingpong\" or \"clamp\"");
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
    if (!doc.is_object()) Fail(file, "", "a clip is an object with \"length\", \"curves\" and \"events\"");
    CheckKeys(doc, {"length", "wrap", "curves", "events"}, file, "", "a clip");
    AnimationClip clip;
    clip.name = std::move(name);
    auto length = doc.find("length");
    if (length == doc.end()) Fail(file, "/length", "a clip needs a \"length\" in seconds");
    clip.length = Number(*length, file, "/length");
    if (!(clip.length > 0) || !std::isfinite(clip.length))
        Fail(file, "/length", "the length must be above 0");
    if (auto w = doc.find("wrap"); w != doc.end()) clip.wrap = ReadClipWrap(*w, file, "/wrap");

    if (auto cs = doc.find("curves"); cs != doc.end()) {
        if (!cs->is_array()) Fail(file, "/curves", "expected an array of curves");
        for (size_t i = 0; i < cs->size(); ++i) {
            const json& cj = (*cs)[i];
            std::string ptr = Ptr("/curves", i);
            if (!cj.is_object()) Fail(file, ptr, "expected {\"path\", \"property\", \"curve\"}");
            CheckKeys(cj, {"path", "property", "curve"}, file, ptr, "a clip curve");
            ClipCurve c;
            if (auto p = cj.find("path"); p != cj.end()) c.path = String(*p, file, Ptr(ptr, "path"));
            auto prop = cj.find("property");
            if (prop == cj.end()) Fail(file, Ptr(ptr, "property"), "a clip curve needs a \"property\"");
            ReadProperty(String(*prop, file, Ptr(ptr, "property")), c, file, Ptr(ptr, "property"), registry);
            auto curve = cj.find("curve");
            if (curve == cj.end()) Fail(file, Ptr(ptr, "curve"), "a clip curve needs a \"curve\"");
            ReadCurve(*curve, c.curve, file, Ptr(ptr, "curve"));
            clip.curves.push_back(std::move(c));
        }
    }

    if (auto es = doc.find("events"); es != doc.end()) {
        if (!es->is_array()) Fail(file, "/events", "expected an array of events");
        for (size_t i = 0; i < es->size(); ++i) {
            const json& ej = (*es)[i];
            std::string ptr = Ptr("/events", i);
            if (!ej.is_object()) Fail(file, ptr, "expected {\"time\", \"operation\", \"argument\"}");
            CheckKeys(ej, {"time", "operation", "argument"}, file, ptr, "a clip event");
            ClipEvent e;
            auto t = ej.find("time");
            if (t == ej.end()) Fail(file, Ptr(ptr, "time"), "an event needs a \"time\"");
            e.time = Number(*t, file, Ptr(ptr, "time"));
            if (!(e.time >= 0 && e.time <= clip.length))
                Fail(file, Ptr(ptr, "time"), "an event's time lies within the clip's length");
            auto op = ej.find("operation");
            if (op == ej.end()) Fail(file, Ptr(ptr, "operation"), "an event needs an \"operation\"");
            e.operation = String(*op, file, Ptr(ptr, "operation"));
            if (e.operation.empty()) Fail(file, Ptr(ptr, "operation"), "the operation's name is empty");
            if (auto a = ej.find("argument"); a != ej.end()) {
                if (!a->is_number_integer()) Fail(file, Ptr(ptr, "argument"), "expected an integer");
                // Above INT64_MAX a number is unsigned only; read as signed it would come out negative.
                const bool huge =
                    a->is_number_unsigned() && a->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX);
                auto v = a->get<int64_t>();
                if (huge || v < INT32_MIN || v > INT32_MAX)
                    Fail(file, Ptr(ptr, "argument"), "integer out of 32-bit range");
                e.argument = static_cast<int>(v);
            }
            clip.events.push_back(std::move(e));
        }
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    return clip;
}

AnimationClip AnimationClip::Load(Engine& engine, std::string_view name) {
    bool plain = !name.empty() && name.find('/') == std::string_view::npos &&
                 name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
    if (!plain) throw ContentError(std::string(name), "", "not a valid clip name");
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
        float v = c.curve.Evaluate(t);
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
