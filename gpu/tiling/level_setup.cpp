#include "tiling/level_setup.h"

#include <algorithm>

#include "addressing/element_shape.h"
#include "addressing/statuses.h"
#include "tiling/element_order.h"

namespace qev::gpu {
namespace {

ElementShape getTilerElement(TilingParameters parameters, ArrayMode arrayMode) {
  if (isLinearArrayMode(arrayMode) && parameters.bitsPerElement == 1) {
    parameters.isBlockCompressed = 1;
  }
  return *findElementShape(parameters);  // or the level could not have been laid out
}

uint32_t regroup(uint32_t texels, uint32_t texelsPerElement) {
  if (texelsPerElement == 1) {
    return texels;
  }
  return std::max(static_cast<uint32_t>(divideRoundingUp(texels, texelsPerElement)), 1u);
}

bool canTile(MicroTileMode microTileMode, ElementShape element) {
  const bool isRunOfBits = element.packsTexels() && !element.isBlock();
  if (isRunOfBits && microTileMode != kDisplayTiling) {
    return false;
  }
  // Elements of less than a byte get as far as a copy before they are refused.
  return findBitOrder(microTileMode, std::max(element.bits, 8u)).has_value();
}

}  // namespace

int32_t setUpLevel(LevelSetup& out, const TilingParameters* parameters,
                   bool (*isOwnKind)(ArrayMode)) {
  SurfaceInfo info{};
  RETURN_IF_FAILED(computeSurfaceInfo(&info, parameters));
  if (!isOwnKind(info.arrayMode)) {
    return kInvalidArgument;
  }
  const ElementShape element = getTilerElement(*parameters, info.arrayMode);
  out = {.level = {.arrayMode = info.arrayMode,
                   .width = regroup(parameters->width, element.width),
                   .height = regroup(parameters->height, element.height),
                   .depth = parameters->depth,
                   .pitch = regroup(info.pitch, element.width),
                   .paddedHeight = regroup(info.height, element.height),
                   .paddedDepth = info.depth,
                   .bitsPerElement = element.bits},
         .tileMode = info.tileMode,
         .entry = *findTileModeEntry(info.tileMode)};

  if (!isLinearArrayMode(info.arrayMode)) {
    return canTile(out.entry.microTileMode, element) ? kOk : kInvalidArgument;
  }
  // Unpadded rows of single bits are laid out end to end. Whole bytes for each may not fit.
  const uint64_t sliceBits = uint64_t{out.level.pitch} * out.level.paddedHeight * element.bits;
  return sliceBits / 8 * info.depth <= info.surfaceSize ? kOk : kInvalidArgument;
}

}  // namespace qev::gpu
