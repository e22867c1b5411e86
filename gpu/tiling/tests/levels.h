// Levels and buffers for the tests of the tilers.

#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "both_modes.h"
#include "qev/gpu/surface_tiling.h"
#include "surfaces.h"

namespace qev::gpu::test {

using enum TileMode;
using Bytes = std::vector<uint8_t>;

// Fills buffers before a copy, so a byte written outside the copied part shows up unless it
// happens to be this value.
inline constexpr uint8_t kUntouched = 0xEE;

// Laid out for the GPU mode of this run.
inline TilingParameters level(TileMode tileMode, uint32_t bitsPerElement, uint32_t width,
                              uint32_t height, uint32_t depth = 1, uint32_t numFragments = 1) {
  // A depth above 1 needs the volume flag; without it a level of two slices is refused. The
  // remaining fields, such as the mip level and the swizzle, keep their defaults for the tests to
  // set.
  return {.tileMode = tileMode,
          .gpuMode = runsInEnhancedMode() ? kEnhanced : kBase,
          .width = width,
          .height = height,
          .depth = depth,
          .numFragments = numFragments,
          .flags = depth > 1 ? kSurfaceVolume : 0,
          .bitsPerElement = bitsPerElement};
}

// The bits stay those of one texel; a tiler's init multiplies them, so 4 bits become a 64-bit
// element for 4 x 4 texels.
inline TilingParameters compressed(TilingParameters parameters) {
  parameters.isBlockCompressed = 1;
  return parameters;
}

inline SurfaceInfo layOut(const TilingParameters& parameters) {
  SurfaceInfo info{};
  EXPECT_EQ(computeSurfaceInfo(&info, &parameters), 0);
  return info;
}

inline std::string describe(const TilingParameters& parameters) {
  return "tile mode " + std::to_string(static_cast<uint32_t>(parameters.tileMode)) + ", " +
         std::to_string(parameters.bitsPerElement) + " bits, " +
         std::to_string(parameters.numFragments) + " fragments";
}

inline Bytes noise(size_t size, uint64_t seed = 1) {
  std::mt19937_64 random(seed);
  // One word more than the whole ones covers the tail: 13 bytes need two words.
  std::vector<uint64_t> words(size / sizeof(uint64_t) + 1);
  for (uint64_t& word : words) {
    word = random();
  }
  Bytes bytes(size);
  std::memcpy(bytes.data(), words.data(), size);
  return bytes;
}

// Calls `use` with a function of (x, y, z, fragment) that gives byte offsets in the level.
template <typename Use>
void withOffsets(const TilingParameters& parameters, Use use) {
  const auto offsetsOf = [](const auto& tiler) {
    return [&tiler](uint32_t x, uint32_t y, uint32_t z, [[maybe_unused]] uint32_t fragment) {
      // Stays as it is when the call fails before writing, and is then too large for a place in a
      // level.
      uint64_t offset = UINT64_MAX;
      // Only a tiler with fragments has this member and takes the extra argument.
      if constexpr (requires { tiler.numFragments; }) {
        tiler.computeElementByteOffset(&offset, x, y, z, fragment);
      } else {
        tiler.computeElementByteOffset(&offset, x, y, z);
      }
      return offset;
    };
  };
  // The function given to `use` refers to a tiler local to this call, so it must not be kept
  // afterwards.
  if (MacroTiler macro; macro.init(&parameters) == 0) {
    use(offsetsOf(macro));
  } else if (MicroTiler micro; micro.init(&parameters) == 0) {
    use(offsetsOf(micro));
  } else {
    LinearTiler linear;
    ASSERT_EQ(linear.init(&parameters), 0);
    use(offsetsOf(linear));
  }
}

template <typename Visit>
void forEachElement(const SurfaceRegion& region, Visit visit) {
  for (uint32_t z = region.front; z < region.back; ++z) {
    for (uint32_t y = region.top; y < region.bottom; ++y) {
      for (uint32_t x = region.left; x < region.right; ++x) {
        visit(x, y, z);
      }
    }
  }
}

}  // namespace qev::gpu::test
