#include <algorithm>
#include <bit>

#include "addressing/arithmetic.h"
#include "addressing/descriptor_layout.h"
#include "addressing/element_shape.h"
#include "addressing/square_mip_chains.h"
#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/powers_of_two.h"
#include "qev/gpu/texture.h"

namespace qev::gpu {
namespace {

// The slices that have memory.
uint32_t countPaddedSlices(const Texture& texture) {
  const uint32_t numSlices = texture.getNumSlices();
  return Texture::Pow2Pad::get(texture.words) ? nextPowerOfTwo(numSlices) : numSlices;
}

// The level of one texel, or 0 for a multisampled texture.
uint32_t findSmallestLevel(const Texture& texture) {
  const uint32_t largest = std::max({texture.getWidth(), texture.getHeight(), texture.getDepth()});
  return texture.isMultisampled() ? 0 : std::bit_width(largest) - 1;
}

SurfaceFlags getSurfaceFlags(const Texture& texture) {
  const DataFormat format = texture.getDataFormat();
  const bool isVolume = texture.getType() == TextureType::k3d;
  SurfaceFlags flags = getCompatibilityFlag(toGpuMode(texture.getUseAltTileMode()));
  if (!isVolume &&
      hasMicroTileMode(texture.getTileMode(), MicroTileMode::ADDR_SURF_DEPTH_MICRO_TILING)) {
    flags |= format.getZFormat() != ZFormat::kInvalid ? kSurfaceDepth : 0;
    flags |= format.getStencilFormat() != StencilFormat::kInvalid ? kSurfaceStencil : 0;
  }
  flags |= isVolume ? kSurfaceVolume : 0;
  flags |= texture.getType() == TextureType::kCube ? kSurfaceCube : 0;
  flags |= Texture::Pow2Pad::get(texture.words) ? kSurfacePow2Pad : 0;
  return flags;
}

TilingParameters describeLevel(const Texture& texture, uint32_t mipLevel) {
  TilingParameters parameters = {.tileMode = texture.getTileMode(),
                                 .gpuMode = toGpuMode(texture.getUseAltTileMode()),
                                 .width = shrinkToLevel(texture.getWidth(), mipLevel),
                                 .height = shrinkToLevel(texture.getHeight(), mipLevel),
                                 .depth = shrinkToLevel(texture.getDepth(), mipLevel),
                                 .numFragments = 1u << texture.getLog2Fragments(),
                                 .basePitch = texture.getPitch(),
                                 .mipLevel = mipLevel,
                                 .flags = getSurfaceFlags(texture),
                                 .baseSwizzle = texture.getBaseAddressSwizzle()};
  setElementFormat(parameters, texture.getDataFormat());
  return parameters;
}

// computeSurfaceSizeAlign() or computeLinearSizeAlign().
using LevelSizer = int32_t (*)(uint64_t* size, uint32_t* align, const TilingParameters* parameters);

// The levels that a walk has passed.
struct MipWalk {
  uint64_t sliceBytes = 0;  // of all of them in one slice
  uint64_t lastLevelBytes = 0;
  uint32_t align = 1;
  int32_t status = kOk;  // of the level that ended the walk
};

MipWalk walkMipChain(const Texture& texture, uint32_t lastLevel, LevelSizer sizeLevel) {
  MipWalk walk;
  lastLevel = std::min(lastLevel, findSmallestLevel(texture));
  for (uint32_t level = 0; level <= lastLevel; ++level) {
    const TilingParameters parameters = describeLevel(texture, level);
    uint32_t levelAlign = 1;
    walk.status = sizeLevel(&walk.lastLevelBytes, &levelAlign, &parameters);
    if (walk.status != kOk) {
      break;
    }
    walk.sliceBytes += walk.lastLevelBytes;
    walk.align = std::max(walk.align, levelAlign);
  }
  return walk;
}

MipWalk walkTiledMipChain(const Texture& texture, uint32_t lastLevel) {
  const SquareMipChain* chain = findSquareMipChain(texture);
  if (chain == nullptr) {
    return walkMipChain(texture, lastLevel, computeSurfaceSizeAlign);
  }
  const auto [offset, size] = chain->levels[std::min(lastLevel, findSmallestLevel(texture))];
  return {.sliceBytes = (uint64_t{offset} + size) * SquareMipChain::kUnitBytes,
          .lastLevelBytes = uint64_t{size} * SquareMipChain::kUnitBytes,
          .align = SquareMipChain::kUnitBytes};
}

}  // namespace

int32_t computeTextureTilingParameters(TilingParameters* out, const Texture* texture,
                                       uint32_t mipLevel, uint32_t arraySlice) {
  if (out == nullptr || texture == nullptr || mipLevel > texture->getLastMipLevel() ||
      arraySlice >= countPaddedSlices(*texture)) {
    return kInvalidArgument;
  }
  *out = describeLevel(*texture, mipLevel);
  out->arraySlice = arraySlice;
  return settleTileMode(*out);
}

int32_t Texture::getSizeAlign(uint64_t* size, uint32_t* align, const Texture* texture) {
  if (size == nullptr || align == nullptr || texture == nullptr) {
    return kInvalidArgument;
  }
  const MipWalk walk = walkTiledMipChain(*texture, texture->getLastMipLevel());
  *size = walk.sliceBytes * countPaddedSlices(*texture);
  *align = walk.align;
  return walk.status;
}

PackedSizeAlign Texture::getSizeAlignPacked() const {
  uint64_t size = 0;
  uint32_t align = 0;
  return getSizeAlign(&size, &align, this) == kOk ? packSizeAlign(size, align) : 0;
}

int32_t Texture::getLinearSizeAlign(uint64_t* size, uint32_t* align, const Texture* texture) {
  if (size == nullptr || align == nullptr || texture == nullptr) {
    return kInvalidArgument;
  }
  const MipWalk walk = walkMipChain(*texture, texture->getLastMipLevel(), computeLinearSizeAlign);
  *size = walk.sliceBytes * texture->getNumSlices();
  *align = walk.align;
  return walk.status;
}

int32_t Texture::getSurfaceOffsetSize(uint64_t* offset, uint64_t* size, const Texture* texture,
                                      uint32_t mipLevel, uint32_t arraySlice) {
  if (texture == nullptr || arraySlice >= countPaddedSlices(*texture)) {
    return kInvalidArgument;
  }
  const MipWalk walk = walkTiledMipChain(*texture, mipLevel);
  if (walk.status == kOk) {
    const uint64_t levelStart =
        (walk.sliceBytes - walk.lastLevelBytes) * countPaddedSlices(*texture);
    storeIfWanted(offset, levelStart + arraySlice * walk.lastLevelBytes);
    storeIfWanted(size, walk.lastLevelBytes);
  }
  return walk.status;
}

}  // namespace qev::gpu
