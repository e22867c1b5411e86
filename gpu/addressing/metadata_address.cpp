/*
 * Finds where the cmask nibble or htile element of a micro tile lies in memory. The address
 * functions turn a target or plain arguments into an arrangement, number the element within its
 * pipe, and then spread the pipes over memory by the interleave. The last function takes another
 * path: it splits a surface address into pipe, bank and row bits and rebuilds them as a metadata
 * address. Nothing is shared between calls.
 */
#include <bit>

#include "addressing/arithmetic.h"
#include "addressing/metadata_tiling.h"
#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/metadata.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kHtileElementBytes = kHtile.elementBits / 8;

// Elements are numbered in groups of 4 x 4 tiles; those of a texture-compatible htile, 4 x 16.
constexpr uint32_t kGroupWidth = 4;
constexpr uint32_t kGroupHeight = 4;
constexpr uint32_t kTextureCompatibleGroupHeight = 16;

// `count` must stay below 64, or the shift is undefined.
constexpr uint64_t lowBits(uint64_t value, unsigned count) {
  return value & ((uint64_t{1} << count) - 1);
}

// All in micro tiles, the pitch included.
struct TilePosition {
  uint32_t x;
  uint32_t y;
  uint32_t pitch;
};

struct Arrangement {
  uint32_t numPipes;
  bool isLinear;
  bool isTextureCompatible = false;
};

// What tells a tile from the others of its pipe in the neighbouring groups.
uint32_t computeLowIndexBits(uint32_t x, uint32_t y, bool isTextureCompatible) {
  if (isTextureCompatible) {
    return (bit(x, 4) ^ bit(y, 3)) | (bit(y, 2) ^ bit(x, 5) ^ bit(y, 3)) << 1 |
           (bit(y, 1) ^ bit(x, 6)) << 2 | bit(y, 0) << 3;
  }
  return (bit(x, 1) ^ bit(y, 0)) | bit(x, 1) << 1;
}

// The number of a tile's element among the elements of its pipe.
uint32_t computeIndexInPipe(const MetadataPlane& plane, const Arrangement& arrangement,
                            TilePosition tile) {
  const uint32_t lowIndexBits =
      computeLowIndexBits(tile.x, tile.y, arrangement.isTextureCompatible);

  // Macro tiles are numbered row by row, and each takes one cache line of elements in every pipe.
  // A partly covered macro tile at the end of a row counts as a whole one.
  uint32_t macroTileStart = 0;
  if (!arrangement.isLinear) {
    const MetadataMacroTile macro = computeMetadataMacroTile(plane, arrangement.numPipes);
    const auto macroTilesPerRow = static_cast<uint32_t>(divideRoundingUp(tile.pitch, macro.width));
    const uint32_t macroTileIndex = tile.y / macro.height * macroTilesPerRow + tile.x / macro.width;
    macroTileStart = macroTileIndex * plane.getElementsPerCacheLine();
    // From here on the position is relative to the macro tile, whose width serves as the pitch.
    // `tile` is a copy, so callers still have the surface position that the pipe is computed from.
    tile = {.x = tile.x % macro.width, .y = tile.y % macro.height, .pitch = macro.width};
  }

  const uint32_t groupHeight =
      arrangement.isTextureCompatible ? kTextureCompatibleGroupHeight : kGroupHeight;
  const uint32_t group = tile.y / groupHeight * (tile.pitch / kGroupWidth) + tile.x / kGroupWidth;
  const uint32_t groupStart = group * (kGroupWidth * groupHeight / arrangement.numPipes);
  const uint32_t lowIndexMask = arrangement.isTextureCompatible ? 0xF : 0x3;
  // With 8 pipes a group of 16 tiles gives each pipe 2 elements, so two neighbouring groups share
  // a range of 4 and the low bits choose within it. Tile (6, 1) is in group 1: its start of 2 is
  // masked to 0, the low bits are 2, and the index is 2. Tile (2, 1) also gets 2, but in pipe 2
  // instead of 6.
  return macroTileStart + ((groupStart & ~lowIndexMask) | lowIndexBits);
}

// Memory goes round the pipes, giving each kPipeInterleaveBytes in turn.
uint32_t interleavePipes(uint32_t byteInPipe, TilePosition tile, uint32_t numPipes) {
  // Byte one and a half interleaves into pipe 3 of 8 is in round 1, so it lands 1 * 8 + 3 = 11
  // interleaves into memory, plus the half.
  const uint32_t round = byteInPipe / kPipeInterleaveBytes;
  const uint32_t pipe = computePipeIndex(tile.x, tile.y, numPipes);
  return (round * numPipes + pipe) * kPipeInterleaveBytes + byteInPipe % kPipeInterleaveBytes;
}

uint32_t countTiles(uint32_t pixels) {
  return static_cast<uint32_t>(divideRoundingUp(pixels, kMicroTileSide));
}

uint32_t getHtileMode(bool isLinear, bool sixteenPipes) {
  return (isLinear ? 0 : kHtileModeTiled) | (sixteenPipes ? kHtileModeSixteenPipes : 0);
}

}  // namespace

// Any count but kEnhancedPipes gives a pipe from 0 to 7. Tile (3, 1) has bits 1, 1 and 0 from the
// low end, which is pipe 3.
uint32_t computePipeIndex(uint32_t x, uint32_t y, uint32_t numPipes) {
  const uint32_t ofEight = (bit(x, 0) ^ bit(y, 0) ^ bit(x, 1)) | (bit(x, 1) ^ bit(y, 1)) << 1 |
                           (bit(x, 2) ^ bit(y, 2)) << 2;
  return numPipes == kEnhancedPipes ? ofEight | (bit(x, 3) ^ bit(y, 2)) << 3 : ofEight;
}

// The pitch comes between x and y here, but last in computeCmaskAddress(). All three have the same
// type, so the compiler does not catch a swap.
uint32_t computeCmaskNibbleAddress(uint32_t x, uint32_t pitch, uint32_t y, bool isLinear,
                                   bool sixteenPipes) {
  const TilePosition tile = {.x = x, .y = y, .pitch = pitch};
  const Arrangement arrangement = {.numPipes = sixteenPipes ? kEnhancedPipes : kBasePipes,
                                   .isLinear = isLinear};
  const uint32_t nibble = computeIndexInPipe(kCmask, arrangement, tile);
  // Pipes are interleaved in bytes, so the nibble's place in its byte is set aside and put back
  // afterwards: nibble 5 is the second nibble of byte 2.
  return interleavePipes(nibble / 2, tile, arrangement.numPipes) * 2 + nibble % 2;
}

// The result counts nibbles, not bytes, and assumes kBasePipes.
int32_t computeCmaskAddress(uint32_t* out, uint32_t x, uint32_t y, uint32_t pitch, bool isLinear) {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  *out = computeCmaskNibbleAddress(x, pitch, y, isLinear, /*sixteenPipes*/ false);
  return kOk;
}

int32_t RenderTarget::computeCmaskAddress(uint32_t* out, const RenderTarget* target, uint32_t x,
                                          uint32_t y) {
  if (out == nullptr || target == nullptr) {
    return kInvalidArgument;
  }
  *out = computeCmaskNibbleAddress(x, countTiles(target->getWidth()), y, hasLinearCmask(*target),
                                   target->getUseAltTileMode());
  return kOk;
}

// Returns an index of elements, where the computeHtileAddress() functions return bytes. The tiled
// mode is tested as a flag but the other two by comparison, so the numeric order of the mode
// constants matters.
uint32_t computeHtileElementIndex(uint32_t x, uint32_t pitch, uint32_t y, uint32_t mode) {
  const TilePosition tile = {.x = x, .y = y, .pitch = pitch};
  const Arrangement arrangement = {
      .numPipes = mode >= kHtileModeSixteenPipes ? kEnhancedPipes : kBasePipes,
      .isLinear = (mode & kHtileModeTiled) == 0,
      .isTextureCompatible = mode >= kHtileModeTextureCompatible};
  const uint32_t byteInPipe = computeIndexInPipe(kHtile, arrangement, tile) * kHtileElementBytes;
  return interleavePipes(byteInPipe, tile, arrangement.numPipes) / kHtileElementBytes;
}

uint32_t computeHtileElementIndexForLayout(uint32_t x, uint32_t pitch, uint32_t y, bool isLinear,
                                           bool sixteenPipes) {
  return computeHtileElementIndex(x, pitch, y, getHtileMode(isLinear, sixteenPipes));
}

int32_t computeHtileAddress(uint32_t* out, uint32_t x, uint32_t y, uint32_t pitch, bool isLinear) {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  const uint32_t mode = getHtileMode(isLinear, /*sixteenPipes*/ false);
  *out = computeHtileElementIndex(x, pitch, y, mode) * kHtileElementBytes;
  return kOk;
}

int32_t DepthRenderTarget::computeHtileAddress(uint32_t* out, const DepthRenderTarget* target,
                                               uint32_t x, uint32_t y) {
  if (out == nullptr || target == nullptr) {
    return kInvalidArgument;
  }
  // A texture-compatible htile has no macro tiles.
  const uint32_t mode =
      hasTextureCompatibleHtile(*target)
          ? kHtileModeTextureCompatible
          : getHtileMode(HtileIsLinear::get(target->words), target->getUseAltTileMode());
  *out = computeHtileElementIndex(x, countTiles(target->getWidth()), y, mode) * kHtileElementBytes;
  return kOk;
}

// Returns nibbles and assumes kEnhancedPipes. Arguments it cannot use give 0, which is also a
// valid result.
uint64_t remapSurfaceAddressToMetadata(uint64_t address, uint64_t base, uint64_t offsetUnits,
                                       uint32_t unitBytes, uint32_t elementBits,
                                       uint32_t groupBytes, uint32_t bankBitsMinusOne,
                                       uint32_t repeat) {
  if (unitBytes == 0 || groupBytes == 0 || bankBitsMinusOne >= 32) {
    return 0;
  }
  // From the low end, a surface address holds a byte of the interleave, a pipe and a bank.
  constexpr unsigned kInterleaveBits = std::countr_zero(kPipeInterleaveBytes);
  constexpr unsigned kPipeBits = std::countr_zero(kEnhancedPipes);
  const unsigned bankBits = bankBitsMinusOne + 1;
  const unsigned rowShift = kInterleaveBits + kPipeBits + bankBits;

  // The base is rounded down to a whole row of pipes and banks, so any pipe and bank bits it
  // carries stay in the offset and count towards the result.
  const uint64_t alignedBase = base - lowBits(base, rowShift);
  const uint64_t offset = address - alignedBase + offsetUnits * groupBytes * 8 / unitBytes;
  const uint64_t pipe = lowBits(offset >> kInterleaveBits, kPipeBits);
  const uint64_t bank = lowBits(offset >> (kInterleaveBits + kPipeBits), bankBits);
  // The offset with its pipe and bank bits squeezed out, leaving a position within one bank of one
  // pipe.
  const uint64_t byteInBank = lowBits(offset, kInterleaveBits) | (offset >> rowShift)
                                                                     << kInterleaveBits;

  // The groups of one micro tile stay together, and the bank goes back in above them.
  const uint64_t group = byteInBank / groupBytes;
  const uint32_t groupsPerTile = computeMicroTileBytes(elementBits, 1) * repeat / groupBytes;
  // A tile smaller than a group must skip the subtraction, which would wrap.
  const unsigned tileBits = groupsPerTile == 0 ? 0 : std::bit_width(groupsPerTile) - 1;
  // With 4 groups to a tile, 4 bank bits, bank 3 and group 6, this is 2 | 3 << 2 | 1 << 6 = 78.
  const uint64_t unit =
      lowBits(group, tileBits) | bank << tileBits | (group >> tileBits) << (tileBits + bankBits);

  // The result counts nibbles, of four bits, so the interleave is twice as long.
  constexpr uint64_t kInterleaveNibbles = 2 * kPipeInterleaveBytes;
  // `unitBytes` acts as a number of bits here: with 8, a unit takes two nibbles and unit 3 starts
  // at nibble 6.
  const uint64_t nibbleInPipe = unit * unitBytes / 4;
  const uint64_t round = nibbleInPipe / kInterleaveNibbles;
  return (round * kEnhancedPipes + pipe) * kInterleaveNibbles + nibbleInPipe % kInterleaveNibbles;
}

}  // namespace qev::gpu
