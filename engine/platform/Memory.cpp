#include "engine/platform/Memory.h"

#include <unistd.h>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cw {

size_t Memory::ResidentBytes() {
  // The second figure of statm: resident pages.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const bool read = std::fscanf(f, "%lu %lu", &size, &resident) == 2;
  std::fclose(f);
  const long page = ::sysconf(_SC_PAGESIZE);
  return read && page > 0 ? static_cast<size_t>(resident) * static_cast<size_t>(page) : 0;
}

bool Memory::GiveBackFreed() {
#if defined(__GLIBC__)
  malloc_trim(0);
  return true;
#else
  return false;
#endif
}

bool Memory::KeepHeapLean() {
#if defined(__GLIBC__)
  // Fixed figures also stop the C library from raising them by itself after a large block is freed.
  return mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes)) == 1 &&
         mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimBytes)) == 1;
#else
  return false;
#endif
}

}  // namespace cw
