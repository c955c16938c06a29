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

constexpr int kMaxDepth = 64;
constexpr size_t kMaxFileBytes = 64u << 20;
// Each template inside another is a few frames more of recursion; the game's own nest two deep.
constexpr int kMaxTemplateDepth = 32;
// A scene of the game builds about a thousand objects; templates inside templates can double that at
// every step.
constexpr size_t kMaxObjects = 100'000;

std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Ptr(const std::string& base, const std::string& key) {
    return base + "/" + Escape(key);
}
std::string Ptr(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

std::string LineColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// An outside text quoted in a message: bad content may hold megabytes where a name belongs.
std::string Quoted(std::string_view text) {
    return "\"" + Excerpt(text) + "\"";
}

const char* TypeName(const json& j) {
    return j.type_name();
}

[[noreturn]] void Fail(const std::string& file, const std::string& ptr, const std::string& message) {
    throw ContentError(file, ptr.empty() ? "/" : ptr, message);
}

float ReadFloat(const json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_number()) Fail(file, ptr, std::string("expected a number, found ") + TypeName(j));
    return j.get<float>();
}

Vec3 ReadVec3(const json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_array() || j.size() != 3) Fail(file, ptr, "expected an array of 3 numbers");
    return {ReadFloat(j[0], file, Ptr(ptr, 0)), ReadFloat(j[1], file, Ptr(ptr, 1)),
            ReadFloat(j[2], file, Ptr(ptr, 2))};
}

Vec2 ReadVec2(const json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_array() || j.size() != 2) Fail(file, ptr, "expected an array of 2 numbers");
    return {ReadFloat(j[0], file, Ptr(ptr, 0)), ReadFloat(j[1], file, Ptr(ptr, 1))};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color ReadColor(const json& j, const std::string& file, const std::string& ptr) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {0, 0, 0, 1};
            bool ok = true;
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {ch[0], ch[1], ch[2], ch[3]};
        }
        Fail(file, ptr, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Quoted(s));
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        Fail(file, ptr, "expected a colour [r, g, b] or [r, g, b, a]");
    Color c{ReadFloat(j[0], file, Ptr(ptr, 0)), ReadFloat(j[1], file, Ptr(ptr, 1)),
            ReadFloat(j[2], file, Ptr(ptr, 2)), 1.0f};
    if (j.size() == 4) c.a = ReadFloat(j[3], file, Ptr(ptr, 3));
    return c;
}

int ReadInt(const json& j, const std::string& file, const std::string& ptr) {
    if (j.is_number_integer()) {
        // Above INT64_MAX a number is unsigned only; read as signed it would come out negative.
        const bool huge = j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX);
        auto v = j.get<int64_t>();
        if (huge || v < INT32_MIN || v > INT32_MAX) Fail(file, ptr, "integer out of 32-bit range");
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // In range before the cast: a float cast out of an integer's range is undefined.
        if (d >= INT32_MIN && d <= INT32_MAX && d == std::trunc(d)) return static_cast<int>(d);
    }
    Fail(file, ptr, std::string("expected an integer, found ") + TypeName(j));
}

void CheckKeys(const json& j, const std::set<std::string, std::less<>>& allowed, const std::string& file,
               const std::string& ptr, const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key()))
            Fail(file, Ptr(ptr, it.key()), std::string("unknown member of ") + what);
}

// A lookup by name that fails on the name itself (not a plain name, no such file) is
// an error of the file that names it, at ptr; a named file that is bad reports itself.
template <class Lookup>
auto ByName(const std::string& file, const std::string& ptr, const char* what, const std::string& name,
            Lookup lookup) -> decltype(lookup()) {
    try {
        return lookup();
    } catch (const ContentError& e) {
        if (!e.Place().empty()) throw;
        Fail(file, ptr,
             std::string("no ") + what + " named " + Quoted(name) + " (" +
                 Excerpt(e.File(), kMaxPathExcerpt) + ": " + e.Message() + ")");
    }
}

// A template by name, built first if needed, for the place ptr of file: a chain of templates each inside
// the next stops at a set depth, not at the end of the stack.
const Template& NamedTemplate(Engine& engine, const std::string& file, const std::string& ptr,
                              const std::string& name) {
    Resources& resources = engine.GetResources();
    if (!resources.HasTemplate(name) && resources.TemplatesBeingBuilt() >= kMaxTemplateDepth)
        Fail(file, ptr,
             "template " + Quoted(name) + " would be built inside " + std::to_string(kMaxTemplateDepth) +
                 " others; templates nest at most that deep");
    return ByName(file, ptr, "template", name,
                  [&]() -> const Template& { return resources.GetTemplate(name); });
}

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

// Walks text outside string literals: visit(i) for each such byte returns where to go on from (i, or
// the last byte of a token it read), or npos to stop.
template <class Visit> void WalkOutsideStrings(const std::string& text, Visit visit) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((i = visit(i)) == std::string::npos) {
            return;
        }
    }
}

// Where the first number that a double cannot hold begins.
size_t FirstHugeNumber(const std::string& text) {
    size_t at = 0;
    WalkOutsideStrings(text, [&](size_t i) {
        if (text[i] != '-' && (text[i] < '0' || text[i] > '9')) return i;
        size_t end = text.find_first_not_of("0123456789+-.eE", i);
        if (end == std::string::npos) end = text.size();
        if (std::isfinite(std::strtod(text.substr(i, end - i).c_str(), nullptr))) return end - 1;
        at = i;
        return std::string::npos;
    });
    return at;
}

} // namespace

json ParseJson(const std::string& text, const std::string& file) {
    // The parser recurses; refuse deep nesting before it can exhaust the stack.
    int depth = 0;
    WalkOutsideStrings(text, [&](size_t i) {
        if (text[i] == '{' || text[i] == '[') {
            if (++depth > kMaxDepth)
                throw ContentError(file, LineColumn(text, i),
                                   "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        } else if (text[i] == '}' || text[i] == ']') {
            --depth;
        }
        return i;
    });
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // Keep the parser's reason, which follows its own position.
        std::string detail = e.what();
        if (size_t at = detail.find(": ", detail.find("column ")); at != std::string::npos)
            detail = detail.substr(at + 2);
        throw ContentError(file, LineColumn(text, e.byte > 0 ? e.byte - 1 : 0), "not valid JSON: " + detail);
    } catch (const json::out_of_range&) {
        // A number beyond a double's range; the parser gives no position for it.
        throw ContentError(file, LineColumn(text, FirstHugeNumber(text)), "a number is too large");
    }
}

json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path, "", "cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.size() > kMaxFileBytes) throw ContentError(path, "", "file larger than 64 MiB");
    return ParseJson(text, path);
}

Material ReadMaterial(const json& j, const std::string& file, const std::string& ptr) {
    if (!j.is_object()) Fail(file, ptr, "expected a material object");
    CheckKeys(j, {"name", "color", "texture", "tiling", "offset", "transparent"}, file, ptr, "a material");
    Material m;
    if (j.contains("name")) {
        if (!j["name"].is_string()) Fail(file, Ptr(ptr, "name"), "expected a string");
        m.name = j["name"].get<std::string>();
    }
    if (j.contains("color")) m.color = ReadColor(j["color"], file, Ptr(ptr, "color"));
    if (j.contains("texture")) {
        if (!j["texture"].is_string()) Fail(file, Ptr(ptr, "texture"), "expected a string");
        m.texture = j["texture"].get<std::string>();
    }
    if (j.contains("tiling")) m.tiling = ReadVec2(j["tiling"], file, Ptr(ptr, "tiling"));
    if (j.contains("offset")) m.offset = ReadVec2(j["offset"], file, Ptr(ptr, "offset"));
    if (j.contains("transparent")) {
        if (!j["transparent"].is_boolean()) Fail(file, Ptr(ptr, "transparent"), "expected true or false");
        m.transparent = j["transparent"].get<bool>();
    }
    return m;
}

static CurveWrap ReadWrap(const json& j, const std::string& file, const std::string& ptr) {
    if (j == "clamp") return CurveWrap::Clamp;
    if (j == "linear") return CurveWrap::Linear;
    Fail(file, ptr, "expected \"clamp\" or \"linear\"");
}

// {"keys": [[time, value, inTangent, outTangent], ...], "before": "clamp", "after": "linear"};
// a bare array of keys is the same with both wraps clamped.
void ReadCurve(const json& j, Curve& out, const std::string& file, const std::string& ptr) {
    const json* keys = &j;
    std::string kptr = ptr;
    CurveWrap before = CurveWrap::Clamp, after = CurveWrap::Clamp;
    if (j.is_object()) {
        CheckKeys(j, {"keys", "before", "after"}, file, ptr, "a curve");
        if (!j.contains("keys")) Fail(file, Ptr(ptr, "keys"), "a curve needs \"keys\"");
        keys = &j["keys"];
        kptr = Ptr(ptr, "keys");
        if (j.contains("before")) before = ReadWrap(j["before"], file, Ptr(ptr, "before"));
        if (j.contains("after")) after = ReadWrap(j["after"], file, Ptr(ptr, "after"));
    }
    if (!keys->is_array()) Fail(file, kptr, "expected an array of keys [time, value, inTangent, outTangent]");
    std::vector<Keyframe> frames;
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        std::string p = Ptr(kptr, i);
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            Fail(file, p, "a key is [time, value] or [time, value, inTangent, outTangent]");
        Keyframe f;
        f.time = ReadFloat(k[0], file, Ptr(p, 0));
        f.value = ReadFloat(k[1], file, Ptr(p, 1));
        if (k.size() == 4) {
            f.inTangent = ReadFloat(k[2], file, Ptr(p, 2));
            f.outTangent = ReadFloat(k[3], file, Ptr(p, 3));
        }
        if (!frames.empty() && f.time <= frames.back().time) Fail(file, Ptr(p, 0), "key times must rise");
        frames.push_back(f);
    }
    out = Curve(std::move(frames), before, after);
}

// {"colors": [[time, colour], ...], "alphas": [[time, alpha], ...]}.
void ReadGradient(const json& j, Gradient& out, const std::string& file, const std::string& ptr) {
    if (!j.is_object()) Fail(file, ptr, "expected a gradient {\"colors\": [...], \"alphas\": [...]}");
    CheckKeys(j, {"colors", "alphas"}, file, ptr, "a gradient");
    std::vector<Gradient::ColorKey> colors;
    std::vector<Gradient::AlphaKey> alphas;
    if (j.contains("colors")) {
        const json& c = j["colors"];
        std::string cp = Ptr(ptr, "colors");
        if (!c.is_array()) Fail(file, cp, "expected an array of [time, colour]");
        for (size_t i = 0; i < c.size(); ++i) {
            if (!c[i].is_array() || c[i].size() != 2)
                Fail(file, Ptr(cp, i), "a colour key is [time, colour]");
            colors.push_back(
                {ReadFloat(c[i][0], file, Ptr(Ptr(cp, i), 0)), ReadColor(c[i][1], file, Ptr(Ptr(cp, i), 1))});
        }
    }
    if (j.contains("alphas")) {
        const json& a = j["alphas"];
        std::string ap = Ptr(ptr, "alphas");
        if (!a.is_array()) Fail(file, ap, "expected an array of [time, alpha]");
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i].is_array() || a[i].size() != 2) Fail(file, Ptr(ap, i), "an alpha key is [time, alpha]");
            alphas.push_back(
                {ReadFloat(a[i][0], file, Ptr(Ptr(ap, i), 0)), ReadFloat(a[i][1], file, Ptr(Ptr(ap, i), 1))});
        }
    }
    out = Gradient(std::move(colors), std::move(alphas));
}

// ---- the loader ----

struct PendingRef {
    RefSlot slot;
    json value;
    std::string ptr;
    SceneObject* self;
};

struct SceneLoader::Context {
    std::unordered_map<std::string, SceneObject*> ids;
    std::vector<SceneObject*> roots;
    std::vector<PendingRef> refs;
    size_t objects = 0; // built so far, template copies included
};

namespace {

class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(Engine& engine, const json& j, std::string file, std::string ptr, SceneObject* self,
                    std::vector<PendingRef>& refs)
        : engine_(engine), j_(j), file_(std::move(file)), ptr_(std::move(ptr)), self_(self), refs_(refs) {}

    std::set<std::string, std::less<>> consumed;

    void Visit(const char* name, bool& v) override {
        if (const json* x = Take(name)) {
            if (!x->is_boolean())
                Fail(file_, At(name), std::string("expected true or false, found ") + TypeName(*x));
            v = x->get<bool>();
        }
    }
    void Visit(const char* name, int& v) override {
        if (const json* x = Take(name)) v = ReadInt(*x, file_, At(name));
    }
    void Visit(const char* name, float& v) override {
        if (const json* x = Take(name)) v = ReadFloat(*x, file_, At(name));
    }
    void Visit(const char* name, std::string& v) override {
        if (const json* x = Take(name)) {
            if (!x->is_string())
                Fail(file_, At(name), std::string("expected a string, found ") + TypeName(*x));
            v = x->get<std::string>();
        }
    }
    void Visit(const char* name, Vec2& v) override {
        if (const json* x = Take(name)) v = ReadVec2(*x, file_, At(name));
    }
    void Visit(const char* name, Vec3& v) override {
        if (const json* x = Take(name)) v = ReadVec3(*x, file_, At(name));
    }
    void Visit(const char* name, Quat& v) override {
        if (const json* x = Take(name)) v = QuatFromEulerDegrees(ReadVec3(*x, file_, At(name)));
    }
    void Visit(const char* name, Color& v) override {
        if (const json* x = Take(name)) v = ReadColor(*x, file_, At(name));
    }
    void Visit(const char* name, LayerMask& v) override {
        const json* x = Take(name);
        if (!x) return;
        if (x->is_number_integer()) {
            v.bits = static_cast<uint32_t>(x->get<int64_t>());
        } else if (x->is_array()) {
            v.bits = 0;
            for (size_t i = 0; i < x->size(); ++i) {
                int layer = ReadInt((*x)[i], file_, Ptr(At(name), i));
                if (layer < 0 || layer > 31) Fail(file_, Ptr(At(name), i), "a layer is 0 to 31");
                v.bits |= 1u << layer;
            }
        } else {
            Fail(file_, At(name), "expected a layer mask: an integer or an array of layers");
        }
    }
    void Visit(const char* name, std::shared_ptr<Material>& v) override {
        const json* x = Take(name);
        if (!x) return;
        if (x->is_null())
            v = nullptr;
        else if (x->is_string())
            v = NamedMaterial(x->get<std::string>(), At(name));
        else
            v = std::make_shared<Material>(ReadMaterial(*x, file_, At(name)));
    }
    void Visit(const char* name, std::vector<std::shared_ptr<Material>>& v) override {
        const json* x = Take(name);
        if (!x) return;
        if (!x->is_array()) Fail(file_, At(name), "expected an array of materials");
        v.clear();
        for (size_t i = 0; i < x->size(); ++i) {
            const json& m = (*x)[i];
            if (m.is_null())
                v.push_back(nullptr);
            else if (m.is_string())
                v.push_back(NamedMaterial(m.get<std::string>(), Ptr(At(name), i)));
            else
                v.push_back(std::make_shared<Material>(ReadMaterial(m, file_, Ptr(At(name), i))));
        }
    }
    void Visit(const char* name, Curve& v) override {
        if (const json* x = Take(name)) ReadCurve(*x, v, file_, At(name));
    }
    void Visit(const char* name, Gradient& v) override {
        if (const json* x = Take(name)) ReadGradient(*x, v, file_, At(name));
    }
    void Visit(const char* name, std::vector<float>& v) override {
        if (const json* x = Take(name)) {
            if (!x->is_array()) Fail(file_, At(name), "expected an array of numbers");
            v.clear();
            for (size_t i = 0; i < x->size(); ++i) v.push_back(ReadFloat((*x)[i], file_, Ptr(At(name), i)));
        }
    }
    void Visit(const char* name, std::vector<int>& v) override {
        if (const json* x = Take(name)) {
            if (!x->is_array()) Fail(file_, At(name), "expected an array of integers");
            v.clear();
            for (size_t i = 0; i < x->size(); ++i) v.push_back(ReadInt((*x)[i], file_, Ptr(At(name), i)));
        }
    }
    void Visit(const char* name, std::vector<std::string>& v) override {
        if (const json* x = Take(name)) {
            if (!x->is_array()) Fail(file_, At(name), "expected an array of strings");
            v.clear();
            for (size_t i = 0; i < x->size(); ++i) {
                if (!(*x)[i].is_string()) Fail(file_, Ptr(At(name), i), "expected a string");
                v.push_back((*x)[i].get<std::string>());
            }
        }
    }
    void VisitRef(const char* name, const RefSlot& ref) override {
        if (const json* x = Take(name)) Ref(ref, *x, At(name));
    }
    void VisitRefList(const char* name, const RefListSlot& list) override {
        const json* x = Take(name);
        if (!x) return;
        if (!x->is_array()) Fail(file_, At(name), "expected an array of references");
        list.resize(list.list, x->size());
        for (size_t i = 0; i < x->size(); ++i) Ref(list.element(list.list, i), (*x)[i], Ptr(At(name), i));
    }
    void VisitRecord(const char* name, const std::function<void(FieldVisitor&)>& fields) override {
        const json* x = Take(name);
        if (!x) return;
        if (!x->is_object()) Fail(file_, At(name), std::string("expected an object, found ") + TypeName(*x));
        JsonFieldReader inner(engine_, *x, file_, At(name), self_, refs_);
        fields(inner);
        for (auto it = x->begin(); it != x->end(); ++it)
            if (!inner.consumed.count(it.key()))
                Fail(file_, Ptr(At(name), it.key()), "unknown field " + Quoted(it.key()) + " of " + name);
    }

private:
    const json* Take(const char* name) {
        auto it = j_.find(name);
        if (it == j_.end()) return nullptr;
        consumed.insert(name);
        return &*it;
    }
    std::string At(const char* name) const { return Ptr(ptr_, name); }
    MaterialRef NamedMaterial(const std::string& material, const std::string& ptr) {
        return ByName(file_, ptr, "material", material,
                      [&] { return engine_.GetResources().GetMaterial(material); });
    }

    void Ref(const RefSlot& ref, const json& x, const std::string& ptr) {
        if (x.is_null()) {
            ref.set(ref.slot, nullptr);
            return;
        }
        if (!x.is_string())
            Fail(file_, ptr, std::string("expected a reference (a string or null), found ") + TypeName(x));
        if (ref.kind == RefKind::Template) {
            ref.set(ref.slot, &NamedTemplate(engine_, file_, ptr, x.get_ref<const std::string&>()));
            return;
        }
        refs_.push_back({ref, x, ptr, self_});
    }

    Engine& engine_;
    const json& j_;
    std::string file_;
    std::string ptr_;
    SceneObject* self_;
    std::vector<PendingRef>& refs_;
};

} // namespace

SceneLoader::SceneLoader(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

void SceneLoader::BuildScene(const json& doc, Scene& scene) {
    if (!doc.is_object()) Fail(file_, "", "a scene file is an object with an \"objects\" array");
    CheckKeys(doc, {"objects", "name"}, file_, "", "a scene");
    auto it = doc.find("objects");
    if (it == doc.end() || !it->is_array()) Fail(file_, "/objects", "expected an array of objects");
    Context ctx;
    for (size_t i = 0; i < it->size(); ++i)
        ctx.roots.push_back(&BuildObject((*it)[i], Ptr("/objects", i), scene, nullptr, ctx));
    Resolve(ctx);
}

SceneObject& SceneLoader::BuildRoot(const json& doc, Scene& scene) {
    Context ctx;
    SceneObject& root = BuildObject(doc, "", scene, nullptr, ctx);
    ctx.roots.push_back(&root);
    Resolve(ctx);
    return root;
}

namespace {

void ReadComponent(Engine& engine, const json& cj, const std::string& file, const std::string& ptr,
                   SceneObject& o, std::vector<PendingRef>& refs) {
    if (!cj.is_object()) Fail(file, ptr, "expected a component object");
    auto t = cj.find("type");
    if (t == cj.end() || !t->is_string()) Fail(file, Ptr(ptr, "type"), "a component needs a \"type\" string");
    const ComponentType* type = engine.Registry().Find(t->get<std::string>());
    if (!type)
        Fail(file, Ptr(ptr, "type"), "unknown component type " + Quoted(t->get_ref<const std::string&>()));
    std::unique_ptr<Component> c = type->create();
    JsonFieldReader reader(engine, cj, file, ptr, &o, refs);
    c->Fields(reader);
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "enabled") {
            if (!it->is_boolean()) Fail(file, Ptr(ptr, "enabled"), "expected true or false");
            c->SetEnabled(it->get<bool>());
            continue;
        }
        if (!reader.consumed.count(it.key()))
            Fail(file, Ptr(ptr, it.key()), "unknown field " + Quoted(it.key()) + " of " + type->name);
    }
    o.AddComponent(std::move(c));
}

void ApplyOverride(Engine& engine, SceneObject& root, const std::string& key, const json& value,
                   const std::string& file, const std::string& ptr, std::vector<PendingRef>& refs) {
    // "Child/Path:Type.field" or "Type.field" on the instance's root.
    std::string path, rest = key;
    if (size_t colon = key.find(':'); colon != std::string::npos) {
        path = key.substr(0, colon);
        rest = key.substr(colon + 1);
    }
    size_t dot = rest.find('.');
    if (dot == std::string::npos) Fail(file, ptr, "an override key is \"[Child/Path:]Type.field\"");
    std::string typeName = rest.substr(0, dot), field = rest.substr(dot + 1);
    SceneObject* target = &root;
    if (!path.empty()) {
        Transform* t = root.GetTransform().Find(path);
        if (!t) Fail(file, ptr, "no child " + Quoted(path) + " in the template instance");
        target = &t->Object();
    }
    const ComponentType* type = engine.Registry().Find(typeName);
    Component* comp = nullptr;
    if (type)
        for (auto& c : target->Components())
            if (&c->Type() == type) {
                comp = c.get();
                break;
            }
    if (!comp) Fail(file, ptr, "no component " + Excerpt(typeName) + " on " + Quoted(target->Name()));
    json one = json::object();
    one[field] = value;
    JsonFieldReader reader(engine, one, file, ptr, target, refs);
    comp->Fields(reader);
    if (!reader.consumed.count(field))
        Fail(file, ptr, "unknown field " + Quoted(field) + " of " + Excerpt(typeName));
}

} // namespace

SceneObject& SceneLoader::BuildObject(const json& j, const std::string& ptr, Scene& scene, Transform* parent,
                                      Context& ctx) {
    if (!j.is_object()) Fail(file_, ptr, "expected an object");
    CheckKeys(j,
              {"name", "id", "template", "tag", "layer", "active", "position", "rotation", "scale",
               "components", "children", "overrides"},
              file_, ptr, "an object");
    SceneObject* o = nullptr;
    auto tmpl = j.find("template");
    if (tmpl != j.end()) {
        if (!tmpl->is_string()) Fail(file_, Ptr(ptr, "template"), "expected a template name");
        const Template* t =
            &NamedTemplate(engine_, file_, Ptr(ptr, "template"), tmpl->get_ref<const std::string&>());
        if (!t->IsBuilt())
            Fail(file_, Ptr(ptr, "template"), "template " + Quoted(t->Name()) + " contains itself");
        CountBuilt(CountObjects(t->Root()), ptr, ctx);
        o = &engine_.CloneInto(t->Root(), scene, parent);
    } else {
        CountBuilt(1, ptr, ctx);
        o = &scene.CreateObject("Object", parent);
    }
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) Fail(file_, Ptr(ptr, "name"), "expected a string");
        o->SetName(n->get<std::string>());
    }
    if (auto v = j.find("id"); v != j.end()) {
        if (!v->is_string()) Fail(file_, Ptr(ptr, "id"), "expected a string");
        if (!ctx.ids.emplace(v->get<std::string>(), o).second)
            Fail(file_, Ptr(ptr, "id"), "id " + Quoted(v->get_ref<const std::string&>()) + " is used twice");
    }
    if (auto v = j.find("tag"); v != j.end()) {
        if (!v->is_string()) Fail(file_, Ptr(ptr, "tag"), "expected a string");
        o->SetTag(v->get<std::string>());
    }
    if (auto v = j.find("layer"); v != j.end()) {
        int layer = ReadInt(*v, file_, Ptr(ptr, "layer"));
        if (layer < 0 || layer > 31) Fail(file_, Ptr(ptr, "layer"), "a layer is 0 to 31");
        o->SetLayer(layer);
    }
    if (auto v = j.find("active"); v != j.end()) {
        if (!v->is_boolean()) Fail(file_, Ptr(ptr, "active"), "expected true or false");
        o->SetActive(v->get<bool>());
    }
    Transform& tr = o->GetTransform();
    if (auto v = j.find("position"); v != j.end())
        tr.SetLocalPosition(ReadVec3(*v, file_, Ptr(ptr, "position")));
    if (auto v = j.find("rotation"); v != j.end())
        tr.SetLocalRotation(QuatFromEulerDegrees(ReadVec3(*v, file_, Ptr(ptr, "rotation"))));
    if (auto v = j.find("scale"); v != j.end()) {
        if (v->is_number())
            tr.SetLocalScale(Vec3(v->get<float>()));
        else
            tr.SetLocalScale(ReadVec3(*v, file_, Ptr(ptr, "scale")));
    }
    if (auto v = j.find("components"); v != j.end()) {
        if (!v->is_array()) Fail(file_, Ptr(ptr, "components"), "expected an array of components");
        for (size_t i = 0; i < v->size(); ++i)
            ReadComponent(engine_, (*v)[i], file_, Ptr(Ptr(ptr, "components"), i), *o, ctx.refs);
    }
    if (auto v = j.find("overrides"); v != j.end()) {
        if (tmpl == j.end()) Fail(file_, Ptr(ptr, "overrides"), "overrides belong to a template instance");
        if (!v->is_object())
            Fail(file_, Ptr(ptr, "overrides"), "expected an object of \"Path:Type.field\": value");
        for (auto it = v->begin(); it != v->end(); ++it)
            ApplyOverride(engine_, *o, it.key(), *it, file_, Ptr(Ptr(ptr, "overrides"), it.key()), ctx.refs);
    }
    if (auto v = j.find("children"); v != j.end()) {
        if (!v->is_array()) Fail(file_, Ptr(ptr, "children"), "expected an array of objects");
        for (size_t i = 0; i < v->size(); ++i)
            BuildObject((*v)[i], Ptr(Ptr(ptr, "children"), i), scene, &tr, ctx);
    }
    return *o;
}

// Checked before the objects are made, so that a file that would build millions fails at once.
void SceneLoader::CountBuilt(size_t objects, const std::string& ptr, Context& ctx) {
    ctx.objects += objects;
    if (ctx.objects > kMaxObjects)
        Fail(file_, ptr,
             "this file would build more than " + std::to_string(kMaxObjects) +
                 " objects (templates copied inside templates)");
}

void SceneLoader::Resolve(Context& ctx) {
    for (PendingRef& r : ctx.refs) {
        const std::string& s = r.value.get_ref<const std::string&>();
        SceneObject* target = nullptr;
        if (s == ".") {
            target = r.self;
        } else if (auto it = ctx.ids.find(s); it != ctx.ids.end()) {
            target = it->second;
        } else {
            size_t slash = s.find('/');
            std::string first = s.substr(0, slash);
            for (SceneObject* root : ctx.roots)
                if (root->Name() == first) {
                    if (slash == std::string::npos) {
                        target = root;
                    } else if (Transform* t = root->GetTransform().Find(s.substr(slash + 1))) {
                        target = &t->Object();
                    }
                    if (target) break;
                }
        }
        if (!target)
            Fail(file_, r.ptr, "no object " + Quoted(s) + " in this file (an id or a path of names)");
        switch (r.slot.kind) {
        case RefKind::Object:
            r.slot.set(r.slot.slot, target);
            break;
        case RefKind::Transform:
            r.slot.set(r.slot.slot, &target->GetTransform());
            break;
        case RefKind::Component: {
            bool done = false;
            for (auto& c : target->Components())
                if (r.slot.set(r.slot.slot, c.get())) {
                    done = true;
                    break;
                }
            if (!done) Fail(file_, r.ptr, "object " + Quoted(s) + " has no component of the field's type");
            break;
        }
        case RefKind::Template:
            break;
        }
    }
}

} // namespace engine
