/*
 * Copies surfaces between linear and tiled memory and finds the offset of single elements. Every
 * entry point goes through dispatch(), which computes the layout first and then sets up the tiler
 * that suits the resulting array mode. The work itself is passed in as two callables, one for a
 * tiler and one for a surface without any. Since the tiler's type varies, the first callable is
 * generic and must compile for all three kinds.
 */
#include "qev/gpu/surface_tiling.h"

#include <cstring>
#include <type_traits>

#include "addressing/element_shape.h"
#include "addressing/statuses.h"
#include "tiling/region_copy.h"

namespace qev::gpu {
namespace {

template <typename Kind, typename Use>
int32_t setUpAndUse(const TilingParameters& parameters, Use use) {
  Kind tiler;
  // The tiler is used only after init() succeeds; otherwise its status goes back and nothing is
  // copied.
  const int32_t status = tiler.init(&parameters);
  return status == kOk ? use(tiler) : status;
}

// Calls `useTiler` with the tiler of the level, or `useBlock` with the size of one that has none.
template <typename UseTiler, typename UseBlock>
int32_t dispatch(const TilingParameters* parameters, UseTiler useTiler, UseBlock useBlock) {
  SurfaceInfo info{};
  // This also refuses null parameters, so it has to come before the copy below dereferences them.
  RETURN_IF_FAILED(computeSurfaceInfo(&info, parameters));
  TilingParameters settled = *parameters;
  // The layout may have moved the level to another mode, for instance from macro to micro tiles
  // when it is small. The tiler has to be set up with that mode and not with the one requested.
  settled.tileMode = info.tileMode;
  if (isTiledArrayModeAbove3(info.arrayMode)) {
    return setUpAndUse<MacroTiler>(settled, useTiler);
  }
  if (isMicroTiledArrayMode(info.arrayMode)) {
    return setUpAndUse<MicroTiler>(settled, useTiler);
  }
  if (info.arrayMode == ArrayMode::ARRAY_LINEAR_ALIGNED) {
    return setUpAndUse<LinearTiler>(settled, useTiler);
  }
  return useBlock(info.surfaceSize);
}

int32_t copySurfaceRegion(const TilingParameters* parameters, const RegionCopy& copy) {
  if (copy.hasNullPointer()) {
    return kInvalidArgument;
  }
  const auto useTiler = [&copy](const auto& tiler) {
    return copy.direction == Direction::kTile
               ? tiler.tileRegion(copy.dst, copy.src, copy.region, copy.pitch, copy.slicePitch)
               : tiler.detileRegion(copy.dst, copy.src, copy.region, copy.pitch, copy.slicePitch);
  };
  // Without a tiler the two sides have the same arrangement. The region and pitches are not read,
  // so both buffers must hold the whole surface.
  const auto useBlock = [&copy](uint64_t bytes) {
    std::memcpy(copy.dst, copy.src, bytes);
    return kOk;
  };
  return dispatch(parameters, useTiler, useBlock);
}

int32_t copySurface(Direction direction, void* dst, const void* src,
                    const TilingParameters* parameters) {
  const auto element = parameters != nullptr ? findElementShape(*parameters) : std::nullopt;
  if (!element) {
    return kInvalidArgument;
  }
  // Regions and pitches count elements: a width of 64 texels in blocks of 4 x 4 gives 16 columns.
  // The linear side is packed, with its pitch equal to the width.
  const auto width = static_cast<uint32_t>(element->countColumns(parameters->width));
  const auto height = static_cast<uint32_t>(element->countRows(parameters->height));
  const SurfaceRegion all = {.right = width, .bottom = height, .back = parameters->depth};
  // A slice pitch that wraps is too small for the region, and is refused as such.
  return copySurfaceRegion(parameters, {direction, dst, src, &all, width, width * height});
}

}  // namespace

int32_t tileSurfaceRegion(void* tiledDst, const void* linearSrc, const TilingParameters* parameters,
                          const SurfaceRegion* region, uint32_t linearPitch,
                          uint32_t linearSlicePitch) {
  return copySurfaceRegion(
      parameters, {Direction::kTile, tiledDst, linearSrc, region, linearPitch, linearSlicePitch});
}

int32_t detileSurfaceRegion(void* linearDst, const void* tiledSrc,
                            const TilingParameters* parameters, const SurfaceRegion* region,
                            uint32_t linearPitch, uint32_t linearSlicePitch) {
  return copySurfaceRegion(
      parameters, {Direction::kDetile, linearDst, tiledSrc, region, linearPitch, linearSlicePitch});
}

int32_t tileSurface(void* tiledDst, const void* linearSrc, const TilingParameters* parameters) {
  return copySurface(Direction::kTile, tiledDst, linearSrc, parameters);
}

int32_t detileSurface(void* linearDst, const void* tiledSrc, const TilingParameters* parameters) {
  return copySurface(Direction::kDetile, linearDst, tiledSrc, parameters);
}

int32_t computeTiledElementByteOffset(uint64_t* out, const TilingParameters* parameters, uint64_t x,
                                      uint32_t y, uint32_t z, uint32_t fragment) {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  const auto useTiler = [&]<typename Kind>(const Kind& tiler) {
    if constexpr (std::is_same_v<Kind, MacroTiler>) {
      // Only macro tiles take the fragment; the other two layouts ignore it.
      return tiler.computeElementByteOffset(out, static_cast<uint32_t>(x), y, z, fragment);
    } else if constexpr (std::is_same_v<Kind, MicroTiler>) {
      return tiler.computeElementByteOffset(out, static_cast<uint32_t>(x), y, z);
    } else {
      // Asking for the start of the row and adding x here keeps all 64 bits of x. The sum is made
      // in bits before it is divided, so elements smaller than a byte land in the right one: with
      // 1 bit each, x = 9 gives byte 1. *out is written whatever the status, so a caller has to
      // check the status first.
      uint64_t rowBits = 0;
      const int32_t status = tiler.computeElementBitOffset(&rowBits, 0, y, z);
      *out = (rowBits + x * tiler.bitsPerElement) / 8;
      return status;
    }
  };
  return dispatch(parameters, useTiler, [](uint64_t) { return kInvalidArgument; });
}

}  // namespace qev::gpu
