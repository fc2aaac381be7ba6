// The player inside the game (`clearway --autoplay`): an engine system that, at the end of every frame,
// looks at the scene and the screens as a player sees them and moves its one finger for the next
// frame through the touch queue. It taps the start prompt, steers the hand through the level, and
// presses the buttons of the result screens, so it plays level after level. Everything it does keeps
// to its HumanLimits.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "autoplay/Finger.h"
#include "autoplay/HandPlan.h"
#include "autoplay/HumanLimits.h"
#include "autoplay/SceneView.h"
#include "engine/runtime/EngineSystem.h"

namespace cw::autoplay {

class Autoplay : public EngineSystem {
 public:
  Autoplay(const HumanLimits& limits, uint64_t seed);

  void OnEndOfFrame() override;

  // A thing the autoplay answered, and when it first saw it (for checking the reaction limit).
  struct Reaction {
    int32_t thing = 0;
    double seen = 0.0;
    double acted = 0.0;
  };
  const std::vector<Reaction>& Reactions() const { return reactions_; }
  const Finger& GetFinger() const { return finger_; }
  const HumanLimits& Limits() const { return limits_; }

 private:
  struct ScreenTarget {
    Vec2 pixel{0.0f};
    int32_t id = 0;
    bool start = false;  // the start prompt: the finger stays down and steers
  };
  std::optional<ScreenTarget> LookAtScreens();
  void Steer(float dt, int w, int h);
  void Tap(const ScreenTarget& target, float dt, int w, int h);
  void Note(int32_t thing, double seen);

  HumanLimits limits_;
  Finger finger_;
  HandPlan plan_;
  SceneView view_;
  std::unordered_map<int32_t, double> screenSeen_;
  std::vector<Reaction> reactions_;
  int32_t lastThing_ = 0;
  int32_t lastTask_ = 0;
  int32_t tapping_ = 0;      // the screen element being tapped
  double downSince_ = -1.0;  // when the finger last went down
  bool regrip_ = false;      // lift and put the finger down again, at the grip point
  bool regripInPlace_ = false;
  int idleFrames_ = 0;
  bool wasDead_ = false;
};

}  // namespace cw::autoplay
