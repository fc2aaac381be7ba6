// A plank that starts off to one side of the track (local x = +8 or -8) and has to be pushed by the hand
// into the middle. Its rigid body is locked to slide along one world axis; in place (|local x| <= 1.25)
// it shows plankCorrect and pays 5 points the first time, out of place it shows plankWrong.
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
  // Freeze codes of the plank's body (see cw::FreezeFlags): slide along world z, or along world x.
  static constexpr int32_t kSlideAlongZ = 118;
  static constexpr int32_t kSlideAlongX = 124;
  static constexpr float kInPlaceHalfWidth = 1.25f;
  static constexpr float kStartOffset = 8.0f;

  cw::Ref<cw::SceneObject> plank;
  cw::Ref<cw::MeshRenderer> plankMR;
  cw::Color plankWrong{1.0f, 1.0f, 1.0f, 1.0f};
  cw::Color plankCorrect{1.0f, 1.0f, 1.0f, 1.0f};
  bool plankCorrectFlag = false;
  bool scoreGiven = false;

  void OnStart() override;
  void OnUpdate() override;

  // The freeze code for an obstacle whose sideways axis points along `right` (world space).
  static int32_t ConstraintsFor(cw::Vec3 right);

  static void Reflect(cw::TypeBuilder<PlankObstacle>& t);

 private:
  void Tint(cw::Color color);
};
