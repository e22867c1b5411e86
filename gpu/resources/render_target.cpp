/*
 * Fills in the register words of a colour target from a spec or from one mip level of a texture,
 * and sets up the CMASK, FMASK and DCC metadata that go with it. makeTarget rewrites the whole
 * object from a TargetShape, and the two init methods then add addresses or metadata. Order
 * matters: setupFmask does nothing unless fast clear is on, which setupCmask sees to, and both
 * compute their sizes from the target as filled in so far. The address accessors derive their
 * masks from the stored format and tiling, so those come first.
 */
#include "qev/gpu/render_target.h"

#include "addressing/descriptor_layout.h"
#include "addressing/element_shape.h"
#include "addressing/metadata_tiling.h"
#include "addressing/statuses.h"
#include "qev/gpu/metadata.h"
#include "resources/surface_builders.h"
#include "resources/swizzle_mask.h"

namespace qev::gpu {
namespace {

using enum MicroTileMode;

constexpr uint32_t kCmaskBlockBytes = 128;

constexpr uint32_t kDccBlock64 = 0;
constexpr uint32_t kDccBlock128 = 1;
constexpr uint32_t kDccBlock256 = 2;

bool isTargetFormat(DataFormat format) {
  using enum SurfaceFormat;
  // The comparison with kX24_8_32 shuts out the later codes at one stroke, among them the
  // block-compressed and FMASK formats. The null pointers ask only whether a number type and a
  // swap exist.
  const SurfaceFormat surface = format.getSurfaceFormat();
  const bool hasTenBits = surface == k10_10_10_2 || surface == k2_10_10_10;
  // The invalid and the reserved formats have no component swap.
  return surface <= kX24_8_32 && surface != k32_32_32 &&
         !(hasTenBits && format.getChannelType() == ChannelType::kSrgb) &&
         format.getRenderTargetNumberType(nullptr) && format.getRenderTargetSwap(nullptr);
}

bool isValid(const RenderTargetSpec& spec) {
  constexpr uint32_t kMetadataFlags =
      RenderTargetSpec::kCmask | RenderTargetSpec::kFmask | RenderTargetSpec::kDcc;
  // Only the 3-bit field bounds the sample count; a pixel never has more fragments than samples.
  return fitsTargetFields(spec) && spec.log2Samples <= RenderTarget::Log2Samples::kMax &&
         spec.log2Fragments <= spec.log2Samples && isTargetFormat(spec.format) &&
         ((spec.flags & kMetadataFlags) == 0 || canHaveMetadata(spec.minGpuMode));
}

int32_t layOut(SurfaceInfo& info, const RenderTargetSpec& spec) {
  // A fast clear covers whole tiles.
  const uint32_t granule = (spec.flags & RenderTargetSpec::kCmask) != 0 ? kMicroTileSide : 1;
  // A thick tile spans several slices, so the slices have to be laid out together as a volume. In
  // other modes one slice is laid out, and it holds fragments, not samples.
  const bool isThick = hasMicroTileMode(spec.tileMode, ADDR_SURF_THICK_MICRO_TILING);
  TilingParameters parameters = {
      .tileMode = spec.tileMode,
      .gpuMode = spec.minGpuMode,
      .width = static_cast<uint32_t>(roundUp(spec.width, granule)),
      .height = static_cast<uint32_t>(roundUp(spec.height, granule)),
      .depth = isThick ? spec.numSlices : 1,
      .numFragments = 1u << spec.log2Fragments,
      .basePitch = spec.pitch,
      .flags = getCompatibilityFlag(spec.minGpuMode) | (isThick ? kSurfaceVolume : 0)};
  setElementFormat(parameters, spec.format);
  return computeSurfaceInfo(&info, &parameters);
}

struct TargetShape {
  TargetExtent extent;
  DataFormat format;
  TileMode tileMode;
  bool useAltTileMode;
  uint32_t log2Samples;
  uint32_t log2Fragments;
};

// Without an address or metadata.
RenderTarget makeTarget(const TargetShape& shape) {
  RenderTarget target{};
  storeExtent(target, shape.extent);
  target.setDataFormat(shape.format);
  RenderTarget::TileModeIndex::set(target.words, shape.tileMode);
  // A starting value, which setupFmask replaces when the colour mode is not a thin one.
  RenderTarget::FmaskTileModeIndex::set(target.words, shape.tileMode);
  RenderTarget::Log2Samples::set(target.words, shape.log2Samples);
  RenderTarget::Log2Fragments::set(target.words, shape.log2Fragments);
  if (shape.useAltTileMode) {
    RenderTarget::AltTileMode::set(target.words, true);
    RenderTarget::DccMaxUncompressedBlock::set(target.words, kDccBlock256);
  }
  return target;
}

// The block grows with the texel: 8 bits give 64, 16 bits give 128, and other sizes give 256.
uint32_t chooseDccBlock(DataFormat format) {
  switch (format.getBitsPerTexel()) {
    case 8:
      return kDccBlock64;
    case 16:
      return kDccBlock128;
    default:
      return kDccBlock256;
  }
}

// Reads the format back from the target, so setDataFormat has to come first. For a
// texture-compatible surface the compressed block is held to kDccBlock64 and blocks are
// independent; otherwise the compressed limit equals the uncompressed one.
void enableDcc(RenderTarget& target, bool textureCompatible) {
  const uint32_t block = chooseDccBlock(target.getDataFormat());
  RenderTarget::DccEnable::set(target.words, true);
  RenderTarget::DccMaxUncompressedBlock::set(target.words, block);
  RenderTarget::DccMaxCompressedBlock::set(target.words, textureCompatible ? kDccBlock64 : block);
  RenderTarget::DccIndependentBlocks::set(target.words, textureCompatible);
}

bool canRenderInto(const Texture& texture, uint32_t log2Samples, bool wantsMetadata) {
  // An address without the enable bit counts as metadata too, so such a texture is refused on a
  // GPU mode that cannot have any, even if the caller wants none.
  const bool carriesMetadata = Texture::MetadataEnable::get(texture.words) ||
                               Texture::MetadataAddress::get(texture.words) != 0;
  const bool needsMetadata = wantsMetadata || carriesMetadata;
  return isTargetFormat(texture.getDataFormat()) && texture.getLog2Fragments() <= log2Samples &&
         (!needsMetadata || canHaveMetadata(toGpuMode(texture.getUseAltTileMode())));
}

SwizzleMask getColorMask(const RenderTarget& target) {
  return SwizzleMask::ofSurface(target.getTileMode(), target.getDataFormat(),
                                RenderTarget::Log2Fragments::get(target.words),
                                target.getUseAltTileMode());
}

// The address mask is taken from the colour surface's tile mode and format, and is the default one
// with a single sample or an FMASK that is not macro-tiled. The swizzle mask below uses the
// FMASK's own tile mode and format instead, so the two must not be swapped.
SwizzleMask getFmaskAddressMask(const RenderTarget& target) {
  if (RenderTarget::Log2Samples::get(target.words) == 0 ||
      !isMacroTiledTileMode(RenderTarget::FmaskTileModeIndex::get(target.words))) {
    return {};
  }
  return SwizzleMask::ofBanks(target.getTileMode(), target.getDataFormat(),
                              RenderTarget::Log2Fragments::get(target.words),
                              target.getUseAltTileMode());
}

SwizzleMask getFmaskSwizzleMask(const RenderTarget& target) {
  return SwizzleMask::ofSurface(RenderTarget::FmaskTileModeIndex::get(target.words),
                                getFmaskFormat(target), /*log2Fragments*/ 0,
                                target.getUseAltTileMode());
}

}  // namespace

int32_t RenderTarget::init(const RenderTargetSpec* spec) {
  SurfaceInfo info{};
  // The pitch is stored as a tile count, so one that ends inside a tile cannot be represented. A
  // failure here leaves the object untouched.
  if (spec == nullptr || !isValid(*spec) || layOut(info, *spec) != kOk ||
      info.pitch % kMicroTileSide != 0) {
    return kInvalidSpec;
  }
  *this = makeTarget({.extent = {.width = spec->width,
                                 .height = spec->height,
                                 .pitch = info.pitch,
                                 .paddedHeight = info.height,
                                 .firstSlice = 0,
                                 .lastSlice = spec->numSlices - 1},
                      .format = spec->format,
                      .tileMode = info.tileMode,
                      .useAltTileMode = spec->minGpuMode == GpuMode::kEnhanced,
                      .log2Samples = spec->log2Samples,
                      .log2Fragments = spec->log2Fragments});
  // Holds the colour pitch until setupFmask puts in the FMASK's own.
  FmaskPitchTileMax::set(words, toTileMax(info.pitch));

  // CMASK goes before FMASK because it turns on the fast clear bit that setupFmask requires. The
  // sizes are dropped, and init returns kOk even when a setup gives 0.
  if ((spec->flags & RenderTargetSpec::kCmask) != 0) {
    setupCmask(spec->numSlices);
  }
  if ((spec->flags & RenderTargetSpec::kFmask) != 0 && spec->log2Samples > 0) {
    setupFmask();
  }
  if ((spec->flags & RenderTargetSpec::kDcc) != 0 && getGpuMode() == GpuMode::kEnhanced) {
    enableDcc(*this, (spec->flags & RenderTargetSpec::kDccTextureCompatible) != 0);
  }
  return kOk;
}

int32_t RenderTarget::initFromTexture(const Texture* texture, uint32_t mipLevel,
                                      uint32_t log2Samples, PackedSizeAlign* cmaskSizeAlign,
                                      PackedSizeAlign* fmaskSizeAlign) {
  const bool wantsMetadata = cmaskSizeAlign != nullptr || fmaskSizeAlign != nullptr;
  if (texture == nullptr || !canRenderInto(*texture, log2Samples, wantsMetadata)) {
    return kInvalidArgument;
  }
  TextureLevel level;
  RETURN_IF_FAILED(findTextureLevel(level, *texture, mipLevel));
  *this = makeTarget({.extent = level.extent,
                      .format = texture->getDataFormat(),
                      .tileMode = level.tileMode,
                      .useAltTileMode = texture->getUseAltTileMode(),
                      .log2Samples = log2Samples,
                      .log2Fragments = texture->getLog2Fragments()});
  setBaseAddress256(level.address256);
  setBaseAddressSwizzle(level.swizzle);

  if (Texture::MetadataEnable::get(texture->words) && getGpuMode() == GpuMode::kEnhanced) {
    enableDcc(*this, /*textureCompatible*/ true);
    DccAddress::set(words, Texture::MetadataAddress::get(texture->words));
  }
  if (cmaskSizeAlign != nullptr) {
    // The slice word must be one slice of the plane, which runs from slice 0 to the view's last.
    // The texture's own count differs from that for a volume (one slice, where the view has one
    // for each depth of the level) and for a view that stops before the texture's last slice.
    *cmaskSizeAlign = setupCmask(getNumSlices());
  }
  // Passing only fmaskSizeAlign gives 0, because without setupCmask the fast clear bit is still
  // off. So does a texture with one fragment per pixel.
  if (fmaskSizeAlign != nullptr) {
    *fmaskSizeAlign = texture->getLog2Fragments() > 0 ? setupFmask() : 0;
  }
  return kOk;
}

PackedSizeAlign RenderTarget::setupCmask(uint32_t numSlices) {
  // The test for zero slices also protects the division below.
  if (numSlices == 0 || hasMicroTileMode(getTileMode(), ADDR_SURF_THICK_MICRO_TILING) ||
      getDataFormat().getBitsPerTexel() == 128 ||
      !canHaveMetadata(toGpuMode(getUseAltTileMode()))) {
    return 0;
  }
  CmaskIsLinear::set(words, false);
  if (getGpuMode() == GpuMode::kEnhanced) {
    CmaskAddressType::set(words, 0);
  }
  FastClear::set(words, true);

  uint64_t size = 0;
  uint32_t align = 0;
  if (computeCmaskInfo(&size, &align, nullptr, nullptr, this) != kOk) {
    return 0;
  }
  // The field holds the index of the last block in one slice: 4096 bytes for two slices are 2048
  // each, or 16 blocks of 128, stored as 15.
  CmaskSliceTileMax::set(words, static_cast<uint32_t>(size / numSlices / kCmaskBlockBytes - 1));
  return packSizeAlign(size, align);
}

PackedSizeAlign RenderTarget::setupFmask() {
  if (!FastClear::get(words) || !canHaveMetadata(toGpuMode(getUseAltTileMode()))) {
    return 0;
  }
  const bool isThin = hasMicroTileMode(getTileMode(), ADDR_SURF_THIN_MICRO_TILING);
  // Stored ahead of computeFmaskInfo, which works on this object. Colour modes that are not thin
  // fall back to kThin2d.
  FmaskTileModeIndex::set(words, isThin ? getTileMode() : TileMode::kThin2d);

  uint64_t size = 0;
  uint32_t align = 0;
  uint32_t pitch = 0;
  uint32_t height = 0;
  // Without a layout there is no plane for the GPU to compress into.
  if (computeFmaskInfo(&size, &align, &pitch, &height, this) != kOk) {
    return 0;
  }
  Compression::set(words, true);
  FmaskPitchTileMax::set(words, toTileMax(pitch));
  FmaskSliceTileMax::set(words, toSliceTileMax(pitch, height));
  return packSizeAlign(size, align);
}

void RenderTarget::setDataFormat(DataFormat format) {
  // These stand if the format has no counterpart, in which case the getters leave their arguments
  // unwritten and the stored surface format becomes kInvalid.
  NumberType numberType = NumberType::kUnorm;
  ComponentSwap swap = ComponentSwap::kStandard;
  format.getRenderTargetNumberType(&numberType);
  format.getRenderTargetSwap(&swap);
  Format::set(words, isTargetFormat(format) ? format.getSurfaceFormat() : SurfaceFormat::kInvalid);
  Number::set(words, numberType);
  Swap::set(words, swap);

  // sRGB, kUnorm and kSnorm count as normalized and turn clamping on. Integers bypass blending,
  // and kFloat gets neither; both of those set RoundMode.
  const bool isInteger = numberType == NumberType::kUint || numberType == NumberType::kSint;
  const bool isNormalized = !isInteger && numberType != NumberType::kFloat;
  BlendClamp::set(words, isNormalized);
  BlendBypass::set(words, isInteger);
  RoundMode::set(words, !isNormalized);
}

// Not an exact inverse of setDataFormat, as only the component swap is stored: a one-channel
// format with X in all four places comes back as X, 0, 0, 1.
DataFormat RenderTarget::getDataFormat() const {
  return DataFormat::fromRenderTargetFields(Format::get(words), Number::get(words),
                                            Swap::get(words));
}

// Uses the mask for the current format, tile mode and fragment count, so set the address after
// those and again if they change.
void RenderTarget::setBaseAddress256(uint32_t address256) {
  getColorMask(*this).setAddress<BaseAddress>(words, address256);
}

uint32_t RenderTarget::getBaseAddress256() const {
  return getColorMask(*this).getAddress<BaseAddress>(words);
}

void RenderTarget::setBaseAddressSwizzle(uint8_t swizzle) {
  getColorMask(*this).setSwizzle<BaseAddress>(words, swizzle);
}

uint8_t RenderTarget::getBaseAddressSwizzle() const {
  return getColorMask(*this).getSwizzle<BaseAddress>(words);
}

// Depends on the sample count and both tile modes, so call it after setupFmask, which can change
// the FMASK's mode.
void RenderTarget::setFmaskAddress256(uint32_t address256) {
  getFmaskAddressMask(*this).setAddress<FmaskAddress>(words, address256);
}

uint32_t RenderTarget::getFmaskAddress256() const {
  return getFmaskAddressMask(*this).getAddress<FmaskAddress>(words);
}

void RenderTarget::setFmaskAddressSwizzle(uint8_t swizzle) {
  getFmaskSwizzleMask(*this).setSwizzle<FmaskAddress>(words, swizzle);
}

uint8_t RenderTarget::getFmaskAddressSwizzle() const {
  return getFmaskSwizzleMask(*this).getSwizzle<FmaskAddress>(words);
}

}  // namespace qev::gpu
