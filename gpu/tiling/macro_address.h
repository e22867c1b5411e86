// Where a macro-tiled level keeps its micro tiles.
//
// Each bank of each pipe is a channel. A micro tile lies in one channel, chosen by its coordinates,
// at an offset that counts only that channel's bytes. In memory the channels take turns, 256 bytes
// each. A thin micro tile that is larger than the tile split is first cut into pieces of that size,
// and each piece lies in a slice of its own.

#pragma once

#include <cstdint>

#include "addressing/tile_tables.h"
#include "qev/gpu/tilers.h"

namespace qev::gpu {

// The start of a micro tile, or of one piece of a split one.
struct ChannelPosition {
  // A position is the sum of its row's and its column's. Every bit of a channel is the parity of
  // some bits of the coordinates, so channels add without carry.
  ChannelPosition operator+(ChannelPosition other) const {
    return {.channel = channel ^ other.channel, .offset = offset + other.offset};
  }

  uint32_t channel;  // the bank, above the pipe
  uint64_t offset;   // bytes
};

class MacroAddressing {
 public:
  explicit MacroAddressing(const MacroTiler& tiler);

  bool splitsTiles() const { return piecesPerTile_ > 1; }
  bool fillsPipeInterleave() const;

  // Of a fragment of an element, from the start of its micro tile before any split.
  uint64_t locateBitsInTile(uint32_t elementIndex, uint32_t fragment) const;

  ChannelPosition locateRow(uint32_t y, uint32_t z, uint32_t piece) const;
  ChannelPosition locateColumn(uint32_t x) const;

  // From the level's first byte.
  uint64_t toByteOffset(ChannelPosition start, uint64_t byteInPiece) const {
    const uint64_t inChannel = start.offset + byteInPiece;
    const uint64_t turn = inChannel / kPipeInterleaveBytes << log2NumChannels_ | start.channel;
    return turn * kPipeInterleaveBytes + inChannel % kPipeInterleaveBytes;
  }

  // All of the above.
  uint64_t locateBits(uint32_t x, uint32_t y, uint32_t z, uint32_t fragment) const;

 private:
  uint32_t selectChannel(uint32_t x, uint32_t y) const;
  uint32_t rotateChannel(uint32_t z, uint32_t piece) const;

  const MacroTiler& tiler_;
  uint32_t log2NumChannels_;
  uint32_t fragmentBytes_;  // of one fragment of a whole micro tile
  uint32_t pieceBytes_;
  uint32_t piecesPerTile_ = 1;
};

}  // namespace qev::gpu
