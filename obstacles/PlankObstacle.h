// A plank that starts off to one side of the track (local x = +8 or -8) and has to be pushed by the hand
// into the middle. Its rigid body slides only along the obstacle's sideways axis, on any heading of the
// track (SlideLock); in place (|local x| <= 1.25) it shows plankCorrect and, the first time, pays 5 points
// and settles into the middle, where it stays put: nothing the runner or the hand does shoves it out
// again. Out of place it shows plankWrong. Each side is drawn one time in two, except that a side the
// level builder found out of the hand's reach gives way to the other.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class MeshRenderer;
}

class PlankObstacle : public cw::Component {
  CW_COMPONENT(PlankObstacle)

 public:
  static constexpr float kInPlaceHalfWidth = 1.25f;
  static constexpr float kStartOffset = 8.0f;
  static constexpr float kSettleTime = 0.15f;  // into the middle once in place

  cw::Ref<cw::SceneObject> plank;
  cw::Ref<cw::MeshRenderer> plankMR;
  cw::Color plankWrong{1.0f, 1.0f, 1.0f, 1.0f};
  cw::Color plankCorrect{1.0f, 1.0f, 1.0f, 1.0f};
  bool plankCorrectFlag = false;
  bool scoreGiven = false;
  // Which start sides the hand can get round, as the level builder judged them from the bend the plank
  // lies on (both, when nobody judged). A side it cannot reach gives way to the other one.
  bool canStartRight = true;
  bool canStartLeft = true;

  void OnStart() override;
  void OnUpdate() override;

  static void Reflect(cw::TypeBuilder<PlankObstacle>& t);

 private:
  void Tint(cw::Color color);
  // Holds the plank where it is and eases it to the middle of the track, so it spans the gap with room
  // on both sides of the runner.
  void Settle(cw::SceneObject& p);
};
