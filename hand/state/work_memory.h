// The game's block holds, in this order:
//
//   the HandTracker           400 bytes
//   the TrackList              32
//   a HandTrack a hand        232 each
//   a gap                       4
//   each hand's arrays         21 a sample
//   the shared FrameBuffers    40 a sample
//
// The block is only 4-byte aligned, so every type that lives there and holds a pointer is declared
// under `#pragma pack(4)`, and none of them has a member that needs more, such as a std::span. The
// arrays stay aligned as long as the number of samples is a multiple of 4.
#pragma once

#include <cstddef>

namespace qev::hand {

inline constexpr size_t kWorkAlignment = 4;
inline constexpr size_t kTrackerBytes = 400;
inline constexpr size_t kTrackListBytes = 32;
inline constexpr size_t kTrackBytes = 232;
inline constexpr size_t kGapBytes = 4;

// Hands out consecutive pieces of a block.
class MemoryCursor {
 public:
  explicit MemoryCursor(void* memory) : next_(static_cast<std::byte*>(memory)) {}

  void* position() const { return next_; }

  void* takeBytes(size_t size) {
    void* piece = next_;
    next_ += size;
    return piece;
  }

  template <typename T>
  T* take(size_t count) {
    return static_cast<T*>(takeBytes(count * sizeof(T)));
  }

 private:
  std::byte* next_;
};

}  // namespace qev::hand
