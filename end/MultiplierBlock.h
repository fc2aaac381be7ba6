// One step of the end platform's row of score multipliers: a stretch of track and a breakable wall,
// both labelled "x1.0" .. "x10.0" and coloured along a hue circle from yellow-orange to red. The
// hand's first blow on the wall (tagged "BrickWall") bursts it and announces `multiplier` (WallBroken),
// which becomes the end multiplier.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "obstacles/HandStrike.h"

namespace cw {
class WorldText;
class MeshRenderer;
}  // namespace cw

class MultiplierBlock : public StruckByHand {
  CW_COMPONENT(MultiplierBlock)

 public:
  cw::Ref<cw::WorldText> label;
  cw::Ref<cw::WorldText> wallLabel;
  cw::Ref<cw::MeshRenderer> trackMR;
  cw::Ref<cw::MeshRenderer> wallMR;
  float multiplier = 0.0f;
  cw::Ref<cw::SceneObject> wallFracturesRoot;

  // The track renderer's material slot that takes the block's colour.
  static constexpr int kTrackColorSlot = 2;
  static constexpr float kWallAlpha = 0.8f;

  bool OnStruckByHand(const HandStrike& strike) override;

  // Sets the multiplier (drift of the caller's float sum removed), both labels and the colours.
  void SetLabel(float multiplierValue);

  // "x" and the value with one decimal digit, in the device's number format ("x2.5", "x2,5").
  static std::string LabelText(float multiplierValue);
  // Hue as a fraction of the circle: 50 degrees at x1.0, turning 3.444444 degrees per 0.1, red at x10.0.
  static float HueFor(float multiplierValue);
  // The nearest multiple of 0.1 as a 32-bit float; halfway tenths go to the even one.
  static float SnapToTenth(float multiplierValue);

  static void Reflect(cw::TypeBuilder<MultiplierBlock>& t);
};
