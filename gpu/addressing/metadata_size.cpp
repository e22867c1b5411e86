/*
 * Computes the size, alignment and padded dimensions of the metadata that accompanies colour and
 * depth surfaces. Cmask and htile share a path: the entry point describes the covered pixels, one
 * slice is padded to macro tiles, and the total is checked for overflow before any output is
 * written. An fmask is instead laid out by computeSurfaceInfo() like a surface of its own, and DCC
 * keys are counted from the bytes of colour they describe. Output pointers may be null throughout.
 */
#include <algorithm>
#include <optional>

#include "addressing/arithmetic.h"
#include "addressing/element_shape.h"
#include "addressing/metadata_tiling.h"
#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/metadata.h"
#include "qev/gpu/powers_of_two.h"
#include "qev/gpu/render_target.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kLinearMacroTileSide = 64;  // pixels
constexpr uint32_t kHtileCacheLineBytes = kHtile.cacheLineBits / 8;
// One byte of key stands for this much colour.
constexpr uint32_t kColorBytesPerDccKey = 256;

// Where a caller wants the results. Any of them may be null.
struct Outputs {
  void store(uint64_t sizeValue, uint32_t alignValue, uint32_t pitchValue,
             uint32_t heightValue) const {
    storeIfWanted(size, sizeValue);
    storeIfWanted(align, alignValue);
    storeIfWanted(pitch, pitchValue);
    storeIfWanted(height, heightValue);
  }

  uint64_t* size;
  uint32_t* align;
  uint32_t* pitch;
  uint32_t* height;
};

// The pixels that a cmask or an htile covers.
struct CoveredSurface {
  uint32_t pitch;
  uint32_t height;
  uint32_t numSlices;
  uint32_t numPipes;
  bool isLinear;
};

// One slice of a cmask or an htile, padded to whole macro tiles.
struct PaddedSlice {
  // May wrap until fits() holds, which leaves it right modulo any alignment.
  uint64_t getBytes() const {
    // The bits are multiplied in before the division by 8, since an element may be smaller than a
    // byte: 256 elements of 4 bits take 128 bytes.
    return (pitch / kMicroTileSide) * (height / kMicroTileSide) * elementBits / 8;
  }
  // Padding is done in 64 bits but reported in 32. A pitch of 4294967295 padded to 64 becomes
  // 4294967296 and is refused.
  bool fits() const { return std::max(pitch, height) <= UINT32_MAX; }

  uint64_t pitch;  // pixels
  uint64_t height;
  uint32_t macroTileHeight;
  uint32_t elementBits;
};

// Empty when the surface has no pipes to spread the metadata over.
std::optional<PaddedSlice> padSlice(const MetadataPlane& plane, const CoveredSurface& surface) {
  if (!isPowerOfTwo(surface.numPipes)) {
    return std::nullopt;
  }
  const MetadataMacroTile tile = computeMetadataMacroTile(plane, surface.numPipes);
  // Macro tiles are measured in micro tiles, hence the conversion to pixels. A linear surface of
  // 1920 x 1080 is padded to 1920 x 1088.
  const uint32_t width = surface.isLinear ? kLinearMacroTileSide : tile.width * kMicroTileSide;
  const uint32_t height = surface.isLinear ? kLinearMacroTileSide : tile.height * kMicroTileSide;
  return PaddedSlice{.pitch = roundUp(surface.pitch, width),
                     .height = roundUp(surface.height, height),
                     .macroTileHeight = height,
                     .elementBits = plane.elementBits};
}

int32_t report(const Outputs& outputs, const PaddedSlice& slice, uint32_t numSlices,
               uint32_t sizeMultiple, uint32_t align) {
  const std::optional<uint64_t> size = multiplyChecked({slice.getBytes(), numSlices});
  // The byte count may have wrapped when it was multiplied above, so fits() has to hold before the
  // product is used. The last test leaves room for the rounding below. Zero slices are no error
  // and give a size of 0.
  if (!slice.fits() || !size || *size > UINT64_MAX - sizeMultiple) {
    return kInvalidArgument;
  }
  outputs.store(roundUp(*size, sizeMultiple), align, static_cast<uint32_t>(slice.pitch),
                static_cast<uint32_t>(slice.height));
  return kOk;
}

// Every slice of a cmask starts at the base alignment.
int32_t sizeCmask(const Outputs& outputs, const CoveredSurface& surface) {
  std::optional<PaddedSlice> slice = padSlice(kCmask, surface);
  if (!slice) {
    return kInconsistentTiling;
  }
  const uint32_t align = surface.numPipes * kPipeInterleaveBytes;
  // Whole macro tiles are added so that the height stays a valid padding. If a slice has 5120
  // bytes, a row of macro tiles 1024 and the alignment is 2048, one more row makes 6144, which is
  // three times the alignment. The padded height reported to the caller includes these rows.
  while (slice->getBytes() % align != 0) {
    slice->height += slice->macroTileHeight;
  }
  return report(outputs, *slice, surface.numSlices, align, align);
}

// An htile is padded only as a whole, to one cache line for each pipe.
int32_t sizeHtile(const Outputs& outputs, const CoveredSurface& surface, bool textureCompatible) {
  const std::optional<PaddedSlice> slice = padSlice(kHtile, surface);
  if (!slice) {
    return kInconsistentTiling;
  }
  // Slices follow one another without padding, so a later slice need not start at the base
  // alignment. Only the total is rounded up.
  const uint32_t cacheBytes = surface.numPipes * kHtileCacheLineBytes;
  const uint32_t align = textureCompatible ? cacheBytes : surface.numPipes * kPipeInterleaveBytes;
  return report(outputs, *slice, surface.numSlices, cacheBytes, align);
}

// The parameters are a copy, so the flag and the format set here do not reach the caller.
int32_t sizeFmask(const Outputs& outputs, TilingParameters parameters, DataFormat format,
                  uint32_t numSlices) {
  parameters.flags |= kSurfaceFmask;
  setElementFormat(parameters, format);
  SurfaceInfo info{};
  const int32_t status = computeSurfaceInfo(&info, &parameters);
  const std::optional<uint64_t> size = multiplyChecked({info.surfaceSize, numSlices});
  // Outputs are stored even when the layout fails, so callers must check the status before they
  // use them. A total that exceeds 64 bits is stored as 0 and reported as kInvalidArgument,
  // whatever the layout returned.
  outputs.store(size.value_or(0), info.baseAlign, info.pitch, info.height);
  return size ? status : kInvalidArgument;
}

}  // namespace

int32_t computeCmaskInfo(uint64_t* size, uint32_t* align, uint32_t* pitch, uint32_t* height,
                         const RenderTarget* target) {
  if (target == nullptr) {
    return kInvalidArgument;
  }
  // The pipe count follows from the tile mode and the GPU mode; for an htile it is read from the
  // target itself.
  const PipeConfig pipes = findTileModeEntry(target->getTileMode())
                               ->getPipeConfig(toGpuMode(target->getUseAltTileMode()));
  return sizeCmask({size, align, pitch, height}, {.pitch = target->getPitch(),
                                                  .height = target->getHeight(),
                                                  .numSlices = target->getNumSlices(),
                                                  .numPipes = getNumPipes(pipes),
                                                  .isLinear = hasLinearCmask(*target)});
}

int32_t computeHtileInfo(uint64_t* size, uint32_t* align, uint32_t* pitch, uint32_t* height,
                         const DepthRenderTarget* target) {
  if (target == nullptr) {
    return kInvalidArgument;
  }
  const CoveredSurface surface = {
      .pitch = target->getPitch(),
      .height = target->getHeight(),
      .numSlices = target->getNumSlices(),
      .numPipes = getNumPipes(DepthRenderTarget::Pipes::get(target->words)),
      .isLinear = DepthRenderTarget::HtileIsLinear::get(target->words)};
  return sizeHtile({size, align, pitch, height}, surface, hasTextureCompatibleHtile(*target));
}

// Takes no target and assumes kBasePipes, so its results do not apply to a surface spread over
// kEnhancedPipes.
int32_t computeCmaskInfoFromSize(uint64_t* size, uint32_t* align, uint32_t* paddedPitch,
                                 uint32_t* paddedHeight, uint32_t pitch, uint32_t height,
                                 uint32_t numSlices, bool isLinear) {
  return sizeCmask({size, align, paddedPitch, paddedHeight},
                   {pitch, height, numSlices, kBasePipes, isLinear});
}

int32_t computeHtileInfoFromSize(uint64_t* size, uint32_t* align, uint32_t* paddedPitch,
                                 uint32_t* paddedHeight, uint32_t pitch, uint32_t height,
                                 uint32_t numSlices, bool isLinear) {
  return sizeHtile({size, align, paddedPitch, paddedHeight},
                   {pitch, height, numSlices, kBasePipes, isLinear}, /*textureCompatible*/ false);
}

int32_t computeFmaskInfo(uint64_t* size, uint32_t* align, uint32_t* pitch, uint32_t* height,
                         const RenderTarget* target) {
  if (target == nullptr) {
    return kInvalidArgument;
  }
  const bool useAlt = target->getUseAltTileMode();
  const TilingParameters parameters = {
      .tileMode = RenderTarget::FmaskTileModeIndex::get(target->words),
      .gpuMode = toGpuMode(useAlt),
      .width = target->getPitch(),
      .height = target->getHeight(),
      .flags = useAlt ? kSurfaceTextureCompatible : 0,
      .baseSwizzle = target->getFmaskAddressSwizzle()};
  return sizeFmask({size, align, pitch, height}, parameters, getFmaskFormat(*target),
                   target->getNumSlices());
}

// The GPU mode and the swizzle keep the defaults of TilingParameters, unlike in
// computeFmaskInfo().
int32_t computeFmaskInfoFromSize(uint64_t* size, uint32_t* align, uint32_t* paddedPitch,
                                 uint32_t* paddedHeight, uint32_t width, uint32_t height,
                                 uint32_t numSlices, TileMode tileMode, DataFormat fmaskFormat) {
  return sizeFmask({size, align, paddedPitch, paddedHeight},
                   {.tileMode = tileMode, .width = width, .height = height}, fmaskFormat,
                   numSlices);
}

// Sizes the keys for kEnhancedPipes and the alternative bank count, whatever tile mode the target
// says it uses.
int32_t computeDccInfo(uint64_t* size, uint32_t* align, const RenderTarget* target) {
  if (target == nullptr) {
    return kInvalidArgument;
  }
  const DataFormat format = target->getDataFormat();
  const uint32_t numFragments = 1u << RenderTarget::Log2Fragments::get(target->words);
  uint32_t banksCode;
  // A failure returns here, before either output is written.
  RETURN_IF_FAILED(
      getAltNumBanks(&banksCode, target->getTileMode(), format.getBitsPerTexel(), numFragments));
  constexpr uint32_t kAllPipesBytes = kEnhancedPipes * kPipeInterleaveBytes;
  // The field holds the index of the last tile, so the count is one more.
  const uint64_t numTiles = RenderTarget::SliceTileMax::get(target->words) + 1;
  const uint64_t colorBytes =
      numTiles * kMicroTileElements * format.getBytesPerTexel() * numFragments;
  // A started key counts in full: 1000 bytes of colour need 4 keys.
  const uint64_t keyBytes = divideRoundingUp(colorBytes, kColorBytesPerDccKey);
  // Each slice is rounded up before the multiplication, so every slice of keys starts on a whole
  // round of the pipes.
  storeIfWanted(size, roundUp(keyBytes, kAllPipesBytes) * target->getNumSlices());
  // The code is a logarithm less one: 3 means 2 << 3 = 16 banks. The keys are thus aligned to one
  // interleave for every pipe of every bank.
  storeIfWanted(align, (2u << banksCode) * kAllPipesBytes);
  return kOk;
}

}  // namespace qev::gpu
