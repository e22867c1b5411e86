#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qev/platform/libc.h"

namespace qev::host {

// A two-level segregated-fit allocator over one region. Free blocks are listed by size class, two
// levels of bitmaps find a class that is large enough, and a released block merges with its free
// neighbours at once, so every operation takes constant time. The caller provides the locking.
//
// Under the address sanitizer, only the bytes that were asked for are accessible.
class RegionHeap {
 public:
  static constexpr size_t kMinimumRegionSize = 48;

  RegionHeap(void* base, size_t size);
  ~RegionHeap();
  RegionHeap(const RegionHeap&) = delete;
  RegionHeap& operator=(const RegionHeap&) = delete;

  void* allocate(size_t size);
  // Aborts on a block that is free already or lies outside the region.
  void release(void* payload);

  const libc::MspaceStats& stats() const { return stats_; }

 private:
  class Block;

  static constexpr unsigned kColumnBits = 5;
  static constexpr unsigned kColumns = 1u << kColumnBits;  // classes for each power of two
  static constexpr unsigned kRows = 64;

  static unsigned classOf(size_t blockSize);
  Block findFree(size_t blockSize) const;
  void addFree(Block block, size_t size);
  void removeFree(Block block);

  std::byte* const base_;
  const size_t size_;
  libc::MspaceStats stats_;
  uint64_t occupiedRows_ = 0;
  std::array<uint32_t, kRows> occupiedColumns_{};
  std::array<uintptr_t, kRows * kColumns> freeLists_{};
};

}  // namespace qev::host
