// A set of physics layers (bit i = layer i).
#pragma once

#include <cstdint>

namespace cw {

struct LayerMask {
  uint32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  static LayerMask All() { return {0xFFFFFFFFu}; }
  bool operator==(const LayerMask&) const = default;
};

}  // namespace cw
