/*
 * Allocates blocks from one region and keeps all block headers and list links inside it. Free
 * blocks hang in doubly linked lists by size class, and two levels of bitmaps tell which lists
 * have entries. Allocating unlinks a block and returns any large enough rest to the lists;
 * releasing first merges the block with its free neighbours. The heap takes no lock, so callers
 * must let only one thread in at a time.
 */
#include "kernel/region_heap.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "kernel/common.h"

namespace qev::host {
namespace {

constexpr size_t kWord = sizeof(uintptr_t);
constexpr size_t kGranule = libc::kMspaceAlignment;
// A free block needs room for its header, two links and the size at its end.
constexpr size_t kMinimumBlockSize = 4 * kWord;

// The bookkeeping lies in memory that is poisoned for everyone else.
[[gnu::no_sanitize_address]] uintptr_t loadWord(uintptr_t address) {
  return *reinterpret_cast<const uintptr_t*>(address);
}

[[gnu::no_sanitize_address]] void storeWord(uintptr_t address, uintptr_t value) {
  *reinterpret_cast<uintptr_t*>(address) = value;
}

}  // namespace

// In use:  | size and flags | payload ...                    |
// Free:    | size and flags | next | previous | ...   | size |
//
// A block starts one word before a multiple of 16, which aligns its payload. Two free blocks are
// never neighbours.
class RegionHeap::Block {
 public:
  // Block sizes are multiples of 16, which leaves the low bits of the header free for these flags.
  static constexpr uintptr_t kFree = 1;
  static constexpr uintptr_t kFollowsFree = 2;

  explicit Block(uintptr_t address = 0) : address_(address) {}
  static Block ofPayload(void* payload) {
    return Block(reinterpret_cast<uintptr_t>(payload) - kWord);
  }

  explicit operator bool() const { return address_ != 0; }
  uintptr_t address() const { return address_; }
  void* payload() const { return reinterpret_cast<void*>(address_ + kWord); }

  size_t size() const { return loadWord(address_) & ~(kFree | kFollowsFree); }
  bool has(uintptr_t flag) const { return (loadWord(address_) & flag) != 0; }
  void setHeader(size_t size, uintptr_t flags) const { storeWord(address_, size | flags); }
  void setFlag(uintptr_t flag) const { storeWord(address_, loadWord(address_) | flag); }
  void clearFlag(uintptr_t flag) const { storeWord(address_, loadWord(address_) & ~flag); }

  Block at(size_t offset) const { return Block(address_ + offset); }
  // Valid only if kFollowsFree is set. Otherwise the word in front belongs to the payload of a
  // block in use, not to a footer.
  Block freeBlockBefore() const { return Block(address_ - loadWord(address_ - kWord)); }
  void setFooter(size_t size) const { storeWord(address_ + size - kWord, size); }

  Block nextInList() const { return Block(loadWord(address_ + kWord)); }
  Block previousInList() const { return Block(loadWord(address_ + 2 * kWord)); }
  void setNextInList(Block block) const { storeWord(address_ + kWord, block.address_); }
  void setPreviousInList(Block block) const { storeWord(address_ + 2 * kWord, block.address_); }

 private:
  uintptr_t address_;
};

RegionHeap::RegionHeap(void* base, size_t size)
    : base_(static_cast<std::byte*>(base)), size_(size / kGranule * kGranule) {
  ASAN_POISON_MEMORY_REGION(base_, size_);
#if QEV_HOST_ADDRESS_SANITIZER
  // A block may hold the only pointer to a kernel object, and leak checks skip mapped memory.
  __lsan_register_root_region(base_, size_);
#endif
  const Block whole(reinterpret_cast<uintptr_t>(base) + kWord);
  // With 8-byte words and 1024 bytes, the first word is skipped, the block takes 1008 bytes from
  // offset 8, and the end block's header fills the last word at 1016. That header must exist
  // before addFree sets a flag in it.
  const size_t wholeSize = size_ - 2 * kWord;
  // An empty block that is always in use ends the region.
  whole.at(wholeSize).setHeader(0, 0);
  addFree(whole, wholeSize);
}

RegionHeap::~RegionHeap() {
#if QEV_HOST_ADDRESS_SANITIZER
  __lsan_unregister_root_region(base_, size_);
#endif
  ASAN_UNPOISON_MEMORY_REGION(base_, size_);
}

// Small sizes have a class each. From there on, each power of two is cut into kColumns classes.
inline unsigned RegionHeap::classOf(size_t blockSize) {
  // If kColumns were 16 (kColumnBits 4), 5 granules would give shift 0 and class 5, while 40 would
  // give shift 1 and class 16 + 20 = 36, shared with 41.
  const size_t granules = blockSize / kGranule;
  const unsigned shift = std::bit_width(granules | kColumns) - 1 - kColumnBits;
  return shift * kColumns + static_cast<unsigned>(granules >> shift);
}

inline RegionHeap::Block RegionHeap::findFree(size_t blockSize) const {
  const unsigned sizeClass = classOf(blockSize);
  // Blocks of the same class can differ in size, so this one is checked. Looking only at the first
  // keeps the search short however long the list is.
  if (const Block first(freeLists_[sizeClass]); first && first.size() >= blockSize) {
    return first;
  }

  // Any block of a higher class is large enough.
  unsigned row = sizeClass / kColumns;
  // Keeps only the columns above this class: for column 4, the mask has bits 5 and up. The rows
  // are masked in the same way, and countr_zero then picks the lowest class left.
  uint32_t columns = occupiedColumns_[row] & (~1u << sizeClass % kColumns);
  if (columns == 0) {
    const uint64_t rows = occupiedRows_ & (~uint64_t{1} << row);
    if (rows == 0) {
      return Block();
    }
    row = std::countr_zero(rows);
    columns = occupiedColumns_[row];
  }
  return Block(freeLists_[row * kColumns + std::countr_zero(columns)]);
}

// The block before must be in use, since the new header clears kFollowsFree. Callers merge free
// neighbours first.
inline void RegionHeap::addFree(Block block, size_t size) {
  block.setHeader(size, Block::kFree);
  block.setFooter(size);
  block.at(size).setFlag(Block::kFollowsFree);

  const unsigned sizeClass = classOf(size);
  const Block first(freeLists_[sizeClass]);
  block.setNextInList(first);
  block.setPreviousInList(Block());
  if (first) {
    first.setPreviousInList(block);
  }
  freeLists_[sizeClass] = block.address();
  occupiedColumns_[sizeClass / kColumns] |= 1u << sizeClass % kColumns;
  occupiedRows_ |= uint64_t{1} << sizeClass / kColumns;
}

// Only unlinks the block. Its header and the flag in the block after it stay as they were, for the
// caller to rewrite.
inline void RegionHeap::removeFree(Block block) {
  const Block next = block.nextInList();
  const Block previous = block.previousInList();
  if (next) {
    next.setPreviousInList(previous);
  }
  if (previous) {
    // Only the first block of a list has no previous one, so the list head and the bitmaps need no
    // change here.
    previous.setNextInList(next);
    return;
  }

  const unsigned sizeClass = classOf(block.size());
  const unsigned row = sizeClass / kColumns;
  freeLists_[sizeClass] = next.address();
  if (!next) {
    // findFree takes a set bit as proof of a block, so the bits must go with the last one.
    occupiedColumns_[row] &= ~(1u << sizeClass % kColumns);
    if (occupiedColumns_[row] == 0) {
      occupiedRows_ &= ~(uint64_t{1} << row);
    }
  }
}

void* RegionHeap::allocate(size_t size) {
  // Also keeps the rounding below from overflowing.
  if (size > size_) {
    return nullptr;
  }
  // With 8-byte words, 100 bytes become (100 + 8 + 15) & ~15 = 112, and 0 bytes become the minimum
  // of 32.
  size_t blockSize = std::max(kMinimumBlockSize, (size + kWord + kGranule - 1) & ~(kGranule - 1));
  const Block block = findFree(blockSize);
  if (!block) {
    return nullptr;
  }

  removeFree(block);
  const size_t spare = block.size() - blockSize;
  if (spare >= kMinimumBlockSize) {
    addFree(block.at(blockSize), spare);
  } else {
    // A rest too small to be a free block stays with this one: taking 112 bytes from a block of
    // 128 hands out all 128. The block after it then no longer follows a free one.
    blockSize += spare;
    block.at(blockSize).clearFlag(Block::kFollowsFree);
  }
  block.setHeader(blockSize, 0);

  stats_.bytesInUse += blockSize;
  stats_.peakBytesInUse = std::max(stats_.peakBytesInUse, stats_.bytesInUse);
  // Only the bytes asked for are opened, so the address sanitizer also reports use of the rounding
  // at the end.
  ASAN_UNPOISON_MEMORY_REGION(block.payload(), size);
  return block.payload();
}

void RegionHeap::release(void* payload) {
  Block block = Block::ofPayload(payload);
  // The subtraction is unsigned, so an address below the region wraps to a huge value and one
  // comparison covers both ends.
  if (block.address() - reinterpret_cast<uintptr_t>(base_) >= size_ || block.has(Block::kFree)) {
    std::fprintf(stderr, "%p is not an allocated block of this memory space.\n", payload);
    std::abort();
  }
  size_t size = block.size();
  stats_.bytesInUse -= size;
  ASAN_POISON_MEMORY_REGION(payload, size - kWord);

  // The end block is never marked free, so merging stops at the end of the region. Releasing 112
  // bytes between free blocks of 64 and 32 unlinks both and adds one block of 208.
  if (const Block after = block.at(size); after.has(Block::kFree)) {
    removeFree(after);
    size += after.size();
  }
  if (block.has(Block::kFollowsFree)) {
    block.setFlag(Block::kFree);  // the stale header still gives a second release away
    block = block.freeBlockBefore();
    removeFree(block);
    size += block.size();
  }
  addFree(block, size);
}

}  // namespace qev::host
