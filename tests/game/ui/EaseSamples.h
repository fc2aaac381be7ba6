// Tells easing curves apart on screen: a value sampled once per frame is held to one curve from its
// start to its end value. When the tween started is known only to a few frames (it may begin inside a
// sequence some frames on), each candidate start is tried and the closest one judged, so another curve
// cannot pass by a shift of a frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/tween/Ease.h"

namespace uitest {

struct EaseFit {
  float from = 0.0f, to = 1.0f;
  float duration = 1.0f;
  cw::Ease ease = cw::Ease::Linear;
  // The tween's time at sample 0 is (-start + 1) frames for each start in [firstStart, lastStart]:
  // start 0 means the first sample was taken one frame into the tween.
  int firstStart = -1, lastStart = 0;
  float dt = 1.0f / 60.0f;
  float tolerance = 2e-3f;
};

inline ::testing::AssertionResult FollowsEase(const std::vector<float>& samples, const EaseFit& fit) {
  float best = 1e30f;
  int bestStart = fit.firstStart;
  size_t worstAt = 0;
  for (int start = fit.firstStart; start <= fit.lastStart; ++start) {
    float worst = 0.0f;
    size_t at = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const float t = std::clamp((static_cast<float>(i) - static_cast<float>(start) + 1.0f) * fit.dt / fit.duration, 0.0f, 1.0f);
      const float expected = fit.from + (fit.to - fit.from) * cw::Evaluate(fit.ease, t);
      const float error = std::fabs(samples[i] - expected);
      if (error > worst) {
        worst = error;
        at = i;
      }
    }
    if (worst < best) {
      best = worst;
      bestStart = start;
      worstAt = at;
    }
  }
  if (best <= fit.tolerance) return ::testing::AssertionSuccess();
  std::ostringstream why;
  why << "off the curve by " << best << " at sample " << worstAt << " (of " << samples.size()
      << ", best start " << bestStart << "); samples:";
  for (float v : samples) why << " " << v;
  return ::testing::AssertionFailure() << why.str();
}

}  // namespace uitest
