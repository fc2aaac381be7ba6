// A loose physics piece of an obstacle wall. It removes itself once it has fallen off the track (at or
// below killHeight) and shrinks away when it reaches the end platform's finish line, so the hand's
// end ride is not cluttered with debris. A piece struck by the fast hand is held to maxKnockSpeed
// across the ground, so it flies off the track where the player can see it rather than vanishing
// from the screen in a frame; its fall is left to gravity.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class ObstaclePiece : public cw::Component {
  CW_COMPONENT(ObstaclePiece)

 public:
  float killHeight = -10.0f;
  bool phasing = false;
  float maxKnockSpeed = 18.0f;  // units a second across the ground; 0 or less: no limit

  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(cw::Collider& other) override;

  // Collider off, then a 2 s shrink to nothing before the piece is destroyed.
  void PhaseOut();

  static void Reflect(cw::TypeBuilder<ObstaclePiece>& t);
};
