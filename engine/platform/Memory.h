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
};

}  // namespace cw
