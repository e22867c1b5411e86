// The bits of an address word that hold the swizzle of a macro-tiled surface, not its address.

#pragma once

#include <cstdint>

#include "addressing/tile_tables.h"
#include "qev/gpu/data_format.h"

namespace qev::gpu {

class SwizzleMask {
 public:
  // No bits: the whole word is the address.
  SwizzleMask() = default;

  // One bit for each bank bit of the surface's macro tile; none if it has no valid macro tile.
  static SwizzleMask ofBanks(TileMode tileMode, DataFormat format, uint32_t log2Fragments,
                             bool useAltTileMode) {
    const auto codes = findMacroTileCodes(toGpuMode(useAltTileMode), tileMode,
                                          format.getBitsPerElement(), 1u << log2Fragments);
    SwizzleMask result;
    if (codes) {
      const uint32_t bankMask = (2u << codes->numBanks) - 1;
      result.keptBits_ = bankMask << (useAltTileMode ? kAltShift : kBaseShift);
      result.settableBits_ = useAltTileMode ? result.keptBits_ : 0;
    }
    return result;
  }

  // The same, except that the rotated tile modes have none.
  static SwizzleMask ofSurface(TileMode tileMode, DataFormat format, uint32_t log2Fragments,
                               bool useAltTileMode) {
    return isMacroTiledTileMode(tileMode) ? ofBanks(tileMode, format, log2Fragments, useAltTileMode)
                                          : SwizzleMask();
  }

  // `Field` is the address word of the descriptor.
  template <typename Field>
  uint32_t getAddress(const auto& words) const {
    return Field::get(words) & ~keptBits_;
  }

  template <typename Field>
  void setAddress(auto& words, uint32_t address256) const {
    replaceBits<Field>(words, ~keptBits_, address256);
  }

  template <typename Field>
  uint8_t getSwizzle(const auto& words) const {
    return static_cast<uint8_t>((Field::get(words) & settableBits_) >> kAltShift);
  }

  template <typename Field>
  void setSwizzle(auto& words, uint8_t swizzle) const {
    replaceBits<Field>(words, settableBits_, uint32_t{swizzle} << kAltShift);
  }

 private:
  // The bank bits lie above those that pick one of 8 or 16 pipes.
  static constexpr unsigned kBaseShift = 3;
  static constexpr unsigned kAltShift = 4;

  template <typename Field>
  static void replaceBits(auto& words, uint32_t mask, uint32_t bits) {
    Field::set(words, (Field::get(words) & ~mask) | (bits & mask));
  }

  uint32_t keptBits_ = 0;
  uint32_t settableBits_ = 0;  // only the alternate tiling fields let the caller choose a swizzle
};

}  // namespace qev::gpu
