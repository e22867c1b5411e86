/*
 * Turns a request for one mip level into its padded dimensions, size, alignments and final tile
 * mode. computeSurfaceInfo() checks the request and finds the element shape, then LevelLayout
 * works in elements: it settles the array mode, lays the level out by that mode and converts the
 * result to texels. The dimensions stay in 64-bit members until the end, but alignments and flags
 * go straight into the caller's result, which may therefore be partly written when the status is a
 * failure. computeLinearSizeAlign() stands apart and measures the packed data without any tiling.
 */
#include "qev/gpu/surface_info.h"

#include <algorithm>
#include <bit>

#include "addressing/arithmetic.h"
#include "addressing/element_shape.h"
#include "addressing/macro_tile.h"
#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/powers_of_two.h"

namespace qev::gpu {
namespace {

using enum ArrayMode;

constexpr uint32_t kMaxBitsPerElement = 128;
constexpr uint32_t kMaxFragments = 16;
constexpr uint32_t kPrtTileBytes = 65536;
constexpr uint32_t kFastClearBytesPerPipe = 65536;

// A row of a linear aligned surface is a multiple of the first two, a slice of the third.
constexpr uint32_t kLinearRowElements = 8;
constexpr uint32_t kLinearRowBytes = 64;
constexpr uint32_t kLinearSliceElements = 64;

// Only a volume may have a depth other than 1, and a volume may even have depth 0, which leads to
// a size of 0.
bool hasValidDepth(const TilingParameters& request) {
  return request.depth == 1 || (request.flags & kSurfaceVolume) != 0;
}

bool hasValidElementSize(const TilingParameters& request) {
  return isPowerOfTwo(request.bitsPerElement) && request.bitsPerElement <= kMaxBitsPerElement;
}

// Any level but 0 needs the pitch of level 0, because its own row is derived from that. The check
// of the tile mode must stay: LevelLayout dereferences the look-up of the same mode without
// testing it.
bool isValid(const TilingParameters& request) {
  const bool usesBasePitch = request.mipLevel != 0 || request.basePitch != 0;
  const auto entry = findTileModeEntry(request.tileMode);
  return hasValidDepth(request) && (!usesBasePitch || request.basePitch >= request.width) &&
         hasValidElementSize(request) && entry &&
         (request.numFragments <= 1 || request.mipLevel == 0) &&
         ((request.flags & kSurfaceDepth) == 0 || entry->isDepth());
}

uint64_t padToPowerOfTwo(uint64_t value) { return value == 0 ? 0 : std::bit_ceil(value); }

// One level on its way from the request to the result. Its dimensions, and the alignments in the
// result, count elements until finish() turns them into texels.
class LevelLayout {
 public:
  LevelLayout(const TilingParameters& request, ElementShape element, SurfaceInfo& result)
      : request_(request), element_(element), result_(result) {}

  // The order matters. The array mode gives the thickness, which the later steps use, and finish()
  // may run only once because it multiplies the alignments in place.
  int32_t compute() {
    measureInElements();
    RETURN_IF_FAILED(settleArrayMode());
    grantTextureCompatibility();
    const int32_t status = layOut();
    return status == kOk ? finish() : status;
  }

 private:
  bool has(SurfaceFlags flag) const { return (request_.flags & flag) != 0; }
  uint32_t thickness() const { return getMicroTileThickness(arrayMode_); }
  uint32_t elementBytes() const { return static_cast<uint32_t>(bitsToBytes(element_.bits)); }

  // These may wrap, which leaves them right modulo any power of two. finish() checks the range.
  uint64_t sliceElements() const { return pitch_ * height_; }
  uint64_t fragmentSliceBytes() const { return bitsToBytes(sliceElements() * element_.bits); }

  void measureInElements();
  int32_t settleArrayMode();
  void grantTextureCompatibility();
  int32_t layOut();
  int32_t layOutLinearGeneral();
  int32_t layOutLinearAligned();
  int32_t layOutMicroTiled();
  int32_t layOutMacroTiled();
  bool widenToPrtTile();
  void alignFragmentSplits(const MacroTile& tile);
  void setAlignments(uint32_t base, uint32_t pitch, uint32_t height);
  int32_t pad();
  int32_t finish();

  // Declared first because the initialisers of tileMode_, entry_ and arrayMode_ below each read
  // the member before them.
  const TilingParameters request_;
  const ElementShape element_;
  SurfaceInfo& result_;

  TileMode tileMode_ = request_.tileMode;  // follows a thick mode that becomes thinner
  TileModeEntry entry_ = *findTileModeEntry(tileMode_);
  ArrayMode arrayMode_ = entry_.arrayMode;
  uint64_t pitch_ = 0;
  uint64_t height_ = 0;
  uint64_t depth_ = 0;
};

void LevelLayout::measureInElements() {
  const uint32_t baseRow = request_.basePitch != 0 ? request_.basePitch : request_.width;
  // Only the row is shrunk here. The height and depth of the request are already those of the
  // level, and a height of 0 counts as 1.
  pitch_ = element_.countColumns(shrinkToLevel(baseRow, request_.mipLevel));
  height_ = element_.countRows(std::max(request_.height, 1u));
  depth_ = request_.depth;
  if (has(kSurfacePow2Pad)) {
    pitch_ = padToPowerOfTwo(pitch_);
    height_ = padToPowerOfTwo(height_);
    depth_ = padToPowerOfTwo(depth_);
  }
}

int32_t LevelLayout::settleArrayMode() {
  if (element_.isBlock() && isLinearArrayMode(arrayMode_)) {
    return kInvalidArgument;
  }
  if (element_.packsTexels()) {
    arrayMode_ = getThinArrayMode(arrayMode_);
  }
  const bool tooLargeForExtraThick = element_.bits > 64 && thickness() == 8;
  if (tooLargeForExtraThick || request_.numFragments < 1 || request_.numFragments > kMaxFragments) {
    return kInvalidArgument;
  }
  // This comes after the check above, so an extra thick mode with elements over 64 bits is refused
  // and not made thinner.
  arrayMode_ = degradeThickArrayMode(arrayMode_, element_.bits);
  // A failed look-up is no error yet, since layOutMacroTiled() may still change the array mode.
  // finish() repeats it with the final mode, and there it must succeed.
  if (getTileModeForArrayMode(&tileMode_, tileMode_, arrayMode_) == kOk) {
    entry_ = *findTileModeEntry(tileMode_);
  }
  return kOk;
}

// A texture can read the metadata only of macro tiles whose micro tiles the DRAM row does not cut.
void LevelLayout::grantTextureCompatibility() {
  // In base mode the caller's flags stay as they are. In enhanced mode only the one bit is cleared
  // and decided anew.
  if (request_.gpuMode != GpuMode::kEnhanced) {
    return;
  }
  const uint32_t fragmentBytes = computeMicroTileBytes(element_.bits, thickness());
  // A depth micro tile keeps its fragments together, so all of them count. For colour the sample
  // split of the tile mode decides: 256 bytes with a split of 2 make 1024.
  const uint32_t wholeBytes = entry_.isDepth() ? fragmentBytes * request_.numFragments
                                               : fragmentBytes << entry_.sampleSplit;
  result_.flags &= ~SurfaceInfo::kTextureCompatible;
  if (has(kSurfaceTextureCompatible) && isTiledArrayModeAbove3(arrayMode_) &&
      wholeBytes <= kDramRowBytes) {
    result_.flags |= SurfaceInfo::kTextureCompatible;
  }
}

int32_t LevelLayout::layOut() {
  if (isTiledArrayModeAbove3(arrayMode_)) {
    return layOutMacroTiled();
  }
  if (arrayMode_ == ARRAY_LINEAR_GENERAL) {
    return layOutLinearGeneral();
  }
  // The two layouts below have no place for further fragments. layOutMacroTiled() goes round this
  // check when it falls back to micro tiles, but it does so only past level 0, where isValid() has
  // already limited the fragments.
  if (request_.numFragments != 1) {
    return kInvalidArgument;
  }
  return arrayMode_ == ARRAY_LINEAR_ALIGNED ? layOutLinearAligned() : layOutMicroTiled();
}

int32_t LevelLayout::layOutLinearGeneral() {
  setAlignments(elementBytes(), 1, 1);
  return pad();
}

int32_t LevelLayout::layOutLinearAligned() {
  setAlignments(kPipeInterleaveBytes,
                std::max(kLinearRowElements, kLinearRowBytes / elementBytes()), 1);
  RETURN_IF_FAILED(pad());
  const uint32_t sliceAlign = std::max(kLinearSliceElements, kPipeInterleaveBytes / elementBytes());
  // With 4 bytes an element, the pitch alignment is 16 and the slice alignment 64. A level of 20 x
  // 1 is padded to 32, and then goes by way of 48 to 64.
  while (sliceElements() % sliceAlign != 0) {
    pitch_ += result_.pitchAlign;
  }
  // Reported only: the height stays as it is.
  while (pitch_ * result_.heightAlign % sliceAlign != 0) {
    // A level of 32 x 2 at 4 bytes already fills a slice of 64 elements, so its pitch stays 32 and
    // this reports a height alignment of 2.
    ++result_.heightAlign;
  }
  return kOk;
}

int32_t LevelLayout::layOutMicroTiled() {
  setAlignments(kPipeInterleaveBytes, kMicroTileSide, kMicroTileSide);
  RETURN_IF_FAILED(pad());
  // The height is a multiple of the micro tile by now, so only the pitch has to grow.
  while (fragmentSliceBytes() * thickness() % kPipeInterleaveBytes != 0) {
    pitch_ += kMicroTileSide;
  }
  // A stencil plane, of one byte for each element, shares the pitch and must be aligned too.
  while (has(kSurfaceDepth) && sliceElements() % kPipeInterleaveBytes != 0) {
    // A 32-bit depth level of 8 x 8 fills 256 bytes at once, but its stencil plane has only 64, so
    // the pitch goes on to 32.
    pitch_ += kMicroTileSide;
  }
  return kOk;
}

int32_t LevelLayout::layOutMacroTiled() {
  MacroTile tile;
  const MacroTileRequest tileRequest = {.tileMode = tileMode_,
                                        .gpuMode = request_.gpuMode,
                                        .bitsPerElement = element_.bits,
                                        .numFragments = request_.numFragments,
                                        .isDepthSurface = has(kSurfaceDepth)};
  RETURN_IF_FAILED(computeMacroTile(tile, tileRequest));
  setAlignments(tile.getBytes(), tile.getWidth(), tile.getHeight());
  // widenToPrtTile() also changes the alignments just set, so it has to run before pad() uses
  // them.
  if (!widenToPrtTile() || !tile.fillsPipeInterleave()) {
    return kInconsistentTiling;
  }
  // A level smaller than one macro tile drops to micro tiles. This compares the dimensions before
  // padding, since afterwards no level would be too small. The new array mode must be set first,
  // because layOutMicroTiled() takes the thickness from it.
  if (request_.mipLevel != 0 && (pitch_ < tile.getWidth() || height_ < tile.getHeight())) {
    arrayMode_ = thickness() > 1 ? ARRAY_1D_TILED_THICK : ARRAY_1D_TILED_THIN1;
    return layOutMicroTiled();
  }
  RETURN_IF_FAILED(pad());
  if (request_.gpuMode != GpuMode::kBase && !entry_.isDepth() && request_.numFragments > 1) {
    alignFragmentSplits(tile);
  }
  return kOk;
}

// Level 0 of a partially resident surface is mapped in whole tiles of 64 KiB.
bool LevelLayout::widenToPrtTile() {
  // A macro tile of 128 x 64 at 32 bits with one fragment has 32768 bytes. The pitch and base
  // alignments are then doubled, so that two tiles side by side make up 64 KiB. A size that does
  // not divide 64 KiB makes the layout fail.
  const uint32_t macroTileBytes =
      result_.pitchAlign * result_.heightAlign * element_.bits * request_.numFragments / 8;
  if (!isPrtArrayMode(arrayMode_) || request_.mipLevel != 0 || macroTileBytes >= kPrtTileBytes) {
    return true;
  }
  result_.pitchAlign *= kPrtTileBytes / macroTileBytes;
  result_.baseAlign *= kPrtTileBytes / macroTileBytes;
  return kPrtTileBytes % macroTileBytes == 0;
}

// When the fragments of a micro tile do not stay together, each group of them lies in a split of
// the slice of its own. This widens the pitch until a split is a whole number of fast-clear units.
void LevelLayout::alignFragmentSplits(const MacroTile& tile) {
  const uint32_t fragmentsPerSplit = tile.splitBytes / computeMicroTileBytes(element_.bits, 1);
  const uint32_t clearBytes = tile.numPipes * kFastClearBytesPerPipe;
  // If not even one fragment fits in a split, fragmentsPerSplit is 0. The product is then 0 too
  // and this returns, which keeps the division below from dividing by zero.
  if (fragmentsPerSplit >= request_.numFragments ||
      fragmentSliceBytes() * fragmentsPerSplit % clearBytes == 0) {
    return;
  }
  const uint32_t clearPixels = clearBytes / elementBytes() / fragmentsPerSplit;
  const uint32_t macroTilePixels = result_.pitchAlign * result_.heightAlign;
  // A fast-clear unit that is not a whole number of macro tiles cannot be reached by widening the
  // pitch in tiles, so the pitch stays.
  if (clearPixels < macroTilePixels || clearPixels % macroTilePixels != 0) {
    return;
  }
  // Each factor of two that the height brings is one that the pitch need not.
  uint64_t tilesAcross = clearPixels / macroTilePixels;
  // Take 8 pipes, 4 bytes an element and 2 of 4 fragments in a split: a unit is 65536 pixels, or 8
  // macro tiles of 128 x 64. A height of 384 is 6 tiles, which brings one factor of two, so the
  // pitch needs a multiple of 4 tiles, or 512.
  for (uint64_t tilesDown = height_ / result_.heightAlign;
       tilesDown % 2 == 0 && tilesAcross % 2 == 0; tilesDown /= 2) {
    tilesAcross /= 2;
  }
  pitch_ = roundUp(pitch_, tilesAcross * result_.pitchAlign);
}

void LevelLayout::setAlignments(uint32_t base, uint32_t pitch, uint32_t height) {
  result_.baseAlign = base;
  result_.pitchAlign = pitch;
  result_.heightAlign = height;
  result_.depthAlign = thickness();
}

int32_t LevelLayout::pad() {
  // All alignments are checked before any dimension changes, so a failure here leaves the three
  // dimensions untouched.
  if (!isPowerOfTwo(result_.pitchAlign) || !isPowerOfTwo(result_.heightAlign) ||
      !isPowerOfTwo(result_.depthAlign)) {
    return kInconsistentTiling;
  }
  // A cube's depth goes to a power of two before it is aligned, so 6 becomes 8.
  if (has(kSurfaceCube) && (request_.mipLevel != 0 || thickness() > 1)) {
    depth_ = padToPowerOfTwo(depth_);
  }
  pitch_ = roundUp(pitch_, result_.pitchAlign);
  height_ = roundUp(height_, result_.heightAlign);
  depth_ = roundUp(depth_, result_.depthAlign);
  return kOk;
}

int32_t LevelLayout::finish() {
  // The size is that of the dimensions before this last padding.
  const auto report = [this](uint64_t texels) {
    return has(kSurfacePow2Pad) ? padToPowerOfTwo(texels) : texels;
  };
  const uint64_t pitch = report(pitch_ * element_.width);
  const uint64_t height = report(height_ * element_.height);
  const uint64_t depth = report(depth_);
  // The product is taken anew with checks, because the helpers above may wrap. An overflow, or a
  // dimension beyond 32 bits, refuses the request before the dimensions are written.
  const auto sliceBits = multiplyChecked({pitch_, height_, element_.bits, request_.numFragments});
  const auto size = sliceBits ? multiplyChecked({bitsToBytes(*sliceBits), depth_}) : std::nullopt;
  if (!size || std::max({pitch, height, depth}) > UINT32_MAX) {
    return kInvalidArgument;
  }

  result_.pitch = static_cast<uint32_t>(pitch);
  result_.height = static_cast<uint32_t>(height);
  result_.depth = static_cast<uint32_t>(depth);
  result_.surfaceSize = *size;
  result_.arrayMode = arrayMode_;
  result_.pitchAlign *= element_.width;
  result_.heightAlign *= element_.height;
  RETURN_IF_FAILED(getTileModeForArrayMode(&result_.tileMode, request_.tileMode, arrayMode_));
  // A given pitch for level 0 must be one that the layout would not change. A pitch of 20 that
  // padding turns into 32 is refused, though the result then already holds the 32.
  const bool pitchWasGiven = request_.mipLevel == 0 && request_.basePitch != 0;
  return pitchWasGiven && request_.basePitch != pitch ? kInvalidArgument : kOk;
}

}  // namespace

int32_t computeSurfaceInfo(SurfaceInfo* out, const TilingParameters* in) {
  if (out == nullptr || in == nullptr || !isValid(*in)) {
    return kInvalidArgument;
  }
  // This is the size that was asked for, which need not be the size of the element that the layout
  // counts in.
  out->bitsPerElement = in->bitsPerElement;
  const std::optional<ElementShape> element = findElementShape(*in);
  return element ? LevelLayout(*in, *element, *out).compute() : kInvalidArgument;
}

// The outputs are written only on success. A null request is left for computeSurfaceInfo() to
// refuse.
int32_t computeSurfaceSizeAlign(uint64_t* size, uint32_t* align,
                                const TilingParameters* parameters) {
  if (size == nullptr || align == nullptr) {
    return kInvalidArgument;
  }
  SurfaceInfo info{};
  const int32_t status = computeSurfaceInfo(&info, parameters);
  if (status == kOk) {
    *size = info.surfaceSize;
    *align = info.baseAlign;
  }
  return status;
}

// Measures the data packed without padding, over all slices and fragments. The tile mode is not
// checked here, and the alignment is therefore 1.
int32_t computeLinearSizeAlign(uint64_t* size, uint32_t* align,
                               const TilingParameters* parameters) {
  if (size == nullptr || align == nullptr || parameters == nullptr || !hasValidDepth(*parameters) ||
      !hasValidElementSize(*parameters)) {
    return kInvalidArgument;
  }
  const std::optional<ElementShape> element = findElementShape(*parameters);
  if (!element) {
    return kInvalidArgument;
  }
  // In a direction in which an element spans several texels, even none take one element.
  const uint32_t width = std::max(parameters->width, element->width - 1);
  // For a block of 4 x 4, a height of 0 is raised to 3 texels and so takes one row. For single
  // texels the limit is 0, and nothing stays nothing.
  const uint32_t height = std::max(parameters->height, element->height - 1);
  const auto bits = multiplyChecked({element->countColumns(width), element->countRows(height),
                                     parameters->depth, parameters->numFragments, element->bits});
  if (!bits) {
    return kInvalidArgument;
  }
  *size = bitsToBytes(*bits);
  *align = 1;
  return kOk;
}

}  // namespace qev::gpu
