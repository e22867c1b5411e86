#include "qev/gpu/texture.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "addressing/descriptor_layout.h"
#include "addressing/element_shape.h"
#include "resources/memory_type.h"
#include "resources/surface_builders.h"
#include "resources/swizzle_mask.h"

namespace qev::gpu {
namespace {

using enum TextureType;

uint64_t countSlices(const TextureSpec& spec) {
  return uint64_t{spec.numSlices} * (spec.type == kCube ? kCubeFaces : 1);
}

bool fitsFields(const TextureSpec& spec) {
  const uint32_t maxMips = std::bit_width(std::max({spec.width, spec.height, spec.depth}));
  return isValidExtent(spec.width, spec.height, spec.pitch) &&
         isCountUpTo(spec.depth, Texture::DepthMinusOne::kMax + 1) &&
         isCountUpTo(countSlices(spec), Texture::LastArray::kMax + 1) &&
         isCountUpTo(spec.numMips, maxMips) && spec.log2Fragments <= kMaxLog2Samples;
}

bool isTextureFormat(DataFormat format) {
  const bool floatOnly = format.getSurfaceFormat() == SurfaceFormat::k10_11_11 ||
                         format.getSurfaceFormat() == SurfaceFormat::k11_11_10;
  return !floatOnly || format.getChannelType() == ChannelType::kFloat;
}

// Empty when the spec's family cannot have its dimensions.
std::optional<TextureType> chooseType(const TextureSpec& spec) {
  const bool isArray = spec.numSlices > 1;
  const bool isMultisampled = spec.log2Fragments > 0;
  const bool isPlain = spec.depth == 1 && !isMultisampled;
  const auto when = [](bool allowed, TextureType type) {
    return allowed ? std::optional(type) : std::nullopt;
  };
  switch (spec.type) {
    case k1d:
    case k1dArray:
      return when(isPlain && spec.height == 1, isArray ? k1dArray : k1d);
    case k2d:
    case k2dArray:
      return when(isPlain, isArray ? k2dArray : k2d);
    case k3d:
      return when(!isArray && !isMultisampled, k3d);
    case kCube:
      return when(isPlain && spec.width == spec.height, kCube);
    case k2dMsaa:
    case k2dMsaaArray:
      return when(spec.depth == 1 && isMultisampled && spec.numMips == 1,
                  isArray ? k2dMsaaArray : k2dMsaa);
  }
  return std::nullopt;
}

int32_t layOutFirstLevel(SurfaceInfo& info, const TextureSpec& spec) {
  TilingParameters parameters = {.tileMode = spec.tileMode,
                                 .gpuMode = spec.minGpuMode,
                                 .width = spec.width,
                                 .height = spec.height,
                                 .depth = spec.depth,
                                 .numFragments = 1u << spec.log2Fragments,
                                 .basePitch = spec.pitch,
                                 .flags = getCompatibilityFlag(spec.minGpuMode)};
  parameters.flags |= spec.numMips > 1 ? kSurfacePow2Pad : 0;
  parameters.flags |= spec.type == kCube ? kSurfaceCube : 0;
  parameters.flags |= spec.type == k3d ? kSurfaceVolume : 0;
  setElementFormat(parameters, spec.format);
  return computeSurfaceInfo(&info, &parameters);
}

PackedSizeAlign initAndMeasure(Texture& texture, const TextureSpec& spec) {
  return texture.init(&spec) == kOk ? texture.getSizeAlignPacked() : 0;
}

SwizzleMask getSwizzleMask(const Texture& texture) {
  return SwizzleMask::ofSurface(texture.getTileMode(), texture.getDataFormat(),
                                texture.getLog2Fragments(), texture.getUseAltTileMode());
}

}  // namespace

int32_t Texture::init(const TextureSpec* spec) {
  if (spec == nullptr || !fitsFields(*spec) || !isTextureFormat(spec->format)) {
    return kInvalidSpec;
  }
  words = {};
  const std::optional<TextureType> type = chooseType(*spec);
  SurfaceInfo info{};
  if (!type || layOutFirstLevel(info, *spec) != kOk) {
    return kInvalidSpec;
  }
  *this = makeTexture({.type = *type,
                       .format = spec->format,
                       .tileMode = info.tileMode,
                       .useAltTileMode = spec->minGpuMode == GpuMode::kEnhanced,
                       .width = spec->width,
                       .height = spec->height,
                       .pitch = info.pitch,
                       .depth = *type == k3d ? spec->depth : spec->numSlices,
                       .lastSlice = static_cast<uint32_t>(countSlices(*spec) - 1)});
  Pow2Pad::set(words, spec->numMips > 1);
  setMipLevelRange(0, spec->numMips - 1);
  setLog2Fragments(static_cast<int32_t>(spec->log2Fragments));

  // The later levels must have a layout too.
  return getSizeAlignPacked() != 0 ? kOk : kInvalidSpec;
}

PackedSizeAlign Texture::initAs2dArray(uint32_t width, uint32_t height, uint32_t numSlices,
                                       uint32_t numMips, DataFormat format, TileMode tileMode,
                                       uint32_t log2Fragments, bool cubemap) {
  return initAs2dArrayWithPitch(width, height, numSlices, /*pitch*/ 0, numMips, format, tileMode,
                                log2Fragments, cubemap);
}

PackedSizeAlign Texture::initAs2dArrayWithPitch(uint32_t width, uint32_t height, uint32_t numSlices,
                                                uint32_t pitch, uint32_t numMips, DataFormat format,
                                                TileMode tileMode, uint32_t log2Fragments,
                                                bool cubemap) {
  const TextureType flatType = log2Fragments != 0 ? k2dMsaaArray : k2dArray;
  return initAndMeasure(*this, {.type = cubemap ? kCube : flatType,
                                .width = width,
                                .height = height,
                                .pitch = pitch,
                                .numMips = numMips,
                                .numSlices = numSlices,
                                .format = format,
                                .tileMode = tileMode,
                                .log2Fragments = log2Fragments});
}

PackedSizeAlign Texture::initAs3d(uint32_t width, uint32_t height, uint32_t depth, uint32_t numMips,
                                  DataFormat format, TileMode tileMode) {
  return initAndMeasure(*this, {.type = k3d,
                                .width = width,
                                .height = height,
                                .depth = depth,
                                .numMips = numMips,
                                .format = format,
                                .tileMode = tileMode});
}

uint32_t Texture::getDepth() const { return getType() == k3d ? DepthMinusOne::get(words) + 1 : 1; }

uint32_t Texture::getNumSlices() const {
  if (getType() == k3d) {
    return 1;
  }
  return (DepthMinusOne::get(words) + 1) * (getType() == kCube ? kCubeFaces : 1);
}

void Texture::setMipLevelRange(uint32_t baseLevel, uint32_t lastLevel) {
  if (!isMultisampled()) {
    BaseLevel::set(words, baseLevel);
    LastLevel::set(words, lastLevel);
  }
}

void Texture::setLog2Fragments(int32_t log2Fragments) {
  if (log2Fragments > 0) {
    LastLevel::set(words, static_cast<uint32_t>(log2Fragments));
  }
}

void Texture::setDataFormat(DataFormat format) {
  Format::set(words, format.getSurfaceFormat());
  NumFormat::set(words, format.getChannelType());
  Selectors::set(words, DataFormat::Selectors::get(format.value));
}

DataFormat Texture::getDataFormat() const {
  return DataFormat::build(Format::get(words), NumFormat::get(words), Selectors::get(words));
}

void Texture::setResourceMemoryType(uint32_t type) {
  MemoryTypeLow::set(words, type);
  MemoryTypeMiddle::set(words, type >> 2);
  MemoryTypeHigh::set(words, type >> 4);
}

void Texture::setResourceMemoryTypeFields(uint32_t kind, bool flagA) {
  setResourceMemoryType(memory_type::fromFields(kind, flagA, /*flagB*/ false));
}

uint32_t Texture::getResourceMemoryType() const {
  const uint32_t high =
      MemoryTypeHigh::get(words) != 0 ? memory_type::kDefault : memory_type::kFlagB;
  return MemoryTypeLow::get(words) | MemoryTypeMiddle::get(words) << 2 | high;
}

void Texture::setBaseAddress256(uint32_t address256) {
  getSwizzleMask(*this).setAddress<BaseAddress>(words, address256);
  BaseAddressHigh::set(words, 0);
}

uint32_t Texture::getBaseAddress256() const {
  return getSwizzleMask(*this).getAddress<BaseAddress>(words);
}

void Texture::setBaseAddressSwizzle(uint8_t swizzle) {
  getSwizzleMask(*this).setSwizzle<BaseAddress>(words, swizzle);
}

uint8_t Texture::getBaseAddressSwizzle() const {
  return getSwizzleMask(*this).getSwizzle<BaseAddress>(words);
}

MetadataKind Texture::getMetadataKind() const {
  if (!MetadataEnable::get(words) || !getUseAltTileMode()) {
    return MetadataKind::kNone;
  }
  if (getDataFormat().isFmask()) {
    return MetadataKind::kCmask;
  }
  return hasMicroTileMode(getTileMode(), MicroTileMode::ADDR_SURF_DEPTH_MICRO_TILING)
             ? MetadataKind::kHtile
             : MetadataKind::kDcc;
}

}  // namespace qev::gpu
