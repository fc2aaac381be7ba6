// Checks of the runner template (a PlayerScript on its root, the hand's InputController below it) as
// the content stores it, run by --check-content on every template whose root holds a PlayerScript, and
// by the level builder on its runner before it builds with him:
// - the runner's parts the code moves or shows are set (skeleton, animators, effects) and his
//   groundMask names at least one layer;
// - there is a hand with its rotating part, animator and force field, and its zLimits and xLimits
//   are (min, max) with min below max.
// An error leaves a runner who cannot play (a hand pinned in place, a runner who falls at once): the
// template counts as missing. A warning leaves an effect unseen.
#pragma once

#include <string>

namespace cw {
class Template;
}  // namespace cw

class RunnerContentCheck {
 public:
  // Checks the template's prototype; reported against the template's file. Returns the number of errors.
  static int Check(const cw::Template& runner);
};
