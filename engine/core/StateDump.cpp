/*
 * Turns the running game into one JSON value. DumpState visits the loaded scenes and their roots,
 * and DumpObject recurses from each root through its children. A component hands its fields to a
 * JsonFieldWriter, which stores each under its name, with nested records in writers of their own.
 * References become hierarchy paths or names instead of addresses, because addresses differ from
 * run to run and would spoil a comparison.
 */
#include "engine/core/StateDump.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SoundPlayer.hpp"
#include "engine/core/Template.hpp"

namespace engine {

// Keys in the order written: a component's fields read as it declares them.
using json = nlohmann::ordered_json;

namespace {

// Climbs from the object to its root, putting each ancestor's name in front: Hand under Arm under
// Body gives "Body/Arm/Hand". Siblings with the same name share a path, so it identifies an object
// only where names differ.
std::string PathOf(const SceneObject& o) {
    std::string path = o.Name();
    for (const Transform* p = o.GetTransform().Parent(); p; p = p->Parent())
        path = p->Object().Name() + "/" + path;
    return path;
}

json Vec(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// The parameters are non-const because the FieldVisitor interface has them so; this visitor only
// reads them. Fields must have distinct names within one component or record, since a second one
// of the same name replaces the first value.
class JsonFieldWriter final : public FieldVisitor {
public:
    json out = json::object();
    void Visit(const char* name, bool& v) override { out[name] = v; }
    void Visit(const char* name, int& v) override { out[name] = v; }
    // A NaN or infinity held here comes out as null once the JSON is written as text.
    void Visit(const char* name, float& v) override { out[name] = v; }
    void Visit(const char* name, std::string& v) override { out[name] = v; }
    void Visit(const char* name, Vec2& v) override { out[name] = json::array({v.x, v.y}); }
    void Visit(const char* name, Vec3& v) override { out[name] = Vec(v); }
    void Visit(const char* name, Quat& v) override { out[name] = json::array({v.x, v.y, v.z, v.w}); }
    void Visit(const char* name, Color& v) override { out[name] = json::array({v.r, v.g, v.b, v.a}); }
    void Visit(const char* name, LayerMask& v) override { out[name] = v.bits; }
    // A material is known by its name alone, so two materials with equal names look the same in
    // the dump. An empty pointer becomes null.
    void Visit(const char* name, std::shared_ptr<Material>& v) override {
        out[name] = v ? json(v->name) : json(nullptr);
    }
    void Visit(const char* name, std::vector<std::shared_ptr<Material>>& v) override {
        json a = json::array();
        // Empty slots are kept as null so that an entry's index in the array is still its slot
        // number.
        for (auto& m : v) a.push_back(m ? json(m->name) : json(nullptr));
        out[name] = a;
    }
    // Curves and gradients leave only a fixed word, so a difference in their contents does not
    // show when two dumps are compared.
    void Visit(const char* name, Curve&) override { out[name] = "curve"; }
    void Visit(const char* name, Gradient&) override { out[name] = "gradient"; }
    void Visit(const char* name, std::vector<float>& v) override { out[name] = v; }
    void Visit(const char* name, std::vector<int>& v) override { out[name] = v; }
    void Visit(const char* name, std::vector<std::string>& v) override { out[name] = v; }
    void VisitRef(const char* name, const RefSlot& ref) override { out[name] = Ref(ref); }
    void VisitRefList(const char* name, const RefListSlot& list) override {
        json a = json::array();
        // The list is reached through its own function pointers, as its element type is not known
        // here; each element comes back as a RefSlot and is written like a single reference. An
        // empty list gives an empty array.
        for (size_t i = 0, n = list.size(list.list); i < n; ++i) a.push_back(Ref(list.element(list.list, i)));
        out[name] = a;
    }
    void VisitRecord(const char* name, const std::function<void(FieldVisitor&)>& fields) override {
        // A fresh writer gives the record its own JSON object, so a field "size" inside it cannot
        // overwrite a "size" of the component around it.
        JsonFieldWriter inner;
        fields(inner);
        out[name] = std::move(inner.out);
    }

private:
    // The slot yields an untyped pointer, and kind alone decides the cast, so the two must agree.
    // An unset reference becomes null.
    static json Ref(const RefSlot& ref) {
        const void* v = ref.get(ref.slot);
        if (!v) return nullptr;
        switch (ref.kind) {
        case RefKind::Object:
            return PathOf(*static_cast<const SceneObject*>(v));
        case RefKind::Transform:
            return PathOf(static_cast<const Transform*>(v)->Object());
        case RefKind::Component: {
            auto* c = static_cast<const Component*>(v);
            // The type name after "#" tells the component from its object, as in "Body/Arm#Light".
            // Two components of one type on the same object read alike.
            return PathOf(c->Object()) + "#" + c->Type().name;
        }
        case RefKind::Template:
            return "template:" + static_cast<const Template*>(v)->Name();
        }
        return nullptr;
    }
};

} // namespace

// Position, rotation and scale are the local ones, so moving a parent changes the parent's entry
// and leaves its children's as they were. Inactive objects are written too, with their own flag
// rather than the hierarchy's.
json DumpObject(const SceneObject& o) {
    const Transform& t = o.GetTransform();
    json j = {{"name", o.Name()},
              {"tag", o.Tag()},
              {"layer", o.Layer()},
              {"active", o.ActiveSelf()},
              {"position", Vec(t.LocalPosition())},
              {"rotation", json::array({t.LocalRotation().x, t.LocalRotation().y, t.LocalRotation().z,
                                        t.LocalRotation().w})},
              {"scale", Vec(t.LocalScale())}};
    json comps = json::array();
    for (auto& c : o.Components()) {
        // A destroyed component can stay in the list until it is freed, and is left out as
        // GetComponent leaves it out.
        if (c->IsDestroyed()) continue;
        JsonFieldWriter w;
        c->Fields(w);
        comps.push_back({{"type", c->Type().name}, {"enabled", c->Enabled()}, {"fields", std::move(w.out)}});
    }
    j["components"] = std::move(comps);
    // Made an array from the start, because a default json value with nothing pushed to it would
    // be null instead of an empty list.
    json children = json::array();
    for (Transform* child : t.Children()) children.push_back(DumpObject(child->Object()));
    j["children"] = std::move(children);
    return j;
}

json DumpState(Engine& engine) {
    json scenes = json::array();
    for (Scene* s : engine.LoadedScenes()) {
        json objects = json::array();
        for (SceneObject* r : s->Roots()) objects.push_back(DumpObject(*r));
        scenes.push_back(
            {{"name", s->Name()}, {"buildIndex", s->BuildIndex()}, {"objects", std::move(objects)}});
    }
    json played = json::object();
    // The map is sorted by name, so the order of the keys does not depend on which sound was
    // played first.
    for (const auto& [name, count] : engine.GetAudio().Played()) played[name] = count;
    return {{"frame", engine.GetTime().frameCount},
            {"scenes", std::move(scenes)},
            {"sounds", {{"played", std::move(played)}, {"muted", engine.GetAudio().Muted()}}}};
}

} // namespace engine
