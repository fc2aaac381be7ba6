// The human limits the autoplay keeps to, for each skill, in one place: how soon it may react to a thing
// that came into the camera's view, how fast its one finger may travel (on the glass or in the air
// between two touches), and how far its aim strays. A lower skill may be slower and noisier, never
// faster than the full one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cw::autoplay {

struct HumanLimits {
  std::string name;
  float reactionSeconds = 0.25f;     // nothing is acted on sooner than this after it came into view
  float fingerWidthsPerSecond = 3.0f;  // finger travel, in screen widths per second
  float aimNoise = 0.0f;             // scene units: the largest error of a chosen aim point
  float tapSeconds = 0.1f;           // how long a tap on a screen button stays down

  // Pixels the finger may travel in `dt` seconds on a screen `widthPx` wide.
  float MaxTravel(float dt, int widthPx) const { return fingerWidthsPerSecond * static_cast<float>(widthPx) * dt; }

  static const HumanLimits& Full();
  static const HumanLimits& Casual();
  // "full" or "casual"; none for any other name.
  static std::optional<HumanLimits> Named(std::string_view name);
};

}  // namespace cw::autoplay
