// A tiler copies between a linear image and one mip level in the GPU's layout, and finds elements
// in that level. There is one kind for each family of array modes; surface_tiling.h picks for you.
//
//   MacroTiler tiler;
//   if (tiler.init(&parameters) == kOk) {
//     const SurfaceRegion dirty = {.left = 16, .top = 8, .right = 80, .bottom = 40, .back = 1};
//     tiler.tileRegion(level, patch, &dirty, /*pitch*/ 64, /*slicePitch*/ 64 * 32);
//   }
//
// The layouts have not been checked against real hardware.
//
// Units. Coordinates and pitches count elements: a texel, a compressed block of 4 x 4, or a byte of
// eight 1-bit texels.
//
// Copies. The tiled pointer is the level's first byte. The linear image holds just the region: its
// first element is (left, top, front), rows are `pitch` apart and slices `slicePitch`. The buffers
// may have any alignment and must not overlap. An empty region (see SurfaceRegion) is a success,
// wherever it lies.
// These give SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT, with nothing written:
//   - a null pointer;
//   - a region that reaches beyond the level's width, height, depth or padded pitch;
//   - `pitch` below the region's width, `slicePitch` below its width x height (not pitch x height),
//     or either of them 2^31 or more;
//   - elements of less than a byte.
//
// Offsets. Coordinates are not checked. A null `out` is an invalid argument.
//
// A tiler is usable once init() has returned kOk. After that it is only read, so threads may share
// it. Nothing allocates, and nothing needs tearing down.

#pragma once

#include <cstdint>

#include "qev/gpu/surface_info.h"
#include "qev/gpu/tile_mode.h"

namespace qev::gpu {

// A box of elements, without `right`, `bottom` and `back` themselves. Its sides are signed
// numbers: a side that ends where it starts, before it or 2^31 or more after it holds nothing.
struct SurfaceRegion {
  static constexpr uint32_t kMaxSide = INT32_MAX;

  static constexpr bool holdsElements(uint32_t start, uint32_t end) {
    return end > start && end - start <= kMaxSide;
  }

  constexpr bool isEmpty() const {
    return !holdsElements(left, right) || !holdsElements(top, bottom) ||
           !holdsElements(front, back);
  }
  constexpr bool operator==(const SurfaceRegion&) const = default;

  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t front = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;
  uint32_t back = 0;
};
static_assert(sizeof(SurfaceRegion) == 24);

// What every tiler knows about its level, in elements.
struct TiledLevel {
  ArrayMode arrayMode = ArrayMode::ARRAY_LINEAR_GENERAL;  // the one that the level really uses
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
  uint32_t pitch = 0;
  uint32_t paddedHeight = 0;
  uint32_t paddedDepth = 0;
  uint32_t bitsPerElement = 0;
};

// Gives each kind of tiler the copies of its whole level, from or to a tight image.
template <typename Kind>
struct Tiler : TiledLevel {
  int32_t tileAll(void* dst, const void* src) const {
    const SurfaceRegion all = {.right = width, .bottom = height, .back = depth};
    return static_cast<const Kind*>(this)->tileRegion(dst, src, &all, width, width * height);
  }

  int32_t detileAll(void* dst, const void* src) const {
    const SurfaceRegion all = {.right = width, .bottom = height, .back = depth};
    return static_cast<const Kind*>(this)->detileRegion(dst, src, &all, width, width * height);
  }
};

// Each init() passes on the errors of computeSurfaceInfo(). It gives
// SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT when the level is of another kind, which a small mip
// level of a macro-tiled texture is. The constructors are init() for parameters known to be good.

// For the two linear array modes. Alone among the kinds, it takes 1-bit texels eight to an element
// even without `isBlockCompressed`; it refuses a level whose rows would not fit that way.
struct LinearTiler : Tiler<LinearTiler> {
  LinearTiler() = default;
  explicit LinearTiler(const TilingParameters* parameters) { init(parameters); }

  int32_t init(const TilingParameters* parameters);

  int32_t computeElementBitOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z) const;
  int32_t computeElementByteOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z) const;

  int32_t tileRegion(void* dst, const void* src, const SurfaceRegion* region, uint32_t pitch,
                     uint32_t slicePitch) const;
  int32_t detileRegion(void* dst, const void* src, const SurfaceRegion* region, uint32_t pitch,
                       uint32_t slicePitch) const;
};

// For the 1D array modes, in which micro tiles follow one another. Copies are fastest when the
// tiled buffer is 16-byte aligned.
struct MicroTiler : Tiler<MicroTiler> {
  MicroTiler() = default;
  explicit MicroTiler(const TilingParameters* parameters) { init(parameters); }

  // SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT: several fragments; runs of 1-bit texels in other
  //   than display tiling; or elements whose order is not defined, which are those of the rotated
  //   modes and those of 128 bits in display tiling.
  // SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING: the padded level is not whole micro tiles.
  int32_t init(const TilingParameters* parameters);

  int32_t computeElementBitOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z) const;
  int32_t computeElementByteOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z) const;

  int32_t tileRegion(void* dst, const void* src, const SurfaceRegion* region, uint32_t pitch,
                     uint32_t slicePitch) const;
  int32_t detileRegion(void* dst, const void* src, const SurfaceRegion* region, uint32_t pitch,
                       uint32_t slicePitch) const;

  MicroTileMode microTileMode = MicroTileMode::ADDR_SURF_DISPLAY_MICRO_TILING;
  uint32_t thickness = 1;
  uint32_t microTileBytes = 0;
  uint32_t microTilesPerRow = 0;
  uint64_t microTilesPerSlice = 0;
};

// For the 2D, 3D and partially resident array modes, which deal micro tiles out to pipes and banks.
//
// The parameters' `arraySlice` only turns the pipes and banks as that slice has them; the caller
// adds the slice's offset. Where it is not 0, any z other than 0 is an invalid argument.
struct MacroTiler : Tiler<MacroTiler> {
  static constexpr uint32_t pipeInterleaveBytes = 256;

  MacroTiler() = default;
  explicit MacroTiler(const TilingParameters* parameters) { init(parameters); }

  // Refuses the same elements as MicroTiler::init().
  // SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING: the padded level is not whole macro tiles.
  int32_t init(const TilingParameters* parameters);

  // SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING: a bank holds less than the pipe interleave, which
  // no tile mode leads to. A failure leaves the bit offset as it was and sets the byte offset to 0.
  int32_t computeElementBitOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z,
                                  uint32_t fragment) const;
  int32_t computeElementByteOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z,
                                   uint32_t fragment) const;

  // All fragments. The linear image keeps those of an element together, and its pitches count
  // such groups: see computeLinearFragmentByteOffset().
  int32_t tileRegion(void* dst, const void* src, const SurfaceRegion* region, uint32_t pitch,
                     uint32_t slicePitch) const;
  int32_t detileRegion(void* dst, const void* src, const SurfaceRegion* region, uint32_t pitch,
                       uint32_t slicePitch) const;

  // One fragment, below `numFragments`, of each element. The linear image holds only that one.
  int32_t tileFragmentRegion(void* dst, const void* src, const SurfaceRegion* region,
                             uint32_t pitch, uint32_t slicePitch, uint32_t fragment) const;
  int32_t detileFragmentRegion(void* dst, const void* src, const SurfaceRegion* region,
                               uint32_t pitch, uint32_t slicePitch, uint32_t fragment) const;

  MicroTileMode microTileMode = MicroTileMode::ADDR_SURF_DISPLAY_MICRO_TILING;
  uint32_t numFragments = 1;
  uint32_t arraySlice = 0;
  uint32_t thickness = 1;
  PipeConfig pipeConfig = PipeConfig::kNone;
  uint32_t numPipes = 1;
  uint32_t bankWidth = 1;  // micro tiles
  uint32_t bankHeight = 1;
  uint32_t macroTileAspect = 1;
  uint32_t numBanks = 1;
  uint32_t tileSplitBytes = 0;  // the most of a thin micro tile that stays together
  uint32_t macroTileWidth = 1;  // elements
  uint32_t macroTileHeight = 1;
  uint32_t log2NumPipes = 0;
  uint32_t log2NumBanks = 0;
  uint32_t bankSwizzle = 0;
  uint32_t pipeSwizzle = 0;
};

// ---- What the tilers are built from ----

// The number of an element inside its micro tile, from its coordinates in the surface. It is 0
// where no order is defined: in rotated tiling, in display tiling outside 8 to 64 bits, and in
// thick tiling below 8 bits or with a thin array mode.
uint32_t computeMicroTileElementIndex(uint32_t x, uint32_t y, uint32_t z, uint32_t bitsPerElement,
                                      MicroTileMode microTileMode, ArrayMode arrayMode);

struct RegionSplit {
  SurfaceRegion inner;     // whole micro tiles; all zero when the region holds none
  SurfaceRegion edges[6];  // the rest: left, right, top, bottom, front, back, less the empty ones
  int32_t edgeCount = 0;
};

// `depthAlign` is the thickness of a micro tile. Even an empty region can have an inner box that is
// not: a side of 2^31 or more, aligned inwards, can come out shorter.
void splitRegion(RegionSplit* out, SurfaceRegion region, uint32_t depthAlign);

// Where a fragment lies in a linear image that keeps the fragments of an element together.
// `numFragments` must be 1, 2, 4 or 8.
int32_t computeLinearFragmentByteOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z,
                                        uint32_t fragment, uint32_t pitch, uint32_t slicePitch,
                                        uint32_t bitsPerElement, uint32_t numFragments);

}  // namespace qev::gpu
