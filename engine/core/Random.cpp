/*
 * Produces random numbers from four 64-bit words shared by the whole program. Next advances those
 * words, and Value and both Range overloads draw from it, so an extra draw anywhere shifts the
 * results that follow. Seed replaces all four words and so restarts the sequence.
 */
#include "engine/core/Random.h"

namespace cw {

namespace {
// xoshiro256** keeps a run reproducible frame for frame for a given seed.
uint64_t state[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};

// k must lie in 1..63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  // SplitMix advances seed through its reference, so the four words differ even for seed 0; an
  // all-zero state would stay zero forever.
  for (auto& s : state) s = SplitMix(seed);
}

uint64_t Random::Next() {
  uint64_t result = Rotl(state[1] * 5, 7) * 9;
  uint64_t t = state[1] << 17;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 45);
  return result;
}

float Random::Value() {
  // 24 random bits over 2^24 - 1, so both 0 and 1 can come up.
  uint32_t bits = static_cast<uint32_t>(Next() >> 40);
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Range(int a, int b) {
  // Returns without drawing, and keeps the span below from being zero in the modulo.
  if (b <= a) return a;
  // Widened first because b - a can overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(Next() % span));
}

}  // namespace cw
