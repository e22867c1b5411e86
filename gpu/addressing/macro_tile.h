// A macro tile spreads micro tiles over every pipe and bank once. Its size is the unit in which a
// macro-tiled surface is padded.

#pragma once

#include <cstdint>

#include "addressing/tile_tables.h"

namespace qev::gpu {

struct MacroTile {
  // In elements.
  uint32_t getWidth() const { return kMicroTileSide * bankWidth * numPipes * aspect; }
  uint32_t getHeight() const { return kMicroTileSide * bankHeight * numBanks / aspect; }

  // What one bank of one pipe holds of the tile, and what all of them do.
  uint32_t getBankBytes() const { return bankWidth * bankHeight * tileBytes; }
  uint32_t getBytes() const { return numPipes * numBanks * getBankBytes(); }

  // Whether a bank, and a row of micro tiles, fill the pipe interleave.
  bool fillsPipeInterleave() const {
    return getBankBytes() >= kPipeInterleaveBytes &&
           aspect * numPipes * bankWidth * tileBytes >= kPipeInterleaveBytes;
  }

  uint32_t numPipes;
  uint32_t numBanks;
  uint32_t bankWidth;  // micro tiles
  uint32_t bankHeight;
  uint32_t aspect;
  uint32_t splitBytes;  // the most of a micro tile that stays together
  uint32_t tileBytes;   // of a micro tile with all its fragments, up to the split
};

struct MacroTileRequest {
  TileMode tileMode;
  GpuMode gpuMode;
  uint32_t bitsPerElement;
  uint32_t numFragments;
  bool isDepthSurface;
};

// The table's macro tile, fitted to the pipe interleave and the DRAM row. Returns a status of
// computeSurfaceInfo().
int32_t computeMacroTile(MacroTile& tile, const MacroTileRequest& request);

}  // namespace qev::gpu
