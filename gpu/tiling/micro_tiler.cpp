/*
 * Finds where elements lie in a level made of micro tiles, and copies regions between such a level
 * and a linear image. init() has to succeed first, since it derives the tile, row and slice sizes
 * that the offsets are built from. Both copy directions meet in copyRegion(), which moves whole
 * micro tiles with a kernel and the rest element by element through computeElementByteOffset().
 */
#include <algorithm>

#include "addressing/statuses.h"
#include "qev/gpu/tilers.h"
#include "tiling/kernels.h"
#include "tiling/level_setup.h"
#include "tiling/region_copy.h"
#include "tiling/row_loops.h"

namespace qev::gpu {
namespace {

constexpr uintptr_t kKernelAlignment = 16;

// In bytes.
uint64_t locateMicroTile(const MicroTiler& tiler, uint32_t x, uint32_t y, uint32_t z) {
  // Tiles are numbered along x, then y, then z in layers of `thickness` slices. With a side of 8,
  // a thickness of 1, 4 tiles a row and 8 a slice, (17, 9, 1) lies in tile 1 * 8 + 1 * 4 + 2 = 14.
  const uint64_t tile = z / tiler.thickness * tiler.microTilesPerSlice +
                        uint64_t{y / kMicroTileSide} * tiler.microTilesPerRow + x / kMicroTileSide;
  return tile * tiler.microTileBytes;
}

uint64_t locateBits(const MicroTiler& tiler, uint32_t x, uint32_t y, uint32_t z) {
  const uint32_t index = computeMicroTileElementIndex(x, y, z, tiler.bitsPerElement,
                                                      tiler.microTileMode, tiler.arrayMode);
  // Counted in bits, so that elements smaller than a byte keep separate offsets.
  return locateMicroTile(tiler, x, y, z) * 8 + index * tiler.bitsPerElement;
}

bool hasAlignedSurface(const RegionCopy& copy) {
  const void* surface = copy.direction == Direction::kTile ? copy.dst : copy.src;
  return reinterpret_cast<uintptr_t>(surface) % kKernelAlignment == 0;
}

int32_t copyRegion(const MicroTiler& tiler, const RegionCopy& copy) {
  // Has to come first: it refuses a null region, which is dereferenced next, and a non-empty copy
  // of elements under 8 bits, whose elementBytes would be 0.
  RETURN_IF_FAILED(copy.check(tiler));
  if (copy.region->isEmpty()) {
    return kOk;  // before splitRegion(), which would find whole tiles in some
  }
  const uint32_t elementBytes = tiler.bitsPerElement / 8;
  const auto kernel = selectKernel(copy.direction, tiler.microTileMode, tiler.bitsPerElement);
  // Only the tiled side has to be aligned for a kernel; the linear side may start anywhere.
  if (kernel == nullptr || !hasAlignedSurface(copy)) {
    copyElements(tiler, copy, *copy.region, elementBytes);
    return kOk;
  }

  RegionSplit split;
  splitRegion(&split, *copy.region, tiler.thickness);
  const auto copyMicroTile = [&](uint32_t x, uint32_t y, uint32_t z) {
    const auto [dst, src] =
        copy.getEnds(locateMicroTile(tiler, x, y, z), copy.getLinearIndex(x, y, z) * elementBytes);
    kernel(dst, src, copy.pitch, copy.slicePitch);
  };
  forEachCell(split.inner, kMicroTileSide, tiler.thickness, copyMicroTile);
  for (const SurfaceRegion& edge : edgesOf(split)) {
    copyElements(tiler, copy, edge, elementBytes);
  }
  return kOk;
}

}  // namespace

int32_t MicroTiler::init(const TilingParameters* parameters) {
  if (parameters == nullptr || parameters->numFragments != 1) {
    return kInvalidArgument;
  }
  LevelSetup setup;
  RETURN_IF_FAILED(setUpLevel(setup, parameters, isMicroTiledArrayMode));
  static_cast<TiledLevel&>(*this) = setup.level;
  microTileMode = setup.entry.microTileMode;
  thickness = getMicroTileThickness(arrayMode);
  microTileBytes = computeMicroTileBytes(bitsPerElement, thickness);
  microTilesPerRow = pitch / kMicroTileSide;
  // The floor of 1 counts only for a pitch or height of 0, as other sizes short of a micro tile
  // are refused below.
  microTilesPerSlice =
      std::max<uint64_t>(uint64_t{paddedHeight / kMicroTileSide} * microTilesPerRow, 1);

  // The divisions above drop any part of a tile. With a side of 8, a pitch of 60 would give 7
  // tiles a row, and columns 56 to 59 would run into the next row.
  const bool consistent = pitch % kMicroTileSide == 0 && paddedHeight % kMicroTileSide == 0 &&
                          paddedDepth % thickness == 0 &&
                          microTilesPerSlice * microTileBytes % kPipeInterleaveBytes == 0;
  return consistent ? kOk : kInconsistentTiling;
}

int32_t MicroTiler::computeElementBitOffset(uint64_t* out, uint32_t x, uint32_t y,
                                            uint32_t z) const {
  return storeOffset(out, locateBits(*this, x, y, z));
}

int32_t MicroTiler::computeElementByteOffset(uint64_t* out, uint32_t x, uint32_t y,
                                             uint32_t z) const {
  // Rounds down to the byte that holds the element's first bit, so bit 13 gives byte 1.
  return storeOffset(out, locateBits(*this, x, y, z) / 8);
}

int32_t MicroTiler::tileRegion(void* dst, const void* src, const SurfaceRegion* region,
                               uint32_t pitch, uint32_t slicePitch) const {
  return copyRegion(*this, {Direction::kTile, dst, src, region, pitch, slicePitch});
}

int32_t MicroTiler::detileRegion(void* dst, const void* src, const SurfaceRegion* region,
                                 uint32_t pitch, uint32_t slicePitch) const {
  return copyRegion(*this, {Direction::kDetile, dst, src, region, pitch, slicePitch});
}

}  // namespace qev::gpu
