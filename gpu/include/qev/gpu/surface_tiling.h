// Moves one mip level between a plain, row-major image and the layout that the GPU reads.
//
//   TilingParameters level;
//   uint64_t offset;
//   computeTextureTilingParameters(&level, &texture, mipLevel, arraySlice);
//   Texture::getSurfaceOffsetSize(&offset, nullptr, &texture, mipLevel, arraySlice);
//   const int32_t status = tileSurface(textureMemory + offset, image, &level);
//
// Each call lays the level out and sets up the tiler that it needs. tilers.h has the rules for
// regions, pitches and fragments, and is the cheaper way to ask many questions about one level.
//
// TileMode::kLinearGeneral has no tiler. All four copies move its `surfaceSize` bytes as one block
// and ignore the region and the pitches, so the linear buffer must hold the whole padded level, not
// a tight image.
//
// Nothing here allocates or keeps state. A status is kOk, SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT
// for a null pointer, or an error of computeSurfaceInfo() or of the tiler. A copy that fails writes
// nothing.

#pragma once

#include <cstdint>

#include "qev/gpu/surface_info.h"
#include "qev/gpu/tilers.h"

namespace qev::gpu {

// The linear image holds just the region. Its pitches count elements.
int32_t tileSurfaceRegion(void* tiledDst, const void* linearSrc, const TilingParameters* parameters,
                          const SurfaceRegion* region, uint32_t linearPitch,
                          uint32_t linearSlicePitch);
int32_t detileSurfaceRegion(void* linearDst, const void* tiledSrc,
                            const TilingParameters* parameters, const SurfaceRegion* region,
                            uint32_t linearPitch, uint32_t linearSlicePitch);

// The whole level, from or to a tight image of computeLinearSizeAlign() bytes.
int32_t tileSurface(void* tiledDst, const void* linearSrc, const TilingParameters* parameters);
int32_t detileSurface(void* linearDst, const void* tiledSrc, const TilingParameters* parameters);

// Where a fragment of an element lies, from the level's first byte. The coordinates are not
// checked, and `fragment` matters only to macro-tiled levels. Refuses TileMode::kLinearGeneral.
int32_t computeTiledElementByteOffset(uint64_t* out, const TilingParameters* parameters, uint64_t x,
                                      uint32_t y, uint32_t z, uint32_t fragment);

}  // namespace qev::gpu
