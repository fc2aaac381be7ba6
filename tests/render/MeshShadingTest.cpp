// Which parts of the mesh shader a draw runs: only what can change its pixels.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/MeshShading.h"
#include "engine/render/Texture.h"

namespace cw {
namespace {

// Checks how a draw's material and settings become a set of shader switches, and how each set maps
// to an index and a string of defines. The first test runs a table of cases through
// ChooseMeshShading and compares whole MeshShading values. The second walks the indices from 0 up
// to kCount, turning each into switches and back, and checks the defines against them. Together
// they tie what a draw may ask for to the combinations that count as valid.
TEST(MeshShadingTest, EachDrawRunsOnlyWhatChangesItsPixels) {
    auto checker = Texture::Checker(8, 2, Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
    auto empty = std::make_shared<Texture>();  // no pixels: draws as white
    struct Case {
        const char* what;
        ShaderKind kind;
        std::shared_ptr<Texture> texture;
        bool receive, shadowsOn, fogOn;
        // The four values stand for lit, shadowed, textured and fog, in that order.
        MeshShading expected;
    };
    // Shadowed comes out true only when three things hold together: a kind that takes light, a
    // draw that receives, and shadows switched on. The second, third and fifth cases each take one
    // of them away.
    const Case cases[] = {
        {"lit, receiving, shadows on", ShaderKind::Lit, nullptr, true, true, false, {true, true, false, false}},
        {"lit, not receiving", ShaderKind::Lit, nullptr, false, true, false, {true, false, false, false}},
        {"lit, shadows off", ShaderKind::Lit, nullptr, true, false, false, {true, false, false, false}},
        {"transparent takes the light", ShaderKind::Transparent, nullptr, true, true, true, {true, true, false, true}},
        {"unlit never samples shadows", ShaderKind::Unlit, nullptr, true, true, false, {false, false, false, false}},
        {"textured", ShaderKind::Lit, checker, true, true, false, {true, true, true, false}},
        {"an empty texture is no texture", ShaderKind::Lit, empty, true, true, false, {true, true, false, false}},
        {"fog", ShaderKind::Unlit, checker, false, false, true, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        Material m(c.kind, Color{0.5f, 0.5f, 0.5f, 1.0f});
        m.mainTexture = c.texture;
        EXPECT_EQ(ChooseMeshShading(m, c.receive, c.shadowsOn, c.fogOn), c.expected) << c.what;
    }
}

TEST(MeshShadingTest, EveryCombinationHasItsOwnProgramAndDefines) {
    // A set drops duplicates, so its final size equals kCount only if no two combinations give the
    // same string.
    std::set<std::string> defines;
    int valid = 0;
    for (int i = 0; i < MeshShading::kCount; ++i) {
        const MeshShading s = MeshShading::FromIndex(i);
        EXPECT_EQ(s.Index(), i);
        const std::string d = s.Defines();
        EXPECT_EQ(d.find("CW_LIT") != std::string::npos, s.lit) << i;
        EXPECT_EQ(d.find("CW_SHADOWED") != std::string::npos, s.shadowed) << i;
        EXPECT_EQ(d.find("CW_TEXTURED") != std::string::npos, s.textured) << i;
        EXPECT_EQ(d.find("CW_FOG") != std::string::npos, s.fog) << i;
        defines.insert(d);
        if (s.Valid()) ++valid;
        // Whatever a material asks for is a combination the renderer built.
        EXPECT_EQ(s.Valid(), s.lit || !s.shadowed) << i;
    }
    EXPECT_EQ(defines.size(), static_cast<size_t>(MeshShading::kCount));
    // Four switches give 16 combinations. The four that are shadowed without being lit are not
    // valid, which leaves 12.
    EXPECT_EQ(valid, 12);
}

}  // namespace
}  // namespace cw
