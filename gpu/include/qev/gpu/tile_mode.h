// A surface names its memory layout by a tile mode, an index into the GPU's table of 32 layouts.
// These functions read that table and the table of macro tiles behind it:
//
//   ArrayMode arrayMode;
//   if (getArrayMode(&arrayMode, tileMode) == kOk && isTiledArrayModeAbove3(arrayMode)) {
//     getNumBanks(&banksCode, tileMode, bitsPerElement, numFragments);
//   }
//
// Surfaces laid out for the enhanced GPU mode use the alternate ("Alt") fields of both tables.
// Everything here is pure. A status is kOk or SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT, which a
// null output or a tile mode above 31 gives too; a failure writes nothing.

#pragma once

#include <cstdint>

#include "qev/gpu/errors.h"

namespace qev::gpu {

// The number in a depth mode's name is its tile split in bytes. "Prt" modes are partially resident.
enum class TileMode : uint32_t {
  kDepth2d64 = 0,
  kDepth2d128 = 1,
  kDepth2d256 = 2,
  kDepth2d512 = 3,
  kDepth2d1024 = 4,
  kDepth1d = 5,
  kDepthPrt2d256 = 6,
  kDepthPrt2d1024 = 7,
  kLinearAligned = 8,
  kDisplay1d = 9,
  kDisplay2d = 10,
  kDisplayPrt = 11,
  kDisplayPrt2d = 12,
  kThin1d = 13,
  kThin2d = 14,
  kThin3d = 15,
  kThinPrt = 16,
  kThinPrt2d = 17,
  kThinPrt3d = 18,
  kThick1d = 19,
  kThick2d = 20,
  kThick3d = 21,
  kThickPrt = 22,
  kThickPrt2d = 23,
  kThickPrt3d = 24,
  kExtraThick2d = 25,
  kExtraThick3d = 26,
  kRotated1d = 27,
  kRotated2d = 28,
  kRotatedPrt = 29,
  kRotatedPrt2d = 30,
  kLinearGeneral = 31,
};

// How micro tiles of 8 x 8 elements are arranged. The 1D modes are micro-tiled: one tile follows
// the other. All later ones are macro-tiled: they spread the tiles over pipes and banks.
enum class ArrayMode : uint32_t {
  ARRAY_LINEAR_GENERAL = 0,
  ARRAY_LINEAR_ALIGNED = 1,
  ARRAY_1D_TILED_THIN1 = 2,
  ARRAY_1D_TILED_THICK = 3,
  ARRAY_2D_TILED_THIN1 = 4,
  ARRAY_PRT_TILED_THIN1 = 5,
  ARRAY_PRT_2D_TILED_THIN1 = 6,
  ARRAY_2D_TILED_THICK = 7,
  ARRAY_2D_TILED_XTHICK = 8,
  ARRAY_PRT_TILED_THICK = 9,
  ARRAY_PRT_2D_TILED_THICK = 10,
  ARRAY_PRT_3D_TILED_THIN1 = 11,
  ARRAY_3D_TILED_THIN1 = 12,
  ARRAY_3D_TILED_THICK = 13,
  ARRAY_3D_TILED_XTHICK = 14,
  ARRAY_PRT_3D_TILED_THICK = 15,
};

// The order of the elements inside a micro tile.
enum class MicroTileMode : uint32_t {
  ADDR_SURF_DISPLAY_MICRO_TILING = 0,
  ADDR_SURF_THIN_MICRO_TILING = 1,
  ADDR_SURF_DEPTH_MICRO_TILING = 2,
  ADDR_SURF_ROTATED_MICRO_TILING = 3,
  ADDR_SURF_THICK_MICRO_TILING = 4,
};

enum class PipeConfig : uint32_t {
  kNone = 0,  // of TileMode::kLinearGeneral
  kEightPipesNarrow = 10,
  kEightPipes = 12,
  kSixteenPipes = 18,  // the alternate configuration
};

// ---- The fields of a tile mode ----

int32_t getArrayMode(ArrayMode* out, TileMode tileMode);
int32_t getMicroTileMode(MicroTileMode* out, TileMode tileMode);
int32_t getPipeConfig(PipeConfig* out, TileMode tileMode);
int32_t getAltPipeConfig(PipeConfig* out, TileMode tileMode);
int32_t getTileSplit(uint32_t* out, TileMode tileMode);    // 64 << n bytes; depth modes only
int32_t getSampleSplit(uint32_t* out, TileMode tileMode);  // 1 << n samples

// ---- The macro tile of a surface ----

// Which entry of the macro-tile table the surface uses. Fails unless the tile mode is macro-tiled,
// `bitsPerElement` is 1 to 128, `numFragments` is 1, 2, 4 or 8, and the tile that results is a
// power of two of at least 64 bytes. The getters below fail with it.
int32_t getMacroTileModeIndex(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                              uint32_t numFragments);

// These give the register code n, which stands for 2 << n banks and for 1 << n of the others.
int32_t getBankWidth(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                     uint32_t numFragments);
int32_t getBankHeight(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                      uint32_t numFragments);
int32_t getMacroTileAspect(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                           uint32_t numFragments);
int32_t getNumBanks(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                    uint32_t numFragments);
int32_t getAltBankHeight(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                         uint32_t numFragments);
int32_t getAltMacroTileAspect(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                              uint32_t numFragments);
int32_t getAltNumBanks(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                       uint32_t numFragments);

// All four codes at once. Here any output may be null. The bank width has no alternate.
int32_t getMacroTileFields(TileMode tileMode, uint32_t bitsPerElement, uint32_t numFragments,
                           uint32_t* bankWidth, uint32_t* bankHeight, uint32_t* aspect,
                           uint32_t* numBanks);
int32_t getAltMacroTileFields(TileMode tileMode, uint32_t bitsPerElement, uint32_t numFragments,
                              uint32_t* bankWidth, uint32_t* bankHeight, uint32_t* aspect,
                              uint32_t* numBanks);

// ---- Array modes ----

// The tile mode that a surface of `tileMode` moves to when it falls back to `arrayMode`. A depth
// mode always moves to kDepth1d, a display mode only to kDisplay1d and a rotated one nowhere. Thin
// and thick modes move to any mode that a fallback can reach.
int32_t getTileModeForArrayMode(TileMode* out, TileMode tileMode, ArrayMode arrayMode);

// A macro-tiled mode whose micro tile would exceed 1 KiB becomes thinner.
ArrayMode degradeThickArrayMode(ArrayMode arrayMode, uint32_t bitsPerElement);

// The slices that one micro tile holds: 1, 4 or 8.
uint32_t getMicroTileThickness(ArrayMode arrayMode);

// 8 or 16, and 0 for a configuration that no tiled mode has.
uint32_t getNumPipes(PipeConfig pipeConfig);

// All but the first look only at the low six bits of their argument.
bool isLinearArrayMode(ArrayMode arrayMode);
bool isMicroTiledArrayMode(ArrayMode arrayMode);
bool isTiledArrayModeAbove3(ArrayMode arrayMode);  // macro-tiled
bool isPrtArrayMode(ArrayMode arrayMode);

// The four rotated tile modes satisfy neither of these.
bool isMacroTiledTileMode(TileMode tileMode);
bool isMicroTiledTileMode(TileMode tileMode);

}  // namespace qev::gpu
