// The textures that read the planes of a target.

#include <optional>

#include "addressing/element_shape.h"
#include "addressing/metadata_tiling.h"
#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/metadata.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/texture.h"
#include "resources/surface_builders.h"

namespace qev::gpu {
namespace {

using enum TextureType;

// What tells a color, depth or stencil plane apart within its target. Sizes, pitch, tile mode and
// slices come from the target itself, so readPlane serves all three.
struct TargetPlane {
  DataFormat format;
  uint32_t log2Fragments;
  uint32_t address256;
  uint8_t swizzle;
};

// Fragments are tested before height, so a multisampled target of one row stays k2dMsaa and does
// not become k1d.
TextureType chooseFlatType(uint32_t height, uint32_t log2Fragments, bool isArray) {
  if (log2Fragments != 0) {
    return isArray ? k2dMsaaArray : k2dMsaa;
  }
  if (height == 1) {
    return isArray ? k1dArray : k1d;
  }
  return isArray ? k2dArray : k2d;
}

// A refused cubemap returns before makeTexture, so the texture keeps what it held. Slices are
// counted from slice 0, not from firstSlice: a view of slices 2 to 4 has numSlices = 5, firstSlice
// = 2 and lastSlice = 4.
template <typename Target>
int32_t readPlane(Texture& texture, const Target& target, const TargetPlane& plane, bool cubemap) {
  const uint32_t firstSlice = Target::FirstSlice::get(target.words);
  const uint32_t numSlices = target.getNumSlices();
  // A target of one slice is read as a flat texture even when a cubemap is asked for; 2 to 5
  // slices make no whole cube and are refused.
  const bool isCube = cubemap && numSlices > 1;
  if (isCube && numSlices < kCubeFaces) {
    return kInvalidSpec;
  }
  const bool isArray = firstSlice != 0 || numSlices > 1;
  // For a cubemap, depth counts whole cubes while lastSlice still counts faces: 12 slices give a
  // depth of 2 and a lastSlice of 11. lastLevel carries the log2 of the fragments, so 4 fragments
  // give 2. The assignment replaces the whole descriptor, so the address and swizzle have to
  // follow it.
  texture = makeTexture(
      {.type = isCube ? kCube : chooseFlatType(target.getHeight(), plane.log2Fragments, isArray),
       .format = plane.format,
       .tileMode = target.getTileMode(),
       .useAltTileMode = target.getUseAltTileMode(),
       .width = target.getWidth(),
       .height = target.getHeight(),
       .pitch = target.getPitch(),
       .depth = isCube ? numSlices / kCubeFaces : numSlices,
       .firstSlice = firstSlice,
       .lastSlice = numSlices - 1,
       .lastLevel = plane.log2Fragments});
  texture.setBaseAddress256(plane.address256);
  texture.setBaseAddressSwizzle(plane.swizzle);
  return kOk;
}

// Metadata that has no address yet is not attached.
bool attachMetadata(Texture& texture, uint32_t address256) {
  // Both fields are written even for address 0, so neither keeps an older value. The result tells
  // attachDcc whether to fill in its further fields.
  Texture::MetadataEnable::set(texture.words, address256 != 0);
  Texture::MetadataAddress::set(texture.words, address256);
  return address256 != 0;
}

void attachDcc(Texture& texture, const RenderTarget& target) {
  // The address is tried last: if DCC is off or not texture compatible, the metadata fields stay
  // as makeTexture left them.
  if (RenderTarget::DccEnable::get(target.words) && hasTextureCompatibleDcc(target) &&
      attachMetadata(texture, RenderTarget::DccAddress::get(target.words))) {
    // Relies on the order of ComponentSwap: values below kReversed set the bit, kReversed and
    // those above clear it.
    Texture::AlphaIsOnMsb::set(texture.words, target.getComponentSwap() < ComponentSwap::kReversed);
    Texture::ColorTransform::set(texture.words, RenderTarget::DccColorTransform::get(target.words));
  }
}

// Depth and stencil textures get the same htile address. A target whose htile has no address yet
// is no error, so the result of attachMetadata does not change the status.
int32_t readDepthPlane(Texture& texture, const DepthRenderTarget& target, const TargetPlane& plane,
                       bool cubemap) {
  const int32_t status = readPlane(texture, target, plane, cubemap);
  if (status == kOk && DepthRenderTarget::HtileEnable::get(target.words) &&
      hasTextureCompatibleHtile(target)) {
    attachMetadata(texture, DepthRenderTarget::HtileAddress::get(target.words));
  }
  return status;
}

// `plane` lacks its element size and flags.
int32_t readFmask(Texture& texture, TilingParameters plane, DataFormat format, uint32_t numSlices) {
  plane.flags = kSurfaceFmask;
  setElementFormat(plane, format);
  // Counts of samples and fragments that no fmask has give the invalid format, which has no layout.
  SurfaceInfo info{};
  if (!hasMicroTileMode(plane.tileMode, MicroTileMode::ADDR_SURF_THIN_MICRO_TILING) ||
      computeSurfaceInfo(&info, &plane) != kOk) {
    return kInvalidSpec;
  }
  // Height, pitch and tile mode come from the computed layout, which may differ from what was
  // asked for; only the width stays the plane's own.
  texture = makeTexture({.type = numSlices > 1 ? k2dArray : k2d,
                         .format = format,
                         .tileMode = info.tileMode,
                         .useAltTileMode = plane.gpuMode == GpuMode::kEnhanced &&
                                           isTiledArrayModeAbove3(info.arrayMode),
                         .width = plane.width,
                         .height = info.height,
                         .pitch = info.pitch,
                         .depth = numSlices,
                         .lastSlice = numSlices - 1});
  return kOk;
}

bool hasTextureCompatibleCmask(const RenderTarget& target) {
  return RenderTarget::Compression::get(target.words) &&
         RenderTarget::FmaskCompressOneFragmentOnly::get(target.words) &&
         !RenderTarget::FmaskCompressionDisable::get(target.words);
}

// The size is found by building a temporary target around the texture, which goes in as stencil if
// its format has 8-bit stencil and as depth otherwise. A target that cannot be built gives 0.
PackedSizeAlign measureHtile(const Texture& texture) {
  const bool isStencil = texture.getDataFormat().getStencilFormat() == StencilFormat::k8;
  DepthRenderTarget target;
  PackedSizeAlign htile = 0;
  const int32_t status = target.initFromTextures(isStencil ? nullptr : &texture,
                                                 isStencil ? &texture : nullptr, 0, &htile);
  return status == kOk ? htile : 0;
}

// Taken by value, because its format is replaced before the temporary target is built.
PackedSizeAlign measureDcc(Texture texture) {
  // A target cannot have a packed or compressed format, but it can have that of their elements.
  const DataFormat format = texture.getDataFormat();
  texture.setDataFormat(
      DataFormat::buildWithDefaultSwizzle(format.getElementFormat(), format.getChannelType()));
  RenderTarget target;
  const int32_t status =
      target.initFromTexture(&texture, 0, texture.getLog2Fragments(), nullptr, nullptr);
  return status == kOk ? target.getDccSizeAlign() : 0;
}

}  // namespace

int32_t Texture::initFromRenderTarget(const RenderTarget* target, bool cubemap) {
  if (target == nullptr) {
    return kInvalidSpec;
  }
  const TargetPlane plane = {.format = target->getDataFormat(),
                             .log2Fragments = RenderTarget::Log2Fragments::get(target->words),
                             .address256 = target->getBaseAddress256(),
                             .swizzle = target->getBaseAddressSwizzle()};
  const int32_t status = readPlane(*this, *target, plane, cubemap);
  if (status == kOk) {
    attachDcc(*this, *target);
  }
  return status;
}

int32_t Texture::initFromDepthRenderTarget(const DepthRenderTarget* target, bool cubemap) {
  if (target == nullptr) {
    return kInvalidSpec;
  }
  const TargetPlane plane = {.format = DataFormat::fromZFormat(target->getZFormat()),
                             .log2Fragments = DepthRenderTarget::Log2Samples::get(target->words),
                             .address256 = target->getZReadAddress256(),
                             .swizzle = target->getZReadAddressSwizzle()};
  return readDepthPlane(*this, *target, plane, cubemap);
}

int32_t Texture::initFromStencilRenderTarget(const DepthRenderTarget* target,
                                             ChannelType channelType, bool cubemap) {
  if (target == nullptr) {
    return kInvalidSpec;
  }
  const TargetPlane plane = {
      .format = DataFormat::fromStencilFormat(target->getStencilFormat(), channelType),
      .log2Fragments = DepthRenderTarget::Log2Samples::get(target->words),
      .address256 = target->getStencilReadAddress256(),
      .swizzle = target->getStencilReadAddressSwizzle()};
  return readDepthPlane(*this, *target, plane, cubemap);
}

int32_t Texture::initFromFmask(const RenderTarget* target) {
  TilingParameters plane;
  // Supplies the pitch and height of the fmask; target is dereferenced here only once this has
  // succeeded.
  int32_t status = computeFmaskInfo(nullptr, nullptr, &plane.basePitch, &plane.height, target);
  if (status != kOk) {
    return status;
  }
  plane.tileMode = RenderTarget::FmaskTileModeIndex::get(target->words);
  plane.gpuMode = toGpuMode(target->getUseAltTileMode());
  plane.width = target->getWidth();
  // Unlike readPlane, this counts the viewed slices alone: with 5 slices and a first slice of 2,
  // the texture has 3, numbered 0 to 2.
  const uint32_t numSlices = target->getNumSlices() - RenderTarget::FirstSlice::get(target->words);
  status = readFmask(*this, plane, getFmaskFormat(*target), numSlices);
  if (status == kOk && hasTextureCompatibleCmask(*target)) {
    attachMetadata(*this, RenderTarget::CmaskAddress::get(target->words));
  }
  return status;
}

PackedSizeAlign Texture::initAsFmask(uint32_t width, uint32_t height, uint32_t numSlices,
                                     uint32_t pitch, TileMode fmaskTileMode, uint32_t log2Samples,
                                     uint32_t log2Fragments) {
  // The last slice is stored as numSlices - 1, so one slice more than the field's maximum still
  // fits.
  if (!isValidExtent(width, height, pitch) || !isCountUpTo(numSlices, LastArray::kMax + 1)) {
    return 0;
  }
  const TilingParameters plane = {
      .tileMode = fmaskTileMode, .width = width, .height = height, .basePitch = pitch};
  const DataFormat format = DataFormat::fromFmaskParameters(log2Samples, log2Fragments);
  // Sample and fragment counts are not tested here, since readFmask refuses the format that bad
  // ones give. Every refusal returns 0.
  return readFmask(*this, plane, format, numSlices) == kOk ? getSizeAlignPacked() : 0;
}

// A texture with neither htile nor DCC gives 0, the same as a measurement that failed.
PackedSizeAlign Texture::getMetadataSizeAlign() const {
  switch (getMetadataKind()) {
    case MetadataKind::kHtile:
      return measureHtile(*this);
    case MetadataKind::kDcc:
      return measureDcc(*this);
    default:
      return 0;
  }
}

}  // namespace qev::gpu
