/*
 * Checks what SetLabel does to a single multiplier block: it snaps the value to a tenth, writes it
 * on both labels and derives a colour from it for the track, the wall and the wall's pieces. Each
 * test builds its own block in code and keeps the materials it started with. Comparing those with
 * what the renderers hold afterwards shows which materials were replaced by copies and which were
 * left alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "end/MultiplierBlock.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "ui/NumberFormat.h"

namespace {

// A block made in code: a track renderer with three materials, a wall and two pieces under the
// fractures root, one of them inactive.
struct Block {
  // Declared first, so the world exists before the constructor creates objects and is destroyed
  // after the other members. The raw pointers below refer to objects in it.
  cw::World world;
  MultiplierBlock* block = nullptr;
  std::shared_ptr<cw::Material> side = std::make_shared<cw::Material>(cw::ShaderKind::Lit, cw::Color{0.2f, 0.2f, 0.3f, 1});
  std::shared_ptr<cw::Material> border = std::make_shared<cw::Material>(cw::ShaderKind::Lit, cw::Color{1, 1, 1, 1});
  // Hue 40 degrees, saturation 0.7, value 0.9.
  std::shared_ptr<cw::Material> panel = std::make_shared<cw::Material>(cw::ShaderKind::Lit, cw::HsvToRgb(40.0f / 360.0f, 0.7f, 0.9f));
  std::shared_ptr<cw::Material> wall = std::make_shared<cw::Material>(cw::ShaderKind::Transparent, cw::Color{1, 1, 1, 1});
  cw::MeshRenderer* track = nullptr;
  cw::MeshRenderer* wallRenderer = nullptr;
  cw::MeshRenderer* activePiece = nullptr;
  cw::MeshRenderer* inactivePiece = nullptr;

  Block() {
    cw::SceneObject* root = cw::SceneObject::Create("Block");
    block = root->AddComponent<MultiplierBlock>();
    track = cw::SceneObject::Create("Track", root)->AddComponent<cw::MeshRenderer>();
    // The coloured slot is the third one, so only `panel` should be replaced by a tinted copy.
    track->sharedMaterials = {side, border, panel};
    cw::SceneObject* w = cw::SceneObject::Create("Wall", root);
    wallRenderer = w->AddComponent<cw::MeshRenderer>();
    wallRenderer->sharedMaterials = {wall};
    block->label = cw::SceneObject::Create("Label", root)->AddComponent<cw::WorldText>();
    block->wallLabel = cw::SceneObject::Create("WallLabel", w)->AddComponent<cw::WorldText>();
    cw::SceneObject* pieces = cw::SceneObject::Create("Pieces", root);
    activePiece = cw::SceneObject::Create("A", pieces)->AddComponent<cw::MeshRenderer>();
    // Wall and pieces start with the same material, so a later difference between them comes from
    // SetLabel alone.
    activePiece->sharedMaterials = {wall};
    cw::SceneObject* off = cw::SceneObject::Create("B", pieces);
    inactivePiece = off->AddComponent<cw::MeshRenderer>();
    inactivePiece->sharedMaterials = {wall};
    off->SetActive(false);
    block->trackMR = track;
    block->wallMR = wallRenderer;
    block->wallFracturesRoot = pieces;
  }
  cw::Color TrackColor() const { return track->sharedMaterials[MultiplierBlock::kTrackColorSlot]->color; }
};

// RgbToHsv gives the hue as a fraction of a full turn, hence the factor of 360.
float HueDegrees(cw::Color c) { return cw::RgbToHsv(c).x * 360.0f; }

}  // namespace

TEST(MultiplierBlock, LabelsMultiplierAndHueFollowTheValue) {
  NumberFormat::SetDeviceLocale(std::locale::classic());
  struct Case {
    float value;
    float multiplier;
    const char* text;
    float hue;  // degrees
  };
  // The hue rises evenly from 50 degrees at 1.0 to 360 at 10.0, about 34.44 for each whole step:
  // 5.5 gives 50 + 4.5 x 34.44 = 205. The drifted inputs must come out as the exact tenth, since
  // the multiplier is compared with EXPECT_EQ.
  const Case cases[] = {
      {1.0f, 1.0f, "x1.0", 50.0f},
      {2.0f, 2.0f, "x2.0", 84.44444f},
      {5.499997f, 5.5f, "x5.5", 205.0f},     // the caller's drifted sum for block 45
      {10.000002f, 10.0f, "x10.0", 0.0f},    // the last block: a full turn, red
  };
  for (const Case& c : cases) {
    Block b;
    b.block->SetLabel(c.value);
    EXPECT_EQ(b.block->multiplier, c.multiplier) << c.value;
    EXPECT_EQ(b.block->label->text, c.text) << c.value;
    EXPECT_EQ(b.block->wallLabel->text, c.text) << c.value;
    float hue = HueDegrees(b.TrackColor());
    // Red lies where the hue wraps round, so rounding can give 359.9 instead of 0. Taking off a
    // full turn makes that -0.1, which is within the tolerance.
    if (c.hue == 0.0f && hue > 180.0f) hue -= 360.0f;
    EXPECT_NEAR(hue, c.hue, 0.2f) << c.value;
  }
  NumberFormat::ResetDeviceLocale();
}

TEST(MultiplierBlock, EveryBlockOfTheRowGetsAnExactTenth) {
  // The platform sums 0.1 in 32-bit floats; each sum still lands on its own tenth.
  float m = 1.0f;
  // `m` is summed just as the platform does it, without correction, so the rounding error builds
  // up over the 90 additions and SnapToTenth has to absorb it.
  for (int i = 0; i <= 90; ++i) {
    EXPECT_FLOAT_EQ(MultiplierBlock::SnapToTenth(m), static_cast<float>(10 + i) * 0.1f) << i;
    m += 0.1f;
  }
}

TEST(MultiplierBlock, KeepsTheTemplatesSaturationAndValueAndColoursOnlyItsOwnCopies) {
  Block b;
  b.block->SetLabel(3.0f);
  cw::Vec3 hsv = cw::RgbToHsv(b.TrackColor());
  // Only the hue may change. The saturation of 0.7 and value of 0.9 come from the `panel` material
  // the block was built with.
  EXPECT_NEAR(hsv.y, 0.7f, 1e-4f);
  EXPECT_NEAR(hsv.z, 0.9f, 1e-4f);
  EXPECT_EQ(b.TrackColor().a, 1.0f);
  // The template's materials are untouched: the renderers drew with private copies.
  EXPECT_NEAR(HueDegrees(b.panel->color), 40.0f, 0.01f);
  EXPECT_EQ(b.wall->color, (cw::Color{1, 1, 1, 1}));
  // The slot now holds a different material object, so blocks that share the template's material
  // can each have their own colour.
  EXPECT_NE(b.track->sharedMaterials[2].get(), b.panel.get());
}

TEST(MultiplierBlock, WallAndItsActivePiecesAreEightyPercentOpaque) {
  Block b;
  b.block->SetLabel(4.0f);
  std::shared_ptr<cw::Material> wall = b.wallRenderer->sharedMaterials[0];
  // The wall takes the track's colour, and only its alpha differs.
  EXPECT_FLOAT_EQ(wall->color.a, 0.8f);
  cw::Color track = b.TrackColor();
  EXPECT_FLOAT_EQ(wall->color.r, track.r);
  EXPECT_FLOAT_EQ(wall->color.g, track.g);
  EXPECT_FLOAT_EQ(wall->color.b, track.b);
  EXPECT_EQ(b.activePiece->sharedMaterials[0], wall);  // the very same material
  // This compares the pointers: a piece that is inactive when SetLabel runs keeps the material it
  // had.
  EXPECT_EQ(b.inactivePiece->sharedMaterials[0], b.wall);  // inactive: the template's
}
