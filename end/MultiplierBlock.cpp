#include "end/MultiplierBlock.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/fracture/FractureService.h"
#include "engine/physics/Collision.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneObject.h"
#include "events/GameEvents.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(MultiplierBlock)

namespace {

// Breaks the wall and blows its pieces apart from the point the hand struck. A block with prepared
// bricks (its wallFracturesRoot) shows them in the wall's place; otherwise the fracture service cuts
// the wall itself. The force acts for one physics step (ForceMode::Force), so a 3 kg brick next to the
// blow leaves at about force / 60 / 3: some 33 units a second at the start of the slide, 6 at its end,
// falling off with distance; an impulse of the same number would be 60 times that.
void ExplodeWall(const MultiplierBlock& block, cw::SceneObject& wall, float force, float radius,
                 const cw::Collision& collision) {
  const cw::Vec3 centre = collision.contactPoints.empty() ? wall.transform.Position() : collision.contactPoints.front();
  cw::SceneObject* bricks = block.wallFracturesRoot.Get();
  if (!bricks || bricks == &wall || wall.GetComponentInChildren<cw::Fracturable>(true)) {
    cw::FractureService::Explode(wall, force, centre, radius);
    return;
  }
  wall.SetActive(false);
  bricks->SetActive(true);
  // Standing bricks may leave their bodies and colliders switched off (nothing but the wall's face is
  // struck before the blow, so they cost the physics step nothing): they come on now.
  for (cw::Collider* collider : bricks->GetComponentsInChildren<cw::Collider>()) collider->SetEnabled(true);
  for (cw::RigidBody* body : bricks->GetComponentsInChildren<cw::RigidBody>()) {
    // A body just made dynamic is set up by the engine before it takes the push.
    body->SetEnabled(true);
    body->isKinematic = false;
    body->AddExplosionForce(force, centre, radius, 0.0f, cw::ForceMode::Force);
  }
}

}  // namespace

bool MultiplierBlock::OnStruckByHand(const HandStrike& strike) {
  cw::SceneObject& wall = strike.struck;
  if (wall.tag != "BrickWall" || !strike.firstTouch) return false;
  const float radius = cw::Random::Range(5.0f, 15.0f);
  ExplodeWall(*this, wall, strike.force, radius, strike.collision);
  cw::EventChannel<WallBroken>::Publish({wall.name, strike.force, radius, multiplier});
  cw::Haptics::Play(cw::HapticPreset::MediumImpact);
  return true;
}

void MultiplierBlock::Reflect(cw::TypeBuilder<MultiplierBlock>& t) {
  t.Field("label", &MultiplierBlock::label)
      .Field("wallLabel", &MultiplierBlock::wallLabel)
      .Field("trackMR", &MultiplierBlock::trackMR)
      .Field("wallMR", &MultiplierBlock::wallMR)
      .Field("multiplier", &MultiplierBlock::multiplier)
      .Field("wallFracturesRoot", &MultiplierBlock::wallFracturesRoot);
}

float MultiplierBlock::SnapToTenth(float multiplierValue) {
  float tenths = multiplierValue * 10.0f;
  return static_cast<float>(cw::RoundHalfEven(tenths)) * 0.1f;
}

std::string MultiplierBlock::LabelText(float multiplierValue) {
  return "x" + NumberFormat::DeviceFixed1(multiplierValue);
}

float MultiplierBlock::HueFor(float multiplierValue) {
  float h = (15.55556f + multiplierValue * 34.44444f) / 360.0f;
  // A full turn (x10.0 lands on 360 degrees, or a hair past it) is red again.
  if (h >= 1.0f) h -= std::floor(h);
  return h;
}

void MultiplierBlock::SetLabel(float multiplierValue) {
  multiplier = SnapToTenth(multiplierValue);

  std::string text = LabelText(multiplierValue);
  if (label) label->text = text;
  if (wallLabel) wallLabel->text = label ? label->text : text;

  cw::Color color = cw::HsvToRgb(HueFor(multiplierValue), 1.0f, 1.0f);
  if (trackMR) {
    // The renderer's own copies, so this block's colour leaves the template and the other blocks alone.
    auto& materials = trackMR->Materials();
    if (static_cast<int>(materials.size()) > kTrackColorSlot && materials[kTrackColorSlot]) {
      cw::Material& trackMaterial = *materials[kTrackColorSlot];
      cw::Vec3 hsv = cw::RgbToHsv(trackMaterial.color);
      color = cw::HsvToRgb(HueFor(multiplierValue), hsv.y, hsv.z, 1.0f);
      trackMaterial.SetColor("", color);
    }
  }

  if (!wallMR) return;
  std::shared_ptr<cw::Material> wallMaterial = wallMR->GetMaterial();
  if (!wallMaterial) return;
  cw::Color wallColor = color;
  wallColor.a = kWallAlpha;
  wallMaterial->SetColor("", wallColor);

  if (!wallFracturesRoot) return;
  // Only pieces active now take the wall's material; inactive ones keep the template's.
  for (cw::MeshRenderer* piece : wallFracturesRoot->GetComponentsInChildren<cw::MeshRenderer>(false)) {
    piece->SetMaterial(wallMaterial);
  }
}
