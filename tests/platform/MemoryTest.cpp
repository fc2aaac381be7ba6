// The process's resident memory and giving the heap's freed pages back: memory touched shows as
// resident, and once freed in blocks too small for the C library to hand back by itself, it goes back
// only when asked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/Memory.h"

namespace {

constexpr size_t kMiB = 1024 * 1024;

}  // namespace

TEST(Memory, ResidentMemoryRisesWithWhatIsTouchedAndFallsWhenFreedPagesAreGivenBack) {
  const size_t before = cw::Memory::ResidentBytes();
  ASSERT_GT(before, 0u) << "/proc/self/statm gives the resident pages";

  // 48 MiB in 16 KiB blocks: each comes from the heap itself, not a mapping of its own.
  constexpr size_t kBlock = 16 * 1024, kBlocks = 48 * kMiB / kBlock;
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.emplace_back(new char[kBlock]);
    std::memset(blocks.back().get(), 0x5a, kBlock);
  }
  // One small block after them all keeps the heap's top in use, so freeing the rest cannot shrink it.
  auto keep = std::make_unique<char[]>(64);
  keep[0] = 1;
  const size_t touched = cw::Memory::ResidentBytes();
  EXPECT_GE(touched, before + 40 * kMiB);

  blocks.clear();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#else
  const size_t freed = cw::Memory::ResidentBytes();
  ASSERT_TRUE(cw::Memory::GiveBackFreed());
  const size_t givenBack = cw::Memory::ResidentBytes();
  EXPECT_LE(givenBack + 32 * kMiB, freed) << "resident " << freed / kMiB << " MiB after the free, "
                                          << givenBack / kMiB << " MiB after giving back";
#endif
}
