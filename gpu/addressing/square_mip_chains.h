// The most common texture is square, a power of two wide and in TileMode::kThin1d. The layouts of
// all such textures are worked out while compiling, so their size queries are one look-up.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/texture.h"

namespace qev::gpu {

struct SquareMipChain {
  static constexpr uint32_t kMaxLevels = 15;
  static constexpr uint32_t kUnitBytes = 256;  // also the base alignment

  // Within one slice, in units.
  struct Level {
    uint32_t offset;
    uint32_t size;
  };

  uint16_t pitch;  // the natural one, in texels
  std::array<Level, kMaxLevels> levels;
};

// Null for any other texture, and for one whose last level lies beyond the chain.
const SquareMipChain* findSquareMipChain(const Texture& texture);

}  // namespace qev::gpu
