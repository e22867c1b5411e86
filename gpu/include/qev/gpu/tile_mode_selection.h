// Chooses a tile mode from what a surface is for:
//
//   computeSurfaceTileModeForType(spec.minGpuMode, &spec.tileMode, SurfaceType::kColorTarget,
//                                 spec.format, /*numFragments*/ 1);
//
// Everything here is pure. A status is kOk or SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT, which a
// null output or an unknown type gives too.

#pragma once

#include <cstdint>

#include "qev/gpu/data_format.h"
#include "qev/gpu/surface_info.h"

namespace qev::gpu {

enum class SurfaceType : uint32_t {
  kDisplayColorTarget = 1,
  kColorTarget = 2,
  kDepthStencilTarget = 3,
  kDepthTarget = 4,
  kStencilTarget = 5,
  kFmask = 6,
  kFlatTexture = 7,
  kVolumeTexture = 8,
  kCubeTexture = 9,
  // Laid out exactly like the three before them.
  kFlatTextureVariant = 10,
  kVolumeTextureVariant = 11,
  kCubeTextureVariant = 12,
};

// Textures also get kSurfaceTextureCompatible in the enhanced mode, and kSurfacePow2Pad when
// `pow2Pad` is 1. An unknown type leaves 0 in *out.
int32_t getSurfaceFlagsForType(GpuMode gpuMode, SurfaceFlags* out, SurfaceType type,
                               uint32_t pow2Pad);

// The GPU mode changes neither answer.
int32_t getArrayModeForType(GpuMode gpuMode, ArrayMode* out, SurfaceType type,
                            uint32_t numFragments);
int32_t getMicroTileModeForType(GpuMode gpuMode, MicroTileMode* out, SurfaceType type);
int32_t getMicroTileModeForType(MicroTileMode* out, SurfaceType type);

// The tile mode closest to the wishes that suits the format. `numFragments` is 1, 2, 4 or 8, and
// several need a macro-tiled array mode. A 1-bit format always gets kLinearAligned; for the others,
// ARRAY_LINEAR_GENERAL and rotated tiling are never chosen, and asking for them fails unless the
// format or the flags override the wish.
int32_t computeSurfaceTileMode(GpuMode gpuMode, TileMode* out, ArrayMode arrayMode,
                               SurfaceFlags flags, DataFormat format, uint32_t numFragments,
                               MicroTileMode microTileMode);

// The same with the type's array mode, flags and micro-tile mode.
int32_t computeSurfaceTileModeForType(GpuMode gpuMode, TileMode* out, SurfaceType type,
                                      DataFormat format, uint32_t numFragments);

// Both for GpuMode::kBase.
int32_t computeSurfaceTileModeBase(TileMode* out, ArrayMode arrayMode, SurfaceFlags flags,
                                   DataFormat format, uint32_t numFragments,
                                   MicroTileMode microTileMode);
int32_t computeSurfaceTileModeForTypeBase(TileMode* out, SurfaceType type, DataFormat format,
                                          uint32_t numFragments);

}  // namespace qev::gpu
