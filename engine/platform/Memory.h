// The process's own memory as the system sees it: what is resident, and giving back what the heap
// has freed. A phone judges a game by its resident memory, and the C library keeps freed pages for
// the next allocation unless told otherwise, so the game gives them back where a big share of them
// has just been freed (a level cleared for the next one).
#pragma once

#include <cstddef>

namespace cw {

class Memory {
 public:
  // Bytes of the process resident in memory now; 0 where the system does not tell.
  static size_t ResidentBytes();
  // Returns the heap's free pages to the system (the heap keeps its free lists); false where the C
  // library cannot.
  static bool GiveBackFreed();
  // Set once at start-up, before any thread runs: blocks of kOwnMappingBytes and more get mappings
  // of their own, given back the moment they are freed, and the heap's top is given back past
  // kTrimBytes. The GL driver's per-frame blocks (64 KiB and up, a few MB a frame on a software
  // renderer) then no longer leave the heap at its highest for the rest of a level. False where the
  // C library has no such settings.
  static bool KeepHeapLean();
  static constexpr size_t kOwnMappingBytes = 64 * 1024;
  static constexpr size_t kTrimBytes = 128 * 1024;
};

}  // namespace cw
