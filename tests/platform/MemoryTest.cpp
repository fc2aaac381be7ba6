// The process's resident memory and giving the heap's freed pages back: memory touched shows as
// resident, and once freed in blocks too small for the C library to hand back by itself, it goes back
// only when asked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr size_t kMiB = 1024 * 1024;
char* volatile escape = nullptr;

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

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Large blocks the heap's top cannot hold are mapped on their own and unmapped when freed, and freeing
// one does not raise the size from which blocks are mapped (by default the C library raises it to the
// freed block's size, and the next large block would stay in the heap); small blocks stay in the heap.
TEST(Memory, KeepHeapLeanMapsLargeBlocksOnTheirOwnAndGivesThemBackAtOnce) {
  ASSERT_TRUE(cw::Memory::KeepHeapLean());
  const size_t mappedBefore = mallinfo2().hblkhd;
  struct Case {
    size_t bytes;
    bool ownMapping;
  };
  for (const Case c : {Case{8 * kMiB, true}, Case{1 * kMiB, true}, Case{cw::Memory::kOwnMappingBytes / 4, false},
                       Case{2 * kMiB, true}}) {
    auto block = std::make_unique<char[]>(c.bytes);
    std::memset(block.get(), 1, c.bytes);
    escape = block.get();  // the compiler may not leave the block out
    const size_t mapped = mallinfo2().hblkhd;
    if (c.ownMapping) {
      EXPECT_GE(mapped, mappedBefore + c.bytes) << c.bytes << " bytes: a mapping of its own";
    } else {
      EXPECT_EQ(mapped, mappedBefore) << c.bytes << " bytes: from the heap";
    }
    block.reset();
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << c.bytes << " bytes: unmapped when freed";
  }
}
#endif
