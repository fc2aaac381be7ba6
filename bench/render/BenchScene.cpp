/*
 * Fills the current world with a fixed set of objects for measuring or viewing the renderer, then
 * moves one of them according to a time value. BuildBenchScene sets the global render settings,
 * lays the objects out along +z and returns raw pointers to the camera and the hand, plus running
 * counts. Those pointers own nothing and must not be used after the world is gone. Nothing is
 * cleared first, so a second call adds a second set of objects. AnimateBenchScene uses only the
 * hand from that result, and its callers run it just before World::Frame.
 */
#include "BenchScene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"

namespace cw {
namespace {

// Mesh and material come in as shared pointers, so many objects can use one of each. Returning the
// renderer lets callers change castShadows, take their own material copy or reach the object
// through Owner().
MeshRenderer* AddMesh(const std::string& name, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& m,
                      Vec3 position, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    // This is a world position even under a parent, which is why a multiplier block's parts pass
    // their full z although the block already stands there.
    o->transform.SetPosition(position);
    o->AddComponent<MeshHolder>()->sharedMesh = mesh;
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(m);
    return r;
}

// The returned object has a rectangle but nothing to draw; the caller adds an Image or a
// TextLabel, or parents further elements to it.
SceneObject* UiElement(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    SceneObject* o = SceneObject::Create(name, parent);
    UIRect* r = o->AddComponent<UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

}  // namespace

BenchScene BuildBenchScene(bool withInterface) {
    BenchScene s;
    // These settings are global, not part of the returned scene. BM_OffscreenFrame sets the shadow
    // resolution again for its own argument, which works only because the scene has been built by
    // then.
    QualitySettings::SetShadowResolution(ShadowResolution::High);
    QualitySettings::SetShadowDistance(70.0f);
    RenderSettings::SetFog(true, 45.0f, 150.0f);
    RenderSettings::SetAmbient(Color{0.58f, 0.62f, 0.72f, 1}, Color{0.36f, 0.33f, 0.30f, 1});
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_Color2", Color{0.42f, 0.68f, 0.96f, 1});
    RenderSettings::SetSkyMaterial(sky);

    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->transform.SetPosition(Vec3(0, 11, -13));
    camObj->transform.SetEuler(Vec3(28, 0, 0));
    s.camera = camObj->AddComponent<Camera>();
    s.camera->fieldOfView = 60.0f;
    s.camera->farClip = 250.0f;

    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform.SetEuler(Vec3(50, -35, 0));
    Light* light = sun->AddComponent<Light>();
    light->intensity = 1.0f;

    // Track: a long slab with a tiled road texture.
    auto road = std::make_shared<Material>(ShaderKind::Lit);
    road->mainTexture = Texture::Checker(128, 2, Color{0.92f, 0.92f, 0.95f, 1}, Color{0.78f, 0.80f, 0.86f, 1});
    road->SetTextureScale(Vec2(4, 120));
    // The slab is 0.5 high and centred at y = -0.25, so its top lies at y = 0, the floor level
    // from which the heights of boxes, vases and blocks are measured.
    AddMesh("Track", Primitives::Box(Vec3(10, 0.5f, 240)), road, Vec3(0, -0.25f, 110));
    auto grass = std::make_shared<Material>(ShaderKind::Lit, Color{0.55f, 0.78f, 0.45f, 1});
    grass->mainTexture = Texture::NoiseTint(128, 8, Color{0.85f, 0.95f, 0.8f, 1}, Color{1, 1, 1, 1}, 7);
    grass->SetTextureScale(Vec2(20, 60));
    AddMesh("Ground", Primitives::Plane(Vec2(200, 400), 4), grass, Vec3(0, -4, 150))->castShadows = false;

    // 1,500 boxes: 25 walls of 6 x 5 x 2 unit cubes in three shared colours.
    const auto cube = Primitives::Box(Vec3(0.96f));
    const std::shared_ptr<Material> wallColors[3] = {std::make_shared<Material>(ShaderKind::Lit, Color{0.95f, 0.55f, 0.25f, 1}),
                                                     std::make_shared<Material>(ShaderKind::Lit, Color{0.98f, 0.80f, 0.30f, 1}),
                                                     std::make_shared<Material>(ShaderKind::Lit, Color{0.90f, 0.40f, 0.35f, 1})};
    for (int w = 0; w < 25; ++w)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i)
                for (int d = 0; d < 2; ++d) {
                    // Cubes of 0.96 on a grid of 1.0 leave gaps of 0.04. Wall w starts at z = 8 +
                    // 3.2w, so the last one (w = 24) has its layers at 84.8 and 85.8, short of the
                    // first multiplier block at 92.
                    const Vec3 p(-2.5f + static_cast<float>(i), 0.5f + static_cast<float>(j), 8.0f + 3.2f * static_cast<float>(w) + static_cast<float>(d));
                    // The layer d is left out of the colour index, so both layers match and the
                    // colours run in diagonal stripes: i = 1, j = 2, w = 0 gives 3 % 3 = 0, and
                    // the next wall shifts by one.
                    AddMesh("Box", cube, wallColors[(i + j + w) % 3], p);
                    ++s.boxes;
                }

    // 60 vases on both sides of the track.
    const std::vector<Vec2> profile = {{0, 0}, {0.35f, 0}, {0.5f, 0.25f}, {0.55f, 0.6f}, {0.3f, 1.0f}, {0.22f, 1.25f}, {0.32f, 1.4f}, {0, 1.4f}};
    // The profile starts and ends at x = 0, so the turned shape is closed at its base and top.
    const auto vaseMesh = Primitives::Lathe(profile, 20);
    auto vaseMaterial = std::make_shared<Material>(ShaderKind::Lit, Color{0.30f, 0.55f, 0.95f, 1});
    for (int v = 0; v < 60; ++v) {
        const float x = (v % 2 == 0) ? -4.2f : 4.2f;
        // Integer division puts vases in pairs, one on each side at the same z: v = 0 and 1 stand
        // at 6.0, v = 58 and 59 at 84.3.
        AddMesh("Vase", vaseMesh, vaseMaterial, Vec3(x, 0, 6.0f + 2.7f * static_cast<float>(v / 2)));
        ++s.vases;
    }

    // 91 multiplier blocks: a slab and a see-through wall each, coloured around the hue circle with
    // their own material copies, labelled x1.0 .. x10.0.
    auto blockTrack = std::make_shared<Material>(ShaderKind::Lit, Color{0.95f, 0.75f, 0.3f, 1});
    auto blockWall = std::make_shared<Material>(ShaderKind::Transparent, Color{1, 1, 1, 0.8f});
    const auto slab = Primitives::Box(Vec3(9.6f, 0.3f, 1.9f));
    const auto wallMesh = Primitives::Box(Vec3(9.6f, 3.0f, 0.2f));
    for (int b = 0; b < 91; ++b) {
        // Computed from the index rather than summed, so rounding errors do not build up over the
        // 91 steps; b = 90 gives 10.0.
        const float value = 1.0f + 0.1f * static_cast<float>(b);
        const float z = 92.0f + 2.0f * static_cast<float>(b);
        SceneObject* block = SceneObject::Create("MultiplierBlock");
        block->transform.SetPosition(Vec3(0, 0, z));
        MeshRenderer* track = AddMesh("Track", slab, blockTrack, Vec3(0, 0.15f, z), block);
        // The slab's top is at 0.3 and the wall is 3.0 high, so a centre at 1.8 stands it exactly
        // on the slab.
        MeshRenderer* wall = AddMesh("Wall", wallMesh, blockWall, Vec3(0, 1.8f, z + 0.8f), block);
        // The hue is worked out in degrees, then scaled to 0..1: value 1.0 gives 50 degrees, about
        // 0.139, and value 10.0 reaches 360, where fmod keeps the result below 1.
        const float hue = std::fmod((15.55556f + value * 34.44444f) / 360.0f, 1.0f);
        const Color c = HsvToRgb(hue, 0.75f, 0.95f);
        // Colouring the shared blockTrack instead would give all the slabs the last block's
        // colour.
        track->GetMaterial()->color = c;
        Color wc = c;
        // The whole colour is replaced, so the wall's alpha of 0.8 has to be set again here.
        wc.a = 0.8f;
        wall->GetMaterial()->color = wc;
        char text[16];
        std::snprintf(text, sizeof text, "x%.1f", static_cast<double>(value));
        SceneObject* labelObj = SceneObject::Create("Label", block);
        // The wall's near face is at z + 0.7, so the label floats 0.05 in front of it, on the
        // camera's side.
        labelObj->transform.SetPosition(Vec3(0, 1.8f, z + 0.65f));
        WorldText* label = labelObj->AddComponent<WorldText>();
        label->text = text;
        label->autoSize = true;
        label->fontSizeMin = 0.2f;
        label->fontSizeMax = 2.2f;
        label->boxSize = Vec2(6.0f, 2.2f);
        label->color = Color{1, 1, 1, 1};
        ++s.blocks;
    }

    // The hand stand-in: a sphere that sweeps across the track with a trail and sparkles.
    auto handMaterial = std::make_shared<Material>(ShaderKind::Lit, Color{0.98f, 0.85f, 0.75f, 1});
    MeshRenderer* hand = AddMesh("Hand", Primitives::Sphere(0.7f), handMaterial, Vec3(0, 2.5f, 4));
    s.hand = hand->Owner();
    TrailRenderer* trail = s.hand->AddComponent<TrailRenderer>();
    trail->time = 0.6f;
    trail->width = 0.8f;
    trail->color = Color{0.6f, 0.85f, 1.0f, 0.7f};
    // As a child of the hand this effect travels with it, while the confetti below has no parent
    // and stays where it is put.
    SceneObject* fire = SceneObject::Create("FireTrail", s.hand);
    fire->AddComponent<ParticleEffect>()->preset = ParticlePreset::FireTrail;
    SceneObject* confetti = SceneObject::Create("Confetti");
    confetti->transform.SetPosition(Vec3(2.5f, 1, 10));
    confetti->AddComponent<ParticleEffect>()->preset = ParticlePreset::Confetti;

    if (withInterface) {
        SceneObject* canvasObj = SceneObject::Create("Canvas");
        canvasObj->AddComponent<Canvas>();
        canvasObj->AddComponent<UIRect>();
        SceneObject* bar = UiElement("ProgressBack", canvasObj, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0, -140), Vec2(700, 44));
        bar->AddComponent<Image>()->color = Color{0, 0, 0, 0.35f};
        // Anchors from 0 to 0.62 with no extra size make the fill 62% of the bar's width, 434 of
        // 700 units.
        SceneObject* fill = UiElement("ProgressFill", bar, Vec2(0, 0), Vec2(0.62f, 1), Vec2(0, 0), Vec2(0, 0));
        fill->AddComponent<Image>()->color = Color{1.0f, 0.82f, 0.2f, 1};
        SceneObject* level = UiElement("Level", canvasObj, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0, -220), Vec2(600, 90));
        TextLabel* levelText = level->AddComponent<TextLabel>();
        levelText->text = "LEVEL 7";
        levelText->fontSize = 64.0f;
        SceneObject* score = UiElement("Score", canvasObj, Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 200), Vec2(800, 120));
        TextLabel* scoreText = score->AddComponent<TextLabel>();
        scoreText->text = "TAP TO PLAY";
        scoreText->fontSize = 80.0f;
        scoreText->color = Color{1, 1, 1, 0.95f};
    }
    return s;
}

void AnimateBenchScene(BenchScene& s, float t) {
    // The pose depends on t alone, so equal times give equal frames. x swings between -3 and 3; z
    // climbs from 4 towards 16 and jumps back every 4 seconds, so t = 1 and t = 5 both give z = 7.
    if (s.hand) s.hand->transform.SetPosition(Vec3(3.0f * std::sin(t * 2.5f), 2.5f, 4.0f + std::fmod(t * 3.0f, 12.0f)));
}

}  // namespace cw
