// The game clock, as the game reads it. The frame loop (engine/runtime/World) advances it.
// Frame time, waits and tweens follow the time scale; the unscaled values do not.
#pragma once

#include <cstdint>

namespace cw {

struct ClockState {
  double time = 0.0;           // scaled game time in seconds
  double unscaledTime = 0.0;
  float deltaTime = 0.0f;      // scaled time of this frame
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 1.0f / 60.0f;  // one physics step
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long stall never turns into a huge step
  int64_t frameCount = 0;
  double fixedTime = 0.0;      // game time of the last physics step
  bool inPhysicsStep = false;  // deltaTime reads as fixedDeltaTime inside a step
  int targetFrameRate = 60;
  bool vSync = true;
  // Whether poses set by physics steps are kept for drawing frames between steps (on when frames
  // are drawn; headless runs keep nothing).
  bool keepStepPoses = false;
};

class Time {
 public:
  static double time();
  static float deltaTime();
  static float fixedDeltaTime();
  // How far this frame lies past the last physics step, in steps (0 to 1): frames between two steps
  // are drawn this far along from the step before the last one to the last one.
  static float stepFraction();
  static float timeScale();
  static void SetTimeScale(float scale);
  static double unscaledTime();
  static float unscaledDeltaTime();
  static int64_t frameCount();
  static void SetTargetFrameRate(int fps);
  static int TargetFrameRate();
  static void SetVSync(bool on);
  static bool VSync();
  static ClockState& State();  // the frame loop's handle on the clock
};

}  // namespace cw
