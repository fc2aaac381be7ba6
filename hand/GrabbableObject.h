// A loose object the hand can pick up and swing as a club. While held it is kinematic and sits in the
// hand at grabPos / grabRot; with collideAndScore it scores on its own for every new object of the
// scoring layer it strikes. Let go, it falls freely, shrinks away in 1 s and is destroyed.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class RigidBody;
}

class InputController;

class GrabbableObject : public cw::Component {
  CW_COMPONENT(GrabbableObject)

 public:
  static constexpr int kScoringLayer = 10;

  cw::Vec3 grabPos{0.0f};
  cw::Vec3 grabRot{0.0f};
  float minYPos = 0.0f;
  bool grabbable = true;
  cw::Ref<cw::RigidBody> rb;
  bool collideAndScore = false;
  cw::Ref<cw::SceneObject> particles;

  void Grabbed();
  void UnGrabbed();
  void OnCollisionBegin(const cw::Collision& collision) override;

  // The once-only rule the hand and a held club share: an object already in `hand`'s once-only list, or
  // off the scoring layer, only gives a light impact (false); otherwise its identity is added (true).
  // What a first touch pays is HandStrike::PayPoint (obstacles/HandStrike.h).
  static bool Remember(InputController& hand, const cw::SceneObject& struck);

  static void Reflect(cw::TypeBuilder<GrabbableObject>& t);
};
