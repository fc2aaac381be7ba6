// Mutated copies of content files for the content fuzzer: type changes, deletions, numbers at and past
// the edges of every range (1e400 included, which no parsed value can hold, so it is spliced in as
// text), long and odd strings, deep nesting, long arrays, duplicated entries, truncation and random
// bytes. The same seed gives the same mutations on every machine (the generator is our own).
#pragma once

#include <cstdint>
#include <string>

namespace cw::fuzz {

class ContentMutator {
 public:
  explicit ContentMutator(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}

  // A mutated copy of `text` (a JSON file); `what` says which mutations were made, for the log.
  std::string Mutate(const std::string& text, std::string& what);

  uint64_t Next();
  // 0 .. n-1
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

 private:
  uint64_t state;
};

}  // namespace cw::fuzz
