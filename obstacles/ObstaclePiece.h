// A loose physics piece of an obstacle wall. It removes itself once it has fallen off the track (at or
// below killHeight) and shrinks away when it reaches the end platform's finish line, so the hand's
// end ride is not cluttered with debris. A piece struck by the fast hand is held to maxKnockSpeed
// across the ground, so it flies off the track where the player can see it rather than vanishing
// from the screen in a frame; its fall is left to gravity. A piece struck hard wakes the other pieces
// of its wall: a wall at rest sleeps, and a sleeper whose support is knocked out in one step would
// otherwise hang in the air in the runner's way.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class RigidBody;
}

class ObstaclePiece : public cw::Component {
  CW_COMPONENT(ObstaclePiece)

 public:
  float killHeight = -10.0f;
  bool phasing = false;
  float maxKnockSpeed = 18.0f;  // units a second across the ground; 0 or less: no limit
  float knockSpeed = 14.0f;     // the least speed across the ground a touch of the hand gives; 0: none

  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnCollisionBegin(const cw::Collision& collision) override;
  void OnTriggerEnter(cw::Collider& other) override;

  // Collider off, then a 2 s shrink to nothing before the piece is destroyed.
  void PhaseOut();
  // Struck by the hand (or what it holds): the piece leaves at knockSpeed at least, away from the
  // hand across the track and never back towards the runner.
  void KnockAway(const cw::SceneObject& hand);

  static constexpr int kHandLayer = 11;
  // Within this distance ahead of the runner a struck piece is never sent across his line; a piece
  // closer than kOnHisLine to the line goes where the hand sends it.
  static constexpr float kClearAhead = 12.0f;
  static constexpr float kOnHisLine = 0.3f;

  // Impact speed from which a contact with a moving body wakes the whole wall.
  static constexpr float kWakeImpactSpeed = 2.0f;

  static void Reflect(cw::TypeBuilder<ObstaclePiece>& t);

 private:
  // The piece's body, looked up once: a level holds well over a thousand pieces, and a sleeping one
  // should cost its frame nothing.
  cw::RigidBody* Body();
  cw::Ref<cw::RigidBody> body_;
};
