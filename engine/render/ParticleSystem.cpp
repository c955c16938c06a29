/*
 * Simulates particles on the CPU. Play restarts the cycle and emits its burst; each Update then
 * moves and ages the particles, drops the expired ones, emits what the rate owes for the step and
 * lastly checks whether the system is done. All emission goes through Emit to Spawn, which holds
 * the cap. New particles are added after the moving, so they stay at their birthplace until the
 * next Update.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/TemplatePool.hpp"

namespace engine {

const AutoRegistration ParticleSystem::registration{[](ComponentRegistry& r) {
    r.Register<ParticleSystem>("ParticleSystem")
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Emit", &ParticleSystem::Emit);
}};

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;
} // namespace

void ParticleSystem::Fields(FieldVisitor& v) {
    v.Visit("playOnAwake", playOnAwake);
    v.Visit("looping", looping);
    v.Visit("duration", duration);
    v.Visit("startLifetime", startLifetime);
    v.Visit("startSpeed", startSpeed);
    v.Visit("startSize", startSize);
    v.Visit("startColor", startColor);
    v.Visit("startColorGradient", startColorGradient);
    v.Visit("colorOverLifetime", colorOverLifetime);
    v.Visit("emissionRate", emissionRate);
    v.Visit("burstCount", burstCount);
    v.Visit("shapeRadius", shapeRadius);
    v.Visit("coneAngle", coneAngle);
    v.Visit("gravityModifier", gravityModifier);
    v.Visit("maxParticles", maxParticles);
    v.Visit("destroyWhenDone", destroyWhenDone);
    v.Visit("drawOnTop", drawOnTop);
}

void ParticleSystem::OnEnable() {
    JoinList(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    LeaveList(*this);
}

void ParticleSystem::Play() {
    state_.playing = true;
    state_.time = 0;
    state_.toEmit = 0;
    // Arms EndIfDone: a system that only ever got Emit calls does not end its object.
    state_.ending = true;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    state_.playing = false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // At the cap a particle is dropped, not put off: Update has already taken it out of toEmit.
    if (static_cast<int>(state_.particles.size()) >= maxParticles) return;
    Random& random = GetRandom();
    const Transform& t = GetTransform();
    // Uniform over the spherical cap of half-angle coneAngle around forward.
    float spread = glm::radians(Clamp(coneAngle, 0.0f, 180.0f));
    // An evenly drawn cosine gives even density over the cap; an even angle would crowd the axis.
    // At coneAngle 90 it runs from 1 to 0, the front half.
    float cosTheta = 1.0f - random.Value() * (1.0f - std::cos(spread));
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = random.Value() * 2.0f * kPi;
    Vec3 direction = t.Rotation() * Vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);

    Particle p;
    p.position = t.Position();
    if (shapeRadius > 0) {
        float u = random.Value() * 2 - 1, a = random.Value() * 2 * kPi;
        float s = std::sqrt(std::max(0.0f, 1 - u * u));
        // The cube root spreads births evenly through the ball's volume: a draw of 0.125 lands at
        // half the radius.
        float r = shapeRadius * std::cbrt(random.Value());
        p.position += Vec3(s * std::cos(a), s * std::sin(a), u) * r;
    }
    p.velocity = direction * startSpeed;
    // Kept above zero because ColorOf divides by it.
    p.lifetime = std::max(startLifetime, 1e-4f);
    p.size = startSize;
    p.color = startColor;
    if (!startColorGradient.ColorKeys().empty()) {
        Color k = startColorGradient.Evaluate(random.Value());
        p.color = {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a};
    }
    state_.particles.push_back(p);
}

void ParticleSystem::Update() {
    float dt = GetTime().deltaTime;
    auto& ps = state_.particles;
    for (Particle& p : ps) {
        p.age += dt;
        p.velocity.y -= kGravity * gravityModifier * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(ps, [](const Particle& p) { return p.age >= p.lifetime; });

    if (state_.playing) {
        float from = state_.time, to = state_.time + dt;
        // Without looping, emission stops at duration: if that is 1, a step from 0.9 to 1.1 counts
        // 0.1 s and later steps nothing.
        float emitUntil = looping ? to : std::min(to, duration);
        if (emitUntil > from) state_.toEmit += emissionRate * (emitUntil - from);
        // The fraction carries over: at 10 a second and 0.25 s steps, 2.5 gives 2 particles now
        // and 3 next time.
        int n = static_cast<int>(state_.toEmit);
        state_.toEmit -= static_cast<float>(n);
        Emit(n);
        state_.time = to;
        // With a duration of 0 the loop below would never finish.
        if (looping && duration > 0) {
            // A new cycle begins with its burst.
            while (state_.time >= duration) {
                state_.time -= duration;
                Emit(burstCount);
            }
        }
    }
    EndIfDone();
}

void ParticleSystem::EndIfDone() {
    if (state_.playing && !looping && state_.time >= duration && state_.particles.empty())
        state_.playing = false;
    if (!state_.playing && state_.particles.empty() && state_.ending) {
        // Cleared first, so each Play leads to at most one End.
        state_.ending = false;
        if (destroyWhenDone) GetEngine().Pool().End(Object());
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color k = colorOverLifetime.Evaluate(p.age / p.lifetime);
    return {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
}

} // namespace engine
