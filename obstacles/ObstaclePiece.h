// A loose physics piece of an obstacle wall. It removes itself once it has fallen off the track (at or
// below killHeight) and shrinks away when it reaches the end platform's finish line, so the hand's
// end ride is not cluttered with debris.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class ObstaclePiece : public cw::Component {
  CW_COMPONENT(ObstaclePiece)

 public:
  float killHeight = -10.0f;
  bool phasing = false;

  void OnUpdate() override;
  void OnTriggerEnter(cw::Collider& other) override;

  // Collider off, then a 2 s shrink to nothing before the piece is destroyed.
  void PhaseOut();

  static void Reflect(cw::TypeBuilder<ObstaclePiece>& t);
};
