// A kernel moves one whole micro tile, of 8 x 8 elements and, if thick, 4 slices, between a linear
// image and a contiguous buffer. It touches nothing else, and takes any alignment.

#pragma once

#include <cstdint>

#include "qev/gpu/tile_mode.h"
#include "tiling/direction.h"

namespace qev::gpu {

// The pitches are those of the linear image, in elements.
using MicroTileKernel = void (*)(void* dst, const void* src, uint32_t pitch, uint32_t slicePitch);

// Null for elements that have no order in the mode, or are not 8, 16, 32, 64 or 128 bits.
MicroTileKernel selectTileKernel(MicroTileMode microTileMode, uint32_t bitsPerElement);
MicroTileKernel selectDetileKernel(MicroTileMode microTileMode, uint32_t bitsPerElement);

inline MicroTileKernel selectKernel(Direction direction, MicroTileMode microTileMode,
                                    uint32_t bitsPerElement) {
  return direction == Direction::kTile ? selectTileKernel(microTileMode, bitsPerElement)
                                       : selectDetileKernel(microTileMode, bitsPerElement);
}

}  // namespace qev::gpu
