/*
 * Keeps the one game clock and answers reads from it. The setters change only the scale and the
 * frame pacing settings, while State hands out the clock itself for advancing.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace cw {

namespace {
ClockState clock;
}

double Time::time() { return clock.time; }
// Inside a physics step this is the step length, so per-second arithmetic works unchanged there.
float Time::deltaTime() { return clock.inPhysicsStep ? clock.fixedDeltaTime : clock.deltaTime; }
float Time::fixedDeltaTime() { return clock.fixedDeltaTime; }
float Time::stepFraction() {
  // Written as a negation so NaN lands here too, along with zero and negative steps.
  if (!(clock.fixedDeltaTime > 0.0f)) return 1.0f;
  // A frame 0.005 s past the last step, with steps of 0.02 s, gives 0.25.
  return static_cast<float>(std::clamp((clock.time - clock.fixedTime) / clock.fixedDeltaTime, 0.0, 1.0));
}
float Time::timeScale() { return clock.timeScale; }
void Time::SetTimeScale(float scale) { clock.timeScale = std::max(0.0f, scale); }
double Time::unscaledTime() { return clock.unscaledTime; }
float Time::unscaledDeltaTime() { return clock.unscaledDeltaTime; }
int64_t Time::frameCount() { return clock.frameCount; }
void Time::SetTargetFrameRate(int fps) { clock.targetFrameRate = fps; }
int Time::TargetFrameRate() { return clock.targetFrameRate; }
void Time::SetVSync(bool on) { clock.vSync = on; }
bool Time::VSync() { return clock.vSync; }
ClockState& Time::State() { return clock; }

}  // namespace cw
