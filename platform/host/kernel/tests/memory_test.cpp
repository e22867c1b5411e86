/*
 * Tests mapped memory, GPU memory and the mspace allocator through the platform's own functions.
 * The mspace tests share a fixture that builds a heap over a 256 KiB vector. The main one runs
 * random allocations and releases beside a map of the live blocks, and compares contents, gaps and
 * statistics after each step. Several tests end by asking for the largest possible block, which
 * can only succeed once the released pieces have merged again.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "qev/host/kernel.h"
#include "qev/platform/libc.h"

namespace qev {
namespace {

TEST(MappedMemory, IsDescribedByTheQueryUntilUnmapped) {
  constexpr size_t kSize = 2 * kernel::kPageSize;
  void* address = nullptr;
  EXPECT_EQ(kernel::mapMemory(&address, 100, 0x02, "odd"), kernel::kErrorInvalidArgument);
  ASSERT_EQ(kernel::mapMemory(&address, kSize, 0x02, "pool", kernel::MemoryType::kWriteCombined),
            0);
  const char* bytes = static_cast<char*>(address);

  kernel::MemoryInfo info;
  // The last byte of the mapping must lead to the same description as its first, while the address
  // one past it belongs to no mapping.
  ASSERT_EQ(kernel::queryMemory(bytes + kSize - 1, &info), 0);
  EXPECT_EQ(info.start, reinterpret_cast<uintptr_t>(address));
  EXPECT_EQ(info.start % kernel::kPageSize, 0u);
  EXPECT_EQ(info.protection, 0x02u);
  EXPECT_EQ(info.type, kernel::MemoryType::kWriteCombined);
  EXPECT_STREQ(info.name, "pool");
  EXPECT_TRUE(host::findGpuRange(info.start).empty());
  EXPECT_EQ(kernel::queryMemory(bytes + kSize, &info), kernel::kErrorAccess);

  // A mapping goes as a whole: one page of the two is refused and leaves both in place, so the
  // full unmapping that follows still succeeds.
  EXPECT_EQ(kernel::unmapMemory(address, kernel::kPageSize), kernel::kErrorInvalidArgument);
  EXPECT_EQ(kernel::unmapMemory(address, kSize), 0);
  EXPECT_EQ(kernel::queryMemory(bytes, &info), kernel::kErrorAccess);
}

TEST(MappedMemory, GpuMemoryFitsFortyAddressBits) {
  const host::GpuMemory memory(100'000);
  const auto address = reinterpret_cast<uintptr_t>(memory.data());
  // The sum is the end of the block, one past its last byte, so it may equal the limit of 2^40
  // itself.
  EXPECT_LE(address + memory.size(), uint64_t{1} << 40);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_GT(address, uint64_t{1} << 32);
#endif
  EXPECT_EQ(host::findGpuRange(address + 99'999).data(), memory.data());
  EXPECT_TRUE(host::findGpuRange(address - 1).empty());
}

class Mspace : public testing::Test {
 protected:
  static constexpr size_t kRegionSize = 256 * 1024;
  // The region less a word at each end and the block's own size word.
  static constexpr size_t kLargestBlock = kRegionSize - 24;
  // The most that a block adds to its request: the smallest block, 32 bytes, for a request of 0,
  // and 16 bytes after it that are too few to stand alone.
  static constexpr size_t kMostBookkeeping = 48;

  ~Mspace() override { libc::destroyMspace(mspace_); }

  uint8_t* allocate(size_t size) {
    return static_cast<uint8_t*>(libc::mspaceAllocate(mspace_, size));
  }
  void release(uint8_t* block) { libc::mspaceFree(mspace_, block); }

  libc::MspaceStats stats() {
    libc::MspaceStats stats;
    libc::getMspaceStats(mspace_, &stats);
    return stats;
  }

  // Expects every block to be released. The second request takes the whole region and keeps it, so
  // this must be the last use of the mspace in a test. A region still split in two would refuse it
  // although no bytes are in use.
  void expectOneFreeBlock() {
    EXPECT_EQ(stats().bytesInUse, 0u);
    EXPECT_EQ(allocate(kLargestBlock + 1), nullptr);
    EXPECT_NE(allocate(kLargestBlock), nullptr);
  }

  // Declared before the mspace, which is created over these bytes; members are initialised in this
  // order.
  std::vector<uint8_t> region_ = std::vector<uint8_t>(kRegionSize);
  libc::MspaceHandle mspace_ = libc::createMspace("test", region_.data(), kRegionSize);
};

// The live blocks by address, each filled with the low byte of its size.
using Model = std::map<uint8_t*, size_t>;

// Also checks that the blocks lie apart and inside the region.
size_t largestGap(const Model& model, std::span<const uint8_t> region) {
  ptrdiff_t largest = 0;
  const uint8_t* freeFrom = region.data();
  for (const auto& [block, size] : model) {
    // Strictly greater, because a block's size word lies between the end of the block before it
    // and its own first byte. The gaps measured here therefore include bookkeeping.
    EXPECT_GT(block, freeFrom);
    largest = std::max(largest, block - freeFrom);
    freeFrom = block + size;
  }
  const uint8_t* end = region.data() + region.size();
  EXPECT_LE(freeFrom, end);
  return std::max(largest, end - freeFrom);
}

TEST_F(Mspace, AgreesWithAModelUnderRandomUse) {
  std::mt19937 random(7);
  Model model;
  size_t requested = 0;
  int refusals = 0;
  for (int step = 0; step < 20'000 && !HasFailure(); ++step) {
    // 52 steps in 100 allocate, so the region slowly fills until requests are refused. The seed is
    // fixed, which makes a failure repeatable.
    if (model.empty() || random() % 100 < 52) {
      // The bound is a power of two from 8 to 16384, so small sizes are common, 0 occurs and 16383
      // is the largest.
      const size_t size = random() % (size_t{8} << random() % 12);
      // Measured before the request, because a refusal is judged by the gap that existed then. For
      // 1000 bytes, a refusal is accepted only while the largest gap is below 1000 + 31 + 96 =
      // 1127.
      const size_t gap = largestGap(model, region_);
      uint8_t* block = allocate(size);
      if (block == nullptr) {
        // Size classes may pass over a gap that is up to a 32nd larger than needed.
        EXPECT_LT(gap, size + size / 32 + 96);
        ++refusals;
        continue;
      }
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
      EXPECT_TRUE(model.emplace(block, size).second);
      std::memset(block, static_cast<uint8_t>(size), size);
      requested += size;
    } else {
      // A copy of the map's entry, so both values outlive the erase below.
      const auto [block, size] = *std::next(model.begin(), random() % model.size());
      // A block of 300 bytes holds the value 300 - 256 = 44 throughout; any other byte means that
      // another block or the heap wrote into it.
      EXPECT_EQ(static_cast<size_t>(std::count(block, block + size, static_cast<uint8_t>(size))),
                size);
      release(block);
      model.erase(block);
      requested -= size;
    }
    EXPECT_GE(stats().bytesInUse, requested);
    EXPECT_LE(stats().bytesInUse, requested + kMostBookkeeping * model.size());
  }
  // Without a refusal the check on passed-over gaps would never have run, and the test would prove
  // less than it seems to.
  EXPECT_GT(refusals, 0);
  EXPECT_GT(stats().peakBytesInUse, kRegionSize * 3 / 4);

  for (const auto& [block, size] : model) {
    release(block);
  }
  // Adding bookkeeping to this size would wrap round to a small number, so the request has to be
  // refused before that.
  EXPECT_EQ(allocate(SIZE_MAX), nullptr);
  expectOneFreeBlock();
}

TEST_F(Mspace, ServesSeveralThreads) {
  const auto churn = [&](uint8_t mark) {
    for (size_t step = 0; step < 20'000; ++step) {
      const size_t size = 1 + step % 200;
      uint8_t* block = allocate(size);
      std::memset(block, mark, size);
      ASSERT_EQ(block[size / 2], mark);
      release(block);
    }
  };
  {
    // The threads join at the end of this scope, so the final check sees a heap that no one else
    // is using.
    const std::jthread threads[] = {std::jthread(churn, 1), std::jthread(churn, 2),
                                    std::jthread(churn, 3)};
  }
  expectOneFreeBlock();
}

TEST_F(Mspace, StopsAtASecondOrForeignRelease) {
  uint8_t* first = allocate(40);
  uint8_t* second = allocate(40);
  release(first);
  // Its neighbour is free already, so the two merge. The repeated release must be noticed even
  // though the block is now part of a larger free one.
  release(second);
  EXPECT_DEATH(release(second), "not an allocated block");
  uint8_t foreign[32] = {};
  // The offset leaves 16 bytes of the array in front of the pointer, where the heap looks for a
  // block's size word.
  EXPECT_DEATH(release(foreign + 16), "not an allocated block");
}

#ifdef __SANITIZE_ADDRESS__
TEST_F(Mspace, ShowsStrayAccessesToTheSanitizer) {
  // 21 is no multiple of 16, so the byte at index 21 still lies in the block's own padding. Only a
  // limit set by the requested size can catch a write to it.
  uint8_t* block = allocate(21);
  allocate(21);
  volatile uint8_t* bytes = block;
  EXPECT_DEATH(bytes[21] = 0, "use-after-poison");
  EXPECT_DEATH(bytes[-1] = 0, "use-after-poison");
  release(block);
  EXPECT_DEATH(bytes[0] = 0, "use-after-poison");
}
#endif

}  // namespace
}  // namespace qev
