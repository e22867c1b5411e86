/*
 * Serves linear levels, whose elements lie row after row and slice after slice without reordering.
 * init() must succeed first, since the offset queries and both copies read the pitch, padded
 * height and element size it stores. The two copies share one path, which checks the request
 * before it moves anything, and differ only in the direction they pass on.
 */
#include "qev/gpu/tilers.h"
#include "tiling/level_setup.h"
#include "tiling/region_copy.h"
#include "tiling/row_loops.h"

namespace qev::gpu {
namespace {

uint64_t locateBits(const LinearTiler& tiler, uint32_t x, uint32_t y, uint32_t z) {
  // Widened before multiplying, so that large levels do not wrap at 32 bits. With pitch 64, padded
  // height 32 and 32-bit elements, (3, 2, 1) is in row 34, at bit (34 * 64 + 3) * 32 = 69728.
  const uint64_t row = uint64_t{z} * tiler.paddedHeight + y;
  return (row * tiler.pitch + x) * tiler.bitsPerElement;
}

int32_t copyRegion(const LinearTiler& tiler, const RegionCopy& copy) {
  const int32_t status = copy.check(tiler);
  if (status == kOk) {
    copyElements(tiler, copy, *copy.region, tiler.bitsPerElement / 8);
  }
  return status;
}

}  // namespace

int32_t LinearTiler::init(const TilingParameters* parameters) {
  LevelSetup setup;
  const int32_t status = setUpLevel(setup, parameters, isLinearArrayMode);
  if (status == kOk) {
    // A failed set-up leaves the tiler as it was.
    static_cast<TiledLevel&>(*this) = setup.level;
  }
  return status;
}

int32_t LinearTiler::computeElementBitOffset(uint64_t* out, uint32_t x, uint32_t y,
                                             uint32_t z) const {
  return storeOffset(out, locateBits(*this, x, y, z));
}

int32_t LinearTiler::computeElementByteOffset(uint64_t* out, uint32_t x, uint32_t y,
                                              uint32_t z) const {
  // Rounds down for elements of less than a byte: bit 13 gives byte 1.
  return storeOffset(out, locateBits(*this, x, y, z) / 8);
}

int32_t LinearTiler::tileRegion(void* dst, const void* src, const SurfaceRegion* region,
                                uint32_t pitch, uint32_t slicePitch) const {
  return copyRegion(*this, {Direction::kTile, dst, src, region, pitch, slicePitch});
}

int32_t LinearTiler::detileRegion(void* dst, const void* src, const SurfaceRegion* region,
                                  uint32_t pitch, uint32_t slicePitch) const {
  return copyRegion(*this, {Direction::kDetile, dst, src, region, pitch, slicePitch});
}

}  // namespace qev::gpu
