// The two tile-mode tables as the layout code reads them: a whole entry at a time.

#pragma once

#include <cstdint>
#include <optional>

#include "qev/gpu/configuration.h"
#include "qev/gpu/tile_mode.h"

namespace qev::gpu {

inline constexpr uint32_t kMicroTileSide = 8;  // elements
inline constexpr uint32_t kMicroTileElements = kMicroTileSide * kMicroTileSide;
inline constexpr uint32_t kPipeInterleaveBytes = 256;
inline constexpr uint32_t kDramRowBytes = 1024;

// Of one fragment.
constexpr uint32_t computeMicroTileBytes(uint32_t bitsPerElement, uint32_t thickness) {
  return kMicroTileElements / 8 * bitsPerElement * thickness;
}

// The mode that a descriptor's alternate-tiling bit stands for.
constexpr GpuMode toGpuMode(bool useAltTileMode) {
  return useAltTileMode ? GpuMode::kEnhanced : GpuMode::kBase;
}

struct TileModeEntry {
  PipeConfig getPipeConfig(GpuMode gpuMode) const {
    return gpuMode == GpuMode::kEnhanced ? altPipeConfig : pipeConfig;
  }

  bool isDepth() const { return microTileMode == MicroTileMode::ADDR_SURF_DEPTH_MICRO_TILING; }

  // The most bytes of a micro tile that stay together, given the bytes of one of its fragments.
  uint32_t computeSplitBytes(uint32_t fragmentBytes) const;

  ArrayMode arrayMode;
  MicroTileMode microTileMode;
  PipeConfig pipeConfig;
  PipeConfig altPipeConfig;
  uint32_t tileSplit;
  uint32_t sampleSplit;
};

// The register codes of a macro tile.
struct MacroTileCodes {
  uint32_t bankWidth;
  uint32_t bankHeight;
  uint32_t aspect;
  uint32_t numBanks;
};

// Empty for a tile mode above 31.
std::optional<TileModeEntry> findTileModeEntry(TileMode tileMode);

// False for a tile mode above 31.
bool hasMicroTileMode(TileMode tileMode, MicroTileMode microTileMode);

// The first tile mode with both, if there is one.
std::optional<TileMode> findTileMode(MicroTileMode microTileMode, ArrayMode arrayMode);

// Empty where getMacroTileModeIndex() fails.
std::optional<MacroTileCodes> findMacroTileCodes(GpuMode gpuMode, TileMode tileMode,
                                                 uint32_t bitsPerElement, uint32_t numFragments);

// The array mode that is like this one but for holding one slice in a micro tile.
ArrayMode getThinArrayMode(ArrayMode arrayMode);

}  // namespace qev::gpu
