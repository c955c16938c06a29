/*
 * Builds scene objects from parsed JSON, for whole scenes and for the single root of a template.
 * BuildObject makes an object or clones a template, then fills in its components, overrides and
 * children, while JsonFieldReader copies JSON members into component fields. References to objects
 * cannot be set until their targets exist, so they wait as PendingRefs in a Context, and Resolve
 * sets them once the whole document is built. Unknown member names are errors, and failures are
 * raised through a JsonCursor, which knows the file and the place in it.
 */
#include "engine/core/SceneLoader.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/ContentError.hpp"
#include "engine/core/Curve.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Excerpt.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"

namespace engine {

using nlohmann::json;

namespace {

// Each template inside another is a few frames more of recursion; the game's own nest two deep.
constexpr int kMaxTemplateDepth = 32;
// A scene of the game builds about a thousand objects; templates inside templates can double that at
// every step.
constexpr size_t kMaxObjects = 100'000;

// An outside text quoted in a message: bad content may hold megabytes where a name belongs.
std::string Quoted(std::string_view text) {
    return std::string("\"").append(Excerpt(text)).append("\"");
}

Vec3 ReadVec3(const JsonCursor& c) {
    if (!c.Value().is_array() || c.Size() != 3) c.Fail("expected an array of 3 numbers");
    return {c[0].Float(), c[1].Float(), c[2].Float()};
}

Vec2 ReadVec2(const JsonCursor& c) {
    if (!c.Value().is_array() || c.Size() != 2) c.Fail("expected an array of 2 numbers");
    return {c[0].Float(), c[1].Float()};
}

// Refuses layers outside 0 to 31 because the LayerMask reader uses a layer as a shift in a 32-bit
// mask, where 1u << 32 would be undefined.
int ReadLayer(const JsonCursor& c) {
    const int layer = c.Int();
    if (layer < 0 || layer > 31) c.Fail("a layer is 0 to 31");
    return layer;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color ReadColor(const JsonCursor& c) {
    if (c.Value().is_string()) {
        const std::string& s = c.String();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each step reads the two digits after i. For "#FF8000", i = 0 gives 255 / 255 = 1, i
            // = 2 gives 128 / 255, about 0.5, i = 4 gives 0, and i = 6 ends the loop, leaving
            // alpha at 1. With nine characters i = 6 reads the alpha digits.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {ch[0], ch[1], ch[2], ch[3]};
        }
        c.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Quoted(s));
    }
    if (!c.Value().is_array() || (c.Size() != 3 && c.Size() != 4))
        c.Fail("expected a colour [r, g, b] or [r, g, b, a]");
    Color color{c[0].Float(), c[1].Float(), c[2].Float(), 1.0f};
    if (c.Size() == 4) color.a = c[3].Float();
    return color;
}

// A lookup by name that fails on the name itself (not a plain name, no such file) is
// an error of the file that names it, at the name; a named file that is bad reports itself.
template <class Lookup>
auto ByName(const JsonCursor& at, const char* what, const std::string& name, Lookup lookup)
    -> decltype(lookup()) {
    try {
        return lookup();
    } catch (const ContentError& e) {
        // A place inside the named file means that the file was found and is bad itself, so its
        // own error goes on unchanged. An empty place is taken to mean that the name failed, and
        // the error moves to where the name was written.
        if (!e.Place().empty()) throw;
        at.Fail(std::string("no ") + what + " named " + Quoted(name) + " (" +
                Excerpt(e.File(), kMaxPathExcerpt) + ": " + e.Message() + ")");
    }
}

// The template named by the string at, built first if needed: a chain of templates each inside the next
// stops at a set depth, not at the end of the stack.
const Template& NamedTemplate(Engine& engine, const JsonCursor& at) {
    const std::string& name = at.String();
    Resources& resources = engine.GetResources();
    // A template already built, or being built, needs no deeper recursion and passes at any depth.
    // For a new one, TemplatesBeingBuilt counts the builds it would sit inside, so at 32 the next
    // is refused.
    if (!resources.HasTemplate(name) && resources.TemplatesBeingBuilt() >= kMaxTemplateDepth)
        at.Fail("template " + Quoted(name) + " would be built inside " + std::to_string(kMaxTemplateDepth) +
                " others; templates nest at most that deep");
    return ByName(at, "template", name, [&]() -> const Template& { return resources.GetTemplate(name); });
}

std::string UnknownField(const std::string& key, std::string_view owner) {
    return "unknown field " + Quoted(key) + " of " + std::string(owner);
}

// Counts root and everything below it, with a list of open nodes in place of recursion, so a deep
// tree does not use up the stack.
size_t CountObjects(const SceneObject& root) {
    size_t count = 0;
    std::vector<const Transform*> open{&root.GetTransform()};
    while (!open.empty()) {
        const Transform* t = open.back();
        open.pop_back();
        ++count;
        for (size_t i = 0; i < t->ChildCount(); ++i) open.push_back(t->Child(i));
    }
    return count;
}

} // namespace

Material ReadMaterial(const JsonCursor& c) {
    c.Object("expected a material object")
        .OnlyKeys({"name", "color", "texture", "tiling", "offset", "transparent"},
                  "unknown member of a material");
    Material m;
    if (auto v = c.Find("name")) m.name = v->String("expected a string");
    if (auto v = c.Find("color")) m.color = ReadColor(*v);
    if (auto v = c.Find("texture")) m.texture = v->String("expected a string");
    if (auto v = c.Find("tiling")) m.tiling = ReadVec2(*v);
    if (auto v = c.Find("offset")) m.offset = ReadVec2(*v);
    if (auto v = c.Find("transparent")) m.transparent = v->Bool("expected true or false");
    return m;
}

// {"keys": [[time, value, inTangent, outTangent], ...], "before": "clamp", "after": "linear"};
// a bare array of keys is the same with both wraps clamped.
void ReadCurve(const JsonCursor& c, Curve& out) {
    const JsonCursor::Choices<CurveWrap> kWraps = {{"clamp", CurveWrap::Clamp},
                                                   {"linear", CurveWrap::Linear}};
    constexpr std::string_view kWrapMessage = "expected \"clamp\" or \"linear\"";
    std::optional<JsonCursor> keys = c;
    CurveWrap before = CurveWrap::Clamp, after = CurveWrap::Clamp;
    if (c.Value().is_object()) {
        c.OnlyKeys({"keys", "before", "after"}, "unknown member of a curve");
        keys = c.Require("keys", "a curve needs \"keys\"");
        if (auto v = c.Find("before")) before = v->Choice(kWraps, kWrapMessage);
        if (auto v = c.Find("after")) after = v->Choice(kWraps, kWrapMessage);
    }
    keys->Array("expected an array of keys [time, value, inTangent, outTangent]");
    std::vector<Keyframe> frames;
    for (size_t i = 0; i < keys->Size(); ++i) {
        const JsonCursor k = (*keys)[i];
        if (!k.Value().is_array() || (k.Size() != 2 && k.Size() != 4))
            k.Fail("a key is [time, value] or [time, value, inTangent, outTangent]");
        Keyframe f;
        f.time = k[0].Float();
        f.value = k[1].Float();
        // A key of two numbers keeps the tangents a new Keyframe starts with.
        if (k.Size() == 4) {
            f.inTangent = k[2].Float();
            f.outTangent = k[3].Float();
        }
        // Equal times fail as well: after 0 and 0.5, a second 0.5 is refused, at its own place in
        // the file.
        if (!frames.empty() && f.time <= frames.back().time) k[0].Fail("key times must rise");
        frames.push_back(f);
    }
    // Assigned only when every key has been read, so a bad curve leaves out as it was.
    out = Curve(std::move(frames), before, after);
}

// {"colors": [[time, colour], ...], "alphas": [[time, alpha], ...]}.
void ReadGradient(const JsonCursor& c, Gradient& out) {
    // Either list may be missing and is then passed on empty. Unlike a curve's keys, the times are
    // not checked for order here.
    c.Object("expected a gradient {\"colors\": [...], \"alphas\": [...]}")
        .OnlyKeys({"colors", "alphas"}, "unknown member of a gradient");
    std::vector<Gradient::ColorKey> colors;
    std::vector<Gradient::AlphaKey> alphas;
    if (auto v = c.Find("colors")) {
        v->Array("expected an array of [time, colour]");
        for (size_t i = 0; i < v->Size(); ++i) {
            const JsonCursor key = (*v)[i];
            if (!key.Value().is_array() || key.Size() != 2) key.Fail("a colour key is [time, colour]");
            colors.push_back({key[0].Float(), ReadColor(key[1])});
        }
    }
    if (auto v = c.Find("alphas")) {
        v->Array("expected an array of [time, alpha]");
        for (size_t i = 0; i < v->Size(); ++i) {
            const JsonCursor key = (*v)[i];
            if (!key.Value().is_array() || key.Size() != 2) key.Fail("an alpha key is [time, alpha]");
            alphas.push_back({key[0].Float(), key[1].Float()});
        }
    }
    out = Gradient(std::move(colors), std::move(alphas));
}

// ---- the loader ----

struct PendingRef {
    RefSlot slot;
    json value;
    // The JSON pointer of the reference, kept so that Resolve can still name the place in an
    // error.
    std::string ptr;
    // The object that "." stands for: the one whose component holds the field. For an override
    // that is the object it reaches, not the root of the instance.
    SceneObject* self;
};

// What one document gathers while it is built. Each BuildScene or BuildRoot call makes its own, so
// the ids of a template's file are not visible in a file that uses the template, and the same id
// may appear in both.
struct SceneLoader::Context {
    std::unordered_map<std::string, SceneObject*> ids;
    std::vector<SceneObject*> roots;
    std::vector<PendingRef> refs;
    size_t objects = 0; // built so far, template copies included
};

namespace {

// Reads the members of one JSON object into the fields a component visits. A field whose member is
// absent is left untouched, which keeps a component's defaults and lets an override change one
// field of a clone. Names that were found go into consumed, and the caller compares them with the
// object's members afterwards to catch misspelt ones. References to objects are added to refs, not
// set.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(Engine& engine, const JsonCursor& c, SceneObject* self, std::vector<PendingRef>& refs)
        : engine_(engine), c_(c), self_(self), refs_(refs) {}

    std::set<std::string, std::less<>> consumed;

    void Visit(const char* name, bool& v) override {
        if (auto x = Take(name)) v = x->Bool();
    }
    void Visit(const char* name, int& v) override {
        if (auto x = Take(name)) v = x->Int();
    }
    void Visit(const char* name, float& v) override {
        if (auto x = Take(name)) v = x->Float();
    }
    void Visit(const char* name, std::string& v) override {
        if (auto x = Take(name)) v = x->String();
    }
    void Visit(const char* name, Vec2& v) override {
        if (auto x = Take(name)) v = ReadVec2(*x);
    }
    void Visit(const char* name, Vec3& v) override {
        if (auto x = Take(name)) v = ReadVec3(*x);
    }
    void Visit(const char* name, Quat& v) override {
        if (auto x = Take(name)) v = QuatFromEulerDegrees(ReadVec3(*x));
    }
    void Visit(const char* name, Color& v) override {
        if (auto x = Take(name)) v = ReadColor(*x);
    }
    void Visit(const char* name, LayerMask& v) override {
        auto x = Take(name);
        if (!x) return;
        if (x->Value().is_number_integer()) {
            // The integer is taken as a bit pattern: -1 becomes 32 set bits, and bits above the
            // lowest 32 are dropped.
            v.bits = static_cast<uint32_t>(x->Value().get<int64_t>());
        } else if (x->Value().is_array()) {
            v.bits = 0;
            // Each layer sets its own bit, so [0, 3] gives 1 | 8 = 9 and an empty array gives 0; a
            // repeated layer changes nothing.
            for (size_t i = 0; i < x->Size(); ++i) v.bits |= 1u << ReadLayer((*x)[i]);
        } else {
            x->Fail("expected a layer mask: an integer or an array of layers");
        }
    }
    void Visit(const char* name, std::shared_ptr<Material>& v) override {
        if (auto x = Take(name)) v = MaterialField(*x);
    }
    void Visit(const char* name, std::vector<std::shared_ptr<Material>>& v) override {
        auto x = Take(name);
        if (!x) return;
        x->Array("expected an array of materials");
        // The array replaces the list; it does not add to what the field held by default or from a
        // template.
        v.clear();
        for (size_t i = 0; i < x->Size(); ++i) v.push_back(MaterialField((*x)[i]));
    }
    void Visit(const char* name, Curve& v) override {
        if (auto x = Take(name)) ReadCurve(*x, v);
    }
    void Visit(const char* name, Gradient& v) override {
        if (auto x = Take(name)) ReadGradient(*x, v);
    }
    void Visit(const char* name, std::vector<float>& v) override {
        if (auto x = Take(name)) {
            x->Array("expected an array of numbers");
            v.clear();
            for (size_t i = 0; i < x->Size(); ++i) v.push_back((*x)[i].Float());
        }
    }
    void Visit(const char* name, std::vector<int>& v) override {
        if (auto x = Take(name)) {
            x->Array("expected an array of integers");
            v.clear();
            for (size_t i = 0; i < x->Size(); ++i) v.push_back((*x)[i].Int());
        }
    }
    void Visit(const char* name, std::vector<std::string>& v) override {
        if (auto x = Take(name)) {
            x->Array("expected an array of strings");
            v.clear();
            for (size_t i = 0; i < x->Size(); ++i) v.push_back((*x)[i].String("expected a string"));
        }
    }
    void VisitRef(const char* name, const RefSlot& ref) override {
        if (auto x = Take(name)) Ref(ref, *x);
    }
    void VisitRefList(const char* name, const RefListSlot& list) override {
        auto x = Take(name);
        if (!x) return;
        x->Array("expected an array of references");
        // Sized once, before the slot of an element is taken, because those slots are used again
        // in Resolve and a later resize could move the elements.
        list.resize(list.list, x->Size());
        for (size_t i = 0; i < x->Size(); ++i) Ref(list.element(list.list, i), (*x)[i]);
    }
    void VisitRecord(const char* name, const std::function<void(FieldVisitor&)>& fields) override {
        auto x = Take(name);
        if (!x) return;
        x->Object();
        // A record has its own set of consumed names, but shares self_ and refs_, so references
        // inside it wait in the same list.
        JsonFieldReader inner(engine_, *x, self_, refs_);
        fields(inner);
        inner.OnlyConsumed(name);
    }

    // Every member read by a field: another one fails as an unknown field of owner.
    void OnlyConsumed(std::string_view owner) const {
        c_.EachMember([&](const std::string& key, const JsonCursor& member) {
            if (!consumed.count(key)) member.Fail(UnknownField(key, owner));
        });
    }

private:
    std::optional<JsonCursor> Take(const char* name) {
        std::optional<JsonCursor> x = c_.Find(name);
        if (x) consumed.insert(name);
        return x;
    }

    // A material field: null, a material's name or a material object.
    std::shared_ptr<Material> MaterialField(const JsonCursor& x) {
        if (x.Value().is_null()) return nullptr;
        if (x.Value().is_string()) {
            const std::string& material = x.String();
            return ByName(x, "material", material,
                          [&] { return engine_.GetResources().GetMaterial(material); });
        }
        // A material written in place is a new one for each field, while a name gives the shared
        // one that Resources keeps.
        return std::make_shared<Material>(ReadMaterial(x));
    }

    // Null and template references are settled at once, because they need no object of the
    // document. Any other string waits for Resolve, as its target may come later in the file.
    void Ref(const RefSlot& ref, const JsonCursor& x) {
        if (x.Value().is_null()) {
            ref.set(ref.slot, nullptr);
            return;
        }
        if (!x.Value().is_string())
            x.Fail(std::string("expected a reference (a string or null), found ") + x.Value().type_name());
        if (ref.kind == RefKind::Template) {
            ref.set(ref.slot, &NamedTemplate(engine_, x));
            return;
        }
        // A copy: an override's value lives only while it is applied.
        refs_.push_back({ref, x.Value(), x.Pointer(), self_});
    }

    Engine& engine_;
    JsonCursor c_;
    SceneObject* self_;
    std::vector<PendingRef>& refs_;
};

} // namespace

SceneLoader::SceneLoader(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

// Resolves only after the last root is built, so an object may refer to one further down.
void SceneLoader::BuildScene(const json& doc, Scene& scene) {
    const JsonCursor c(doc, file_);
    c.Object("a scene file is an object with an \"objects\" array")
        .OnlyKeys({"objects", "name"}, "unknown member of a scene");
    const JsonCursor objects = c.Require("objects", "expected an array of objects");
    objects.Array("expected an array of objects");
    Context ctx;
    for (size_t i = 0; i < objects.Size(); ++i)
        ctx.roots.push_back(&BuildObject(objects[i], scene, nullptr, ctx));
    Resolve(ctx);
}

// Takes the object itself as the document, with no "objects" array; a path of names can then start
// only at this root.
SceneObject& SceneLoader::BuildRoot(const json& doc, Scene& scene) {
    Context ctx;
    SceneObject& root = BuildObject(JsonCursor(doc, file_), scene, nullptr, ctx);
    ctx.roots.push_back(&root);
    Resolve(ctx);
    return root;
}

namespace {

void ReadComponent(Engine& engine, const JsonCursor& c, SceneObject& o, std::vector<PendingRef>& refs) {
    c.Object("expected a component object");
    const JsonCursor typeName = c.Require("type", "a component needs a \"type\" string");
    const ComponentType* type =
        engine.Registry().Find(typeName.String("a component needs a \"type\" string"));
    if (!type) typeName.Fail("unknown component type " + Quoted(typeName.String()));
    std::unique_ptr<Component> component = type->create();
    JsonFieldReader reader(engine, c, &o, refs);
    component->Fields(reader);
    // "type" and "enabled" are handled by the loader, not by the component's fields, and so are
    // let through by name.
    c.EachMember([&](const std::string& key, const JsonCursor& member) {
        if (key == "enabled")
            component->SetEnabled(member.Bool("expected true or false"));
        else if (key != "type" && !reader.consumed.count(key))
            member.Fail(UnknownField(key, type->name));
    });
    // Moving the unique_ptr leaves the component at its address, so slots already in refs still
    // point into it.
    o.AddComponent(std::move(component));
}

void ApplyOverride(Engine& engine, SceneObject& root, const std::string& key, const JsonCursor& at,
                   std::vector<PendingRef>& refs) {
    // "Child/Path:Type.field" or "Type.field" on the instance's root.
    std::string path, rest = key;
    // "Arm/Hand:Light.range" splits into the path "Arm/Hand" and the rest "Light.range", then into
    // the type "Light" and the field "range". Without a colon the path stays empty and the root is
    // meant.
    if (size_t colon = key.find(':'); colon != std::string::npos) {
        path = key.substr(0, colon);
        rest = key.substr(colon + 1);
    }
    size_t dot = rest.find('.');
    if (dot == std::string::npos) at.Fail("an override key is \"[Child/Path:]Type.field\"");
    std::string typeName = rest.substr(0, dot), field = rest.substr(dot + 1);
    SceneObject* target = &root;
    if (!path.empty()) {
        Transform* t = root.GetTransform().Find(path);
        if (!t) at.Fail("no child " + Quoted(path) + " in the template instance");
        target = &t->Object();
    }
    const ComponentType* type = engine.Registry().Find(typeName);
    // Takes the first component of exactly this type; a second one of the same type on the object
    // cannot be reached by an override. An unknown type ends in the same message as a missing
    // component.
    Component* comp = nullptr;
    if (type)
        for (auto& c : target->Components())
            if (&c->Type() == type) {
                comp = c.get();
                break;
            }
    if (!comp) at.Fail("no component " + Excerpt(typeName) + " on " + Quoted(target->Name()));
    // The value as the one member of an object at the override's own place, for the field reader.
    json one = json::object();
    one[field] = at.Value();
    JsonFieldReader reader(engine, JsonCursor(one, at.File(), at.Pointer()), target, refs);
    // Fields other than the named one find no member in one and keep the values they had.
    comp->Fields(reader);
    if (!reader.consumed.count(field)) at.Fail(UnknownField(field, Excerpt(typeName)));
}

} // namespace

// Makes one object under parent and then its children by recursion. The order matters: components
// come before overrides, so an override can reach a component added here, and children come last,
// so override paths find only what the template brought along. The ids and references of the whole
// document gather in ctx.
SceneObject& SceneLoader::BuildObject(const JsonCursor& j, Scene& scene, Transform* parent, Context& ctx) {
    j.Object("expected an object")
        .OnlyKeys({"name", "id", "template", "tag", "layer", "active", "position", "rotation", "scale",
                   "components", "children", "overrides"},
                  "unknown member of an object");
    SceneObject* o = nullptr;
    const std::optional<JsonCursor> tmpl = j.Find("template");
    if (tmpl) {
        tmpl->String("expected a template name");
        const Template* t = &NamedTemplate(engine_, *tmpl);
        // Resources registers a template before building it, so a template that contains itself,
        // directly or through another, is found here unfinished and stopped before an endless
        // recursion. A mere reference field to it is allowed, as that does not copy the tree.
        if (!t->IsBuilt()) tmpl->Fail("template " + Quoted(t->Name()) + " contains itself");
        // The copied tree counts with all its objects, so nested templates add up at their full
        // size.
        CountBuilt(CountObjects(t->Root()), j, ctx);
        o = &engine_.CloneInto(t->Root(), scene, parent);
    } else {
        CountBuilt(1, j, ctx);
        o = &scene.CreateObject("Object", parent);
    }
    if (auto v = j.Find("name")) o->SetName(v->String("expected a string"));
    if (auto v = j.Find("id")) {
        const std::string& id = v->String("expected a string");
        if (!ctx.ids.emplace(id, o).second) v->Fail("id " + Quoted(id) + " is used twice");
    }
    if (auto v = j.Find("tag")) o->SetTag(v->String("expected a string"));
    if (auto v = j.Find("layer")) o->SetLayer(ReadLayer(*v));
    if (auto v = j.Find("active")) o->SetActive(v->Bool("expected true or false"));
    Transform& tr = o->GetTransform();
    if (auto v = j.Find("position")) tr.SetLocalPosition(ReadVec3(*v));
    if (auto v = j.Find("rotation")) tr.SetLocalRotation(QuatFromEulerDegrees(ReadVec3(*v)));
    // A single number scales all three axes, so 2 means [2, 2, 2].
    if (auto v = j.Find("scale")) tr.SetLocalScale(v->Value().is_number() ? Vec3(v->Float()) : ReadVec3(*v));
    if (auto v = j.Find("components")) {
        v->Array("expected an array of components");
        for (size_t i = 0; i < v->Size(); ++i) ReadComponent(engine_, (*v)[i], *o, ctx.refs);
    }
    if (auto v = j.Find("overrides")) {
        if (!tmpl) v->Fail("overrides belong to a template instance");
        v->Object("expected an object of \"Path:Type.field\": value");
        v->EachMember([&](const std::string& key, const JsonCursor& value) {
            ApplyOverride(engine_, *o, key, value, ctx.refs);
        });
    }
    if (auto v = j.Find("children")) {
        v->Array("expected an array of objects");
        for (size_t i = 0; i < v->Size(); ++i) BuildObject((*v)[i], scene, &tr, ctx);
    }
    return *o;
}

// Checked before the objects are made, so that a file that would build millions fails at once.
void SceneLoader::CountBuilt(size_t objects, const JsonCursor& at, Context& ctx) {
    // Adds to the total of the document: 99,990 objects plus a template of 20 make 100,010 and
    // fail, while exactly 100,000 pass.
    ctx.objects += objects;
    if (ctx.objects > kMaxObjects)
        at.Fail("this file would build more than " + std::to_string(kMaxObjects) +
                " objects (templates copied inside templates)");
}

// Sets each waiting reference. A string is tried as ".", then as a whole id, then as a path of
// names, so an id hides a root of the same name.
void SceneLoader::Resolve(Context& ctx) {
    for (PendingRef& r : ctx.refs) {
        // The field reader queues only strings, so get_ref cannot meet another type.
        const std::string& s = r.value.get_ref<const std::string&>();
        const JsonCursor at(r.value, file_, r.ptr);
        SceneObject* target = nullptr;
        if (s == ".") {
            target = r.self;
        } else if (auto it = ctx.ids.find(s); it != ctx.ids.end()) {
            target = it->second;
        } else {
            // "Car/Wheel/Hub" starts at the root "Car" and looks for "Wheel/Hub" below it. With no
            // slash, find gives npos, substr takes the whole string, and the root itself is the
            // target.
            size_t slash = s.find('/');
            std::string first = s.substr(0, slash);
            for (SceneObject* root : ctx.roots)
                if (root->Name() == first) {
                    if (slash == std::string::npos) {
                        target = root;
                    } else if (Transform* t = root->GetTransform().Find(s.substr(slash + 1))) {
                        target = &t->Object();
                    }
                    // Roots may share a name: if the path is not found under one, the next of that
                    // name is tried.
                    if (target) break;
                }
        }
        if (!target) at.Fail("no object " + Quoted(s) + " in this file (an id or a path of names)");
        switch (r.slot.kind) {
        case RefKind::Object:
            r.slot.set(r.slot.slot, target);
            break;
        case RefKind::Transform:
            r.slot.set(r.slot.slot, &target->GetTransform());
            break;
        case RefKind::Component: {
            bool done = false;
            // The result of set tells whether the component fits the field's type, and the first
            // that fits is taken, in component order.
            for (auto& c : target->Components())
                if (r.slot.set(r.slot.slot, c.get())) {
                    done = true;
                    break;
                }
            if (!done) at.Fail("object " + Quoted(s) + " has no component of the field's type");
            break;
        }
        // Template references were set while reading and are not queued, so nothing is left to do.
        case RefKind::Template:
            break;
        }
    }
}

} // namespace engine
