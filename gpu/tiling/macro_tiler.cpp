/*
 * Sets up macro-tiled levels, answers offset queries and copies regions in either direction.
 * init() must succeed before the rest is used, because addressing and copying rely on the tile
 * dimensions it stores. A copy of one fragment splits its region: whole thin micro tiles go
 * through a kernel and a staging buffer in MicroTileMover, and the edges are copied by element.
 * Interleaved fragments, and elements in rotated or thick order, skip the kernels. Every path
 * takes its surface offsets from MacroAddressing or the shared element loops.
 */
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "addressing/macro_tile.h"
#include "addressing/statuses.h"
#include "qev/gpu/tilers.h"
#include "tiling/chunk_table.h"
#include "tiling/kernels.h"
#include "tiling/level_setup.h"
#include "tiling/macro_address.h"
#include "tiling/region_copy.h"
#include "tiling/row_loops.h"

namespace qev::gpu {
namespace {

// MacroAddressing interleaves by the namespace's constant, while users of MacroTiler see the
// class's own. Offsets would disagree if they differed.
static_assert(MacroTiler::pipeInterleaveBytes == kPipeInterleaveBytes);

// A tiled surface is written once, for the GPU to read, so its chunks go past the cache: that
// spares reading each line in before it is overwritten. `from` is a chunk of the staged tile, which
// is 16-byte aligned; a destination that is not is copied plainly. Until finishStreaming(), other
// threads and the GPU may see the streamed stores late or out of order.
void streamChunk(std::byte* to, const std::byte* from) {
  constexpr uint32_t kVectorBytes = sizeof(__m128i);
  if (reinterpret_cast<uintptr_t>(to) % kVectorBytes != 0) {
    std::memcpy(to, from, kChunkBytes);
    return;
  }
  // kChunkBytes has to be a multiple of 16, or the last store would run past the chunk.
  for (uint32_t offset = 0; offset < kChunkBytes; offset += kVectorBytes) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + offset),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(from + offset)));
  }
}

// Orders the streamed stores before any store that follows, such as one that tells another thread
// the surface is ready.
void finishStreaming() { _mm_sfence(); }

// Moves one fragment of whole thin micro tiles. A tile need not be contiguous in the surface, so
// the kernel works on a copy on the stack, which travels in chunks.
class MicroTileMover {
 public:
  // The fragment must lie in one run within an unsplit tile, since planeOffset_ gives only its
  // start. copyFragment() therefore keeps multi-fragment depth tiles away from here.
  MicroTileMover(const MacroTiler& tiler, const RegionCopy& copy, MicroTileKernel kernel,
                 uint32_t fragment)
      : addressing_(tiler),
        copy_(copy),
        kernel_(kernel),
        fragment_(fragment),
        planeOffset_(addressing_.locateBitsInTile(0, fragment) / 8),
        elementBytes_(tiler.bitsPerElement / 8),
        chunks_(kMicroTileChunkTable.get(tiler.microTileMode, elementBytes_)) {}

  // Goes through the box in strips, so that all rows of a strip share the work on its columns.
  void move(SurfaceRegion wholeTiles) const {
    // A box 1200 elements wide goes in strips of 512, 512 and 176. Its left and right edges must
    // be on micro tile boundaries, as moveStrip() counts whole tiles.
    for (SurfaceRegion strip = wholeTiles; strip.left < wholeTiles.right;
         strip.left = strip.right) {
      // Taking the minimum of the remaining width, not of the right edge, keeps the sum from
      // exceeding wholeTiles.right or wrapping.
      strip.right = strip.left + std::min(wholeTiles.right - strip.left, kStripWidth);
      moveStrip(strip);
    }
    // One fence covers all strips. It also runs after detiling, which streams nothing.
    finishStreaming();
  }

 private:
  // Bounds the array of column positions on the stack, so a wide region needs no allocation.
  static constexpr uint32_t kStripTiles = 64;
  static constexpr uint32_t kStripWidth = kStripTiles * kMicroTileSide;

  struct Tile {
    uint32_t x;
    uint32_t y;
    uint32_t z;
    ChannelPosition position;  // of its first piece
  };

  void moveStrip(SurfaceRegion strip) const {
    const uint32_t numColumns = (strip.right - strip.left) / kMicroTileSide;
    // Left uninitialised: only the first numColumns entries are written, and only those are read.
    std::array<ChannelPosition, kStripTiles> columns;
    for (uint32_t column = 0; column < numColumns; ++column) {
      columns[column] = addressing_.locateColumn(strip.left + column * kMicroTileSide);
    }
    // Steps by one slice, because a thin tile is one slice deep.
    for (uint32_t z = strip.front; z < strip.back; ++z) {
      for (uint32_t y = strip.top; y < strip.bottom; y += kMicroTileSide) {
        // Piece 0 is the whole tile when tiles are not split. For split tiles locateChunk()
        // ignores this position and looks each chunk up afresh.
        const ChannelPosition row = addressing_.locateRow(y, z, 0);
        for (uint32_t column = 0; column < numColumns; ++column) {
          // Joining a row and a column costs one XOR and one addition, in place of a full address
          // calculation for each tile.
          moveTile({strip.left + column * kMicroTileSide, y, z, row + columns[column]});
        }
      }
    }
  }

  void moveTile(const Tile& tile) const {
    // The alignment is what streamChunk() needs for its aligned loads. Room is for the largest
    // tile; chunks_.count says how much of it this element size uses.
    alignas(16) std::byte staged[kMaxChunks][kChunkBytes];
    const uint64_t linearOffset = copy_.getLinearIndex(tile.x, tile.y, tile.z) * elementBytes_;
    auto* dst = static_cast<std::byte*>(copy_.dst);
    const auto* src = static_cast<const std::byte*>(copy_.src);
    if (copy_.direction == Direction::kTile) {
      // The kernel reads all 8 x 8 elements from the image, so a tile that is only partly in the
      // region must not come here.
      kernel_(staged, src + linearOffset, copy_.pitch, copy_.slicePitch);
      for (uint32_t chunk = 0; chunk < chunks_.count; ++chunk) {
        streamChunk(dst + locateChunk(tile, chunk), staged[chunk]);
      }
    } else {
      // The whole tile has to be gathered before the kernel runs, as it expects a contiguous
      // source. It then writes straight into the image.
      for (uint32_t chunk = 0; chunk < chunks_.count; ++chunk) {
        std::memcpy(staged[chunk], src + locateChunk(tile, chunk), kChunkBytes);
      }
      kernel_(dst + linearOffset, staged, copy_.pitch, copy_.slicePitch);
    }
  }

  uint64_t locateChunk(const Tile& tile, uint32_t chunk) const {
    if (!addressing_.splitsTiles()) {
      // Asked for each chunk, because a tile continues in its channel's next turn after 256 bytes.
      // With 16 channels, a tile at offset 0 of channel 3 starts at byte 768, and its byte 256 is
      // at turn 16 + 3 = 19, byte 4864.
      return addressing_.toByteOffset(tile.position, planeOffset_ + chunk * kChunkBytes);
    }
    // Chunks of a split tile may fall in different pieces, each with its own slice and bank. The
    // chunk's first element stands for all of it, and locateBits() works out the piece.
    const MicroTileChunks::Position first = chunks_.entries[chunk];
    const uint64_t bits =
        addressing_.locateBits(tile.x + first.dx, tile.y + first.dy, tile.z + first.dz, fragment_);
    return bits / 8;
  }

  // Declared first, since planeOffset_ is initialised through it. It keeps a reference to the
  // tiler, which must outlive the mover.
  const MacroAddressing addressing_;
  const RegionCopy copy_;
  const MicroTileKernel kernel_;
  const uint32_t fragment_;
  const uint64_t planeOffset_;  // of the fragment's bytes in a tile that is not split
  const uint32_t elementBytes_;
  const MicroTileChunks& chunks_;
};

int32_t check(const MacroTiler& tiler, const RegionCopy& copy) {
  const int32_t status = copy.check(tiler);
  // An empty region succeeds whatever its `back` is, so it is let through before the slice test.
  if (status != kOk || copy.region->isEmpty()) {
    return status;
  }
  // With arraySlice set, the slice is already chosen and z can only be 0, hence `back` at most 1.
  return tiler.arraySlice != 0 && copy.region->back > 1 ? kInvalidArgument : kOk;
}

// For where neighbours in the image are not neighbours in the surface. The image holds
// `numFragments` fragments of each element, from `firstFragment` on.
void copyOneByOne(const MacroTiler& tiler, const RegionCopy& copy, uint32_t firstFragment,
                  uint32_t numFragments) {
  const MacroAddressing addressing(tiler);
  const uint32_t elementBytes = tiler.bitsPerElement / 8;
  forEachCell(*copy.region, 1, 1, [&](uint32_t x, uint32_t y, uint32_t z) {
    // Fragments of an element are neighbours in the image. With 4 fragments of 4 bytes, fragment 2
    // of element 10 is in slot 42, at byte 168. With one fragment in the image, firstFragment
    // shifts only the surface side.
    const uint64_t firstInImage = copy.getLinearIndex(x, y, z) * numFragments;
    for (uint32_t fragment = 0; fragment < numFragments; ++fragment) {
      copy.move(addressing.locateBits(x, y, z, firstFragment + fragment) / 8,
                (firstInImage + fragment) * elementBytes, elementBytes);
    }
  });
}

int32_t copyFragment(const MacroTiler& tiler, const RegionCopy& copy, uint32_t fragment) {
  if (fragment >= tiler.numFragments) {
    return kInvalidArgument;
  }
  RETURN_IF_FAILED(check(tiler, copy));
  if (copy.region->isEmpty()) {
    return kOk;  // before splitRegion(), which would find whole tiles in some
  }
  // Depth tiling interleaves the fragments, so a single one is scattered through the tile and no
  // kernel can move it as a block.
  if (tiler.microTileMode == kDepthTiling && tiler.numFragments > 1) {
    copyOneByOne(tiler, copy, fragment, 1);
    return kOk;
  }

  const uint32_t elementBytes = tiler.bitsPerElement / 8;
  RegionSplit split;
  splitRegion(&split, *copy.region, tiler.thickness);
  // These orders go element by element over the whole region, as does a region too small or too
  // badly aligned to hold a whole tile.
  if (tiler.microTileMode == kRotatedTiling || tiler.microTileMode == kThickTiling ||
      split.inner.isEmpty()) {
    copyElements(tiler, copy, *copy.region, elementBytes, fragment);
    return kOk;
  }
  const auto kernel = selectKernel(copy.direction, tiler.microTileMode, tiler.bitsPerElement);
  // Tested before the mover starts, so a refusal here leaves the destination untouched.
  if (kernel == nullptr) {
    return kInvalidArgument;
  }
  MicroTileMover(tiler, copy, kernel, fragment).move(split.inner);
  // The inner box is already done. Only the partial tiles around it remain, and their elements
  // outside the region must not be touched.
  for (const SurfaceRegion& edge : edgesOf(split)) {
    copyElements(tiler, copy, edge, elementBytes, fragment);
  }
  return kOk;
}

int32_t copyAllFragments(const MacroTiler& tiler, const RegionCopy& copy) {
  // With one fragment the two image layouts coincide, so the faster path with kernels can serve.
  if (tiler.numFragments == 1) {
    return copyFragment(tiler, copy, 0);
  }
  const int32_t status = check(tiler, copy);
  if (status == kOk) {
    copyOneByOne(tiler, copy, 0, tiler.numFragments);
  }
  return status;
}

}  // namespace

int32_t MacroTiler::init(const TilingParameters* parameters) {
  LevelSetup setup;
  RETURN_IF_FAILED(setUpLevel(setup, parameters, isTiledArrayModeAbove3));
  // The same tile that the level was laid out with. It has at least four channels.
  MacroTile tile;
  // Built from the tile mode and element size that set-up settled on, not from those in the
  // parameters, which may differ.
  const MacroTileRequest request = {.tileMode = setup.tileMode,
                                    .gpuMode = parameters->gpuMode,
                                    .bitsPerElement = setup.level.bitsPerElement,
                                    .numFragments = parameters->numFragments,
                                    .isDepthSurface = (parameters->flags & kSurfaceDepth) != 0};
  // Up to here a failure leaves the tiler unchanged. The final check below comes after the fields
  // are written.
  RETURN_IF_FAILED(computeMacroTile(tile, request));

  static_cast<TiledLevel&>(*this) = setup.level;
  microTileMode = setup.entry.microTileMode;
  numFragments = parameters->numFragments;
  arraySlice = parameters->arraySlice;
  thickness = getMicroTileThickness(arrayMode);
  pipeConfig = setup.entry.getPipeConfig(parameters->gpuMode);
  numPipes = tile.numPipes;
  bankWidth = tile.bankWidth;
  bankHeight = tile.bankHeight;
  macroTileAspect = tile.aspect;
  numBanks = tile.numBanks;
  tileSplitBytes = tile.splitBytes;
  macroTileWidth = tile.getWidth();
  macroTileHeight = tile.getHeight();
  // Counting trailing zeros gives the logarithm only for powers of two: 8 pipes give 3.
  log2NumPipes = std::countr_zero(numPipes);
  log2NumBanks = std::countr_zero(numBanks);
  // The whole base swizzle goes to the bank; rotateChannel() masks it to the number of banks.
  bankSwizzle = parameters->baseSwizzle;
  pipeSwizzle = 0;

  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): a tile is never empty.
  const bool isWholeTiles = pitch % macroTileWidth == 0 && paddedHeight % macroTileHeight == 0;
  // locateRow() divides the pitch and padded height by the macro tile and drops any remainder. A
  // pitch of 200 with macro tiles 128 wide would count one per row, and rows would overlap.
  return isWholeTiles ? kOk : kInconsistentTiling;
}

int32_t MacroTiler::computeElementBitOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z,
                                            uint32_t fragment) const {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  const MacroAddressing addressing(*this);
  if (!addressing.fillsPipeInterleave()) {
    return kInconsistentTiling;
  }
  // rotateChannel() ignores z once arraySlice is set, so another slice would get the wrong
  // channel.
  if (z != 0 && arraySlice != 0) {
    return kInvalidArgument;
  }
  *out = addressing.locateBits(x, y, z, fragment);
  return kOk;
}

int32_t MacroTiler::computeElementByteOffset(uint64_t* out, uint32_t x, uint32_t y, uint32_t z,
                                             uint32_t fragment) const {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  // Starts at 0 because it is stored even on failure: *out then becomes 0, whereas the bit query
  // leaves its output alone.
  uint64_t bits = 0;
  const int32_t status = computeElementBitOffset(&bits, x, y, z, fragment);
  *out = bits / 8;
  return status;
}

int32_t MacroTiler::tileRegion(void* dst, const void* src, const SurfaceRegion* region,
                               uint32_t pitch, uint32_t slicePitch) const {
  // `dst` is the surface and `src` the image. The pitches describe the image, which holds all
  // fragments of each element side by side.
  return copyAllFragments(*this, {Direction::kTile, dst, src, region, pitch, slicePitch});
}

int32_t MacroTiler::detileRegion(void* dst, const void* src, const SurfaceRegion* region,
                                 uint32_t pitch, uint32_t slicePitch) const {
  return copyAllFragments(*this, {Direction::kDetile, dst, src, region, pitch, slicePitch});
}

int32_t MacroTiler::tileFragmentRegion(void* dst, const void* src, const SurfaceRegion* region,
                                       uint32_t pitch, uint32_t slicePitch,
                                       uint32_t fragment) const {
  // Here the image holds this one fragment alone, one element after another.
  return copyFragment(*this, {Direction::kTile, dst, src, region, pitch, slicePitch}, fragment);
}

int32_t MacroTiler::detileFragmentRegion(void* dst, const void* src, const SurfaceRegion* region,
                                         uint32_t pitch, uint32_t slicePitch,
                                         uint32_t fragment) const {
  return copyFragment(*this, {Direction::kDetile, dst, src, region, pitch, slicePitch}, fragment);
}

}  // namespace qev::gpu
