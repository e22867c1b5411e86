/*
 * Moves single micro tiles between a linear image and a tiled surface with SSE2. A KernelPlan,
 * computed at compile time, says where each vector lies on both sides and which unpacks lead from
 * one order to the other. moveMicroTile loads a group of vectors, lets reorder shuffle them and
 * stores them. Detiling uses the same plan with source and destination swapped and the steps
 * undone in reverse. Each mode, element size and direction has its own instance, which the two
 * select functions look up in kKernels.
 */
#include "tiling/kernels.h"

#include <emmintrin.h>

#include <cstddef>

#include "tiling/element_order.h"
#include "tiling/kernel_plan.h"

namespace qev::gpu {
namespace {

using enum Direction;
using Vector = __m128i;

// Granules of one byte need no case: every order starts with kX0, as a loaded vector does, so the
// first step that can differ works on at least 2 bytes.
template <uint32_t kGranuleBytes>
void interleave(Vector& first, Vector& second) {
  // Both results need the old first vector, which the next assignment overwrites.
  const Vector original = first;
  if constexpr (kGranuleBytes == 2) {
    first = _mm_unpacklo_epi16(original, second);
    second = _mm_unpackhi_epi16(original, second);
  } else if constexpr (kGranuleBytes == 4) {
    first = _mm_unpacklo_epi32(original, second);
    second = _mm_unpackhi_epi32(original, second);
  } else {
    static_assert(kGranuleBytes == 8);
    first = _mm_unpacklo_epi64(original, second);
    second = _mm_unpackhi_epi64(original, second);
  }
}

// Interleaving rotates the bits of a granule's number by one, so going on round undoes it.
template <uint32_t kGranuleBytes>
void deinterleave(Vector& first, Vector& second) {
  // The loop variable only counts rounds; the granule stays the same. With 4-byte granules a pair
  // holds 8 of them, numbered in 3 bits, so after one interleave two more rounds restore the
  // order. Granules of 2 bytes take three rounds, those of 8 bytes one.
  for (uint32_t bytes = kGranuleBytes; bytes < kVectorBytes; bytes *= 2) {
    interleave<kGranuleBytes>(first, second);
  }
}

// Runs the steps of a plan from `kStep` on; to detile, backwards.
template <const KernelPlan& kPlan, Direction kDirection, uint32_t kStep = 0>
void reorder(Vector* group) {
  if constexpr (kStep < kPlan.numSteps) {
    // The last unpack has to be undone first, so a plan of two steps runs 0, 1 to tile and 1, 0 to
    // detile.
    constexpr uint32_t kCurrent = kDirection == kTile ? kStep : kPlan.numSteps - 1 - kStep;
    constexpr uint32_t kGranuleBytes = kPlan.steps[kCurrent].granuleBytes;
    constexpr uint32_t kPairBit = 1u << kCurrent;
    constexpr auto shuffle =
        kDirection == kTile ? interleave<kGranuleBytes> : deinterleave<kGranuleBytes>;
    for (uint32_t member = 0; member < kPlan.getGroupSize(); ++member) {
      // Visits each pair once, from its lower member. In a group of four, step 0 pairs 0 with 1
      // and 2 with 3; step 1 pairs 0 with 2 and 1 with 3.
      if ((member & kPairBit) == 0) {
        shuffle(group[member], group[member | kPairBit]);
      }
    }
    reorder<kPlan, kDirection, kStep + 1>(group);
  }
}

// Unaligned access, so neither the image nor the tile has to start on a 16-byte boundary.
Vector load(const void* buffer, size_t offset) {
  return _mm_loadu_si128(
      reinterpret_cast<const __m128i_u*>(static_cast<const std::byte*>(buffer) + offset));
}

void store(void* buffer, size_t offset, Vector vector) {
  _mm_storeu_si128(reinterpret_cast<__m128i_u*>(static_cast<std::byte*>(buffer) + offset), vector);
}

// The vectors of one micro tile in a linear image.
template <uint32_t kElementBytes>
struct ImageVectors {
  // True for one-byte elements alone: their row of 8 bytes is half a vector, while two-byte
  // elements already fill all 16.
  static constexpr bool kSpanTwoRows = kElementBytes * kMicroTileSide < kVectorBytes;

  // Pitches count elements, and the sum is scaled to bytes at the end. For 4-byte elements and a
  // pitch of 1920, column 4 of row 1 is at (4 + 1920) * 4 = 7696.
  size_t offsetOf(TilePlace place) const {
    return (columnOf(place) + rowOf(place) * pitch + sliceOf(place) * slicePitch) * kElementBytes;
  }

  // When spanning two rows, the low half comes from the row of `place` and the high half from four
  // rows below. Planned places have kY2 clear, so adding that bit reaches the other row. Loading 8
  // bytes at a time keeps within the tile's columns.
  Vector read(const void* image, TilePlace place) const {
    if constexpr (kSpanTwoRows) {
      const auto* bytes = static_cast<const std::byte*>(image);
      return _mm_unpacklo_epi64(_mm_loadu_si64(bytes + offsetOf(place)),
                                _mm_loadu_si64(bytes + offsetOf(place | kLoadedBits.back())));
    } else {
      return load(image, offsetOf(place));
    }
  }

  void write(void* image, TilePlace place, Vector vector) const {
    if constexpr (kSpanTwoRows) {
      auto* bytes = static_cast<std::byte*>(image);
      _mm_storeu_si64(bytes + offsetOf(place), vector);
      // The 8-byte store writes the low half only, so the high half is first moved down.
      _mm_storeu_si64(bytes + offsetOf(place | kLoadedBits.back()),
                      _mm_unpackhi_epi64(vector, vector));
    } else {
      store(image, offsetOf(place), vector);
    }
  }

  size_t pitch;
  size_t slicePitch;
};

// A plan needs static storage because reorder takes it by reference as a template argument. A mode
// and size without a bit order does not compile, as the plan dereferences an empty optional.
template <MicroTileMode kMode, uint32_t kElementBytes>
constexpr KernelPlan kKernelPlan(kMode, kElementBytes);

// Unrolled, the plan folds away and leaves only loads, unpacks and stores.
template <MicroTileMode kMode, uint32_t kElementBits, Direction kDirection>
[[gnu::flatten]] void moveMicroTile(void* dst, const void* src, uint32_t pitch,
                                    uint32_t slicePitch) {
  constexpr uint32_t kElementBytes = kElementBits / 8;
  constexpr uint32_t kGroupSize = kKernelPlan<kMode, kElementBytes>.getGroupSize();
  const KernelPlan& plan = kKernelPlan<kMode, kElementBytes>;
  const ImageVectors<kElementBytes> image = {.pitch = pitch, .slicePitch = slicePitch};

#pragma GCC unroll 64
  // A whole group is loaded before any of it is stored, since each result mixes several inputs.
  // Thin tiling of 32-bit elements has 16 vectors in groups of two, so 8 rounds.
  for (uint32_t first = 0; first < plan.numMoves; first += kGroupSize) {
    Vector group[kGroupSize];
    for (uint32_t member = 0; member < kGroupSize; ++member) {
      const auto [place, tileOffset] = plan.moves[first + member];
      group[member] = kDirection == kTile ? image.read(src, place) : load(src, tileOffset);
    }
    reorder<kKernelPlan<kMode, kElementBytes>, kDirection>(group);
    for (uint32_t member = 0; member < kGroupSize; ++member) {
      // The same move serves both ends: `place` is the vector's position in image order and
      // `tileOffset` its position in tile order, under the same member number.
      const auto [place, tileOffset] = plan.moves[first + member];
      if constexpr (kDirection == kTile) {
        store(dst, tileOffset, group[member]);
      } else {
        image.write(dst, place, group[member]);
      }
    }
  }
}

constexpr MicroTileKernel tileKernelDisplay8 = moveMicroTile<kDisplayTiling, 8, kTile>;
constexpr MicroTileKernel tileKernelDisplay16 = moveMicroTile<kDisplayTiling, 16, kTile>;
constexpr MicroTileKernel tileKernelDisplay32 = moveMicroTile<kDisplayTiling, 32, kTile>;
constexpr MicroTileKernel tileKernelDisplay64 = moveMicroTile<kDisplayTiling, 64, kTile>;
constexpr MicroTileKernel tileKernelThin8 = moveMicroTile<kThinTiling, 8, kTile>;
constexpr MicroTileKernel tileKernelThin16 = moveMicroTile<kThinTiling, 16, kTile>;
constexpr MicroTileKernel tileKernelThin32 = moveMicroTile<kThinTiling, 32, kTile>;
constexpr MicroTileKernel tileKernelThin64 = moveMicroTile<kThinTiling, 64, kTile>;
constexpr MicroTileKernel tileKernelThin128 = moveMicroTile<kThinTiling, 128, kTile>;
// Thick kernels move four slices at once, 256 elements, and step between them by slicePitch.
constexpr MicroTileKernel tileKernelThick8 = moveMicroTile<kThickTiling, 8, kTile>;
constexpr MicroTileKernel tileKernelThick16 = moveMicroTile<kThickTiling, 16, kTile>;
constexpr MicroTileKernel tileKernelThick32 = moveMicroTile<kThickTiling, 32, kTile>;
constexpr MicroTileKernel tileKernelThick64 = moveMicroTile<kThickTiling, 64, kTile>;
constexpr MicroTileKernel tileKernelThick128 = moveMicroTile<kThickTiling, 128, kTile>;

constexpr MicroTileKernel detileKernelDisplay8 = moveMicroTile<kDisplayTiling, 8, kDetile>;
constexpr MicroTileKernel detileKernelDisplay16 = moveMicroTile<kDisplayTiling, 16, kDetile>;
constexpr MicroTileKernel detileKernelDisplay32 = moveMicroTile<kDisplayTiling, 32, kDetile>;
constexpr MicroTileKernel detileKernelDisplay64 = moveMicroTile<kDisplayTiling, 64, kDetile>;
constexpr MicroTileKernel detileKernelThin8 = moveMicroTile<kThinTiling, 8, kDetile>;
constexpr MicroTileKernel detileKernelThin16 = moveMicroTile<kThinTiling, 16, kDetile>;
constexpr MicroTileKernel detileKernelThin32 = moveMicroTile<kThinTiling, 32, kDetile>;
constexpr MicroTileKernel detileKernelThin64 = moveMicroTile<kThinTiling, 64, kDetile>;
constexpr MicroTileKernel detileKernelThin128 = moveMicroTile<kThinTiling, 128, kDetile>;
constexpr MicroTileKernel detileKernelThick8 = moveMicroTile<kThickTiling, 8, kDetile>;
constexpr MicroTileKernel detileKernelThick16 = moveMicroTile<kThickTiling, 16, kDetile>;
constexpr MicroTileKernel detileKernelThick32 = moveMicroTile<kThickTiling, 32, kDetile>;
constexpr MicroTileKernel detileKernelThick64 = moveMicroTile<kThickTiling, 64, kDetile>;
constexpr MicroTileKernel detileKernelThick128 = moveMicroTile<kThickTiling, 128, kDetile>;

struct KernelPair {
  MicroTileMode microTileMode;
  uint32_t bitsPerElement;
  MicroTileKernel tile;
  MicroTileKernel detile;
};

// Depth tiling needs no rows, because findKernels looks it up as thin tiling.
constexpr KernelPair kKernels[] = {
    {kDisplayTiling, 8, tileKernelDisplay8, detileKernelDisplay8},
    {kDisplayTiling, 16, tileKernelDisplay16, detileKernelDisplay16},
    {kDisplayTiling, 32, tileKernelDisplay32, detileKernelDisplay32},
    {kDisplayTiling, 64, tileKernelDisplay64, detileKernelDisplay64},
    {kThinTiling, 8, tileKernelThin8, detileKernelThin8},
    {kThinTiling, 16, tileKernelThin16, detileKernelThin16},
    {kThinTiling, 32, tileKernelThin32, detileKernelThin32},
    {kThinTiling, 64, tileKernelThin64, detileKernelThin64},
    {kThinTiling, 128, tileKernelThin128, detileKernelThin128},
    {kThickTiling, 8, tileKernelThick8, detileKernelThick8},
    {kThickTiling, 16, tileKernelThick16, detileKernelThick16},
    {kThickTiling, 32, tileKernelThick32, detileKernelThick32},
    {kThickTiling, 64, tileKernelThick64, detileKernelThick64},
    {kThickTiling, 128, tileKernelThick128, detileKernelThick128},
};

KernelPair findKernels(MicroTileMode microTileMode, uint32_t bitsPerElement) {
  for (const KernelPair& pair : kKernels) {
    if (pair.microTileMode == getOrderingMode(microTileMode) &&
        pair.bitsPerElement == bitsPerElement) {
      return pair;
    }
  }
  // Both kernels are null here, as for display tiling of 128 bits, which has no row.
  return {};
}

}  // namespace

// The result can be null, so it has to be tested before it is called.
MicroTileKernel selectTileKernel(MicroTileMode microTileMode, uint32_t bitsPerElement) {
  return findKernels(microTileMode, bitsPerElement).tile;
}

// Null in the same cases as selectTileKernel, since both read one row of the table.
MicroTileKernel selectDetileKernel(MicroTileMode microTileMode, uint32_t bitsPerElement) {
  return findKernels(microTileMode, bitsPerElement).detile;
}

}  // namespace qev::gpu
