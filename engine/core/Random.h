// The one shared random generator. The platform seeds it (from --seed, or from the clock); the game
// never does.
#pragma once

#include <cstdint>

namespace cw {

class Random {
 public:
  static void Seed(uint64_t seed);
  static float Value();                 // [0, 1]
  static float Range(float a, float b);  // both ends may be drawn
  static int Range(int a, int b);        // a .. b-1; returns a when b <= a
  static uint64_t Next();
};

}  // namespace cw
