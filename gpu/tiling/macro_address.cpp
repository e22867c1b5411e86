/*
 * Turns element coordinates into a place in a macro-tiled surface. locateBits() finds the
 * element's bit within its micro tile, divides that into a piece and a rest if tiles are split,
 * then joins a row position to a column position and interleaves the channels. Rows and columns
 * are worked out apart, so that a caller can reuse either across many tiles. That holds only while
 * the pipe and bank functions stay XORs of coordinate bits. The tiler's fields must already have
 * been filled in by MacroTiler::init().
 */
#include "tiling/macro_address.h"

#include <algorithm>
#include <bit>

#include "addressing/arithmetic.h"
#include "addressing/macro_tile.h"
#include "qev/gpu/metadata.h"
#include "tiling/element_order.h"

namespace qev::gpu {
namespace {

using enum ArrayMode;

// Every dimension of a tile is a power of two, but the compiler cannot know.
constexpr uint64_t quotient(uint64_t value, uint32_t powerOfTwo) {
  return value >> std::countr_zero(powerOfTwo);
}

constexpr uint32_t remainder(uint64_t value, uint32_t powerOfTwo) {
  // The cast drops only high bits that the mask would clear too.
  return static_cast<uint32_t>(value) & (powerOfTwo - 1);
}

// The coordinates count micro tiles.
uint32_t selectPipe(PipeConfig pipeConfig, uint32_t x, uint32_t y) {
  switch (pipeConfig) {
    case PipeConfig::kEightPipesNarrow:
      // For column 5 and row 2 the bits are 1, 0 and 1 from the lowest up, so pipe 5.
      return (bit(x, 1) ^ bit(y, 0) ^ bit(x, 2)) | (bit(x, 0) ^ bit(y, 1)) << 1 |
             (bit(x, 2) ^ bit(y, 2)) << 2;
    case PipeConfig::kEightPipes:
    case PipeConfig::kSixteenPipes:
      return computePipeIndex(x, y, getNumPipes(pipeConfig));
    default:
      return 0;
  }
}

// The coordinates count the blocks of micro tiles that share a bank.
uint32_t selectBank(uint32_t numBanks, uint32_t x, uint32_t y) {
  // The row's bits enter in reverse order, which sends vertical neighbours far apart: with 8
  // banks, stepping y from 0 to 1 goes from bank 0 to bank 4.
  switch (numBanks) {
    case 2:
      return bit(x, 0) ^ bit(y, 0);
    case 4:
      return (bit(x, 0) ^ bit(y, 1)) | (bit(x, 1) ^ bit(y, 0)) << 1;
    case 8:
      return (bit(x, 0) ^ bit(y, 2)) | (bit(x, 1) ^ bit(y, 1) ^ bit(y, 2)) << 1 |
             (bit(x, 2) ^ bit(y, 0)) << 2;
    case 16:
      return (bit(x, 0) ^ bit(y, 3)) | (bit(x, 1) ^ bit(y, 2) ^ bit(y, 3)) << 1 |
             (bit(x, 2) ^ bit(y, 1)) << 2 | (bit(x, 3) ^ bit(y, 0)) << 3;
    default:
      return 0;
  }
}

// Successive slices start on different channels, so that reading through them spreads the load.
struct Rotation {
  uint64_t pipe = 0;
  uint64_t bank = 0;
};

// `layer` counts micro tiles in depth.
Rotation rotateByLayer(const MacroTiler& tiler, uint64_t layer) {
  switch (tiler.arrayMode) {
    case ARRAY_2D_TILED_THIN1:
    case ARRAY_2D_TILED_THICK:
    case ARRAY_2D_TILED_XTHICK:
      // Left unreduced, as rotateChannel() masks the sum. With 8 banks the step is 3, so layers
      // start on banks 0, 3, 6, 1 and so on.
      return {.bank = layer * (tiler.numBanks / 2 - 1)};
    case ARRAY_3D_TILED_THIN1:
    case ARRAY_3D_TILED_THICK:
    case ARRAY_3D_TILED_XTHICK: {
      // The max() keeps the step from falling to 0 with few pipes. With 8 pipes the step is 3:
      // layer 3 gives 9, which is pipe 1 after masking, and the completed round of pipes moves on
      // one bank.
      const uint64_t pipe = layer * (std::max(tiler.numPipes / 2, 2u) - 1);
      return {.pipe = pipe, .bank = quotient(pipe, tiler.numPipes)};
    }
    default:  // the partially resident modes, the 3D ones too
      return {};
  }
}

uint32_t rotateBankByPiece(const MacroTiler& tiler, uint32_t piece) {
  switch (tiler.arrayMode) {
    case ARRAY_2D_TILED_THIN1:
    case ARRAY_PRT_2D_TILED_THIN1:
    case ARRAY_PRT_3D_TILED_THIN1:
    case ARRAY_3D_TILED_THIN1:
      // With 8 banks, pieces 0, 1 and 2 get 0, 5 and 10, the last of which masks to 2.
      return piece * (tiler.numBanks / 2 + 1);
    default:
      return 0;
  }
}

}  // namespace

MacroAddressing::MacroAddressing(const MacroTiler& tiler)
    : tiler_(tiler),
      log2NumChannels_(tiler.log2NumPipes + tiler.log2NumBanks),
      fragmentBytes_(computeMicroTileBytes(tiler.bitsPerElement, tiler.thickness)),
      pieceBytes_(fragmentBytes_ * tiler.numFragments) {
  // A thin tile of 32-bit elements with 8 fragments takes 8 * 256 = 2048 bytes, so a split size of
  // 1024 cuts it into 2 pieces. Thick tiles stay whole at any size.
  if (tiler.thickness == 1 && pieceBytes_ > tiler.tileSplitBytes) {
    piecesPerTile_ = static_cast<uint32_t>(quotient(pieceBytes_, tiler.tileSplitBytes));
    pieceBytes_ = tiler.tileSplitBytes;
  }
}

bool MacroAddressing::fillsPipeInterleave() const {
  // The min() matters for thick tiles, whose pieceBytes_ was not capped by the constructor.
  const MacroTile tile = {.numPipes = tiler_.numPipes,
                          .numBanks = tiler_.numBanks,
                          .bankWidth = tiler_.bankWidth,
                          .bankHeight = tiler_.bankHeight,
                          .aspect = tiler_.macroTileAspect,
                          .splitBytes = tiler_.tileSplitBytes,
                          .tileBytes = std::min(pieceBytes_, tiler_.tileSplitBytes)};
  return tile.fillsPipeInterleave();
}

// Depth tiling keeps the fragments of an element together. The others give each a plane.
uint64_t MacroAddressing::locateBitsInTile(uint32_t elementIndex, uint32_t fragment) const {
  if (tiler_.microTileMode == kDepthTiling) {
    return (uint64_t{elementIndex} * tiler_.numFragments + fragment) * tiler_.bitsPerElement;
  }
  // Element 2 of fragment 1, with 32-bit elements and 4 fragments, is at bit 1 * 256 * 8 + 2 * 32
  // = 2112 here, but at (2 * 4 + 1) * 32 = 288 in depth tiling.
  return uint64_t{fragment} * fragmentBytes_ * 8 + elementIndex * tiler_.bitsPerElement;
}

uint32_t MacroAddressing::selectChannel(uint32_t x, uint32_t y) const {
  // In these two modes all macro tiles look alike, so that any of them can be mapped anywhere.
  if (tiler_.arrayMode == ARRAY_PRT_TILED_THIN1 || tiler_.arrayMode == ARRAY_PRT_TILED_THICK) {
    x = remainder(x, tiler_.macroTileWidth);
    y = remainder(y, tiler_.macroTileHeight);
  }
  const uint32_t column = x / kMicroTileSide;
  const uint32_t row = y / kMicroTileSide;
  const uint32_t pipe = selectPipe(tiler_.pipeConfig, column, row);
  // Pipes alternate within a bank's block, so the bank changes only every numPipes * bankWidth
  // columns: with 8 pipes and a bank width of 2, every 16 micro tiles.
  const uint32_t bank =
      selectBank(tiler_.numBanks, quotient(column, tiler_.numPipes * tiler_.bankWidth),
                 quotient(row, tiler_.bankHeight));
  return bank << tiler_.log2NumPipes | pipe;
}

// The bits of the channel that the slice, the piece and the swizzles flip.
uint32_t MacroAddressing::rotateChannel(uint32_t z, uint32_t piece) const {
  // A set arraySlice replaces z for the channel only. Offsets still count from z, which MacroTiler
  // then holds to 0.
  const uint32_t slice = tiler_.arraySlice != 0 ? tiler_.arraySlice : z;
  const Rotation rotation = rotateByLayer(tiler_, quotient(slice, tiler_.thickness));
  const uint32_t pipe = remainder(rotation.pipe + tiler_.pipeSwizzle, tiler_.numPipes);
  // The swizzle is added to the slice's rotation before the piece is XORed in. With 8 banks,
  // rotation 6, swizzle 3 and piece 1, that is 5 ^ 9 = 12, so bank 4.
  const uint32_t bank = remainder(
      rotateBankByPiece(tiler_, piece) ^ (rotation.bank + tiler_.bankSwizzle), tiler_.numBanks);
  return bank << tiler_.log2NumPipes | pipe;
}

// Of each macro tile, a channel holds bankHeight rows of bankWidth pieces.
ChannelPosition MacroAddressing::locateRow(uint32_t y, uint32_t z, uint32_t piece) const {
  // Split tiles are thin, so with 2 pieces per tile, piece 1 of z = 3 lies in slice 7. For thick
  // tiles this is just z / thickness.
  const uint64_t slice = quotient(uint64_t{piecesPerTile_} * z, tiler_.thickness) + piece;
  const uint64_t macroRow = slice * quotient(tiler_.paddedHeight, tiler_.macroTileHeight) +
                            quotient(y, tiler_.macroTileHeight);
  const uint64_t macroTile = macroRow * quotient(tiler_.pitch, tiler_.macroTileWidth);
  const uint32_t rowInBank = remainder(y / kMicroTileSide, tiler_.bankHeight);
  // With macro tile 5, bank height 4, row 1 in the bank and bank width 2, (5 * 4 + 1) * 2 = 42
  // pieces come first.
  const uint64_t piecesBefore = (macroTile * tiler_.bankHeight + rowInBank) * tiler_.bankWidth;
  // The rotation belongs to the row alone. If the column carried it too, the XOR in operator+
  // would cancel it.
  return {.channel = selectChannel(0, y) ^ rotateChannel(z, piece),
          .offset = piecesBefore * pieceBytes_};
}

ChannelPosition MacroAddressing::locateColumn(uint32_t x) const {
  const uint64_t macroTile = quotient(x, tiler_.macroTileWidth);
  // Divided by the pipes first, because that many neighbouring micro tiles go to different
  // channels at the same offset.
  const uint32_t columnInBank =
      remainder(quotient(x / kMicroTileSide, tiler_.numPipes), tiler_.bankWidth);
  const uint64_t piecesBefore = macroTile * tiler_.bankHeight * tiler_.bankWidth + columnInBank;
  return {.channel = selectChannel(x, 0), .offset = piecesBefore * pieceBytes_};
}

uint64_t MacroAddressing::locateBits(uint32_t x, uint32_t y, uint32_t z, uint32_t fragment) const {
  const uint32_t index = computeMicroTileElementIndex(x, y, z, tiler_.bitsPerElement,
                                                      tiler_.microTileMode, tiler_.arrayMode);
  uint64_t bits = locateBitsInTile(index, fragment);
  uint32_t piece = 0;
  // With pieces of 1024 bytes, bit 9000 falls in piece 1, at bit 808 of it.
  if (splitsTiles()) {
    piece = static_cast<uint32_t>(quotient(bits, pieceBytes_ * 8));
    bits = remainder(bits, pieceBytes_ * 8);
  }
  return toByteOffset(locateRow(y, z, piece) + locateColumn(x), bits / 8) * 8 + bits % 8;
}

}  // namespace qev::gpu
