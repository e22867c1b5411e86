// What the builders of textures and of both kinds of target share.

#pragma once

#include <cstdint>

#include "addressing/tile_tables.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/texture.h"

namespace qev::gpu {

inline constexpr int32_t kInvalidSpec = RESOURCE_DESCRIPTOR_ERROR_INVALID_SPEC;
inline constexpr uint32_t kCubeFaces = 6;

// Fields store such a count less one, so it cannot be 0.
constexpr bool isCountUpTo(uint64_t count, uint32_t max) { return count >= 1 && count <= max; }

constexpr bool isValidExtent(uint32_t width, uint32_t height, uint32_t pitch) {
  return isCountUpTo(width, kMaxSurfaceDimension) && isCountUpTo(height, kMaxSurfaceDimension) &&
         pitch <= kMaxSurfaceDimension;
}

template <typename TargetSpec>
constexpr bool fitsTargetFields(const TargetSpec& spec) {
  return isValidExtent(spec.width, spec.height, spec.pitch) &&
         isCountUpTo(spec.numSlices, kMaxTargetSlices);
}

// An enhanced GPU cannot use metadata with the base tiling fields.
inline bool canHaveMetadata(GpuMode laidOutFor) {
  return getGpuMode() != GpuMode::kEnhanced || laidOutFor != GpuMode::kBase;
}

// The size registers of a target count whole tiles, less one.
constexpr uint32_t toTileMax(uint32_t pixels) { return pixels / kMicroTileSide - 1; }

constexpr uint32_t toSliceTileMax(uint32_t pitch, uint32_t height) {
  return static_cast<uint32_t>(uint64_t{pitch} * height / kMicroTileElements - 1);
}

// The pixels that a target renders into.
struct TargetExtent {
  uint32_t width;
  uint32_t height;
  uint32_t pitch;
  uint32_t paddedHeight;
  uint32_t firstSlice;
  uint32_t lastSlice;
};

template <typename Target>
void storeExtent(Target& target, const TargetExtent& extent) {
  Target::Width::set(target.words, extent.width);
  Target::Height::set(target.words, extent.height);
  Target::PitchTileMax::set(target.words, toTileMax(extent.pitch));
  Target::SliceTileMax::set(target.words, toSliceTileMax(extent.pitch, extent.paddedHeight));
  Target::FirstSlice::set(target.words, extent.firstSlice);
  Target::LastSlice::set(target.words, extent.lastSlice);
}

// One mip level of a texture, as a target sees it.
struct TextureLevel {
  TargetExtent extent;
  TileMode tileMode;  // the one that the level really uses
  uint32_t address256;
  uint8_t swizzle;
};

// Returns a status of computeSurfaceInfo(). A level that is not padded to whole tiles is an invalid
// argument.
int32_t findTextureLevel(TextureLevel& level, const Texture& texture, uint32_t mipLevel);

// What every texture has. The counts are those of level 0.
struct TextureShape {
  TextureType type;
  DataFormat format;
  TileMode tileMode;
  bool useAltTileMode;
  uint32_t width;
  uint32_t height;
  uint32_t pitch;
  uint32_t depth;  // or the slices, or the cubes
  uint32_t firstSlice = 0;
  uint32_t lastSlice;
  uint32_t lastLevel = 0;  // or log2 of the fragment count
};

// A descriptor of that shape, without an address.
Texture makeTexture(const TextureShape& shape);

}  // namespace qev::gpu
