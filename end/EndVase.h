// A vase on the end platform. The hand smashes it (once: the hand remembers what it has struck): the
// vase pays its point, fills the side bar a little, hurries the runner (he hears VaseSmashed), breaks
// into physics pieces and its pickup sparkle goes off. The template keeps the body (mesh,
// collider tagged "Vase", fracture settings, the lightning icon) on a child, so the sparkle on the root
// stays on when the body is gone.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Sequence.h"
#include "obstacles/HandStrike.h"

class EndVase : public StruckByHand {
  CW_COMPONENT(EndVase)

 public:
  cw::Ref<cw::SceneObject> lightningIcon;
  cw::Ref<cw::SceneObject> pickupParticles;

  // Share of the side bar (the end slide's length) each smashed vase adds.
  static constexpr float kSideBarShare = 0.032f;

  // The first touch of its body (tagged "Vase") smashes it.
  bool OnStruckByHand(const HandStrike& strike) override;
  // Broken from now on. Its pieces and sparkle show at once, or, when another vase has already burst
  // this frame, in the first frame with none: a sweep through a cluster lets its pieces in one vase a
  // frame (a frame or two late, unseen) instead of all at once into one costly physics step.
  void BreakVase();
  bool IsBroken() const { return broken; }
  // Its pieces are out (false while it waits for its frame).
  bool IsShattered() const { return shattered; }

  static void Reflect(cw::TypeBuilder<EndVase>& t);

 private:
  void Shatter();
  cw::Sequence ShatterInTurn();

  bool broken = false;
  bool shattered = false;
};
