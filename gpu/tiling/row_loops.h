// Moves any box of elements by asking the tiler where each belongs. This serves the edges of a
// region, and all that has no kernel.

#pragma once

#include <cstdint>
#include <type_traits>

#include "qev/gpu/tilers.h"
#include "tiling/region_copy.h"

namespace qev::gpu {

template <typename Kind>
uint64_t locateElement(const Kind& tiler, uint32_t x, uint32_t y, uint32_t z, uint32_t fragment) {
  uint64_t offset = 0;
  if constexpr (std::is_same_v<Kind, MacroTiler>) {
    tiler.computeElementByteOffset(&offset, x, y, z, fragment);
  } else {
    tiler.computeElementByteOffset(&offset, x, y, z);
  }
  return offset;
}

template <typename Kind, uint32_t kElementBytes>
void copyRow(const Kind& tiler, const RegionCopy& copy, uint32_t left, uint32_t right, uint32_t y,
             uint32_t z, uint32_t fragment) {
  uint32_t x = left;
  const auto moveRun = [&](uint32_t count) {
    copy.move(locateElement(tiler, x, y, z, fragment), copy.getLinearIndex(x, y, z) * kElementBytes,
              size_t{count} * kElementBytes);
    x += count;
  };
  if constexpr (std::is_same_v<Kind, LinearTiler>) {
    moveRun(right - left);
  } else {
    // In every order an element at an even x is followed by its neighbour, and the pair is too
    // small to straddle a tile split or a pipe interleave.
    if (x % 2 != 0) {
      moveRun(1);
    }
    while (right - x >= 2) {  // NOLINT(bugprone-infinite-loop): moveRun advances x.
      moveRun(2);
    }
    if (x < right) {
      moveRun(1);
    }
  }
}

// Whether a box lies in one unbroken run of memory where rows and slices are these strides apart,
// in elements.
inline bool isOneRun(const SurfaceRegion& box, uint64_t rowStride, uint64_t sliceStride) {
  const uint64_t columns = box.right - box.left;
  const uint64_t rows = box.bottom - box.top;
  return (rows == 1 || rowStride == columns) &&
         (box.back - box.front == 1 || sliceStride == columns * rows);
}

// Moves a box of a linear level in one copy when it is one run on both sides. A few long copies let
// the C library take its large-copy path, which one copy a row cannot reach.
template <uint32_t kElementBytes>
bool moveAsOneRun(const LinearTiler& tiler, const RegionCopy& copy, const SurfaceRegion& part) {
  const uint64_t tiledSlice = uint64_t{tiler.pitch} * tiler.paddedHeight;
  if (!isOneRun(part, tiler.pitch, tiledSlice) || !isOneRun(part, copy.pitch, copy.slicePitch)) {
    return false;
  }
  const uint64_t elements =
      uint64_t{part.right - part.left} * (part.bottom - part.top) * (part.back - part.front);
  copy.move(locateElement(tiler, part.left, part.top, part.front, 0),
            copy.getLinearIndex(part.left, part.top, part.front) * kElementBytes,
            elements * kElementBytes);
  return true;
}

template <typename Kind, uint32_t kElementBytes, Direction kDirection>
void copyRows(const Kind& tiler, RegionCopy copy, SurfaceRegion part, uint32_t fragment) {
  copy.direction = kDirection;  // a constant from here on
  if constexpr (std::is_same_v<Kind, LinearTiler>) {
    if (moveAsOneRun<kElementBytes>(tiler, copy, part)) {
      return;
    }
  }
  for (uint32_t z = part.front; z < part.back; ++z) {
    for (uint32_t y = part.top; y < part.bottom; ++y) {
      copyRow<Kind, kElementBytes>(tiler, copy, part.left, part.right, y, z, fragment);
    }
  }
}

template <typename Kind, uint32_t kElementBytes>
inline constexpr auto tileRows = copyRows<Kind, kElementBytes, Direction::kTile>;

template <typename Kind, uint32_t kElementBytes>
inline constexpr auto detileRows = copyRows<Kind, kElementBytes, Direction::kDetile>;

// Moves `part` of the copy's region. Elements of other than 1, 2, 4, 8 or 16 bytes are not moved.
template <typename Kind, uint32_t kElementBytes = 1>
void copyElements(const Kind& tiler, const RegionCopy& copy, SurfaceRegion part,
                  uint32_t bytesPerElement, uint32_t fragment = 0) {
  constexpr uint32_t kMaxElementBytes = 16;
  if (part.isEmpty()) {
    return;
  }
  if (bytesPerElement == kElementBytes) {
    const auto rows = copy.direction == Direction::kTile ? tileRows<Kind, kElementBytes>
                                                         : detileRows<Kind, kElementBytes>;
    rows(tiler, copy, part, fragment);
  } else if constexpr (kElementBytes < kMaxElementBytes) {
    copyElements<Kind, kElementBytes * 2>(tiler, copy, part, bytesPerElement, fragment);
  }
}

// The same for one direction, where `origin` is the region that the linear image holds.
template <typename Kind>
void tileElements(const Kind* tiler, uint32_t fragment, uint32_t pitch, uint32_t slicePitch,
                  void* dst, const void* src, SurfaceRegion origin, SurfaceRegion part,
                  uint32_t bytesPerElement) {
  const RegionCopy copy = {Direction::kTile, dst, src, &origin, pitch, slicePitch};
  copyElements(*tiler, copy, part, bytesPerElement, fragment);
}

template <typename Kind>
void detileElements(const Kind* tiler, uint32_t fragment, uint32_t pitch, uint32_t slicePitch,
                    void* dst, const void* src, SurfaceRegion origin, SurfaceRegion part,
                    uint32_t bytesPerElement) {
  const RegionCopy copy = {Direction::kDetile, dst, src, &origin, pitch, slicePitch};
  copyElements(*tiler, copy, part, bytesPerElement, fragment);
}

}  // namespace qev::gpu
