#include "autoplay/HumanLimits.h"

namespace cw::autoplay {

const HumanLimits& HumanLimits::Full() {
  static const HumanLimits full{"full", 0.25f, 3.0f, 0.1f, 0.1f};
  return full;
}

const HumanLimits& HumanLimits::Casual() {
  // A relaxed player: twice as slow to react, a finger under a screen width a second, a loose aim.
  static const HumanLimits casual{"casual", 0.5f, 0.9f, 0.7f, 0.15f};
  return casual;
}

std::optional<HumanLimits> HumanLimits::Named(std::string_view name) {
  if (name == "full") return Full();
  if (name == "casual") return Casual();
  return std::nullopt;
}

}  // namespace cw::autoplay
