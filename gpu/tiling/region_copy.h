// One copy between a region of a level and the linear image that holds it, in either direction.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "addressing/tile_tables.h"
#include "qev/gpu/tilers.h"
#include "tiling/direction.h"

namespace qev::gpu {

struct RegionCopy {
  struct Ends {
    void* dst;
    const void* src;
  };

  bool hasNullPointer() const { return dst == nullptr || src == nullptr || region == nullptr; }

  // The checks of every kind of tiler. An empty region passes wherever it lies.
  int32_t check(const TiledLevel& level) const;

  // The number in the linear image of an element of the level.
  uint64_t getLinearIndex(uint32_t x, uint32_t y, uint32_t z) const {
    return (x - region->left) + uint64_t{y - region->top} * pitch +
           uint64_t{z - region->front} * slicePitch;
  }

  // Both offsets are in bytes.
  Ends getEnds(uint64_t tiledOffset, uint64_t linearOffset) const {
    const bool tiles = direction == Direction::kTile;
    return {.dst = static_cast<std::byte*>(dst) + (tiles ? tiledOffset : linearOffset),
            .src = static_cast<const std::byte*>(src) + (tiles ? linearOffset : tiledOffset)};
  }

  void move(uint64_t tiledOffset, uint64_t linearOffset, size_t bytes) const {
    const Ends ends = getEnds(tiledOffset, linearOffset);
    std::memcpy(ends.dst, ends.src, bytes);
  }

  Direction direction;
  void* dst;
  const void* src;
  const SurfaceRegion* region;
  uint32_t pitch;  // of the linear image, in elements
  uint32_t slicePitch;
};

// Calls `visit(x, y, z)` with the corner of each cell of `side` x `side` x `thickness` in a box.
template <typename Visit>
void forEachCell(SurfaceRegion box, uint32_t side, uint32_t thickness, Visit visit) {
  if (box.isEmpty()) {
    return;
  }
  for (uint32_t z = box.front; z < box.back; z += thickness) {
    for (uint32_t y = box.top; y < box.bottom; y += side) {
      for (uint32_t x = box.left; x < box.right; x += side) {
        visit(x, y, z);
      }
    }
  }
}

inline std::span<const SurfaceRegion> edgesOf(const RegionSplit& split) {
  return std::span(split.edges).first(static_cast<size_t>(split.edgeCount));
}

}  // namespace qev::gpu
