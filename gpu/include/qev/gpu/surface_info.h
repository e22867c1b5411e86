// The memory layout of one mip level of a surface. Every size, pitch and alignment in the GPU layer
// comes from here.
//
//   const TilingParameters request = {
//       .tileMode = TileMode::kDisplay2d, .width = 1920, .height = 1080, .bitsPerElement = 32};
//   SurfaceInfo info{};
//   if (computeSurfaceInfo(&info, &request) == kOk) {
//     void* memory = allocate(info.surfaceSize, info.baseAlign);
//   }
//
// Descriptors fill the request themselves: see computeTextureTilingParameters() and its relatives.
// Everything here is pure.

#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/gpu/configuration.h"
#include "qev/gpu/errors.h"
#include "qev/gpu/tile_mode.h"

namespace qev::gpu {

using SurfaceFlags = uint32_t;
inline constexpr SurfaceFlags kSurfaceDepth = 0x2;
inline constexpr SurfaceFlags kSurfaceStencil = 0x4;
inline constexpr SurfaceFlags kSurfaceCube = 0x10;  // the faces count as slices, not as depth
inline constexpr SurfaceFlags kSurfaceVolume = 0x20;
inline constexpr SurfaceFlags kSurfaceFmask = 0x40;
inline constexpr SurfaceFlags kSurfacePow2Pad = 0x1000;
inline constexpr SurfaceFlags kSurfaceTextureCompatible = 0x2000;  // asks for readable metadata

struct TilingParameters {
  TileMode tileMode = TileMode::kLinearAligned;
  GpuMode gpuMode = GpuMode::kBase;  // kEnhanced selects the alternate tiling fields

  // Of this level, in texels. Above level 0 the layout takes its width from `basePitch`.
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;  // 1 unless kSurfaceVolume is set

  uint32_t numFragments = 1;  // 1 to 16; several only at level 0
  uint32_t basePitch = 0;     // texels in a row of level 0; at level 0, 0 asks for the natural one
  uint32_t mipLevel = 0;
  uint32_t arraySlice = 0;  // for the tilers
  SurfaceFlags flags = 0;

  // Bits of one texel: a power of two up to 128. Where an element packs several texels
  // (`isBlockCompressed`), 1 means runs of 8, and 4 or 8 mean blocks of 4 x 4.
  uint32_t bitsPerElement = 0;
  uint8_t isBlockCompressed = 0;

  uint8_t baseSwizzle = 0;  // for the tilers
};
static_assert(sizeof(TilingParameters) == 48);

struct SurfaceInfo {
  static constexpr uint16_t kTextureCompatible = 0x1;  // in `flags`: the request was granted

  // Padded, in texels and slices.
  uint32_t pitch;
  uint32_t height;
  uint32_t depth;

  uint64_t surfaceSize;  // bytes
  ArrayMode arrayMode;   // the one that the level really uses
  uint32_t baseAlign;    // bytes
  uint32_t pitchAlign;   // texels
  uint32_t heightAlign;
  uint32_t depthAlign;
  uint32_t bitsPerElement;  // as requested
  uint16_t flags;           // written only for GpuMode::kEnhanced
  TileMode tileMode;        // the one that the level really uses
};
static_assert(sizeof(SurfaceInfo) == 56 && offsetof(SurfaceInfo, surfaceSize) == 16);

// Lays a level out. Clear `out` first; after a failure it is undefined. A thick mode may become
// thinner, and a level above 0 that is smaller than a macro tile falls back to micro tiling.
//
// Two rules surprise. A `basePitch` at level 0 must be one that the layout would not pad: it is
// refused, not rounded up. And a partially resident macro tile is widened to 64 KiB without regard
// to its thickness.
//
// SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT: a field is out of its range, kSurfaceDepth comes
//   without a depth tile mode, the tile mode cannot hold the elements or the fragments, a padded
//   dimension exceeds 32 bits, or the size in bits exceeds 64.
// SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING: the macro tile is impossible.
int32_t computeSurfaceInfo(SurfaceInfo* out, const TilingParameters* in);

// The level's bytes and base alignment: as laid out above, or as a tight, untiled image with
// alignment 1. All pointers are required; a failure writes nothing.
int32_t computeSurfaceSizeAlign(uint64_t* size, uint32_t* align,
                                const TilingParameters* parameters);
int32_t computeLinearSizeAlign(uint64_t* size, uint32_t* align, const TilingParameters* parameters);

}  // namespace qev::gpu
