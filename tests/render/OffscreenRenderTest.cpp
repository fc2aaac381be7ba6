// Draws small scenes offscreen (SDL's offscreen driver, Mesa) and checks the pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/Primitives.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/Screenshot.h"
#include "engine/render/WorldText.h"
#include "engine/runtime/World.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteShapes.h"
#include "tests/support/OffscreenWindow.h"

#include <stb/stb_image.h>

namespace cw {
namespace {

// Renders a small scene of a ground plane, a box, a sun and a camera, and judges the result by
// reading pixels back. One window serves the whole suite, while each test gets its own world and
// renderer. A test changes the scene or settings, calls Draw to render and copy the picture into
// frame, then samples it through At or AtWorld. The samples show the last Draw, so a change is
// visible only after drawing again. RenderSettings and QualitySettings are static and outlive a
// test, which is why SetUp sets them afresh.
constexpr int kW = 270, kH = 480;

struct Pixel {
    // Stored as int rather than as bytes, so that failure messages print numbers and not
    // characters.
    int r, g, b;
    // The weights add up to 1, so a grey pixel keeps its own value and the result stays within 0
    // to 255.
    float Luma() const { return 0.299f * static_cast<float>(r) + 0.587f * static_cast<float>(g) + 0.114f * static_cast<float>(b); }
};

class OffscreenRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = test::OpenOffscreenWindow(kW, kH);
        ASSERT_NE(window, nullptr);
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        // A failed assertion in SetUpTestSuite leaves only that function, so the window is checked
        // again before a renderer is built on it.
        ASSERT_NE(window, nullptr);
        renderer = std::make_unique<Renderer>(window);
        std::string error;
        ASSERT_TRUE(renderer->Init(&error)) << error;
        RenderSettings::Reset();
        RenderSettings::SetFog(false, 0, 1);
        // Set for every test because the shadow map test ends on Low.
        QualitySettings::SetShadowResolution(ShadowResolution::High);

        SceneObject* camObj = SceneObject::Create("Camera");
        // From here, pitched 25 degrees down, the middle of the view meets the box's front face:
        // 11 units ahead the ray has dropped 11 * tan 25, about 5.1, to a height of about 0.9.
        camObj->transform.SetPosition(Vec3(0, 6, -12));
        camObj->transform.SetEuler(Vec3(25, 0, 0));
        camera = camObj->AddComponent<Camera>();
        // Pure green occurs nowhere else in the basic scene, so an untouched pixel is easy to tell
        // from a drawn one.
        camera->backgroundColor = Color{0, 1, 0, 1};

        SceneObject* lightObj = SceneObject::Create("Sun");
        lightObj->transform.SetEuler(Vec3(50, 0, 0));  // pointing down and forward: shadows fall towards +z
        light = lightObj->AddComponent<Light>();
        light->color = Color{1, 1, 1, 1};
        light->shadowStrength = 1.0f;

        ground = Add("Ground", Primitives::Plane(Vec2(60.0f), 4), Vec3(0), Color{0.8f, 0.8f, 0.8f, 1});
        // Two units wide and centred at height 1, the box stands exactly on the ground with its
        // front face at z = -1. Tests aim at z = -1.01, just off that face.
        box = Add("Box", Primitives::Box(Vec3(2.0f)), Vec3(0, 1, 0), Color{0.9f, 0.9f, 0.9f, 1});
        world.Frame(1.0f / 60.0f);
    }
    // The renderer goes first, while the world and the shared window still exist.
    void TearDown() override { renderer.reset(); }

    // Each call makes a new lit material, so recolouring one object leaves the others alone.
    // Callers that replace the material afterwards pass an empty colour, which is then of no
    // account.
    MeshRenderer* Add(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos, Color c) {
        SceneObject* o = SceneObject::Create(name);
        o->transform.SetPosition(pos);
        o->AddComponent<MeshHolder>()->sharedMesh = std::move(mesh);
        MeshRenderer* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<Material>(ShaderKind::Lit, c));
        return r;
    }
    void Draw() {
        renderer->RenderFrame(kW, kH);
        frame = Screenshot::ReadFrame(kW, kH);
    }
    // Pixel at window coordinates with the origin bottom left.
    Pixel At(int x, int y) const {
        // The buffer starts with the top row while y counts from the bottom, so the row is
        // flipped: (0, 0) is row 479 and byte 479 * 270 * 4 = 517320. Both coordinates must lie
        // inside the window, as nothing here checks them.
        const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
        return Pixel{frame[i], frame[i + 1], frame[i + 2]};
    }
    // Only projects the point and reads that pixel. Whatever was drawn there is returned, even if
    // it lies in front of the point, so a test must pick points the camera can see.
    Pixel AtWorld(Vec3 p) const {
        const Vec3 s = camera->WorldToScreenPoint(p, kW, kH);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    static Window* window;
    World world;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
    Light* light = nullptr;
    MeshRenderer* ground = nullptr;
    MeshRenderer* box = nullptr;
    std::vector<uint8_t> frame;
};
Window* OffscreenRender::window = nullptr;

TEST_F(OffscreenRender, SkyMaterialColoursTheBackground) {
    Draw();
    const Pixel noSky = At(kW / 2, kH - 2);
    EXPECT_EQ(noSky.g, 255);  // camera background where nothing is drawn
    EXPECT_EQ(noSky.r, 0);
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_Color2", Color{0.2f, 0.4f, 0.9f, 1});
    RenderSettings::SetSkyMaterial(sky);
    Draw();
    const Pixel top = At(kW / 2, kH - 2);
    EXPECT_GT(top.b, top.g);
    EXPECT_GT(top.b, top.r);
    EXPECT_LT(top.g, 200);
    // The material is changed in place and not set again, so the new colour shows only if the
    // renderer reads it afresh for each frame.
    sky->SetColor("_Color2", Color{0.9f, 0.3f, 0.2f, 1});
    Draw();
    const Pixel red = At(kW / 2, kH - 2);
    EXPECT_GT(red.r, red.b);
    RenderSettings::SetSkyMaterial(nullptr);
}

TEST_F(OffscreenRender, BoxCastsAShadowOnTheGround) {
    // Turned to point along +x and down 50 degrees, the light lays the box's shadow on the ground to its
    // right (x from 1 to about 2.7), where the camera can see it; straight ahead the box would hide it.
    light->Owner()->transform.SetEuler(Vec3(50, 90, 0));
    // The points mirror each other across the box, so camera distance and ground are the same for
    // both and only the shadow can make them differ.
    const Vec3 shadowed(2.2f, 0, 0), open(-2.2f, 0, 0);
    Draw();
    const float dark = AtWorld(shadowed).Luma(), lit = AtWorld(open).Luma();
    EXPECT_LT(dark, lit * 0.7f) << dark << " vs " << lit;
    light->shadows = false;
    Draw();
    EXPECT_NEAR(AtWorld(shadowed).Luma(), AtWorld(open).Luma(), 12.0f);
    // Each way of losing the shadow is undone before the next is tried, so every comparison tests
    // one switch alone.
    light->shadows = true;
    ground->receiveShadows = false;
    Draw();
    EXPECT_NEAR(AtWorld(shadowed).Luma(), AtWorld(open).Luma(), 12.0f);
    ground->receiveShadows = true;
    box->castShadows = false;
    Draw();
    EXPECT_NEAR(AtWorld(shadowed).Luma(), AtWorld(open).Luma(), 12.0f);
    EXPECT_GT(renderer->Stats().drawCalls, 0);
}

TEST_F(OffscreenRender, UnlitTexturedAndShadowedSurfacesInOneFrame) {
    // An unlit box shows its colour exactly, a textured one its texture, and the lit ground beside them
    // still gets the box's shadow: what one draw sets up does not leak into the next.
    light->Owner()->transform.SetEuler(Vec3(50, 90, 0));
    box->SetSharedMaterial(std::make_shared<Material>(ShaderKind::Unlit, Color{0.2f, 0.6f, 0.4f, 1}));
    // This box covers x from -3.5 to -1.5, and the scan below stays inside it, from -3.3 to about
    // -1.7.
    MeshRenderer* checked = Add("Checked", Primitives::Box(Vec3(2.0f)), Vec3(-2.5f, 1, 0), Color{1, 1, 1, 1});
    checked->GetMaterial()->mainTexture = Texture::Checker(64, 4, Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
    Draw();
    const Pixel unlit = AtWorld(Vec3(0, 1, -1.01f));
    // The colour times 255 gives 51, 153 and 102; the margin of 2 leaves room for rounding but not
    // for any lighting.
    EXPECT_NEAR(unlit.r, 51, 2);
    EXPECT_NEAR(unlit.g, 153, 2);
    EXPECT_NEAR(unlit.b, 102, 2);
    // Scanning across the face finds a dark and a light square wherever the pattern happens to
    // fall.
    float darkest = 255.0f, brightest = 0.0f;
    for (float x = -3.3f; x <= -1.7f; x += 0.1f) {
        const float l = AtWorld(Vec3(x, 1.0f, -1.01f)).Luma();
        darkest = std::min(darkest, l);
        brightest = std::max(brightest, l);
    }
    EXPECT_LT(darkest, 40.0f);
    EXPECT_GT(brightest, darkest + 50.0f);  // the face looks away from the sun: ambient light only
    // The open ground is sampled at z = -3 because the checked box now stands over the point at z
    // = 0.
    EXPECT_LT(AtWorld(Vec3(2.2f, 0, 0)).Luma(), AtWorld(Vec3(-2.2f, 0, -3)).Luma() * 0.7f);
}

TEST_F(OffscreenRender, ShadowMapFollowsTheGlobalResolution) {
    // Low comes back at the end, so the map has to shrink again as well as grow.
    const std::pair<ShadowResolution, int> cases[] = {{ShadowResolution::Low, 512},
                                                      {ShadowResolution::Medium, 1024},
                                                      {ShadowResolution::High, 2048},
                                                      {ShadowResolution::Low, 512}};
    for (const auto& [resolution, texels] : cases) {
        QualitySettings::SetShadowResolution(resolution);
        Draw();
        EXPECT_EQ(renderer->Stats().shadowMapSize, texels);
    }
    light->shadows = false;
    Draw();
    EXPECT_EQ(renderer->Stats().shadowMapSize, 0);
}

// A texture built from its description lets its pixels go once uploaded; a new renderer has them made
// again and draws the same.
TEST_F(OffscreenRender, BuiltTexturePixelsAreKeptOnlyOnTheGpu) {
    Texture::Source source;
    source.procedural = "checker";
    source.size = 16;
    source.cells = 2;
    // Both squares are the same red, so the sample does not depend on which square it hits.
    source.colorA = Color{1, 0, 0, 1};
    source.colorB = Color{1, 0, 0, 1};
    LoadContext ctx;
    auto texture = Texture::Build(source, true, ctx);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->pixels.size(), 16u * 16u * 4u);
    auto material = std::make_shared<Material>(ShaderKind::Unlit, Color{1, 1, 1, 1});
    material->mainTexture = texture;
    box->SetSharedMaterial(material);
    Draw();
    const Pixel first = AtWorld(Vec3(0, 1, -1.01f));
    EXPECT_GT(first.r, 200);
    EXPECT_LT(first.g, 60) << "the red texture is drawn";
    EXPECT_TRUE(texture->pixels.empty()) << "uploaded, the pixels are let go";
    // The new renderer is constructed while the old one still exists; the assignment then destroys
    // the old one, before Init runs. The texture has no pixels left at this point, so they must be
    // rebuilt from its source.
    renderer = std::make_unique<Renderer>(window);
    std::string error;
    ASSERT_TRUE(renderer->Init(&error)) << error;
    Draw();
    const Pixel again = AtWorld(Vec3(0, 1, -1.01f));
    EXPECT_EQ(again.r, first.r) << "a new renderer has them made again";
    EXPECT_EQ(again.g, first.g);
    EXPECT_TRUE(texture->pixels.empty());
}

// The GPU copy of a mesh that is gone is freed when the world lets go of what is unused (a level cleared),
// not only at the next periodic sweep, so the heap can give the memory back then.
TEST_F(OffscreenRender, ReleaseUnusedFreesTheGpuCopiesOfMeshesNowGone) {
    Draw();
    const size_t drawn = renderer->GpuMeshCount();
    ASSERT_GE(drawn, 2u) << "the ground and the box";
    // Add moved the mesh into the box's MeshHolder and the fixture keeps no reference to it, so
    // the mesh can go together with the object.
    SceneObject::Destroy(box->Owner());
    box = nullptr;
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(renderer->GpuMeshCount(), drawn) << "kept until released";
    renderer->OnReleaseUnused();
    EXPECT_EQ(renderer->GpuMeshCount(), drawn - 1);
    Draw();
    EXPECT_NEAR(AtWorld(Vec3(0, 0, 0)).g, AtWorld(Vec3(3, 0, 0)).g, 40) << "the ground still draws where the box stood";
}

TEST_F(OffscreenRender, InstanceTintChangesOneRendererOnly) {
    // The same mesh, so both boxes go out in one instanced call with a colour each.
    MeshRenderer* other = Add("Other", box->Owner()->GetComponent<MeshHolder>()->sharedMesh, Vec3(5, 1, 0), Color{});
    // The material must be shared before the tint is set. GetMaterial then has to give the box a
    // material of its own, or the other box would turn red too.
    other->SetSharedMaterial(box->SharedMaterial());
    box->GetMaterial()->SetColor("_ColorTint", Color{1, 0.1f, 0.1f, 1});
    Draw();
    const Pixel tinted = AtWorld(Vec3(0, 1, -1.01f)), plain = AtWorld(Vec3(5, 1, -1.01f));
    // The tint leaves green at a tenth of red, so asking for twice as much is a wide margin for
    // any lighting.
    EXPECT_GT(tinted.r, tinted.g * 2) << tinted.r << "," << tinted.g;
    EXPECT_NEAR(plain.r, plain.g, 10);
}

TEST_F(OffscreenRender, LayerCullDistanceHidesFarObjects) {
    box->Owner()->layer = 9;
    Draw();
    const Pixel boxFace = AtWorld(Vec3(0, 1, -1.01f));
    // The table is indexed by layer. The braces set every entry to 0, so only layer 9 gets a
    // shorter distance.
    std::array<float, 32> table{};
    table[9] = 5.0f;  // the box is about 12 units away
    camera->SetLayerCullDistances(table);
    Draw();
    const Pixel behind = AtWorld(Vec3(0, 1, -1.01f));
    EXPECT_GT(std::abs(boxFace.Luma() - behind.Luma()), 15.0f);
    EXPECT_EQ(renderer->Stats().shadowCasters, 1);  // the ground only: a hidden box casts no shadow
    table[9] = 0.0f;  // back to the far clip
    camera->SetLayerCullDistances(table);
    Draw();
    EXPECT_NEAR(AtWorld(Vec3(0, 1, -1.01f)).Luma(), boxFace.Luma(), 2.0f);
    EXPECT_EQ(renderer->Stats().shadowCasters, 2);
}

TEST_F(OffscreenRender, TransparentMaterialBlendsWithWhatIsBehind) {
    auto glass = std::make_shared<Material>(ShaderKind::Transparent, Color{0.0f, 0.0f, 1.0f, 0.5f});
    // The pane is 0.1 thick around z = -3, so its near face is at -3.05 and the sample at -3.06
    // lies just in front of it.
    MeshRenderer* pane = Add("Pane", Primitives::Box(Vec3(3, 3, 0.1f)), Vec3(0, 1, -3), Color{});
    pane->SetSharedMaterial(glass);
    Draw();
    const Pixel p = AtWorld(Vec3(0, 1, -3.06f));
    // The glass has no red of its own, so the red checked next can only come from what was drawn
    // behind it.
    EXPECT_GT(p.b, 60);
    EXPECT_GT(p.r, 40);  // half of the grey box shows through
}

TEST_F(OffscreenRender, WorldTextSortsWithTransparentMeshes) {
    auto glass = std::make_shared<Material>(ShaderKind::Transparent, Color{0.0f, 0.0f, 1.0f, 0.6f});
    Add("Pane", Primitives::Box(Vec3(3, 3, 0.1f)), Vec3(0, 1, -3), Color{})->SetSharedMaterial(glass);
    SceneObject* labelObj = SceneObject::Create("Label");
    WorldText* label = labelObj->AddComponent<WorldText>();
    label->text = "MM";
    label->color = Color{1, 0, 0, 1};
    label->fontSize = 1.2f;
    label->boxSize = Vec2(2.0f, 1.5f);
    // Counts over the whole picture, because where the strokes of the letters fall is not known in
    // advance.
    auto count = [&](auto&& test) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    };
    auto pureRed = [](Pixel p) { return p.r > 180 && p.g < 60 && p.b < 60; };
    // Glass of alpha 0.6 lets 0.4 of the text through, so a red of 255 drops to about 102; hence
    // the low limit for red and the demand for blue.
    auto redThroughBlue = [](Pixel p) { return p.r > 60 && p.b > 120 && p.g < 60; };
    struct Case {
        const char* where;
        float z;
        bool behindGlass;
    };
    // The camera looks from z = -12, so a smaller z is nearer. The same label moves from one side
    // of the pane to the other, and its place in the drawing order has to follow.
    const Case cases[] = {{"in front of the glass", -4.0f, false}, {"behind the glass", -1.5f, true}};
    for (const Case& c : cases) {
        labelObj->transform.SetPosition(Vec3(0, 1, c.z));
        Draw();
        if (c.behindGlass) {
            // Text drawn after the glass would leave unblended red, so not a single such pixel may
            // remain.
            EXPECT_EQ(count(pureRed), 0) << c.where;
            EXPECT_GT(count(redThroughBlue), 100) << c.where;
        } else {
            EXPECT_GT(count(pureRed), 100) << c.where;
        }
    }
}

TEST_F(OffscreenRender, FogFadesDistantWorldTextLikeMeshes) {
    SceneObject* labelObj = SceneObject::Create("Label");
    labelObj->transform.SetPosition(Vec3(0, 1, -1.2f));  // about 12 units from the camera
    WorldText* label = labelObj->AddComponent<WorldText>();
    label->text = "MM";
    label->color = Color{1, 0, 0, 1};
    label->fontSize = 1.2f;
    label->boxSize = Vec2(2.0f, 1.5f);
    auto redPixels = [&]() {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Pixel p = At(x, y);
                n += p.r > 180 && p.g < 80 && p.b < 80 ? 1 : 0;
            }
        return n;
    };
    Draw();
    EXPECT_GT(redPixels(), 100);         // fog off (the fixture's setting)
    // The camera is 5 above and 10.8 in front of the label, about 11.9 away, almost twice the
    // distance at which the fog is complete.
    RenderSettings::SetFog(true, 2.0f, 6.0f);  // the label lies past the fog's end
    Draw();
    EXPECT_EQ(redPixels(), 0);
    const Pixel at = AtWorld(Vec3(0, 1, -1.2f));
    EXPECT_GT(at.g, 200);  // the fog takes the camera's green background colour (no sky material)
    RenderSettings::SetFog(false, 0, 1);
}

TEST_F(OffscreenRender, TextStillDrawsAfterTheRendererIsReplaced) {
    // The font atlas outlives renderers; a new renderer must upload its own copy, not use the name a
    // former one deleted.
    SceneObject* labelObj = SceneObject::Create("Label");
    labelObj->transform.SetPosition(Vec3(0, 1, -1.2f));
    WorldText* label = labelObj->AddComponent<WorldText>();
    label->text = "MM";
    label->color = Color{1, 0, 0, 1};
    label->fontSize = 1.2f;
    label->boxSize = Vec2(2.0f, 1.5f);
    auto redPixels = [&]() {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Pixel p = At(x, y);
                n += p.r > 180 && p.g < 80 && p.b < 80 ? 1 : 0;
            }
        return n;
    };
    // The first round draws with the fixture's renderer and the second with its replacement.
    for (int round = 0; round < 2; ++round) {
        Draw();
        EXPECT_GT(redPixels(), 100) << "renderer " << round;
        renderer = std::make_unique<Renderer>(window);
        std::string error;
        ASSERT_TRUE(renderer->Init(&error)) << error;
    }
}

TEST_F(OffscreenRender, WorldTextAndInterfaceAreDrawn) {
    SceneObject* labelObj = SceneObject::Create("Label");
    labelObj->transform.SetPosition(Vec3(0, 1, -1.2f));
    WorldText* label = labelObj->AddComponent<WorldText>();
    label->text = "x2.5";
    label->color = Color{1, 0, 0, 1};
    label->fontSize = 1.2f;
    label->boxSize = Vec2(2.0f, 1.5f);
    Draw();
    auto redPixels = [&]() {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Pixel p = At(x, y);
                if (p.r > 180 && p.g < 80 && p.b < 80) ++n;
            }
        return n;
    };
    EXPECT_GT(redPixels(), 100);
    label->SetEnabled(false);
    Draw();
    EXPECT_EQ(redPixels(), 0);

    // The callback runs during Draw and fills the list in window pixels, with the origin at the
    // bottom left as in At.
    renderer->SetUiSource([](UiDrawList& list, int w, int h) {
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        const Color c{1, 0, 1, 1};
        // No texture is given, so the quad shows its vertex colour alone. Magenta at full strength
        // must arrive exactly, untouched by light or fog.
        UiVertex q[4] = {{{0, 0}, {0, 0}, c}, {{20, 0}, {0, 0}, c}, {{20, 20}, {0, 0}, c}, {{0, 20}, {0, 0}, c}};
        list.AddQuad(nullptr, false, q);
    });
    Draw();
    const Pixel ui = At(5, 5);
    EXPECT_EQ(ui.r, 255);
    EXPECT_EQ(ui.g, 0);
    EXPECT_EQ(ui.b, 255);
    renderer->SetUiSource(nullptr);
}

// A shape sprite keeps one byte a pixel; tinted, it must draw exactly as its four-byte white form.
TEST_F(OffscreenRender, CoverageSpriteDrawsAsItsRgbaForm) {
    UiTexture coverage;
    ASSERT_TRUE(SpriteShapes::Rasterize(SpriteShapeDesc{"star", 64, 64, 0, 0}, coverage));
    ASSERT_TRUE(coverage.coverage);
    UiTexture rgba;
    rgba.width = coverage.width;
    rgba.height = coverage.height;
    rgba.channels = 4;
    for (int y = 0; y < rgba.height; ++y) {
        // White with the coverage as alpha, appended row by row from y = 0, so both textures hold
        // the same shape in the same layout.
        for (int x = 0; x < rgba.width; ++x) rgba.pixels.insert(rgba.pixels.end(), {255, 255, 255, coverage.Alpha(x, y)});
    }
    rgba.version = coverage.version = 1;
    Draw();
    // Read before the interface is set, as the reference for the star's empty corner at the end.
    const Pixel bare = At(11, 11);
    renderer->SetUiSource([&](UiDrawList& list, int, int) {
        const Color tint{1.0f, 0.5f, 0.0f, 0.8f};
        // The quads cover x from 10 to 74 and from 100 to 164, so they do not overlap. At alpha
        // 0.8 a fifth of the scene shows through, so an exact match also relies on the same ground
        // colour behind both.
        for (const auto& [texture, left] : {std::pair{&coverage, 10.0f}, std::pair{&rgba, 100.0f}}) {
            // The lower corners have v = 1 and the upper ones v = 0, because the texture's first
            // row is its top while screen y grows upwards.
            UiVertex q[4] = {{{left, 10}, {0, 1}, tint}, {{left + 64, 10}, {1, 1}, tint},
                             {{left + 64, 74}, {1, 0}, tint}, {{left, 74}, {0, 0}, tint}};
            list.AddQuad(texture, false, q);
        }
    });
    Draw();
    // The callback refers to local variables of this test, so it is taken away before they go out
    // of scope.
    renderer->SetUiSource(nullptr);
    EXPECT_EQ(rgba.pixels.size(), static_cast<size_t>(64 * 64 * 4)) << "pixels that cannot be made again stay";
    int differ = 0, tinted = 0;
    for (int y = 10; y < 74; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Pixel a = At(10 + x, y), b = At(100 + x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
            // With plain alpha blending the tint gives red of at least 204, green of at most 102 +
            // 51 = 153 and blue of at most 51, whatever lies behind, so these limits pick out the
            // star's inside.
            tinted += a.r > 200 && a.g < 180 && a.b < 60;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(tinted, 500) << "the star's inside is drawn in the tint";
    const Pixel corner = At(11, 11);
    EXPECT_EQ(corner.r, bare.r) << "outside the star the scene shows as it is";
    EXPECT_EQ(corner.g, bare.g);
    EXPECT_EQ(corner.b, bare.b);
}

// A shape sprite's pixels are made when first drawn, let go once uploaded, made again only for a
// renderer that lacks them, and it draws the same before and after.
TEST_F(OffscreenRender, ShapeSpritePixelsAreKeptOnlyOnTheGpu) {
    auto sprite = Sprite::FromShape(SpriteShapeDesc{"star", 64, 64, 0, 0});
    ASSERT_NE(sprite, nullptr);
    UiTexture& texture = *sprite->texture;
    EXPECT_EQ(texture.width, 64);
    EXPECT_EQ(texture.height, 64);
    EXPECT_TRUE(texture.pixels.empty()) << "nothing is drawn before it is needed";
    int remade = 0;
    // The original function is copied out first, because the counting wrapper takes its place and
    // still has to call it.
    const auto remake = texture.remake;
    texture.remake = [&](const UiTexture& t) {
        ++remade;
        remake(t);
    };
    // Named so that it can be set twice: the source belongs to a renderer, and the replacement
    // starts without one.
    const auto star = [&](UiDrawList& list, int, int) {
        const Color tint{0.2f, 0.3f, 1.0f, 1.0f};
        UiVertex q[4] = {{{20, 20}, {0, 1}, tint}, {{84, 20}, {1, 1}, tint}, {{84, 84}, {1, 0}, tint},
                         {{20, 84}, {0, 0}, tint}};
        list.AddQuad(&texture, false, q);
    };
    renderer->SetUiSource(star);
    // Collects red, green and blue of the 64 by 64 square in a fixed order, 12288 values, so two
    // pictures can be compared as a whole.
    auto region = [&] {
        std::vector<int> out;
        for (int y = 20; y < 84; ++y) {
            for (int x = 20; x < 84; ++x) out.insert(out.end(), {At(x, y).r, At(x, y).g, At(x, y).b});
        }
        return out;
    };
    Draw();
    const std::vector<int> first = region();
    EXPECT_EQ(remade, 1) << "made for the first draw";
    EXPECT_TRUE(texture.pixels.empty()) << "uploaded, the pixels are let go";
    Draw();
    EXPECT_EQ(remade, 1) << "the renderer that has them does not ask again";
    EXPECT_EQ(region(), first);

    renderer = std::make_unique<Renderer>(window);
    std::string error;
    ASSERT_TRUE(renderer->Init(&error)) << error;
    renderer->SetUiSource(star);
    Draw();
    renderer->SetUiSource(nullptr);
    EXPECT_EQ(remade, 2) << "a new renderer has them made again once";
    EXPECT_TRUE(texture.pixels.empty());
    EXPECT_EQ(region(), first) << "and draws the same";
    int blue = 0;
    // Steps one pixel at a time: red is at i and blue at i + 2. The tint's red is 0.2 * 255 = 51,
    // well below the limit, and its blue is 255.
    for (size_t i = 0; i + 2 < first.size(); i += 3) blue += first[i + 2] > 200 && first[i] < 120;
    EXPECT_GT(blue, 500) << "the star is drawn in the tint";
}

TEST_F(OffscreenRender, ScreenshotWritesThePng) {
    const std::string path = (std::filesystem::temp_directory_path() / "cw_render_test_shot.png").string();
    // A file left by an earlier run would make the load below succeed even if nothing had been
    // written.
    std::filesystem::remove(path);
    renderer->RequestScreenshot(path, 0.0);
    EXPECT_TRUE(renderer->ScreenshotPending());
    // The request only waits until a frame is rendered. OnRender takes no size, so the picture is
    // compared with the window's drawable size.
    renderer->OnRender();
    EXPECT_TRUE(renderer->ScreenshotTaken());
    EXPECT_TRUE(renderer->ScreenshotError().empty()) << renderer->ScreenshotError();
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds. The memory belongs to the
    // caller and goes back through stbi_image_free.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, window->DrawableWidth());
    EXPECT_EQ(h, window->DrawableHeight());
    stbi_image_free(data);
    std::filesystem::remove(path);

    // The folder does not exist, so writing fails. ScreenshotTaken is still true afterwards: it
    // says that the request was dealt with, and only the error text tells whether there is a file.
    renderer->RequestScreenshot("/nonexistent-dir/x.png", 0.0);
    renderer->OnRender();
    EXPECT_TRUE(renderer->ScreenshotTaken());
    EXPECT_NE(renderer->ScreenshotError().find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace cw
