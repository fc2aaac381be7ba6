/*
 * Emits and moves simple particles according to a preset. Enabling either fires a burst or primes
 * emitDebt_, and each update runs Simulate(), which for continuous presets turns elapsed time into
 * whole particles through Emit(), then ages, moves and removes them. Emit() draws its variation
 * from Rand(), which advances the effect's own generator state. Starting values are set in Emit()
 * and motion in Simulate(), so a new preset needs a case in both.
 */
#include "engine/render/ParticleEffect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace cw {

// Mixing the instance id into the seed gives effects created together different sequences.
ParticleEffect::ParticleEffect() {
    RenderRegistry<ParticleEffect>::Add(this, registrySlot_);
    // Effects use their own generator so that eye candy never shifts the game's shared random sequence.
    rng_ ^= static_cast<uint32_t>(InstanceId()) * 2654435761u;
}
ParticleEffect::~ParticleEffect() { RenderRegistry<ParticleEffect>::Remove(registrySlot_); }

// A xorshift step, then the low 24 bits scaled to a..b. A float holds 24-bit integers exactly, so
// the conversion loses nothing.
float ParticleEffect::Rand(float a, float b) {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return a + (b - a) * static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void ParticleEffect::OnEnable() {
    // A continuous effect shows from its first frame on: the first particle is owed at once.
    if (IsContinuous()) emitDebt_ = 1.0f;
    else Burst();
}

void ParticleEffect::OnUpdate() { Simulate(Time::deltaTime()); }

void ParticleEffect::Burst() {
    switch (preset) {
        case ParticlePreset::Confetti: Emit(90); break;
        case ParticlePreset::SmokePuff: Emit(18); break;
        case ParticlePreset::Sparkle: Emit(28); break;
        // Continuous presets land here when Burst() is called directly.
        default: Emit(10); break;
    }
}

void ParticleEffect::Emit(int count) {
    // From where the object is drawn, so bursts leave it even between physics steps.
    Vec3 origin;
    Quat rot;
    Owner()->transform.DrawnPose(origin, rot);
    // A negative or NaN scale becomes 0, which collapses sizes, speeds and offsets.
    const float s = scale > 0.0f ? scale : 0.0f;
    static const Color confetti[] = {{0.96f, 0.26f, 0.35f, 1.0f}, {0.99f, 0.80f, 0.17f, 1.0f}, {0.22f, 0.75f, 0.42f, 1.0f},
                                     {0.25f, 0.55f, 0.96f, 1.0f}, {0.72f, 0.36f, 0.92f, 1.0f}, {1.0f, 0.55f, 0.15f, 1.0f}};
    // At 2000 live particles the rest of the request is dropped, not postponed.
    for (int i = 0; i < count && particles_.size() < 2000; ++i) {
        Particle p;
        const float a = Rand(0.0f, 6.2831853f);
        switch (preset) {
            case ParticlePreset::Confetti: {
                const float up = Rand(6.0f, 11.0f), out = Rand(1.0f, 4.0f);
                p.position = origin;
                p.velocity = Vec3(std::cos(a) * out, up, std::sin(a) * out) * s;
                // Truncation makes the index 0 to 5; an upper end of 6 could step past the six
                // colours.
                p.color = confetti[static_cast<size_t>(Rand(0.0f, 5.999f))];
                p.size = Rand(0.12f, 0.22f) * s;
                p.life = Rand(1.6f, 2.6f);
                p.spin = Rand(-9.0f, 9.0f);
                break;
            }
            case ParticlePreset::SmokePuff: {
                const float out = Rand(0.6f, 1.6f);
                p.position = origin + Vec3(std::cos(a), 0.2f, std::sin(a)) * 0.3f * s;
                p.velocity = Vec3(std::cos(a) * out, Rand(0.3f, 1.2f), std::sin(a) * out) * s;
                const float g = Rand(0.78f, 0.92f);
                p.color = Color{g, g, g, 0.7f};
                p.size = Rand(0.5f, 0.9f) * s;
                p.life = Rand(0.7f, 1.1f);
                break;
            }
            case ParticlePreset::Sparkle: {
                const float b = Rand(-1.0f, 1.0f), out = Rand(2.0f, 4.5f);
                // Horizontal radius that keeps the direction at unit length for height b: b = 0.6
                // gives r = 0.8. An evenly drawn height with an even angle spreads directions
                // evenly over the sphere.
                const float r = std::sqrt(1.0f - b * b);
                p.position = origin;
                p.velocity = Vec3(std::cos(a) * r, b, std::sin(a) * r) * out * s;
                p.color = Color{1.0f, Rand(0.85f, 1.0f), Rand(0.35f, 0.7f), 1.0f};
                p.size = Rand(0.12f, 0.25f) * s;
                p.life = Rand(0.4f, 0.75f);
                break;
            }
            case ParticlePreset::SpeedStreaks: {
                // Streaks appear around the object and rush backwards past it.
                const float radius = Rand(1.5f, 4.0f) * s;
                // Offset and velocity are both turned by the object's rotation: streaks start 4 to
                // 9 units along its local +z at scale 1, on a flattened ring raised by 1, and move
                // towards -z.
                p.position = origin + rot * Vec3(std::cos(a) * radius, std::sin(a) * radius * 0.7f + 1.0f * s, Rand(4.0f, 9.0f) * s);
                p.velocity = rot * Vec3(0.0f, 0.0f, -Rand(25.0f, 40.0f) * s);
                p.color = Color{1.0f, 1.0f, 1.0f, 0.55f};
                p.size = Rand(0.04f, 0.07f) * s;
                p.life = Rand(0.25f, 0.4f);
                break;
            }
            case ParticlePreset::FireTrail: {
                p.position = origin + Vec3(Rand(-0.2f, 0.2f), Rand(-0.1f, 0.1f), Rand(-0.2f, 0.2f)) * s;
                p.velocity = Vec3(Rand(-0.4f, 0.4f), Rand(1.0f, 2.2f), Rand(-0.4f, 0.4f)) * s;
                p.color = Color{1.0f, Rand(0.45f, 0.75f), 0.1f, 0.9f};
                p.size = Rand(0.35f, 0.6f) * s;
                p.life = Rand(0.35f, 0.6f);
                break;
            }
        }
        particles_.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    // Caps a long frame at a quarter second, so a stall causes neither a big jump nor a flood of
    // particles.
    dt = dt > 0.25f ? 0.25f : dt;
    if (IsContinuous() && IsActiveAndEnabled()) {
        const float rate = preset == ParticlePreset::SpeedStreaks ? 45.0f : 70.0f;
        // Carries the fraction over, so the rate holds at any frame length. A fire trail just
        // enabled, at 60 frames per second, owes 1 + 70/60 = 2.17: two are emitted and 0.17 waits
        // for the next frame.
        emitDebt_ += rate * dt;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    // Particles emitted just above take part in this step too. Velocity changes before position,
    // and the exponential drag factors multiply up to the same slowdown however the time is split:
    // two steps of 0.05 s equal one of 0.1 s.
    for (Particle& p : particles_) {
        p.age += dt;
        switch (preset) {
            case ParticlePreset::Confetti:
                p.velocity.y -= 12.0f * dt;
                p.velocity *= std::exp(-1.8f * dt);  // paper flutters: strong air drag
                break;
            case ParticlePreset::SmokePuff: p.velocity *= std::exp(-3.0f * dt); break;
            case ParticlePreset::Sparkle: p.velocity *= std::exp(-4.0f * dt); break;
            case ParticlePreset::FireTrail: p.velocity.y += 1.5f * dt; break;
            case ParticlePreset::SpeedStreaks: break;
        }
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleEffect::Reflect(TypeBuilder<ParticleEffect>& t) {
    t.Field("preset", &ParticleEffect::preset).Field("scale", &ParticleEffect::scale);
}

CW_REGISTER_COMPONENT(ParticleEffect)

}  // namespace cw
