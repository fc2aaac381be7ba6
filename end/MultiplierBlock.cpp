#include "end/MultiplierBlock.h"

#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneObject.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(MultiplierBlock)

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
