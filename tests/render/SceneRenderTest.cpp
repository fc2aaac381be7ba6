// Render components in a live scene, without a GL context: culling, material instances, effects.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Time.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace cw {
namespace {

class SceneRender : public ::testing::Test {
protected:
    World world;
    std::shared_ptr<Mesh> cube = Primitives::Box();

    MeshRenderer* Box(const std::string& name, Vec3 position, int layer = 0) {
        SceneObject* o = SceneObject::Create(name);
        o->layer = layer;
        o->transform.SetPosition(position);
        o->AddComponent<MeshHolder>()->sharedMesh = cube;
        return o->AddComponent<MeshRenderer>();
    }
    Camera* MakeCamera() {
        SceneObject* o = SceneObject::Create("Camera");
        Camera* c = o->AddComponent<Camera>();
        c->farClip = 500.0f;
        return c;
    }
    static bool Has(const std::vector<MeshRenderer*>& list, const MeshRenderer* r) {
        return std::find(list.begin(), list.end(), r) != list.end();
    }
};

TEST_F(SceneRender, LayerCullDistancesLimitDrawingPerLayer) {
    Camera* cam = MakeCamera();
    std::array<float, 32> table{};
    table[8] = 80.0f;
    cam->SetLayerCullDistances(table);
    struct Case {
        const char* name;
        float z;
        int layer;
        bool drawn;
    };
    const Case cases[] = {{"near, short layer", 50, 8, true},  {"far, short layer", 120, 8, false},
                          {"far, other layer", 120, 0, true},  {"beyond far clip", 520, 0, false},
                          {"behind the camera", -20, 0, false}, {"just inside 80 by its near face", 80.4f, 8, true}};
    std::vector<std::pair<const Case*, MeshRenderer*>> made;
    for (const auto& c : cases) made.push_back({&c, Box(c.name, Vec3(0, 0, c.z), c.layer)});
    world.Frame(1.0f / 60.0f);
    const auto visible = Renderer::CollectVisible(*cam, 540.0f / 960.0f);
    for (const auto& [c, r] : made) EXPECT_EQ(Has(visible, r), c->drawn) << c->name;

    EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(8), 80.0f);
    EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(0), 500.0f);   // 0 = far clip
    EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(40), 500.0f);  // no such layer: far clip
    table[8] = -3.0f;
    cam->SetLayerCullDistances(table);
    EXPECT_FLOAT_EQ(cam->CullDistanceForLayer(8), 500.0f);
}

// Only casters whose shadow can fall on something in view go into the shadow map. The camera looks
// along +z, the light falls forward at 45 degrees, a ground slab in view receives.
TEST_F(SceneRender, ShadowCastersAreThoseWhoseShadowCanReachTheView) {
    Camera* cam = MakeCamera();
    MeshRenderer* ground = Box("ground", Vec3(0, -3, 20));
    ground->Owner()->transform.SetLocalScale(Vec3(40.0f, 1.0f, 40.0f));
    struct Case {
        const char* name;
        Vec3 at;
        bool casts;
    };
    const Case cases[] = {{"in view", {0, 2, 20}, true},
                          {"behind the camera, shadow falls behind it", {0, 2, -30}, false},
                          {"behind the camera, high: its shadow falls ahead into view", {0, 40, -10}, true},
                          {"off to the side", {200, 2, 20}, false},
                          {"above the view, its shadow falls into view", {0, 30, 5}, true},
                          {"beyond the far clip", {0, 2, 700}, false}};
    std::vector<std::pair<const Case*, MeshRenderer*>> made;
    for (const auto& c : cases) {
        made.push_back({&c, Box(c.name, c.at)});
        made.back().second->receiveShadows = false;
    }
    MeshRenderer* notCasting = Box("in view, casting nothing", Vec3(1, 2, 20));
    notCasting->castShadows = false;
    world.Frame(1.0f / 60.0f);
    const Mat4 everywhere = glm::orthoLH_NO(-1e4f, 1e4f, -1e4f, 1e4f, -1e4f, 1e4f);
    const Vec3 light = glm::normalize(Vec3(0, -1, 1));
    const auto visible = Renderer::CollectVisible(*cam, 1.0f);
    std::vector<MeshRenderer*> casters;
    Renderer::CollectShadowCasters(*cam, 1.0f, everywhere, light, visible, casters);
    for (const auto& [c, r] : made) EXPECT_EQ(Has(casters, r), c->casts) << c->name;
    EXPECT_TRUE(Has(casters, ground));
    EXPECT_FALSE(Has(casters, notCasting));

    // Outside the light's frustum nothing casts, whatever the view.
    Renderer::CollectShadowCasters(*cam, 1.0f, glm::orthoLH_NO(500.0f, 600.0f, -1.0f, 1.0f, -1.0f, 1.0f), light, visible,
                                   casters);
    EXPECT_TRUE(casters.empty());
    // A light that barely falls throws shadows without end: the box off to the side casts along it.
    Renderer::CollectShadowCasters(*cam, 1.0f, everywhere, Vec3(-1, 0, 0), visible, casters);
    EXPECT_TRUE(Has(casters, made[3].second));
    // With no receiver in view no shadow can be seen, and nothing is drawn into the map.
    ground->receiveShadows = false;
    notCasting->receiveShadows = false;
    Renderer::CollectShadowCasters(*cam, 1.0f, everywhere, light, visible, casters);
    EXPECT_TRUE(casters.empty());
}

TEST_F(SceneRender, InactiveDisabledAndTemplateRenderersAreNotDrawn) {
    Camera* cam = MakeCamera();
    MeshRenderer* a = Box("a", Vec3(0, 0, 10));
    MeshRenderer* b = Box("b", Vec3(1, 0, 10));
    MeshRenderer* c = Box("c", Vec3(-1, 0, 10));
    b->Owner()->SetActive(false);
    c->SetEnabled(false);
    world.Frame(1.0f / 60.0f);
    const auto visible = Renderer::CollectVisible(*cam, 1.0f);
    EXPECT_TRUE(Has(visible, a));
    EXPECT_FALSE(Has(visible, b));
    EXPECT_FALSE(Has(visible, c));
    EXPECT_EQ(Camera::Main(), cam);
    cam->Owner()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(SceneRender, MaterialsAreCopiedOnFirstAccessOnly) {
    auto shared = std::make_shared<Material>(ShaderKind::Lit, Color{1, 0, 0, 1});
    shared->name = "Red";
    auto second = std::make_shared<Material>(ShaderKind::Transparent);
    MeshRenderer* a = Box("a", Vec3(0));
    MeshRenderer* b = Box("b", Vec3(0));
    a->sharedMaterials = {shared, second};
    b->sharedMaterials = {shared, second};

    EXPECT_EQ(a->SharedMaterial(), shared);  // reading the shared list copies nothing
    auto& mats = a->Materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_NE(mats[0], shared);
    EXPECT_NE(mats[1], second);
    EXPECT_EQ(mats[0]->name, "Red (Instance)");
    EXPECT_EQ(mats[1]->shader, ShaderKind::Transparent);
    const auto instance = mats[0];
    const auto slot1 = mats[1];
    mats[0]->SetColor("_ColorTint", Color{0, 1, 0, 1});
    EXPECT_FALSE(shared->HasColor("_ColorTint"));  // the shared material and b are untouched
    EXPECT_EQ(b->SharedMaterial(), shared);
    EXPECT_EQ(a->GetMaterial(), instance);          // later accesses keep the same copy
    EXPECT_EQ(a->SharedMaterial(), instance);       // and it is what the renderer now draws
    EXPECT_TRUE(a->OwnsMaterial(instance.get()));

    // A material put in place afterwards is shared until the next access copies it.
    a->SetSharedMaterial(shared);
    EXPECT_EQ(a->SharedMaterial(), shared);
    const auto again = a->GetMaterial();
    EXPECT_NE(again, shared);
    EXPECT_NE(again, instance);
    EXPECT_EQ(a->Materials()[1], slot1);  // the copy in slot 1 is still this renderer's own

    // SetMaterial puts the same material on several renderers (pieces sharing a wall's material).
    b->SetMaterial(again);
    EXPECT_EQ(b->SharedMaterial(), again);
}

TEST_F(SceneRender, EmptyMaterialListReadsAsNone) {
    MeshRenderer* a = Box("a", Vec3(0));
    EXPECT_EQ(a->SharedMaterial(), nullptr);
    EXPECT_EQ(a->GetMaterial(), nullptr);
    EXPECT_TRUE(a->Materials().empty());
}

TEST_F(SceneRender, WorldBoundsFollowTheTransform) {
    MeshRenderer* a = Box("a", Vec3(3, 0, 0));
    a->Owner()->transform.SetLocalScale(Vec3(2, 1, 1));
    Bounds b = a->WorldBounds();
    EXPECT_NEAR(b.center.x, 3.0f, 1e-5);
    EXPECT_NEAR(b.extents.x, 1.0f, 1e-5);
    a->Owner()->transform.SetEuler(Vec3(0, 90, 0));
    b = a->WorldBounds();
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-5);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-5);
}

TEST(Frustum, KeepsBoxesInsideAndDropsBoxesOutside) {
    const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
    const Frustum f(proj);  // camera at the origin looking along +z
    EXPECT_TRUE(f.Intersects(Bounds{Vec3(0, 0, 10), Vec3(1)}));
    EXPECT_FALSE(f.Intersects(Bounds{Vec3(0, 0, -10), Vec3(1)}));
    EXPECT_FALSE(f.Intersects(Bounds{Vec3(0, 0, 150), Vec3(1)}));
    EXPECT_FALSE(f.Intersects(Bounds{Vec3(30, 0, 10), Vec3(1)}));
    EXPECT_TRUE(f.Intersects(Bounds{Vec3(6.5f, 0, 10), Vec3(1)}));  // straddles the right plane
    EXPECT_FLOAT_EQ(DistanceToBounds(Bounds{Vec3(0, 0, 10), Vec3(1)}, Vec3(0)), 9.0f);
    EXPECT_FLOAT_EQ(DistanceToBounds(Bounds{Vec3(0), Vec3(1)}, Vec3(0.5f)), 0.0f);
}

TEST_F(SceneRender, TrailRecordsWhileEmittingAndAgesOut) {
    SceneObject* o = SceneObject::Create("Hand");
    TrailRenderer* t = o->AddComponent<TrailRenderer>();
    t->time = 0.5f;
    t->minVertexDistance = 0.1f;
    for (int i = 0; i < 10; ++i) t->Step(Vec3(0, 0, i * 0.2f), i * 0.1);
    // Points older than 0.5 s at t = 0.9 are gone: births 0.4 .. 0.9 remain.
    EXPECT_EQ(t->Points().size(), 6u);
    EXPECT_EQ(t->Points().back().position, Vec3(0, 0, 9 * 0.2f));  // the newest point is where the object is
    t->emitting = false;
    t->Step(Vec3(0, 0, 5), 1.0);
    EXPECT_EQ(t->Points().size(), 5u);  // nothing new, one more aged out
    t->Step(Vec3(0, 0, 5), 2.0);
    EXPECT_TRUE(t->Points().empty());
    t->emitting = true;
    t->Step(Vec3(0, 0, 5), 2.0);
    t->Step(Vec3(0, 0, 5.01f), 2.1);  // below the minimum distance: the head moves, no new point
    ASSERT_EQ(t->Points().size(), 1u);
    EXPECT_EQ(t->Points().back().position, Vec3(0, 0, 5.01f));
}

TEST_F(SceneRender, BurstEffectsEmitOnEnableAndDieOut) {
    struct Case {
        ParticlePreset preset;
        bool continuous;
    };
    const Case cases[] = {{ParticlePreset::Confetti, false}, {ParticlePreset::SmokePuff, false},
                          {ParticlePreset::Sparkle, false},  {ParticlePreset::SpeedStreaks, true},
                          {ParticlePreset::FireTrail, true}};
    for (const auto& c : cases) {
        SceneObject* o = SceneObject::Create("Effect");
        o->SetActive(false);
        ParticleEffect* e = o->AddComponent<ParticleEffect>();
        e->preset = c.preset;
        EXPECT_EQ(e->IsContinuous(), c.continuous);
        o->SetActive(true);
        world.Frame(1.0f / 60.0f);
        EXPECT_GT(e->Particles().size(), 0u) << static_cast<int>(c.preset);
        if (c.continuous) {
            world.RunFor(1.0f);
            EXPECT_GT(e->Particles().size(), 5u);  // still emitting while active
        }
        o->SetActive(false);
        EXPECT_TRUE(e->Particles().empty());
        o->SetActive(true);
        world.RunFor(3.5f);
        if (!c.continuous) {
            EXPECT_TRUE(e->Particles().empty()) << static_cast<int>(c.preset);
        }
    }
}

TEST_F(SceneRender, WorldTextAutoSizeFitsTheBox) {
    SceneObject* o = SceneObject::Create("Label");
    WorldText* t = o->AddComponent<WorldText>();
    t->text = "x10.0";
    t->fontSize = 3.0f;
    EXPECT_FLOAT_EQ(t->EffectiveFontSize(), 3.0f);
    t->autoSize = true;
    t->fontSizeMin = 0.1f;
    t->fontSizeMax = 5.0f;
    t->boxSize = Vec2(2.0f, 1.0f);
    const float fitted = t->EffectiveFontSize();
    EXPECT_LT(fitted, 5.0f);
    EXPECT_GE(fitted, 0.1f);
    t->boxSize = Vec2(20.0f, 10.0f);
    EXPECT_FLOAT_EQ(t->EffectiveFontSize(), 5.0f);  // room to spare: the maximum
}

}  // namespace
}  // namespace cw
