// A gap closed by two buttons, one on each side of the track. A button struck by the hand sinks in,
// lights up and swings its half of the bridge over the gap (the two halves turn in opposite senses),
// paying 5 points. Each button acts once, on its own.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "obstacles/HandStrike.h"

namespace cw {
class MeshRenderer;
}

class GapButtonsScript : public StruckByHand {
  CW_COMPONENT(GapButtonsScript)

 public:
  cw::Ref<cw::SceneObject> buttonL;
  cw::Ref<cw::SceneObject> buttonR;
  cw::Ref<cw::MeshRenderer> buttonL_mr;
  cw::Ref<cw::MeshRenderer> buttonR_mr;
  cw::Ref<cw::SceneObject> bridge1;  // swung by the right button
  cw::Ref<cw::SceneObject> bridge2;  // swung by the left button
  cw::Color buttonOnColor{0.2f, 1.0f, 0.35f, 1.0f};

  static constexpr float kPressedLocalZ = 1.2f;
  static constexpr float kSinkTime = 0.3f;
  static constexpr float kSwingTime = 0.7f;
  static constexpr float kSwingDegrees = 90.0f;

  void OnStart() override;
  // A touch of a button (tagged "ButtonR" or "ButtonL") pushes it; its point, if it has one, is paid
  // as any other first touch.
  bool OnStruckByHand(const HandStrike& strike) override;
  void ButtonRPushed();
  void ButtonLPushed();

  bool IsPressed(bool right) const { return right ? pressedR : pressedL; }

  static void Reflect(cw::TypeBuilder<GapButtonsScript>& t);

 private:
  // `swingSign` -1 for the right button's half, +1 for the left's.
  void Push(const cw::Ref<cw::SceneObject>& button, const cw::Ref<cw::MeshRenderer>& renderer,
            const cw::Ref<cw::SceneObject>& bridge, float swingSign);
  void Pressed(const cw::Ref<cw::MeshRenderer>& renderer, const cw::Ref<cw::SceneObject>& bridge, float swingSign);

  bool pressedL = false, pressedR = false;
};
