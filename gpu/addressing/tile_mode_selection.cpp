/*
 * Picks the tile mode of a surface, either from explicit properties or from a surface type that
 * one lookup first expands into an array mode, flags and a micro tile mode. The explicit inputs
 * are checked and normalised, the array mode is degraded according to the texel size, and the
 * micro tile mode is adjusted before a tile mode is chosen. That order matters, because later
 * steps read the values that earlier ones corrected. Depth surfaces follow their own split rules,
 * while other tiled surfaces are looked up in the tile-mode table. Nothing is kept between calls.
 */
#include "qev/gpu/tile_mode_selection.h"

#include <algorithm>
#include <optional>

#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/powers_of_two.h"

namespace qev::gpu {
namespace {

using enum ArrayMode;
using enum MicroTileMode;

constexpr uint32_t kMaxFragments = 8;

struct TypeTraits {
  SurfaceFlags flags;
  ArrayMode arrayMode;  // with one fragment
  MicroTileMode microTileMode;
  bool isTexture = false;
};

// Yields nothing for a value outside the enumerators, which the callers turn into
// kInvalidArgument. As there is no default label, a compiler that warns about unhandled
// enumerators can point out a newly added type.
std::optional<TypeTraits> findTraits(SurfaceType type) {
  switch (type) {
    case SurfaceType::kDisplayColorTarget:
      return {{0, ARRAY_2D_TILED_THIN1, ADDR_SURF_DISPLAY_MICRO_TILING}};
    case SurfaceType::kColorTarget:
      return {{0, ARRAY_2D_TILED_THIN1, ADDR_SURF_THIN_MICRO_TILING}};
    case SurfaceType::kDepthStencilTarget:
      return {
          {kSurfaceDepth | kSurfaceStencil, ARRAY_2D_TILED_THIN1, ADDR_SURF_DEPTH_MICRO_TILING}};
    case SurfaceType::kDepthTarget:
      return {{kSurfaceDepth, ARRAY_2D_TILED_THIN1, ADDR_SURF_DEPTH_MICRO_TILING}};
    case SurfaceType::kStencilTarget:
      return {{kSurfaceStencil, ARRAY_2D_TILED_THIN1, ADDR_SURF_DEPTH_MICRO_TILING}};
    case SurfaceType::kFmask:
      return {{kSurfaceFmask, ARRAY_2D_TILED_THIN1, ADDR_SURF_THIN_MICRO_TILING}};
    case SurfaceType::kFlatTexture:
    case SurfaceType::kFlatTextureVariant:
      return {{0, ARRAY_1D_TILED_THIN1, ADDR_SURF_THIN_MICRO_TILING, true}};
    case SurfaceType::kVolumeTexture:
    case SurfaceType::kVolumeTextureVariant:
      return {{kSurfaceVolume, ARRAY_1D_TILED_THICK, ADDR_SURF_THICK_MICRO_TILING, true}};
    case SurfaceType::kCubeTexture:
    case SurfaceType::kCubeTextureVariant:
      return {{kSurfaceCube, ARRAY_1D_TILED_THIN1, ADDR_SURF_THIN_MICRO_TILING, true}};
  }
  return std::nullopt;
}

// A surface whose array mode is settled.
struct Surface {
  // True if at least one of the given bits is set, so a mask of depth and stencil matches a
  // surface that has either.
  bool has(SurfaceFlags flag) const { return (flags & flag) != 0; }

  GpuMode gpuMode;
  ArrayMode arrayMode;
  SurfaceFlags flags;
  uint32_t bitsPerTexel;
  uint32_t numFragments;
};

// The first rule that fits wins, so depth and stencil take precedence over the texel size. A tiled
// 128-bit color surface that wants rotated tiles becomes thin here, and chooseTileMode() then no
// longer refuses it.
MicroTileMode adjustMicroTileMode(const Surface& surface, MicroTileMode wanted) {
  if (isLinearArrayMode(surface.arrayMode)) {
    return wanted;
  }
  if (surface.has(kSurfaceDepth | kSurfaceStencil)) {
    return ADDR_SURF_DEPTH_MICRO_TILING;
  }
  if (surface.has(kSurfaceFmask) || surface.bitsPerTexel == 128 ||
      surface.arrayMode == ARRAY_3D_TILED_THIN1 || surface.arrayMode == ARRAY_PRT_3D_TILED_THIN1) {
    return ADDR_SURF_THIN_MICRO_TILING;
  }
  return getMicroTileThickness(surface.arrayMode) > 1 ? ADDR_SURF_THICK_MICRO_TILING : wanted;
}

// A texture can read a compressed depth surface only if its micro tiles are not split.
TileMode chooseUnsplitDepthMode(uint32_t tileBytes) {
  // The size covers all fragments of a thin tile: 16 bits with one fragment give 64 / 8 * 16 = 128
  // bytes, and 32 bits with four fragments give 1024, which takes the default.
  switch (tileBytes) {
    case 128:
      return TileMode::kDepth2d128;
    case 256:
      return TileMode::kDepth2d256;
    case 512:
      return TileMode::kDepth2d512;
    default:
      return TileMode::kDepth2d1024;
  }
}

TileMode chooseDepthMode(const Surface& surface) {
  if (surface.arrayMode == ARRAY_PRT_TILED_THIN1) {
    return TileMode::kDepthPrt2d256;
  }
  if (surface.arrayMode == ARRAY_1D_TILED_THIN1) {
    return TileMode::kDepth1d;
  }
  const bool enhanced = surface.gpuMode == GpuMode::kEnhanced;
  const uint32_t tileBytes =
      computeMicroTileBytes(surface.bitsPerTexel, getMicroTileThickness(surface.arrayMode)) *
      surface.numFragments;
  // With 32 bits and eight fragments a thin tile has 256 * 8 = 2048 bytes. In enhanced mode that
  // exceeds a DRAM row of 1024, so the flag is ignored and the fragment count decides below,
  // giving kDepth2d256.
  const bool textureCompatible =
      surface.has(kSurfaceTextureCompatible) && !(enhanced && tileBytes > kDramRowBytes);

  TileMode choice = TileMode::kDepth2d64;
  if (surface.has(kSurfaceDepth) && textureCompatible) {
    choice = chooseUnsplitDepthMode(tileBytes);
  } else if (surface.numFragments == kMaxFragments) {
    choice = TileMode::kDepth2d256;
  } else if (surface.numFragments > 1) {
    choice = TileMode::kDepth2d128;
  }
  const bool depthOnly = surface.has(kSurfaceDepth) && !surface.has(kSurfaceStencil);
  // std::max compares enumerator values, so the depth modes have to stay numbered by rising split
  // size. An enhanced depth-only surface with one fragment goes from kDepth2d64 to kDepth2d256,
  // while kDepth2d512 is kept.
  return enhanced && depthOnly ? std::max(choice, TileMode::kDepth2d256) : choice;
}

std::optional<TileMode> chooseTileMode(const Surface& surface, MicroTileMode microTileMode) {
  if (microTileMode == ADDR_SURF_ROTATED_MICRO_TILING ||
      surface.arrayMode == ARRAY_LINEAR_GENERAL) {
    return std::nullopt;
  }
  if (surface.arrayMode == ARRAY_LINEAR_ALIGNED) {
    return TileMode::kLinearAligned;
  }
  const std::optional<TileMode> exact = findTileMode(microTileMode, surface.arrayMode);
  // Thin and thick surfaces fall back to their 1D mode when the table has no exact match. Depth
  // ignores the lookup, and display tiling has no fallback, so a miss there reaches the caller as
  // kInvalidArgument.
  switch (microTileMode) {
    case ADDR_SURF_THIN_MICRO_TILING:
      return exact.value_or(TileMode::kThin1d);
    case ADDR_SURF_THICK_MICRO_TILING:
      return exact.value_or(TileMode::kThick1d);
    case ADDR_SURF_DEPTH_MICRO_TILING:
      return chooseDepthMode(surface);
    default:
      return exact;
  }
}

}  // namespace

// An unknown type clears the output as well as failing, whereas the other getters leave theirs
// untouched. Only textures gain flags beyond their traits, and pow2Pad has an effect only when it
// is exactly 1.
int32_t getSurfaceFlagsForType(GpuMode gpuMode, SurfaceFlags* out, SurfaceType type,
                               uint32_t pow2Pad) {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  const std::optional<TypeTraits> traits = findTraits(type);
  if (!traits) {
    *out = 0;
    return kInvalidArgument;
  }
  *out = traits->flags;
  if (traits->isTexture) {
    *out |= gpuMode == GpuMode::kEnhanced ? kSurfaceTextureCompatible : 0;
    *out |= pow2Pad == 1 ? kSurfacePow2Pad : 0;
  }
  return kOk;
}

int32_t getArrayModeForType(GpuMode, ArrayMode* out, SurfaceType type, uint32_t numFragments) {
  const std::optional<TypeTraits> traits = findTraits(type);
  if (out == nullptr || !traits) {
    return kInvalidArgument;
  }
  // Affects flat and cube textures: with four fragments they move from 1D to 2D thin tiling, since
  // computeSurfaceTileMode() accepts several fragments only in the higher tiled modes. Volume
  // textures keep their thick mode.
  const bool needsMacroTiles = traits->arrayMode == ARRAY_1D_TILED_THIN1 && numFragments > 1;
  *out = needsMacroTiles ? ARRAY_2D_TILED_THIN1 : traits->arrayMode;
  return kOk;
}

int32_t getMicroTileModeForType(GpuMode, MicroTileMode* out, SurfaceType type) {
  return getMicroTileModeForType(out, type);
}

int32_t getMicroTileModeForType(MicroTileMode* out, SurfaceType type) {
  const std::optional<TypeTraits> traits = findTraits(type);
  if (out == nullptr || !traits) {
    return kInvalidArgument;
  }
  *out = traits->microTileMode;
  return kOk;
}

// The output is written only on success, so a caller's earlier value survives a failure.
int32_t computeSurfaceTileMode(GpuMode gpuMode, TileMode* out, ArrayMode arrayMode,
                               SurfaceFlags flags, DataFormat format, uint32_t numFragments,
                               MicroTileMode microTileMode) {
  // Together these limits leave 1, 2, 4 or 8 fragments, and more than one only with an array mode
  // that can hold them.
  if (out == nullptr || arrayMode > ARRAY_PRT_3D_TILED_THICK || !isPowerOfTwo(numFragments) ||
      numFragments > kMaxFragments || (numFragments > 1 && !isTiledArrayModeAbove3(arrayMode))) {
    return kInvalidArgument;
  }
  // A texel of three 32-bit channels is tiled as three texels.
  const uint32_t bitsPerTexel = format.getBitsPerTexel() == 96 ? 32 : format.getBitsPerTexel();
  // One-bit texels are settled here, whatever array mode, flags or micro tile mode came with them.
  if (bitsPerTexel == 1) {
    *out = TileMode::kLinearAligned;
    return kOk;
  }
  // Has to precede the building of the surface: a block-compressed format asked for as
  // ARRAY_LINEAR_GENERAL is thereby tiled instead of being refused by chooseTileMode().
  if (format.isBlockCompressed() && isLinearArrayMode(arrayMode)) {
    arrayMode = ARRAY_1D_TILED_THIN1;
  }
  // Designated initialisers must keep the order in which Surface declares its fields.
  const Surface surface = {.gpuMode = gpuMode,
                           .arrayMode = degradeThickArrayMode(arrayMode, bitsPerTexel),
                           .flags = flags,
                           .bitsPerTexel = bitsPerTexel,
                           .numFragments = numFragments};
  const auto choice = chooseTileMode(surface, adjustMicroTileMode(surface, microTileMode));
  if (!choice) {
    return kInvalidArgument;
  }
  *out = *choice;
  return kOk;
}

// For example, kDepthTarget with 32 bits and one fragment becomes a 2D depth surface without the
// texture flag, which ends as kDepth2d64 in base mode and kDepth2d256 in enhanced mode. A null
// output is caught by the final call.
int32_t computeSurfaceTileModeForType(GpuMode gpuMode, TileMode* out, SurfaceType type,
                                      DataFormat format, uint32_t numFragments) {
  // These start out unset. The chain below returns unless all three getters have filled them, so
  // none is read too early.
  ArrayMode arrayMode;
  SurfaceFlags flags;
  MicroTileMode microTileMode;
  if (getArrayModeForType(gpuMode, &arrayMode, type, numFragments) != kOk ||
      getSurfaceFlagsForType(gpuMode, &flags, type, 0) != kOk ||
      getMicroTileModeForType(&microTileMode, type) != kOk) {
    return kInvalidArgument;
  }
  return computeSurfaceTileMode(gpuMode, out, arrayMode, flags, format, numFragments,
                                microTileMode);
}

// Fixes the mode to kBase, so the enhanced rules for depth splits do not apply.
int32_t computeSurfaceTileModeBase(TileMode* out, ArrayMode arrayMode, SurfaceFlags flags,
                                   DataFormat format, uint32_t numFragments,
                                   MicroTileMode microTileMode) {
  return computeSurfaceTileMode(GpuMode::kBase, out, arrayMode, flags, format, numFragments,
                                microTileMode);
}

int32_t computeSurfaceTileModeForTypeBase(TileMode* out, SurfaceType type, DataFormat format,
                                          uint32_t numFragments) {
  return computeSurfaceTileModeForType(GpuMode::kBase, out, type, format, numFragments);
}

}  // namespace qev::gpu
