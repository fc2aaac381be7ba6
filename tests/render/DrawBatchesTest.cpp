// Grouping mesh draws into instanced calls: what may share a call, and the order calls are made in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/DrawBatches.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace cw {
namespace {

// Mesh identities only: the batcher never looks inside them.
const GpuMesh* const kCube = reinterpret_cast<const GpuMesh*>(0x1000);
// The addresses are made up, so these pointers may be compared but never dereferenced; they differ
// only so that the two meshes count as different.
const GpuMesh* const kVase = reinterpret_cast<const GpuMesh*>(0x2000);

// Keeps alive what the draw items point at. A DrawItem holds plain pointers to its material and
// its matrix, so both live in the fixture and last as long as the test.
class DrawBatchesTest : public ::testing::Test {
protected:
    Mat4 model{1.0f};
    // Held by shared_ptr, so a material stays where it is on the heap when the vector grows, and
    // pointers returned earlier by Make stay valid.
    std::vector<std::shared_ptr<Material>> materials;

    const Material* Make(ShaderKind kind, Color c) {
        materials.push_back(std::make_shared<Material>(kind, c));
        return materials.back().get();
    }
    // Every item points at the same identity matrix, so within these tests items differ only in
    // mesh, submesh, material, shadow receiving and depth.
    DrawItem Item(const GpuMesh* mesh, const Material* m, float depth, uint32_t submesh = 0, bool receive = true) {
        return DrawItem{mesh, submesh, m, receive, &model, depth};
    }
};

TEST_F(DrawBatchesTest, MaterialsDifferingOnlyInColourShareOneCall) {
    // Ninety-one coloured copies of one block material, drawn on one mesh: one call.
    std::vector<DrawItem> items;
    // Depth falls from 100 to 10 as i rises, so the items arrive farthest first and the
    // nearest-first check below passes only if the builder reorders the list it is given.
    for (int i = 0; i < 91; ++i) {
        items.push_back(Item(kCube, Make(ShaderKind::Lit, HsvToRgb(static_cast<float>(i) / 91.0f, 0.7f, 0.9f)),
                             100.0f - static_cast<float>(i)));
    }
    std::vector<DrawBatch> batches;
    BuildOpaqueBatches(items, batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].count, 91u);
    for (size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1].depth, items[i].depth);  // nearest first
}

TEST_F(DrawBatchesTest, WhatChangesTheDrawSplitsTheCall) {
    const Material* plain = Make(ShaderKind::Lit, Color{1, 0, 0, 1});
    // Casting the const away is allowed because Make created the object as a non-const Material.
    Material* textured = const_cast<Material*>(Make(ShaderKind::Lit, Color{1, 0, 0, 1}));
    textured->mainTexture = Texture::Checker(8, 2, Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
    Material* scaled = const_cast<Material*>(Make(ShaderKind::Lit, Color{1, 0, 0, 1}));
    scaled->SetTextureScale(Vec2(2, 2));
    const Material* unlit = Make(ShaderKind::Unlit, Color{1, 0, 0, 1});
    struct Case {
        const char* what;
        DrawItem other;
    };
    const Case cases[] = {
        {"another mesh", Item(kVase, plain, 5)},
        {"another triangle list", Item(kCube, plain, 5, 1)},
        {"not receiving shadows", Item(kCube, plain, 5, 0, false)},
        {"a texture", Item(kCube, textured, 5)},
        {"a texture scale", Item(kCube, scaled, 5)},
        {"unlit", Item(kCube, unlit, 5)},
    };
    for (const Case& c : cases) {
        // The odd item lies at depth 5, between plain cubes at 4 and 6. Ordering by depth alone
        // would give three runs, so two batches mean that equal draws are gathered before depth is
        // considered.
        std::vector<DrawItem> items = {Item(kCube, plain, 4), c.other, Item(kCube, plain, 6)};
        std::vector<DrawBatch> batches;
        BuildOpaqueBatches(items, batches);
        ASSERT_EQ(batches.size(), 2u) << c.what;
        // The two plain cubes still share a call; the nearer batch comes first.
        EXPECT_EQ(batches[0].count + batches[1].count, 3u) << c.what;
        // A batch's first is an index into the reordered items, so it must be read against the
        // list after the build.
        EXPECT_LE(items[batches[0].first].depth, items[batches[1].first].depth) << c.what;
    }
}

TEST_F(DrawBatchesTest, TransparentDrawsStayBackToFrontAndOnlyNeighboursMerge) {
    const Material* glassA = Make(ShaderKind::Transparent, Color{1, 1, 1, 0.5f});
    const Material* glassB = Make(ShaderKind::Transparent, Color{0, 0, 1, 0.8f});
    // The two glasses differ only in colour, which does not split a call: the cubes at 50 and 40
    // merge although one is glassB and the other glassA.
    std::vector<DrawItem> items = {Item(kCube, glassA, 10), Item(kVase, glassA, 30), Item(kCube, glassB, 20),
                                   Item(kCube, glassA, 40), Item(kCube, glassB, 50)};
    std::vector<DrawBatch> batches;
    BuildTransparentBatches(items, batches);
    for (size_t i = 1; i < items.size(); ++i) EXPECT_GE(items[i - 1].depth, items[i].depth);
    // 50, 40 (cubes) | 30 (vase) | 20, 10 (cubes): a cube behind the vase may not join the nearer cubes.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].count, 2u);
    EXPECT_EQ(batches[1].count, 1u);
    EXPECT_EQ(batches[2].count, 2u);
}

TEST_F(DrawBatchesTest, BrokenNumbersStillSortSafely) {
    Material* nanScale = const_cast<Material*>(Make(ShaderKind::Lit, Color{1, 1, 1, 1}));
    // NaN compares false with everything, itself included, so a sort key compared with plain < or
    // == would break the strict ordering that std::sort relies on.
    nanScale->SetTextureScale(Vec2(std::nanf(""), 1.0f));
    const Material* plain = Make(ShaderKind::Lit, Color{1, 1, 1, 1});
    std::vector<DrawItem> items;
    for (int i = 0; i < 200; ++i) {
        // Every seventh item, from 0 to 196, gets a NaN depth, 29 in all. The others are
        // scattered: i = 1 gives 37 and i = 3 gives 111 % 101 = 10.
        const float depth = i % 7 == 0 ? std::nanf("") : static_cast<float>((i * 37) % 101);
        items.push_back(Item(i % 2 ? kCube : kVase, i % 3 ? plain : nanScale, depth));
    }
    // Copied before the opaque build, which reorders its list, so that both builders start from
    // the same mixed-up input.
    std::vector<DrawItem> transparent = items;
    std::vector<DrawBatch> batches;
    BuildOpaqueBatches(items, batches);
    uint32_t total = 0;
    for (const DrawBatch& b : batches) total += b.count;
    // How many batches come out is left open; what matters is that no item is lost or counted
    // twice.
    EXPECT_EQ(total, 200u);
    BuildTransparentBatches(transparent, batches);
    // A comparison with NaN is false, so this passes only if the builder has put ordinary numbers
    // in place of the NaN depths in the list itself.
    for (size_t i = 1; i < transparent.size(); ++i) EXPECT_GE(transparent[i - 1].depth, transparent[i].depth);
}

TEST_F(DrawBatchesTest, InstanceColourIsTheMainColourTimesTheTint) {
    Material m(ShaderKind::Lit, Color{0.5f, 1.0f, 1.0f, 0.8f});
    EXPECT_EQ(InstanceColor(m), (Color{0.5f, 1.0f, 1.0f, 0.8f}));  // no tint: white
    // The product is taken channel by channel, alpha included: 0.5 * 1, 1 * 0.5, 1 * 0 and 0.8 *
    // 0.5 = 0.4.
    m.SetColor("_ColorTint", Color{1.0f, 0.5f, 0.0f, 0.5f});
    const Color c = InstanceColor(m);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 0.4f);
}

}  // namespace
}  // namespace cw
