#include "qev/gpu/tile_mode.h"

#include <algorithm>
#include <array>
#include <bit>

#include "addressing/arithmetic.h"
#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/bit_field.h"
#include "qev/gpu/powers_of_two.h"

namespace qev::gpu {
namespace {

using enum ArrayMode;
using enum MicroTileMode;

// GB_TILE_MODE0 to GB_TILE_MODE31.
namespace tile_word {
using Array = RegisterField<2, 4, ArrayMode>;
using Pipes = RegisterField<6, 5, PipeConfig>;
using TileSplit = RegisterField<11, 3>;
using Micro = RegisterField<22, 3, MicroTileMode>;
using SampleSplit = RegisterField<25, 2>;
using AltPipes = RegisterField<27, 5, PipeConfig>;
}  // namespace tile_word

// clang-format off
constexpr std::array<uint32_t, 32> TileModeTable = {
    0x90800310, 0x90800B10, 0x90801310, 0x90801B10,  // depth
    0x90802310, 0x90800308, 0x90801318, 0x90802318,
    0x90000304,                                      // linear aligned
    0x90000308, 0x92000310, 0x92000294, 0x92000318,  // display
    0x90400308, 0x92400310, 0x924002B0,              // thin
    0x92400294, 0x92400318, 0x9240032C,
    0x9100030C, 0x9100031C, 0x910002B4,              // thick
    0x910002A4, 0x91000328, 0x910002BC,
    0x91000320, 0x910002B8,                          // extra thick
    0x90C00308, 0x92C00310, 0x92C00294, 0x92C00318,  // rotated
    0x00000000,                                      // linear general
};
// clang-format on

// GB_MACROTILE_MODE0 to GB_MACROTILE_MODE15.
namespace macro_word {
using BankWidth = RegisterField<0, 2>;
using BankHeight = RegisterField<2, 2>;
using Aspect = RegisterField<4, 2>;
using NumBanks = RegisterField<6, 2>;
using AltBankHeight = RegisterField<8, 2>;
using AltAspect = RegisterField<10, 2>;
using AltNumBanks = RegisterField<12, 2>;
}  // namespace macro_word

// Each row runs through the tile sizes from 64 bytes up. No tile exceeds 1,024.
constexpr std::array<uint32_t, 16> MacroTileModeTable = {
    0x26E8, 0x26D4, 0x21D0, 0x21D0, 0x2080, 0x2040, 0x1000, 0x0000,  // fully resident
    0x36EC, 0x26E8, 0x21D4, 0x20D0, 0x1080, 0x1040, 0x0000, 0x0000,  // partially resident
};
constexpr uint32_t kFirstPrtMacroTileMode = 8;

constexpr uint32_t kSmallestTileBytes = 64;
constexpr uint32_t kMaxBitsPerElement = 128;
constexpr uint32_t kMaxMacroTiledFragments = 8;

// A set of modes as one bit each. Like the processor's bit test, it takes a mode modulo 64.
template <typename Mode>
class ModeSet {
 public:
  constexpr ModeSet(std::initializer_list<Mode> members) {
    for (const Mode member : members) {
      bits_ |= bitOf(member);
    }
  }

  constexpr bool contains(Mode mode) const { return (bits_ & bitOf(mode)) != 0; }

 private:
  static constexpr uint64_t bitOf(Mode mode) {
    return uint64_t{1} << (static_cast<uint32_t>(mode) % 64);
  }

  uint64_t bits_ = 0;
};

template <typename Value>
int32_t deliver(Value* out, std::optional<Value> value) {
  if (out == nullptr || !value) {
    return kInvalidArgument;
  }
  *out = *value;
  return kOk;
}

template <typename Record, typename Value>
int32_t deliverField(Value* out, const std::optional<Record>& record, Value Record::*field) {
  return deliver(out, record ? std::optional((*record).*field) : std::nullopt);
}

int32_t deliverCodes(const std::optional<MacroTileCodes>& codes, uint32_t* bankWidth,
                     uint32_t* bankHeight, uint32_t* aspect, uint32_t* numBanks) {
  if (!codes) {
    return kInvalidArgument;
  }
  storeIfWanted(bankWidth, codes->bankWidth);
  storeIfWanted(bankHeight, codes->bankHeight);
  storeIfWanted(aspect, codes->aspect);
  storeIfWanted(numBanks, codes->numBanks);
  return kOk;
}

std::optional<uint32_t> findMacroTileModeIndex(TileMode tileMode, uint32_t bitsPerElement,
                                               uint32_t numFragments) {
  const std::optional<TileModeEntry> entry = findTileModeEntry(tileMode);
  if (!isPowerOfTwo(numFragments) || numFragments > kMaxMacroTiledFragments || !entry ||
      !isTiledArrayModeAbove3(entry->arrayMode) || bitsPerElement > kMaxBitsPerElement) {
    return std::nullopt;
  }
  const uint32_t fragmentBytes =
      computeMicroTileBytes(bitsPerElement, getMicroTileThickness(entry->arrayMode));
  const uint32_t tileBytes =
      std::min(fragmentBytes * numFragments, entry->computeSplitBytes(fragmentBytes));
  if (!isPowerOfTwo(tileBytes) || tileBytes < kSmallestTileBytes) {
    return std::nullopt;
  }
  const uint32_t first = isPrtArrayMode(entry->arrayMode) ? kFirstPrtMacroTileMode : 0;
  return first + std::countr_zero(tileBytes / kSmallestTileBytes);
}

std::optional<TileMode> findThinOrThickFallback(ArrayMode arrayMode) {
  if (getMicroTileThickness(arrayMode) == 1) {
    return findTileMode(ADDR_SURF_THIN_MICRO_TILING, arrayMode);
  }
  const bool reachable = arrayMode == ARRAY_1D_TILED_THICK || arrayMode == ARRAY_2D_TILED_THICK ||
                         arrayMode == ARRAY_3D_TILED_THICK;
  return reachable ? findTileMode(ADDR_SURF_THICK_MICRO_TILING, arrayMode) : std::nullopt;
}

std::optional<TileMode> findFallback(TileMode tileMode, ArrayMode arrayMode) {
  const std::optional<TileModeEntry> entry = findTileModeEntry(tileMode);
  if (!entry) {
    return std::nullopt;
  }
  if (entry->arrayMode == arrayMode) {
    return tileMode;
  }
  switch (entry->microTileMode) {
    case ADDR_SURF_DISPLAY_MICRO_TILING:
      return arrayMode == ARRAY_1D_TILED_THIN1 ? std::optional(TileMode::kDisplay1d) : std::nullopt;
    case ADDR_SURF_THIN_MICRO_TILING:
    case ADDR_SURF_THICK_MICRO_TILING:
      return findThinOrThickFallback(arrayMode);
    case ADDR_SURF_DEPTH_MICRO_TILING:
      return TileMode::kDepth1d;
    default:
      return std::nullopt;
  }
}

}  // namespace

uint32_t TileModeEntry::computeSplitBytes(uint32_t fragmentBytes) const {
  const uint32_t split = isDepth() ? kSmallestTileBytes << tileSplit
                                   : std::max(kPipeInterleaveBytes, fragmentBytes << sampleSplit);
  return std::min(split, kDramRowBytes);
}

std::optional<TileModeEntry> findTileModeEntry(TileMode tileMode) {
  const auto index = static_cast<uint32_t>(tileMode);
  if (index >= TileModeTable.size()) {
    return std::nullopt;
  }
  const uint32_t word = TileModeTable[index];
  return TileModeEntry{.arrayMode = tile_word::Array::get(word),
                       .microTileMode = tile_word::Micro::get(word),
                       .pipeConfig = tile_word::Pipes::get(word),
                       .altPipeConfig = tile_word::AltPipes::get(word),
                       .tileSplit = tile_word::TileSplit::get(word),
                       .sampleSplit = tile_word::SampleSplit::get(word)};
}

bool hasMicroTileMode(TileMode tileMode, MicroTileMode microTileMode) {
  const std::optional<TileModeEntry> entry = findTileModeEntry(tileMode);
  return entry && entry->microTileMode == microTileMode;
}

std::optional<TileMode> findTileMode(MicroTileMode microTileMode, ArrayMode arrayMode) {
  for (uint32_t index = 0; index < TileModeTable.size(); ++index) {
    const uint32_t word = TileModeTable[index];
    if (tile_word::Micro::get(word) == microTileMode && tile_word::Array::get(word) == arrayMode) {
      return TileMode{index};
    }
  }
  return std::nullopt;
}

std::optional<MacroTileCodes> findMacroTileCodes(GpuMode gpuMode, TileMode tileMode,
                                                 uint32_t bitsPerElement, uint32_t numFragments) {
  const auto index = findMacroTileModeIndex(tileMode, bitsPerElement, numFragments);
  if (!index) {
    return std::nullopt;
  }
  using namespace macro_word;
  const uint32_t word = MacroTileModeTable[*index];
  const bool useAlt = gpuMode == GpuMode::kEnhanced;
  return MacroTileCodes{.bankWidth = BankWidth::get(word),
                        .bankHeight = useAlt ? AltBankHeight::get(word) : BankHeight::get(word),
                        .aspect = useAlt ? AltAspect::get(word) : Aspect::get(word),
                        .numBanks = useAlt ? AltNumBanks::get(word) : NumBanks::get(word)};
}

ArrayMode getThinArrayMode(ArrayMode arrayMode) {
  switch (arrayMode) {
    case ARRAY_1D_TILED_THICK:
      return ARRAY_1D_TILED_THIN1;
    case ARRAY_2D_TILED_THICK:
    case ARRAY_2D_TILED_XTHICK:
      return ARRAY_2D_TILED_THIN1;
    case ARRAY_3D_TILED_THICK:
    case ARRAY_3D_TILED_XTHICK:
      return ARRAY_3D_TILED_THIN1;
    case ARRAY_PRT_TILED_THICK:
      return ARRAY_PRT_TILED_THIN1;
    case ARRAY_PRT_2D_TILED_THICK:
      return ARRAY_PRT_2D_TILED_THIN1;
    case ARRAY_PRT_3D_TILED_THICK:
      return ARRAY_PRT_3D_TILED_THIN1;
    default:
      return arrayMode;
  }
}

int32_t getArrayMode(ArrayMode* out, TileMode tileMode) {
  return deliverField(out, findTileModeEntry(tileMode), &TileModeEntry::arrayMode);
}

int32_t getMicroTileMode(MicroTileMode* out, TileMode tileMode) {
  return deliverField(out, findTileModeEntry(tileMode), &TileModeEntry::microTileMode);
}

int32_t getPipeConfig(PipeConfig* out, TileMode tileMode) {
  return deliverField(out, findTileModeEntry(tileMode), &TileModeEntry::pipeConfig);
}

int32_t getAltPipeConfig(PipeConfig* out, TileMode tileMode) {
  return deliverField(out, findTileModeEntry(tileMode), &TileModeEntry::altPipeConfig);
}

int32_t getTileSplit(uint32_t* out, TileMode tileMode) {
  return deliverField(out, findTileModeEntry(tileMode), &TileModeEntry::tileSplit);
}

int32_t getSampleSplit(uint32_t* out, TileMode tileMode) {
  return deliverField(out, findTileModeEntry(tileMode), &TileModeEntry::sampleSplit);
}

int32_t getMacroTileModeIndex(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                              uint32_t numFragments) {
  return deliver(out, findMacroTileModeIndex(tileMode, bitsPerElement, numFragments));
}

int32_t getBankWidth(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                     uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kBase, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::bankWidth);
}

int32_t getBankHeight(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                      uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kBase, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::bankHeight);
}

int32_t getMacroTileAspect(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                           uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kBase, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::aspect);
}

int32_t getNumBanks(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                    uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kBase, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::numBanks);
}

int32_t getAltBankHeight(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                         uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kEnhanced, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::bankHeight);
}

int32_t getAltMacroTileAspect(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                              uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kEnhanced, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::aspect);
}

int32_t getAltNumBanks(uint32_t* out, TileMode tileMode, uint32_t bitsPerElement,
                       uint32_t numFragments) {
  const auto codes = findMacroTileCodes(GpuMode::kEnhanced, tileMode, bitsPerElement, numFragments);
  return deliverField(out, codes, &MacroTileCodes::numBanks);
}

int32_t getMacroTileFields(TileMode tileMode, uint32_t bitsPerElement, uint32_t numFragments,
                           uint32_t* bankWidth, uint32_t* bankHeight, uint32_t* aspect,
                           uint32_t* numBanks) {
  const auto codes = findMacroTileCodes(GpuMode::kBase, tileMode, bitsPerElement, numFragments);
  return deliverCodes(codes, bankWidth, bankHeight, aspect, numBanks);
}

int32_t getAltMacroTileFields(TileMode tileMode, uint32_t bitsPerElement, uint32_t numFragments,
                              uint32_t* bankWidth, uint32_t* bankHeight, uint32_t* aspect,
                              uint32_t* numBanks) {
  const auto codes = findMacroTileCodes(GpuMode::kEnhanced, tileMode, bitsPerElement, numFragments);
  return deliverCodes(codes, bankWidth, bankHeight, aspect, numBanks);
}

int32_t getTileModeForArrayMode(TileMode* out, TileMode tileMode, ArrayMode arrayMode) {
  return deliver(out, findFallback(tileMode, arrayMode));
}

ArrayMode degradeThickArrayMode(ArrayMode arrayMode, uint32_t bitsPerElement) {
  constexpr uint32_t kRowBits = kDramRowBytes * 8;
  const uint32_t thickness = getMicroTileThickness(arrayMode);
  const uint32_t tileBits = kMicroTileElements * thickness * bitsPerElement;
  if (tileBits <= kRowBits || arrayMode == ARRAY_1D_TILED_THICK) {
    return arrayMode;
  }
  const bool halfFits = tileBits / 2 <= kRowBits;
  if (halfFits && arrayMode == ARRAY_2D_TILED_XTHICK) {
    return ARRAY_2D_TILED_THICK;
  }
  if (halfFits && arrayMode == ARRAY_3D_TILED_XTHICK) {
    return ARRAY_3D_TILED_THICK;
  }
  return getThinArrayMode(arrayMode);
}

uint32_t getMicroTileThickness(ArrayMode arrayMode) {
  if (arrayMode == ARRAY_2D_TILED_XTHICK || arrayMode == ARRAY_3D_TILED_XTHICK) {
    return 8;
  }
  return getThinArrayMode(arrayMode) == arrayMode ? 1 : 4;
}

uint32_t getNumPipes(PipeConfig pipeConfig) {
  switch (pipeConfig) {
    case PipeConfig::kEightPipesNarrow:
    case PipeConfig::kEightPipes:
      return 8;
    case PipeConfig::kSixteenPipes:
      return 16;
    default:
      return 0;
  }
}

bool isLinearArrayMode(ArrayMode arrayMode) { return arrayMode <= ARRAY_LINEAR_ALIGNED; }

bool isMicroTiledArrayMode(ArrayMode arrayMode) {
  static constexpr ModeSet kMembers = {ARRAY_1D_TILED_THIN1, ARRAY_1D_TILED_THICK};
  return kMembers.contains(arrayMode);
}

bool isTiledArrayModeAbove3(ArrayMode arrayMode) {
  static constexpr ModeSet kFullyResident = {ARRAY_2D_TILED_THIN1,  ARRAY_2D_TILED_THICK,
                                             ARRAY_2D_TILED_XTHICK, ARRAY_3D_TILED_THIN1,
                                             ARRAY_3D_TILED_THICK,  ARRAY_3D_TILED_XTHICK};
  return kFullyResident.contains(arrayMode) || isPrtArrayMode(arrayMode);
}

bool isPrtArrayMode(ArrayMode arrayMode) {
  static constexpr ModeSet kMembers = {ARRAY_PRT_TILED_THIN1,    ARRAY_PRT_TILED_THICK,
                                       ARRAY_PRT_2D_TILED_THIN1, ARRAY_PRT_2D_TILED_THICK,
                                       ARRAY_PRT_3D_TILED_THIN1, ARRAY_PRT_3D_TILED_THICK};
  return kMembers.contains(arrayMode);
}

bool isMacroTiledTileMode(TileMode tileMode) {
  using enum TileMode;
  static constexpr ModeSet kMembers = {
      kDepth2d64,      kDepth2d128, kDepth2d256,   kDepth2d512,   kDepth2d1024, kDepthPrt2d256,
      kDepthPrt2d1024, kDisplay2d,  kDisplayPrt,   kDisplayPrt2d, kThin2d,      kThin3d,
      kThinPrt,        kThinPrt2d,  kThinPrt3d,    kThick2d,      kThick3d,     kThickPrt,
      kThickPrt2d,     kThickPrt3d, kExtraThick2d, kExtraThick3d};
  return kMembers.contains(tileMode);
}

bool isMicroTiledTileMode(TileMode tileMode) {
  using enum TileMode;
  static constexpr ModeSet kMembers = {kDepth1d, kDisplay1d, kThin1d, kThick1d};
  return kMembers.contains(tileMode);
}

}  // namespace qev::gpu
