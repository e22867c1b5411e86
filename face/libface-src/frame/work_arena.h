#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "frame/engine_result.h"

namespace qev::face {

inline constexpr uint64_t kMaxWorkSize = 0x7fffffff;

// For work sizes. It stops just above kMaxWorkSize, so that no sum of multiples can wrap.
constexpr uint64_t pixelCount(int32_t width, int32_t height) {
  return std::min(static_cast<uint64_t>(int64_t{width} * height), kMaxWorkSize + 1);
}

// A stack of blocks in the caller's work memory. Blocks are not aligned. An engine calls `check`
// once, with the figure that its work-size query reports, and then allocates unchecked.
class WorkArena {
 public:
  // Replaces any earlier buffer. False if `buffer` is null.
  bool attach(int32_t capacity, uint8_t* buffer) {
    if (buffer == nullptr) {
      return false;
    }
    base_ = buffer;
    capacity_ = capacity;
    used_ = 0;
    return true;
  }

  void reset() { *this = WorkArena(); }
  bool attached() const { return base_ != nullptr; }
  int32_t remaining() const { return capacity_ - used_; }

  EngineResult check(uint64_t need) const {
    if (need > kMaxWorkSize) {
      return EngineResult::kWorkTooSmall;
    }
    if (!attached()) {
      return EngineResult::kNoWork;
    }
    return capacity_ < static_cast<int32_t>(need) ? EngineResult::kWorkTooSmall : EngineResult::kOk;
  }

  std::span<uint8_t> allocate(size_t size) {
    const std::span<uint8_t> block(base_ + used_, size);
    used_ += static_cast<int32_t>(size);
    return block;
  }

  // Takes back the block that was allocated last, and empties `block`.
  void release(std::span<uint8_t>& block) {
    used_ -= static_cast<int32_t>(block.size());
    block = {};
  }

 private:
  uint8_t* base_ = nullptr;
  int32_t used_ = 0;
  int32_t capacity_ = 0;
};

// A block that lasts for a scope, which makes the releases come in the right order.
class ArenaBlock {
 public:
  ArenaBlock(WorkArena& arena, size_t size) : arena_(arena), bytes_(arena.allocate(size)) {}
  ArenaBlock(const ArenaBlock&) = delete;
  ArenaBlock& operator=(const ArenaBlock&) = delete;
  ~ArenaBlock() { arena_.release(bytes_); }

  uint8_t* data() const { return bytes_.data(); }
  int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
  std::span<uint8_t> bytes() const { return bytes_; }

 private:
  WorkArena& arena_;
  std::span<uint8_t> bytes_;
};

}  // namespace qev::face
