#pragma once
// Particles simulated on the CPU in world space, drawn by the renderer as
// camera-facing quads. Emits a burst at the start of each cycle and a steady
// rate while it plays; draws come from the engine's random numbers.
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/core/Math.hpp"

namespace engine {

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color = Color::White(); // at birth
};

class ParticleSystem : public Component {
public:
    static const AutoRegistration registration;
    bool playOnAwake = true; // plays whenever the component is enabled on an active object
    bool looping = false;
    float duration = 1.0f; // seconds of one emission cycle
    float startLifetime = 1.0f;
    float startSpeed = 5.0f;
    float startSize = 0.1f;
    Color startColor = Color::White();
    // With colour keys, each particle is born in startColor times this at a random point (one more
    // random draw a particle); keys in pairs at the same time make a palette of flat colours.
    Gradient startColorGradient;
    Gradient colorOverLifetime; // multiplies the birth colour, over age / lifetime
    float emissionRate = 10.0f; // particles per second while emitting
    int burstCount = 0;         // particles emitted at the start of each cycle
    float shapeRadius = 0.0f;   // particles are born within this distance of the object
    float coneAngle = 180.0f;   // spread of directions around the object's forward axis; 180 is all ways
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    // Ends the object once playing ended and the last particle died: a pooled copy goes back to its
    // pool (TemplatePool::End), anything else is destroyed.
    bool destroyWhenDone = false;
    // Drawn over the world and the game's screens, with no depth test (a celebration), under the
    // overlays the app adds (ads).
    bool drawOnTop = false;

    void Fields(FieldVisitor& v) override;
    // Plays when playOnAwake; in the frame builder's list while enabled on an active object.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Starts a cycle from its beginning (with its burst); particles already out stay.
    void Play();
    // Ends emission; the particles out live on.
    void Stop();
    void Clear() { state_.particles.clear(); }
    // Emits count particles now, playing or not.
    void Emit(int count);

    // From Play until Stop, or for a non-looping system until its cycle ended and its last particle died.
    bool IsPlaying() const { return state_.playing; }
    bool IsEmitting() const { return state_.playing && (looping || state_.time < duration); }
    bool IsAlive() const { return state_.playing || !state_.particles.empty(); }

    const std::vector<Particle>& Particles() const { return state_.particles; }
    // The colour to draw a particle with now.
    Color ColorOf(const Particle& p) const;

private:
    struct State {
        std::vector<Particle> particles;
        bool playing = false;
        float time = 0;      // into the current cycle
        float toEmit = 0;    // fraction of a particle carried to the next frame
        bool ending = false; // played since the last end; the end is still to be acted on
        State() = default;
        // A copy of the component takes the settings and starts with no particles, stopped.
        State(const State&) : State() {}
        State& operator=(const State&) = delete;
    };
    void Spawn();
    void EndIfDone();

    State state_;
};

} // namespace engine
