/*
 * Holds what the copies of a region share: the check that it fits both the level and the linear
 * image, and the split into a box of whole micro tiles and the edges round it. check() should pass
 * before a region is split or an offset taken from it. A separate function gives the place of one
 * fragment in a linear image.
 */
#include "tiling/region_copy.h"

#include <algorithm>

#include "addressing/arithmetic.h"
#include "addressing/statuses.h"
#include "qev/gpu/powers_of_two.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kMaxLinearPitch = INT32_MAX;
constexpr uint32_t kMaxLinearFragments = 8;

// Stops short of wrapping round, which still leaves the side beyond any that was aligned down.
uint32_t alignUp(uint32_t side, uint32_t alignment) {
  return static_cast<uint32_t>(std::min<uint64_t>(roundUp(side, alignment), UINT32_MAX));
}

uint32_t alignDown(uint32_t side, uint32_t alignment) { return side - side % alignment; }

}  // namespace

int32_t RegionCopy::check(const TiledLevel& level) const {
  if (hasNullPointer()) {
    return kInvalidArgument;
  }
  // Passes before the subtractions below, which would wrap round for a region that ends before it
  // starts.
  if (region->isEmpty()) {
    return kOk;
  }
  // Above level 0 the pitch does not follow from the width, and can be the smaller of the two.
  const bool fitsLevel = region->right <= std::min(level.width, level.pitch) &&
                         region->bottom <= level.height && region->back <= level.depth;
  const uint64_t columns = region->right - region->left;
  const uint64_t rows = region->bottom - region->top;
  // The product is taken in 64 bits: 65536 x 65536 elements would come to 0 in 32 and seem to fit
  // any slice pitch.
  const bool fitsImage = columns <= pitch && columns * rows <= slicePitch &&
                         std::max(pitch, slicePitch) <= kMaxLinearPitch;
  return fitsLevel && fitsImage && level.bitsPerElement >= 8 ? kOk : kInvalidArgument;
}

void splitRegion(RegionSplit* out, SurfaceRegion region, uint32_t depthAlign) {
  // Rounds inwards on every side. With a side of 8, x from 45 to 75 becomes 48 to 72, while 3 to 9
  // becomes 8 to 8 and leaves no whole tile.
  const SurfaceRegion inner = {.left = alignUp(region.left, kMicroTileSide),
                               .top = alignUp(region.top, kMicroTileSide),
                               .front = alignUp(region.front, depthAlign),
                               .right = alignDown(region.right, kMicroTileSide),
                               .bottom = alignDown(region.bottom, kMicroTileSide),
                               .back = alignDown(region.back, depthAlign)};
  if (inner != region && inner.isEmpty()) {
    *out = {.inner = {}, .edges = {region}, .edgeCount = 1};
    return;
  }
  *out = {.inner = inner, .edges = {}, .edgeCount = 0};

  // Cuts off what lies between one side of the region and the same side of the inner box.
  using Side = uint32_t SurfaceRegion::*;
  // Each cut also shrinks the region, so later edges cannot overlap earlier ones and the corners
  // go to the left and right. For x 45 to 75 and y 5 to 27, the left edge is 45 to 48 over all
  // rows, and the top one only 48 to 72 over rows 5 to 8.
  const auto cutOff = [&](Side side, Side opposite) {
    SurfaceRegion edge = region;
    edge.*opposite = inner.*side;
    region.*side = inner.*side;
    if (!edge.isEmpty()) {
      out->edges[out->edgeCount++] = edge;
    }
  };
  cutOff(&SurfaceRegion::left, &SurfaceRegion::right);
  cutOff(&SurfaceRegion::right, &SurfaceRegion::left);
  cutOff(&SurfaceRegion::top, &SurfaceRegion::bottom);
  cutOff(&SurfaceRegion::bottom, &SurfaceRegion::top);
  cutOff(&SurfaceRegion::front, &SurfaceRegion::back);
  cutOff(&SurfaceRegion::back, &SurfaceRegion::front);
}

int32_t computeLinearFragmentByteOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z,
                                        uint32_t fragment, uint32_t pitch, uint32_t slicePitch,
                                        uint32_t bitsPerElement, uint32_t numFragments) {
  if (out == nullptr || !isPowerOfTwo(numFragments) || numFragments > kMaxLinearFragments) {
    return kInvalidArgument;
  }
  // The fragments of an element lie side by side. With pitch 10, slice pitch 100, 4 fragments and
  // 32 bits, fragment 1 of (3, 2, 1) is at (123 * 4 + 1) * 4 = 1972.
  const uint64_t element = x + uint64_t{y} * pitch + uint64_t{z} * slicePitch;
  *out = (element * numFragments + fragment) * bitsPerElement / 8;
  return kOk;
}

}  // namespace qev::gpu
