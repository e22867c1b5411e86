/*
 * Fills in the register words of a depth and stencil target, either from a spec, whose layout is
 * computed here, or from the textures that are to be rendered into. Both routes start with
 * makeTarget, which rewrites the whole object, then store tiling fields and formats, and set up
 * htile last because it is computed from the target itself. One pitch, padded height and array
 * mode serve both planes. The address accessors derive their bit masks from the tile mode, plane
 * format, sample count and alternate mode stored at that moment, so those must be in place before
 * an address goes in.
 */
#include "qev/gpu/depth_render_target.h"

#include <algorithm>

#include "addressing/descriptor_layout.h"
#include "addressing/element_shape.h"
#include "addressing/statuses.h"
#include "qev/gpu/metadata.h"
#include "resources/surface_builders.h"
#include "resources/swizzle_mask.h"

namespace qev::gpu {
namespace {

using Spec = DepthRenderTargetSpec;

// The codes of DecompressOnZPlanes that go with a texture-compatible htile.
constexpr uint32_t kDecompressZ16 = 1;
constexpr uint32_t kDecompressZ32 = 5;

DataFormat getStencilDataFormat(StencilFormat format) {
  return DataFormat::fromStencilFormat(format, ChannelType::kUint);
}

// ---- Building from a spec ----

TileMode chooseTileMode(const Spec& spec) {
  constexpr uint32_t kReadableHtile = Spec::kHtile | Spec::kHtileTextureCompatible;
  const bool mustNotSplit =
      (spec.flags & kReadableHtile) == kReadableHtile && spec.minGpuMode == GpuMode::kEnhanced;
  return mustNotSplit ? TileMode::kDepth2d1024 : spec.tileMode;
}

// The limit applies to the tile mode that chooseTileMode settles on, not the requested one, since
// that is what the layout uses. One plane is enough, and a texture-compatible htile is refused
// with more than one sample.
bool isValid(const Spec& spec) {
  const bool hasPlane =
      spec.zFormat != ZFormat::kInvalid || spec.stencilFormat != StencilFormat::kInvalid;
  return hasPlane && fitsTargetFields(spec) && spec.log2Samples <= kMaxLog2Samples &&
         spec.zFormat <= ZFormat::k32Float && chooseTileMode(spec) <= TileMode::kDepthPrt2d1024 &&
         ((spec.flags & Spec::kHtile) == 0 || canHaveMetadata(spec.minGpuMode)) &&
         ((spec.flags & Spec::kHtileTextureCompatible) == 0 || spec.log2Samples == 0);
}

// The planes share one pitch and one padded height, which each of them can only raise.
struct SharedLayout {
  // Lays out a plane at the pitch and height reached so far, so the second plane starts from what
  // the first one needed. If depth raises a width of 100 to a pitch of 128, stencil is laid out
  // for 128. On failure the shared values stay as they were.
  bool addPlane(const Spec& spec, DataFormat format, SurfaceFlags kind) {
    TilingParameters parameters = {.tileMode = chooseTileMode(spec),
                                   .gpuMode = spec.minGpuMode,
                                   .width = pitch,
                                   .height = height,
                                   .numFragments = 1u << spec.log2Samples,
                                   .basePitch = spec.pitch,
                                   .flags = kind | getCompatibilityFlag(spec.minGpuMode)};
    setElementFormat(parameters, format);
    SurfaceInfo info{};
    if (computeSurfaceInfo(&info, &parameters) != kOk) {
      return false;
    }
    pitch = std::max(pitch, info.pitch);
    height = std::max(height, info.height);
    tileMode = info.tileMode;
    return true;
  }

  uint32_t pitch;
  uint32_t height;
  TileMode tileMode{};
};

// Without formats, tile mode, addresses or htile.
DepthRenderTarget makeTarget(const TargetExtent& extent, uint32_t log2Samples,
                             bool useAltTileMode) {
  DepthRenderTarget target{};
  storeExtent(target, extent);
  DepthRenderTarget::HeightTileMax::set(target.words, toTileMax(extent.paddedHeight));
  DepthRenderTarget::Log2Samples::set(target.words, log2Samples);
  DepthRenderTarget::ZRangePrecision::set(target.words, true);
  DepthRenderTarget::TileStencilDisable::set(target.words, true);
  DepthRenderTarget::HtilePreload::set(target.words, true);
  // The only field here that takes in useAltTileMode. storeZTiling later replaces it with the pipe
  // configuration of the chosen tile mode.
  DepthRenderTarget::Pipes::set(
      target.words, useAltTileMode ? PipeConfig::kSixteenPipes : PipeConfig::kEightPipesNarrow);
  return target;
}

// ---- Building from textures ----

template <typename... Fields>
bool agreeIn(const Texture& first, const Texture& second) {
  return (... && (Fields::get(first.words) == Fields::get(second.words)));
}

// One target has a single extent, slice range and sample count for both planes, so the textures
// have to agree on these. Formats and addresses are left out because they are expected to differ.
bool haveSameShape(const Texture& depth, const Texture& stencil) {
  return agreeIn<Texture::Type, Texture::TilingIndex, Texture::WidthMinusOne,
                 Texture::HeightMinusOne, Texture::PitchMinusOne, Texture::DepthMinusOne,
                 Texture::BaseArray, Texture::LastArray>(depth, stencil) &&
         depth.getLog2Fragments() == stencil.getLog2Fragments();
}

bool isZFormat(DataFormat format) {
  // Goes to a depth format and back to find the channel type that belongs to it: k16 has to be
  // kUnorm and k32 has to be kFloat.
  const DataFormat expected = DataFormat::fromZFormat(format.getZFormat());
  return format.getZFormat() != ZFormat::kInvalid &&
         format.getChannelType() == expected.getChannelType();
}

// Accepts depth alone, stencil alone, or a pair of the same shape; two null pointers fail. With
// htile wanted, the GPU mode of each given texture must allow metadata.
bool canRenderInto(const Texture* depth, const Texture* stencil, bool wantsHtile) {
  const auto isUsable = [wantsHtile](const Texture& texture) {
    return hasMicroTileMode(texture.getTileMode(), MicroTileMode::ADDR_SURF_DEPTH_MICRO_TILING) &&
           (!wantsHtile || canHaveMetadata(toGpuMode(texture.getUseAltTileMode())));
  };
  if (depth != nullptr && !(isUsable(*depth) && isZFormat(depth->getDataFormat()))) {
    return false;
  }
  if (stencil == nullptr) {
    return depth != nullptr;
  }
  return isUsable(*stencil) && stencil->getDataFormat().getStencilFormat() == StencilFormat::k8 &&
         (depth == nullptr || haveSameShape(*depth, *stencil));
}

// The format goes in first because the address and swizzle setters choose their bits by it. Reads
// and writes use the same surface.
void attachZPlane(DepthRenderTarget& target, const Texture& texture, const TextureLevel& level) {
  DepthRenderTarget::ZPlaneFormat::set(target.words, texture.getDataFormat().getZFormat());
  target.setZReadAddress256(level.address256);
  target.setZWriteAddress256(level.address256);
  target.setZReadAddressSwizzle(level.swizzle);
  target.setZWriteAddressSwizzle(level.swizzle);
}

int32_t attachStencilPlane(DepthRenderTarget& target, const Texture& texture, uint32_t mipLevel) {
  TextureLevel level;
  RETURN_IF_FAILED(findTextureLevel(level, texture, mipLevel));
  // A stencil texture can fall back to micro tiling a level before its depth texture does. With one
  // array mode for both, the target would then write outside the stencil level.
  if (level.tileMode != target.getTileMode()) {
    return kInvalidArgument;
  }
  DepthRenderTarget::StencilPlaneFormat::set(target.words, StencilFormat::k8);
  target.setStencilReadAddress256(level.address256);
  target.setStencilWriteAddress256(level.address256);
  target.setStencilReadAddressSwizzle(level.swizzle);
  target.setStencilWriteAddressSwizzle(level.swizzle);
  return kOk;
}

// ---- Tiling fields ----

// A tile mode above 31 has every field 0.
TileModeEntry getEntry(TileMode tileMode) {
  return findTileModeEntry(tileMode).value_or(TileModeEntry{});
}

// Of the macro-tiled array modes, only those that the depth tile modes have get bank fields.
bool hasBankFields(ArrayMode arrayMode) {
  return arrayMode == ArrayMode::ARRAY_2D_TILED_THIN1 ||
         arrayMode == ArrayMode::ARRAY_PRT_2D_TILED_THIN1;
}

void storeBankFields(DepthRenderTarget& target, const MacroTileCodes& codes) {
  DepthRenderTarget::BankWidth::set(target.words, codes.bankWidth);
  DepthRenderTarget::BankHeight::set(target.words, codes.bankHeight);
  DepthRenderTarget::MacroTileAspect::set(target.words, codes.aspect);
  DepthRenderTarget::NumBanks::set(target.words, codes.numBanks);
}

// Sets the depth plane's fields and those that the planes share.
void storeZTiling(DepthRenderTarget& target, TileMode tileMode, GpuMode gpuMode,
                  DataFormat format) {
  const TileModeEntry entry = getEntry(tileMode);
  DepthRenderTarget::ZTileSplit::set(target.words, entry.tileSplit);
  DepthRenderTarget::ZTileModeIndex::set(target.words, tileMode);
  DepthRenderTarget::Array::set(target.words, entry.arrayMode);
  DepthRenderTarget::Pipes::set(target.words, entry.getPipeConfig(gpuMode));
  // For other array modes the bank fields keep what they held; setTileModeFields clears them
  // beforehand.
  if (hasBankFields(entry.arrayMode)) {
    // Reads the sample count back from the target, so makeTarget has to have stored it: a field
    // value of 3 means eight samples.
    const uint32_t numSamples = 1u << DepthRenderTarget::Log2Samples::get(target.words);
    const auto codes = findMacroTileCodes(gpuMode, tileMode, format.getBitsPerTexel(), numSamples);
    storeBankFields(target, codes.value_or(MacroTileCodes{}));
  }
}

// A later change to the tile mode, format, sample count or alternate mode can change the mask, and
// an address stored earlier may then read back differently.
SwizzleMask getPlaneMask(const DepthRenderTarget& target, DataFormat format) {
  return SwizzleMask::ofSurface(target.getTileMode(), format,
                                DepthRenderTarget::Log2Samples::get(target.words),
                                target.getUseAltTileMode());
}

SwizzleMask getZMask(const DepthRenderTarget& target) {
  return getPlaneMask(target, DataFormat::fromZFormat(target.getZFormat()));
}

SwizzleMask getStencilMask(const DepthRenderTarget& target) {
  return getPlaneMask(target, getStencilDataFormat(target.getStencilFormat()));
}

}  // namespace

// Leaves the object untouched when it returns kInvalidSpec, since both planes are laid out before
// anything is assigned.
int32_t DepthRenderTarget::init(const DepthRenderTargetSpec* spec) {
  if (spec == nullptr || !isValid(*spec)) {
    return kInvalidSpec;
  }
  SharedLayout layout = {.pitch = spec->width, .height = spec->height};
  if (spec->zFormat != ZFormat::kInvalid &&
      !layout.addPlane(*spec, DataFormat::fromZFormat(spec->zFormat), kSurfaceDepth)) {
    return kInvalidSpec;
  }
  if (spec->stencilFormat != StencilFormat::kInvalid &&
      !layout.addPlane(*spec, getStencilDataFormat(spec->stencilFormat), kSurfaceStencil)) {
    return kInvalidSpec;
  }

  const TargetExtent extent = {.width = spec->width,
                               .height = spec->height,
                               .pitch = layout.pitch,
                               .paddedHeight = layout.height,
                               .firstSlice = 0,
                               .lastSlice = spec->numSlices - 1};
  *this = makeTarget(extent, spec->log2Samples, spec->minGpuMode == GpuMode::kEnhanced);
  // The depth format has to be stored before setTileModeFields, which looks up the bank fields by
  // its texel size.
  ZPlaneFormat::set(words, spec->zFormat);
  StencilPlaneFormat::set(words, spec->stencilFormat);
  Addr5SwizzleMask::set(words, 1);
  setTileModeFields(layout.tileMode);
  // setupHtile passes this object on to the size calculation, so it has to run on a filled-in
  // target. Its result is dropped, and init succeeds even if it is 0.
  if ((spec->flags & Spec::kHtile) != 0) {
    setupHtile(spec->flags, spec->numSlices);
  }
  return kOk;
}

int32_t DepthRenderTarget::initFromTextures(const Texture* depth, const Texture* stencil,
                                            uint32_t mipLevel, PackedSizeAlign* htileSizeAlign) {
  if (!canRenderInto(depth, stencil, htileSizeAlign != nullptr)) {
    return kInvalidArgument;
  }
  // Depth leads when both are given; haveSameShape has already shown that stencil agrees in size,
  // slices and fragments.
  const Texture& reference = depth != nullptr ? *depth : *stencil;
  TextureLevel level;
  RETURN_IF_FAILED(findTextureLevel(level, reference, mipLevel));
  *this = makeTarget(level.extent, reference.getLog2Fragments(), reference.getUseAltTileMode());
  // Before the formats are known: stored surfaces rely on the bank fields that this gives.
  setTileModeFields(level.tileMode);

  if (depth != nullptr) {
    attachZPlane(*this, *depth, level);
  }
  if (stencil != nullptr) {
    // A failure here comes after the object has been rewritten, so its former contents are gone.
    RETURN_IF_FAILED(attachStencilPlane(*this, *stencil, mipLevel));
  }
  if (htileSizeAlign != nullptr) {
    *htileSizeAlign = setupHtile(0, reference.getNumSlices());
    HtileAddress::set(words, Texture::MetadataAddress::get(reference.words));
  }
  return kOk;
}

PackedSizeAlign DepthRenderTarget::setupHtile(uint32_t flags, uint32_t numSlices) {
  if (!canHaveMetadata(toGpuMode(getUseAltTileMode()))) {
    return 0;
  }
  HtileIsLinear::set(words, false);
  HtileEnable::set(words, true);

  uint64_t size = 0;
  uint32_t align = 0;
  // The total has to be exactly the slice size times the slice count. The product is taken in 64
  // bits so that it cannot wrap before the comparison.
  if (computeHtileInfo(&size, &align, nullptr, nullptr, this) != kOk ||
      uint64_t{getHtileSliceSize()} * numSlices != size) {
    return 0;
  }
  // The flag by itself is not enough: the target must use the alternate tile mode and have one
  // sample. Then Addr5SwizzleMask, which init sets to 1, goes back to 0, and the decompression
  // code follows the depth format, with the 32-bit one for whatever is not k16.
  if ((flags & Spec::kHtileTextureCompatible) != 0 && getUseAltTileMode() &&
      Log2Samples::get(words) == 0) {
    HtileTextureCompatible::set(words, true);
    Addr5SwizzleMask::set(words, 0);
    DecompressOnZPlanes::set(words, getZFormat() == ZFormat::k16 ? kDecompressZ16 : kDecompressZ32);
  }
  return packSizeAlign(size, align);
}

void DepthRenderTarget::setTileModeFields(TileMode tileMode) {
  // The bank fields depend on the texel size. Without a depth format the 8-bit stencil format
  // stands in, even if no stencil format is stored yet.
  const DataFormat format = getZFormat() != ZFormat::kInvalid
                                ? DataFormat::fromZFormat(getZFormat())
                                : getStencilDataFormat(StencilFormat::k8);
  // Cleared first, because storeZTiling skips these fields for array modes without banks and old
  // codes would remain.
  storeBankFields(*this, {});
  storeZTiling(*this, tileMode, toGpuMode(getUseAltTileMode()), format);
  setStencilTileModeFields(tileMode);
}

// Unlike setTileModeFields, this uses the base GPU mode whatever the target's own, leaves the
// stencil fields alone and does not clear the bank fields first.
void DepthRenderTarget::setZTileModeFields(TileMode tileMode) {
  Addr5SwizzleMask::set(words, 1);
  storeZTiling(*this, tileMode, GpuMode::kBase, DataFormat::fromZFormat(getZFormat()));
}

// Stencil has just a tile split and an index of its own; array mode, pipes and bank fields are
// shared and come from storeZTiling.
void DepthRenderTarget::setStencilTileModeFields(TileMode tileMode) {
  StencilTileSplit::set(words, getEntry(tileMode).tileSplit);
  StencilTileModeIndex::set(words, tileMode);
}

// The getter builds its mask in the same way, from the fields as they are when it is called, so it
// matches this setter only while the depth format and tiling stay unchanged.
void DepthRenderTarget::setZReadAddress256(uint32_t address256) {
  getZMask(*this).setAddress<ZReadAddress>(words, address256);
}

uint32_t DepthRenderTarget::getZReadAddress256() const {
  return getZMask(*this).getAddress<ZReadAddress>(words);
}

void DepthRenderTarget::setZReadAddressSwizzle(uint8_t swizzle) {
  getZMask(*this).setSwizzle<ZReadAddress>(words, swizzle);
}

uint8_t DepthRenderTarget::getZReadAddressSwizzle() const {
  return getZMask(*this).getSwizzle<ZReadAddress>(words);
}

void DepthRenderTarget::setZWriteAddress256(uint32_t address256) {
  getZMask(*this).setAddress<ZWriteAddress>(words, address256);
}

uint32_t DepthRenderTarget::getZWriteAddress256() const {
  return getZMask(*this).getAddress<ZWriteAddress>(words);
}

void DepthRenderTarget::setZWriteAddressSwizzle(uint8_t swizzle) {
  getZMask(*this).setSwizzle<ZWriteAddress>(words, swizzle);
}

uint8_t DepthRenderTarget::getZWriteAddressSwizzle() const {
  return getZMask(*this).getSwizzle<ZWriteAddress>(words);
}

// Here the mask follows the stencil format, not the depth one, so StencilPlaneFormat has to be
// stored first.
void DepthRenderTarget::setStencilReadAddress256(uint32_t address256) {
  getStencilMask(*this).setAddress<StencilReadAddress>(words, address256);
}

uint32_t DepthRenderTarget::getStencilReadAddress256() const {
  return getStencilMask(*this).getAddress<StencilReadAddress>(words);
}

void DepthRenderTarget::setStencilReadAddressSwizzle(uint8_t swizzle) {
  getStencilMask(*this).setSwizzle<StencilReadAddress>(words, swizzle);
}

uint8_t DepthRenderTarget::getStencilReadAddressSwizzle() const {
  return getStencilMask(*this).getSwizzle<StencilReadAddress>(words);
}

void DepthRenderTarget::setStencilWriteAddress256(uint32_t address256) {
  getStencilMask(*this).setAddress<StencilWriteAddress>(words, address256);
}

uint32_t DepthRenderTarget::getStencilWriteAddress256() const {
  return getStencilMask(*this).getAddress<StencilWriteAddress>(words);
}

void DepthRenderTarget::setStencilWriteAddressSwizzle(uint8_t swizzle) {
  getStencilMask(*this).setSwizzle<StencilWriteAddress>(words, swizzle);
}

uint8_t DepthRenderTarget::getStencilWriteAddressSwizzle() const {
  return getStencilMask(*this).getSwizzle<StencilWriteAddress>(words);
}

}  // namespace qev::gpu
