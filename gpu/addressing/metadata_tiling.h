// How metadata is arranged, for the code that sizes it and the code that addresses it.

#pragma once

#include <cstdint>

#include "qev/gpu/configuration.h"
#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/render_target.h"

namespace qev::gpu {

inline constexpr uint32_t kBasePipes = 8;
inline constexpr uint32_t kEnhancedPipes = 16;

// A plane with one element for each tile of 8 x 8 pixels.
struct MetadataPlane {
  constexpr uint32_t getElementsPerCacheLine() const { return cacheLineBits / elementBits; }

  uint32_t elementBits;
  uint32_t cacheLineBits;
};

inline constexpr MetadataPlane kCmask = {.elementBits = 4, .cacheLineBits = 1024};
inline constexpr MetadataPlane kHtile = {.elementBits = 32, .cacheLineBits = 16384};

// In tiles.
struct MetadataMacroTile {
  uint32_t width;
  uint32_t height;
};

// A macro tile holds one cache line for each pipe, and is square or twice as wide as it is high.
constexpr MetadataMacroTile computeMetadataMacroTile(const MetadataPlane& plane,
                                                     uint32_t numPipes) {
  MetadataMacroTile tile = {.width = plane.getElementsPerCacheLine(), .height = numPipes};
  while (tile.width % 2 == 0 && tile.width > 2 * tile.height) {
    tile.width /= 2;
    tile.height *= 2;
  }
  return tile;
}

// The two GPU modes read this from different fields.
inline bool hasLinearCmask(const RenderTarget& target) {
  constexpr uint32_t kLinearAddressType = 1;
  return getGpuMode() == GpuMode::kEnhanced
             ? RenderTarget::CmaskAddressType::get(target.words) == kLinearAddressType
             : RenderTarget::CmaskIsLinear::get(target.words);
}

inline DataFormat getFmaskFormat(const RenderTarget& target) {
  return DataFormat::fromFmaskParameters(RenderTarget::Log2Samples::get(target.words),
                                         RenderTarget::Log2Fragments::get(target.words));
}

// A texture can read DCC keys only if each block of 64 bytes is compressed by itself.
inline bool hasTextureCompatibleDcc(const RenderTarget& target) {
  return RenderTarget::DccIndependentBlocks::get(target.words) &&
         RenderTarget::DccMaxCompressedBlock::get(target.words) == 0;
}

inline bool hasTextureCompatibleHtile(const DepthRenderTarget& target) {
  return target.getUseAltTileMode() && DepthRenderTarget::HtileTextureCompatible::get(target.words);
}

}  // namespace qev::gpu
