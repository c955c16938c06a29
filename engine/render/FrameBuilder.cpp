#include "engine/render/FrameBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DirectionalLight.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/ShadowBlob.hpp"
#include "engine/render/UiPainter.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/RectLayout.hpp"
#include "engine/ui/TextLabel3D.hpp"
#include "engine/ui/TextWidget.hpp"

namespace engine {

namespace {

const Material kDefaultMaterial{"Default-Material", Color(0.9f, 0.9f, 0.9f, 1), "", {1, 1}, {0, 0}, false};

// The six planes of a view-projection's frustum, each as (normal, distance), normals inwards.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(Vec3(p[i]));
    }
    bool Sees(Vec3 centre, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

float MaxAxisScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// At least the radius AddMeshes gives a root's bounds from its matrix (0.5 |size| MaxAxisScale), from its
// rotation and scale, with a margin far over the rounding between the two, so that what this one finds
// out of view, the matrix's finds out of view too. A column of the rotation's matrix, for q = k u with u of
// unit length, is (1 - k^2) times an axis plus k^2 times u's column: no longer than k^2 + |1 - k^2|.
float RadiusAtLeast(const Transform& t, const LocalBounds& bounds) {
    const Quat q = t.Rotation();
    const float k2 = glm::dot(q, q);
    const Vec3 s = glm::abs(t.LossyScale());
    const float longest = (k2 + std::abs(1 - k2)) * std::max({s.x, s.y, s.z});
    return 0.5f * glm::length(bounds.size) * longest * (1 + 1e-4f) + 1e-4f;
}

// The first camera tagged "MainCamera", as Camera::Main finds it, but from the list of enabled ones.
Camera* MainCamera(Engine& engine) {
    for (Camera* c : engine.Lists().Of<Camera>().Items())
        if (c->IsActiveAndEnabled() && c->Object().CompareTag("MainCamera")) return c;
    return nullptr;
}

// The object's first component of type T, as GetComponent finds it, by its registered type: T is
// final, so no subclass could match where the type does not, and no dynamic_cast is paid per component.
template <class T> const T* Own(const SceneObject& o, const ComponentType* type) {
    static_assert(std::is_final_v<T>);
    for (const auto& c : o.Components())
        if (&c->Type() == type && !c->IsDestroyed()) return static_cast<const T*>(c.get());
    return nullptr;
}

// Moves a frame's batches aside, emptied, for Reuse to give their storage to the next frame's.
template <class Batch, class Empty>
void Spare(std::vector<Batch>& list, std::vector<Batch>& spare, Empty empty) {
    for (Batch& b : list) {
        empty(b);
        spare.push_back(std::move(b));
    }
    list.clear();
}

// A batch at the end of list, empty, with the storage of a spare one when there is one; the caller
// sets its other fields.
template <class Batch> Batch& Reuse(std::vector<Batch>& list, std::vector<Batch>& spare) {
    if (spare.empty()) return list.emplace_back();
    Batch& b = list.emplace_back(std::move(spare.back()));
    spare.pop_back();
    return b;
}

} // namespace

uint32_t FrameBuilder::NameId(const std::string& name) {
    if (auto it = nameIds_.find(std::string_view(name)); it != nameIds_.end()) return it->second;
    const auto id = static_cast<uint32_t>(nameIds_.size());
    nameIds_.emplace(name, id);
    return id;
}

void FrameBuilder::Build(Engine& engine, RenderFrame& out) {
    for (auto* list : {&out.opaque, &out.transparent})
        Spare(*list, spareMeshBatches_, [](MeshBatch& b) { b.instances.clear(); });
    Spare(out.worldText, spareTextBatches_, [](TextBatch& b) { b.quads.clear(); });
    out.Clear();
    ++builds_;
    ComponentRegistry& registry = engine.Registry();
    types_ = {&registry.Get<MeshRenderer>(), &registry.Get<RectLayout>(), &registry.Get<ImageWidget>(),
              &registry.Get<TextWidget>(), &registry.Get<Canvas>()};
    Screen screen = Screen::Of(engine);
    out.screenWidth = screen.width;
    out.screenHeight = screen.height;
    screenRect_ = {{0, 0}, {screen.width, screen.height}};

    Camera* camera = MainCamera(engine);
    if (!camera)
        for (Camera* c : engine.Lists().Of<Camera>().Items())
            if (c->IsActiveAndEnabled()) {
                camera = c;
                break;
            }
    if (camera) {
        out.hasCamera = true;
        out.view = camera->ViewMatrix();
        out.projection = camera->ProjectionMatrix();
        out.cameraPosition = camera->GetTransform().Position();
        Color bg = camera->backgroundColor;
        out.skyColor = {bg.r, bg.g, bg.b, 1};
        out.horizonColor = Color::Lerp(out.skyColor, Color::White(), 0.45f);
        out.fogEnd = std::min(out.fogEnd, camera->farClipPlane);
        out.fogStart = std::min(out.fogStart, out.fogEnd * 0.5f);
    }
    for (DirectionalLight* light : engine.Lists().Of<DirectionalLight>().Items()) {
        if (!light->IsActiveAndEnabled()) continue;
        out.lightDirection = light->Direction();
        float k = light->intensity;
        out.lightColor = {light->color.r * k, light->color.g * k, light->color.b * k, 1};
        break;
    }

    if (out.hasCamera) {
        AddMeshes(engine, out);
        AddShadows(engine, out);
        AddLabels(engine, out);
        AddParticles(engine, out);
    }
    AddUi(engine, out);
    out.topParticlesAfterUi = out.ui.size();
    layouts_.NextFrame();
}

MeshBatch& FrameBuilder::AddBatch(std::vector<MeshBatch>& list, const std::string& mesh,
                                  const std::string& texture) {
    MeshBatch& b = Reuse(list, spareMeshBatches_);
    b.mesh = mesh;
    b.texture = texture;
    return b;
}

size_t FrameBuilder::OpaqueBatch(uint64_t key, const std::string& mesh, const std::string& texture,
                                 RenderFrame& out) {
    // A frame has a handful of batches, and a renderer is most often in the last one it asked for.
    if (lastOpaque_ < opaqueKeys_.size() && opaqueKeys_[lastOpaque_] == key) return lastOpaque_;
    auto at = std::find(opaqueKeys_.begin(), opaqueKeys_.end(), key);
    lastOpaque_ = static_cast<size_t>(at - opaqueKeys_.begin());
    if (at == opaqueKeys_.end()) {
        opaqueKeys_.push_back(key);
        AddBatch(out.opaque, mesh, texture);
    }
    return lastOpaque_;
}

void FrameBuilder::AddMeshes(Engine& engine, RenderFrame& out) {
    Frustum frustum(out.projection * out.view);
    opaqueKeys_.clear();
    std::vector<Far>& transparent = farMeshes_;
    transparent.clear();
    const std::string* lastMesh = nullptr; // the last opaque one's names, and their key
    const std::string* lastTexture = nullptr;
    uint64_t key = 0;
    for (MeshRenderer* r : engine.Lists().Of<MeshRenderer>().Items()) {
        if (!r->IsVisible()) continue;
        const Material& m = r->sharedMaterial ? *r->sharedMaterial : kDefaultMaterial;
        if (m.color.a <= 0) continue;
        LocalBounds bounds = r->Bounds();
        // A root out of view by a radius a little over its own is culled before its matrix is made: most
        // of a long snake is out of view.
        if (const Transform& t = r->GetTransform();
            !t.Parent() && bounds.center == Vec3(0) &&
            !frustum.Sees(t.OriginInWorld(), RadiusAtLeast(t, bounds)))
            continue;
        Mat4 model = r->GetTransform().LocalToWorld();
        Vec3 centre = Vec3(model * Vec4(bounds.center, 1));
        float radius = 0.5f * glm::length(bounds.size) * MaxAxisScale(model);
        if (!frustum.Sees(centre, radius)) continue;
        MeshInstance instance{model, m.color, Vec4(m.tiling, m.offset)};
        if (m.transparent || m.color.a < 0.999f) {
            float depth = (out.view * Vec4(centre, 1)).z;
            transparent.push_back({depth, transparent.size(), r, instance});
            continue;
        }
        // Neighbours in the list are often alike (a track's blocks, a snake's parts): no lookup for them.
        if (!lastMesh || *lastMesh != r->mesh || *lastTexture != m.texture) {
            key = uint64_t{NameId(r->mesh)} << 32 | NameId(m.texture);
            lastMesh = &r->mesh;
            lastTexture = &m.texture;
        }
        out.opaque[OpaqueBatch(key, r->mesh, m.texture, out)].instances.push_back(instance);
    }
    std::sort(transparent.begin(), transparent.end(), [](const Far& a, const Far& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    for (const Far& f : transparent) {
        const Material& m = f.renderer->sharedMaterial ? *f.renderer->sharedMaterial : kDefaultMaterial;
        // Neighbours in depth order that share mesh and texture draw together.
        if (out.transparent.empty() || out.transparent.back().mesh != f.renderer->mesh ||
            out.transparent.back().texture != m.texture)
            AddBatch(out.transparent, f.renderer->mesh, m.texture);
        out.transparent.back().instances.push_back(f.instance);
    }
}

void FrameBuilder::AddShadows(Engine& engine, RenderFrame& out) {
    PhysicsSystem& physics = Physics(engine);
    if (raysFrom_ != &physics) groundRays_.clear(); // versions of another world say nothing of this one
    raysFrom_ = &physics;
    const uint64_t solid = physics.SolidVersion();
    size_t casting = 0;
    // mesh: the object's first mesh renderer, whose box the shadow is sized by; null for a unit box.
    auto cast = [&](const SceneObject& o, const MeshRenderer* mesh, float size, float strength) {
        GroundRay& ray = groundRays_[&o];
        if (ray.frame == builds_) return;
        const bool fresh = ray.frame == 0;
        ray.frame = builds_;
        ++casting;
        const Transform& t = o.GetTransform();
        LocalBounds b = mesh ? mesh->Bounds() : LocalBounds{};
        Vec3 s = glm::abs(t.LossyScale());
        Vec3 pos = b.center == Vec3(0) ? t.OriginInWorld() : t.TransformPoint(b.center);
        float bottom = pos.y - 0.5f * b.size.y * s.y;
        // From just above the object, so one sunk into the ground still finds its surface.
        float top = pos.y + 0.5f * b.size.y * s.y + 0.05f;
        // The same ray into the same solid world finds the same ground: cast again only when either moved.
        const Vec3 origin(pos.x, top, pos.z);
        if (fresh || ray.origin != origin || ray.solidVersion != solid) {
            ray.origin = origin;
            ray.solidVersion = solid;
            auto hit = physics.Raycast(origin, Vec3(0, -1, 0), 30.0f, {.triggers = false});
            ray.ground = hit ? hit->point.y : std::numeric_limits<float>::quiet_NaN();
        }
        float ground = std::isnan(ray.ground) ? bottom : ray.ground;
        float height = std::max(0.0f, bottom - ground);
        float fade = Clamp01(1.0f - height / 3.0f);
        if (fade <= 0) return;
        float radius = 0.85f * std::max(b.size.x * s.x, b.size.z * s.z) * size;
        out.shadows.push_back({Vec3(pos.x, ground, pos.z), radius * (1.0f + 0.3f * height), strength * fade});
    };
    for (ShadowBlob* blob : engine.Lists().Of<ShadowBlob>().Items()) {
        // A hidden mesh (a pickup just taken) leaves no shadow behind.
        const auto* mesh = Own<MeshRenderer>(blob->Object(), types_.mesh);
        if (blob->IsActiveAndEnabled() && (!mesh || mesh->IsVisible()))
            cast(blob->Object(), mesh, blob->size, blob->strength);
    }
    for (MeshRenderer* r : engine.Lists().Of<MeshRenderer>().Items())
        if (r->IsVisible() && r->Object().NameContains("Head"))
            cast(r->Object(), Own<MeshRenderer>(r->Object(), types_.mesh), 1.0f, 0.45f);
    // Objects gone or without a shadow now are forgotten once they outnumber the ones cast from.
    if (groundRays_.size() > 2 * casting + 64)
        std::erase_if(groundRays_, [&](const auto& entry) { return entry.second.frame != builds_; });
}

void FrameBuilder::AddLabels(Engine& engine, RenderFrame& out) {
    for (TextLabel3D* label : engine.Lists().Of<TextLabel3D>().Items()) {
        if (!label->IsActiveAndEnabled() || label->text.empty() || label->color.a <= 0) continue;
        const FontAtlas& font = assets_.Fonts().Get(label->font);
        auto batch = std::find_if(out.worldText.begin(), out.worldText.end(),
                                  [&](const TextBatch& b) { return b.font == &font; });
        if (batch == out.worldText.end()) {
            Reuse(out.worldText, spareTextBatches_).font = &font;
            batch = out.worldText.end() - 1;
        }
        Mat4 model = label->GetTransform().LocalToWorld();
        for (const GlyphQuad& q : layouts_.Get(font, label->text, label->fontSize, label->alignment)) {
            Vec2 corners[4] = {q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}};
            Vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
            for (int i = 0; i < 4; ++i)
                batch->quads.push_back({Vec3(model * Vec4(corners[i], 0, 1)), uvs[i], label->color});
        }
    }
}

void FrameBuilder::AddParticles(Engine& engine, RenderFrame& out) {
    const Mat4& v = out.view;
    Vec3 right(v[0][0], v[1][0], v[2][0]), up(v[0][1], v[1][1], v[2][1]);
    for (ParticleSystem* ps : engine.Lists().Of<ParticleSystem>().Items()) {
        if (!ps->IsActiveAndEnabled()) continue;
        std::vector<QuadVertex>& quads = ps->drawOnTop ? out.topParticles : out.particles;
        for (const Particle& p : ps->Particles()) {
            Color c = ps->ColorOf(p);
            if (c.a <= 0) continue;
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            quads.push_back({p.position - r - u, {-1, -1}, c});
            quads.push_back({p.position + r - u, {1, -1}, c});
            quads.push_back({p.position + r + u, {1, 1}, c});
            quads.push_back({p.position - r + u, {-1, 1}, c});
        }
    }
}

void FrameBuilder::PaintTree(const SceneObject& o, const Rect& parent, UiPainter& painter, int order,
                             std::vector<Raised>& later) {
    if (!o.ActiveInHierarchy()) return;
    // The rectangles as RectLayout's own ScreenRect and LocalRectOf give them, with the parent's
    // passed down instead of found again up the tree for every element.
    const auto* layout = Own<RectLayout>(o, types_.layout);
    const Rect screen = layout ? layout->ScreenRectIn(parent) : Rect{};
    if (const auto* image = Own<ImageWidget>(o, types_.image); image && image->Enabled() && layout)
        painter.Image(screen, image->color, image->sprite, image->fillMethod, image->FillAmount());
    if (const auto* text = Own<TextWidget>(o, types_.text); text && text->Enabled()) {
        Vec2 p(o.GetTransform().Position());
        Rect rect = layout ? screen : Rect{p, p};
        float size = text->fontSize * std::fabs(o.GetTransform().LossyScale().y);
        painter.Text(rect, text->text, size, text->color, text->alignment, text->font);
    }
    const auto& children = o.GetTransform().Children();
    if (children.empty()) return;
    Rect own = screenRect_;
    if (const auto* canvas = Own<Canvas>(o, types_.canvas))
        own = {{0, 0}, canvas->Size()};
    else if (layout)
        own = layout->OwnRect(layout->SizeIn(parent));
    for (const Transform* child : children) {
        const auto* childLayout = Own<RectLayout>(child->Object(), types_.layout);
        if (childLayout && childLayout->drawOrder > order) {
            if (child->Object().ActiveSelf())
                later.push_back({&child->Object(), own, childLayout->drawOrder});
        } else
            PaintTree(child->Object(), own, painter, order, later);
    }
}

void FrameBuilder::PaintCanvas(const SceneObject& canvas, const Rect& parent, UiPainter& painter) {
    std::vector<Raised>& later = raised_;
    later.clear();
    PaintTree(canvas, parent, painter, 0, later);
    while (!later.empty()) {
        // The lowest order first, and elements of one order in the tree's order.
        auto next = std::min_element(later.begin(), later.end(),
                                     [](const Raised& a, const Raised& b) { return a.order < b.order; });
        Raised r = *next;
        later.erase(next);
        PaintTree(*r.object, r.parent, painter, r.order, later);
    }
}

bool FrameBuilder::UnderCanvas(const SceneObject& o) const {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (Own<Canvas>(t->Object(), types_.canvas)) return true;
    return false;
}

// The object a world-anchored widget hangs from: its nearest ancestor (or itself) without a RectLayout.
const SceneObject& FrameBuilder::WorldAnchor(const SceneObject& o) const {
    const Transform* t = &o.GetTransform();
    while (Own<RectLayout>(t->Object(), types_.layout) && t->Parent()) t = t->Parent();
    return t->Object();
}

// Widgets of the anchor's subtree, placed around the anchor's point on screen: each RectLayout's
// authored offset and size, in reference pixels scaled to the screen.
void FrameBuilder::PaintAnchored(const SceneObject& o, Vec2 origin, float k, UiPainter& painter) {
    if (!o.ActiveInHierarchy()) return;
    const auto* layout = Own<RectLayout>(o, types_.layout);
    Rect rect{origin, origin};
    if (layout) {
        origin += layout->anchoredPosition * k;
        Vec2 size = layout->sizeDelta * k;
        rect.min = origin - layout->pivot * size;
        rect.max = rect.min + size;
    }
    if (const auto* image = Own<ImageWidget>(o, types_.image); image && image->Enabled() && layout)
        painter.Image(rect, image->color, image->sprite, image->fillMethod, image->FillAmount());
    if (const auto* text = Own<TextWidget>(o, types_.text); text && text->Enabled())
        painter.Text(rect, text->text, text->fontSize * k, text->color, text->alignment, text->font);
    for (const Transform* child : o.GetTransform().Children())
        PaintAnchored(child->Object(), origin, k, painter);
}

void FrameBuilder::AddWorldWidgets(Engine& engine, RenderFrame& out, UiPainter& painter) {
    Camera* camera = MainCamera(engine);
    if (!camera) return;
    std::vector<const SceneObject*> anchors;
    auto note = [&](const Component& widget) {
        if (!widget.IsActiveAndEnabled() || UnderCanvas(widget.Object())) return;
        const SceneObject* a = &WorldAnchor(widget.Object());
        if (std::find(anchors.begin(), anchors.end(), a) == anchors.end()) anchors.push_back(a);
    };
    for (ImageWidget* w : engine.Lists().Of<ImageWidget>().Items()) note(*w);
    for (TextWidget* w : engine.Lists().Of<TextWidget>().Items()) note(*w);
    struct Placed {
        const SceneObject* anchor;
        Vec3 screen;
    };
    std::vector<Placed> placed;
    for (const SceneObject* a : anchors) {
        Vec3 p = camera->WorldToScreenPoint(a->GetTransform().Position());
        if (p.z > camera->nearClipPlane) placed.push_back({a, p});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.screen.z > b.screen.z; });
    // Scaled like the screens' canvases, so a turned phone does not blow the labels up.
    const Screen::Insets in = Screen::Of(engine).safe;
    float k = std::min((out.screenWidth - in.left - in.right) / Screen::kReferenceWidth,
                       (out.screenHeight - in.top - in.bottom) / Screen::kReferenceHeight);
    for (const Placed& p : placed) PaintAnchored(*p.anchor, Vec2(p.screen), k, painter);
}

void FrameBuilder::AddUi(Engine& engine, RenderFrame& out) {
    UiPainter painter(out.ui, assets_.Fonts(), &layouts_);
    AddWorldWidgets(engine, out, painter);
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.Lists().Of<Canvas>().Items()) {
        // A canvas inside another one draws as part of it.
        const Transform* parent = c->GetTransform().Parent();
        if (c->IsActiveAndEnabled() && !(parent && UnderCanvas(parent->Object()))) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) {
        const Transform* parent = c->GetTransform().Parent();
        PaintCanvas(c->Object(), parent ? RectLayout::LocalRectOf(parent->Object()) : screenRect_, painter);
    }
}

} // namespace engine
