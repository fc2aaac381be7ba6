// What the hand's blow does to what it strikes. The hand (hand/InputControllerContacts.cpp) finds the
// nearest StruckByHand on the object it touches or above it and lets it answer; a kind of obstacle that
// does more than pay the point of a first touch (the gap buttons, the vases, the multiplier walls)
// implements OnStruckByHand. The hand knows no obstacle by name or tag.
//
// Any game folder may include this header: it includes nothing of the game but events/GameEvents.h.
#pragma once

#include "engine/scene/Component.h"

namespace cw {
struct Collision;
class SceneObject;
}  // namespace cw

struct HandStrike {
  cw::SceneObject& struck;  // what the hand touched: the answering object's own or one under it
  const cw::Collision& collision;
  // The first touch of an object on the scoring layer: the one touch that pays. Later touches, and
  // objects on other layers, pay nothing.
  bool firstTouch = false;
  // How hard the hand strikes: full strength until the end slide, weaker the further the slide has gone.
  float force = 0.0f;

  // The point a first touch pays: 1 point with its floating text over `object` (at most `maxFontSize`
  // tall when above 0), through the one scoring path, announced as a knocked piece.
  static void PayPoint(const cw::SceneObject& object, float maxFontSize = 0.0f);
};

// A component that answers the hand's blows. Called on every solid touch by the hand itself (a held club
// strikes nothing) while a level is played, before the hand grabs or pays anything.
class StruckByHand : public cw::Component {
 public:
  // True when the answer takes the place of the point a first touch pays otherwise.
  virtual bool OnStruckByHand(const HandStrike& strike) = 0;
};
