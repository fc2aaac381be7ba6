// The quads of trails and particles, without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/EffectGeometry.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace cw {
namespace {

class EffectGeometryTest : public ::testing::Test {
protected:
    World world;
    // A camera high above, looking down: world x is right on screen, z is up.
    ViewBasis view{Vec3(0, 50, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    EffectGeometry geometry;
    SpriteQuads quads;

    TrailRenderer* Trail(float width, float time) {
        TrailRenderer* t = SceneObject::Create("Hand")->AddComponent<TrailRenderer>();
        t->width = width;
        t->time = time;
        t->minVertexDistance = 0.01f;
        return t;
    }
    // Width of the ribbon at quad `q`'s leading edge (the corners 2 and 3 of each quad).
    float LeadingWidth(size_t q) const {
        return glm::distance(quads.vertices[q * 4 + 2].position, quads.vertices[q * 4 + 3].position);
    }
};

TEST_F(EffectGeometryTest, TrailIsFullWidthAtTheObjectAndNarrowsWithAge) {
    TrailRenderer* t = Trail(1.0f, 1.0f);
    for (int i = 0; i <= 10; ++i) t->Step(Vec3(static_cast<float>(i), 0, 0), i * 0.05);  // 0 .. 0.5 s old
    geometry.AppendTrail(*t, view, 0.5, quads);
    ASSERT_EQ(quads.vertices.size(), 40u);  // ten quads between eleven points
    EXPECT_NEAR(LeadingWidth(9), 1.0f, 1e-4f);  // the newest point, at the object
    EXPECT_NEAR(LeadingWidth(0), 0.55f, 1e-4f);  // point 1 is 0.45 s old
    for (size_t q = 1; q < 10; ++q) EXPECT_GT(LeadingWidth(q), LeadingWidth(q - 1));
    EXPECT_NEAR(quads.vertices[0].color.a, t->color.a * 0.5f, 1e-4f);  // the oldest, half its life gone
}

TEST_F(EffectGeometryTest, TrailDoesNotTwistWhereThePathZigzags) {
    // A path that doubles back on itself every step, as a jerky drag gives.
    TrailRenderer* t = Trail(1.0f, 10.0f);
    const Vec3 path[] = {{0, 0, 0}, {1, 0, 0.2f}, {0.8f, 0, 0.4f}, {1.8f, 0, 0.6f}, {1.6f, 0, 0.8f}, {2.6f, 0, 1.0f}};
    double time = 0.0;
    for (const Vec3& p : path) t->Step(p, time += 0.01);
    geometry.AppendTrail(*t, view, time, quads);
    ASSERT_EQ(quads.vertices.size(), 20u);
    // Seen from above, every quad's right edge stays on the same side: the corners 0 -> 1 and 3 -> 2
    // point the same way as the first quad's.
    const Vec3 first = quads.vertices[1].position - quads.vertices[0].position;
    for (size_t q = 0; q < 5; ++q) {
        const Vec3 a = quads.vertices[q * 4 + 1].position - quads.vertices[q * 4].position;
        const Vec3 b = quads.vertices[q * 4 + 2].position - quads.vertices[q * 4 + 3].position;
        EXPECT_GT(glm::dot(a, first), 0.0f) << "quad " << q;
        EXPECT_GT(glm::dot(b, first), 0.0f) << "quad " << q;
    }
}

TEST_F(EffectGeometryTest, ShortOrTimelessTrailsDrawNothing) {
    TrailRenderer* t = Trail(1.0f, 1.0f);
    t->Step(Vec3(0), 0.0);
    geometry.AppendTrail(*t, view, 0.0, quads);
    EXPECT_TRUE(quads.Empty());
    t->Step(Vec3(1, 0, 0), 0.1);
    t->time = 0.0f;
    geometry.AppendTrail(*t, view, 0.1, quads);
    EXPECT_TRUE(quads.Empty());
}

TEST_F(EffectGeometryTest, ParticlesMakeOneQuadEachAndSortIntoHardAndSoft) {
    struct Case {
        ParticlePreset preset;
        bool soft;
    };
    const Case cases[] = {{ParticlePreset::Confetti, false}, {ParticlePreset::SpeedStreaks, false},
                          {ParticlePreset::SmokePuff, true},  {ParticlePreset::FireTrail, true},
                          {ParticlePreset::Sparkle, true}};
    for (const Case& c : cases) {
        SceneObject* o = SceneObject::Create("Effect");
        o->SetActive(false);
        ParticleEffect* e = o->AddComponent<ParticleEffect>();
        e->preset = c.preset;
        o->SetActive(true);
        e->Simulate(0.05f);
        ASSERT_GT(e->Particles().size(), 0u);
        EXPECT_EQ(EffectGeometry::IsSoft(*e), c.soft);
        quads.Clear();
        EffectGeometry::AppendParticles(*e, view, quads);
        EXPECT_EQ(quads.vertices.size(), e->Particles().size() * 4);
        EXPECT_EQ(quads.indices.size(), e->Particles().size() * 6);
        o->SetActive(false);
    }
}

}  // namespace
}  // namespace cw
