#include "addressing/macro_tile.h"

#include <algorithm>

#include "addressing/arithmetic.h"
#include "addressing/statuses.h"
#include "qev/gpu/powers_of_two.h"

// Every entry of the present macro-tile table is already aligned and fits a DRAM row. The rules
// here are those of the hardware, and keep a different table honest.

namespace qev::gpu {
namespace {

constexpr uint32_t kMinPipesTimesBanks = 4;

// How many pieces of `bytes` fill the pipe interleave.
uint32_t countToFillInterleave(uint32_t bytes) {
  return std::max(1u, kPipeInterleaveBytes / bytes);
}

uint32_t getBankHeightAlign(const MacroTile& tile) {
  return countToFillInterleave(tile.tileBytes * tile.bankWidth);
}

// Rounds `value` up to a multiple of `alignment`; false unless that is a power of two.
bool alignToPowerOfTwo(uint32_t& value, uint32_t alignment) {
  value = static_cast<uint32_t>(roundUp(value, alignment));
  return isPowerOfTwo(alignment);
}

bool alignAspect(MacroTile& tile, uint32_t numFragments) {
  const uint32_t rowBytes = tile.tileBytes * tile.numPipes * tile.bankWidth;
  return numFragments > 1 || alignToPowerOfTwo(tile.aspect, countToFillInterleave(rowBytes));
}

bool exceedsDramRow(const MacroTile& tile) { return tile.getBankBytes() > kDramRowBytes; }

bool narrowBanks(MacroTile& tile, uint32_t numFragments) {
  while (tile.bankWidth > 1 && exceedsDramRow(tile)) {
    tile.bankWidth /= 2;
  }
  const uint32_t heightAlign = getBankHeightAlign(tile);
  return isPowerOfTwo(heightAlign) && tile.bankHeight % heightAlign == 0 &&
         alignAspect(tile, numFragments);
}

void lowerBanks(MacroTile& tile) {
  const uint32_t heightAlign = getBankHeightAlign(tile);
  while (tile.bankHeight > heightAlign && exceedsDramRow(tile)) {
    tile.bankHeight = std::max(tile.bankHeight / 2, heightAlign);
  }
}

// A bank that still exceeds the row afterwards is accepted as it is.
bool fitToDramRow(MacroTile& tile, const MacroTileRequest& request) {
  if (exceedsDramRow(tile) && tile.bankWidth > 1 && !narrowBanks(tile, request.numFragments)) {
    return false;
  }
  const bool keepsBankHeight = request.isDepthSurface && request.bitsPerElement >= 64;
  if (!keepsBankHeight) {
    lowerBanks(tile);
  }
  return true;
}

}  // namespace

int32_t computeMacroTile(MacroTile& tile, const MacroTileRequest& request) {
  const auto entry = findTileModeEntry(request.tileMode);
  const auto codes = findMacroTileCodes(request.gpuMode, request.tileMode, request.bitsPerElement,
                                        request.numFragments);
  if (!entry || !codes) {
    return kInvalidArgument;
  }
  const uint32_t fragmentBytes =
      computeMicroTileBytes(request.bitsPerElement, getMicroTileThickness(entry->arrayMode));
  const uint32_t splitBytes = entry->computeSplitBytes(fragmentBytes);
  tile = {.numPipes = getNumPipes(entry->getPipeConfig(request.gpuMode)),
          .numBanks = 2u << codes->numBanks,
          .bankWidth = 1u << codes->bankWidth,
          .bankHeight = 1u << codes->bankHeight,
          .aspect = 1u << codes->aspect,
          .splitBytes = splitBytes,
          .tileBytes = std::min(fragmentBytes * request.numFragments, splitBytes)};

  const bool consistent = tile.numBanks >= tile.aspect &&
                          tile.numBanks * tile.numPipes >= kMinPipesTimesBanks &&
                          alignToPowerOfTwo(tile.bankHeight, getBankHeightAlign(tile)) &&
                          alignAspect(tile, request.numFragments) && fitToDramRow(tile, request);
  return consistent ? kOk : kInconsistentTiling;
}

}  // namespace qev::gpu
