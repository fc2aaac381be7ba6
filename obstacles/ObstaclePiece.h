// A loose physics piece of an obstacle wall. It removes itself once it has fallen off the track (at or
// below killHeight); on the way down, once it is fallAway below where it last rested with no ground
// under it, it falls on by itself, off the physics (see FreeFlight). It shrinks away when it reaches the end platform's finish line, so the hand's
// end ride is not cluttered with debris. A piece struck by the fast hand is held to maxKnockSpeed
// across the ground, so it flies off the track where the player can see it rather than vanishing
// from the screen in a frame; its fall is left to gravity. A piece struck hard wakes the other pieces
// of its wall: a wall at rest sleeps, and a sleeper whose support is knocked out in one step would
// otherwise hang in the air in the runner's way.
#pragma once

#include "engine/core/LayerMask.h"
#include "engine/physics/bodies/FreeFlight.h"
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
  // Falling this far below where it last rested, with nothing of groundMask under it, it has nothing
  // left to meet: its fall goes on without the physics. 0 or less: a body all the way down.
  float fallAway = 3.0f;
  cw::LayerMask groundMask = cw::LayerMask{(1u << 8) | (1u << 14)};  // the road and the gaps' planks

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
  // How far down a falling piece looks for ground it may yet land on.
  static constexpr float kGroundSearch = 200.0f;

  static void Reflect(cw::TypeBuilder<ObstaclePiece>& t);

 private:
  // The piece's body, looked up once: a level holds well over a thousand pieces, and a sleeping one
  // should cost its frame nothing.
  cw::RigidBody* Body();
  // Below where it last rested: off the physics once it is falling and no ground is under it.
  void FallAway(cw::RigidBody& body);
  cw::Ref<cw::RigidBody> body_;
  cw::FreeFlight flight_;
  bool resting_ = true;  // asleep when last seen; where it wakes is where it rested
  float restHeight_ = 0.0f;
};
