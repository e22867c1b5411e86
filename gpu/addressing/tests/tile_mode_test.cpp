#include "qev/gpu/tile_mode.h"

#include <array>

#include "qev/gpu/powers_of_two.h"
#include "qev/gpu/tile_mode_selection.h"
#include "surfaces.h"

namespace qev::gpu::test {
namespace {

// What an output holds after a failure, which must not write it.
constexpr uint32_t kFails = 99;

// Calls `query` on an output and returns that as a number.
template <typename Value = uint32_t>
uint32_t answerOf(auto query) {
  Value out{kFails};
  const int32_t status = query(&out);
  EXPECT_EQ(status, out == Value{kFails} ? kInvalidArgument : 0);
  EXPECT_EQ(query(nullptr), kInvalidArgument);
  return static_cast<uint32_t>(out);
}

template <typename Value>
std::array<uint32_t, 33> column(int32_t (*getter)(Value*, TileMode)) {
  std::array<uint32_t, 33> values;
  for (uint32_t mode = 0; mode < values.size(); ++mode) {
    values[mode] = answerOf<Value>([&](Value* out) { return getter(out, TileMode{mode}); });
  }
  return values;
}

TEST(TileModeTable, EveryField) {
  using Column = std::array<uint32_t, 33>;
  // clang-format off
  EXPECT_EQ(column(getArrayMode), (Column{
      4, 4,  4, 4, 4,  2, 6,  6, 1, 2,  4, 5, 6, 2, 4, 12,
      5, 6, 11, 3, 7, 13, 9, 10, 15, 8, 14, 2, 4, 5, 6, 0, kFails}));
  EXPECT_EQ(column(getMicroTileMode), (Column{
      2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1,
      1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 0, kFails}));
  EXPECT_EQ(column(getPipeConfig), (Column{
      12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 10, 12, 12, 12, 10,
      10, 12, 12, 12, 12, 10, 10, 12, 10, 12, 10, 12, 12, 10, 12, 0, kFails}));
  EXPECT_EQ(column(getAltPipeConfig), (Column{
      18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18,
      18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 0, kFails}));
  EXPECT_EQ(column(getTileSplit), (Column{
      0, 1, 2, 3, 4, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kFails}));
  EXPECT_EQ(column(getSampleSplit), (Column{
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1,
      1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, kFails}));
  // clang-format on
}

TEST(MacroTileModeTable, IndexFollowsTheTileSize) {
  struct Row {
    uint32_t tileMode, bits, fragments, index;
  };
  const Row rows[] = {
      {14, 32, 1, 2},      {16, 32, 1, 10},     {14, 32, 8, 3},       {0, 32, 1, 0},
      {4, 32, 4, 4},       {0, 24, 1, 0},       {25, 16, 1, 4},       {14, 24, 1, kFails},
      {14, 4, 1, kFails},  {14, 0, 1, kFails},  {0, 256, 1, kFails},  {13, 32, 1, kFails},
      {14, 32, 3, kFails}, {14, 32, 0, kFails}, {14, 32, 16, kFails}, {32, 32, 1, kFails},
  };
  for (const Row& row : rows) {
    const auto query = [&](uint32_t* out) {
      return getMacroTileModeIndex(out, TileMode{row.tileMode}, row.bits, row.fragments);
    };
    EXPECT_EQ(answerOf(query), row.index) << row.tileMode << ", " << row.bits << " bits";
  }
}

TEST(MacroTileModeTable, EveryReachableEntry) {
  using Codes = std::array<uint32_t, 7>;
  const std::array getters = {getBankWidth,  getBankHeight,    getMacroTileAspect,
                              getNumBanks,   getAltBankHeight, getAltMacroTileAspect,
                              getAltNumBanks};
  const Codes entries[] = {
      {0, 2, 2, 3, 2, 1, 2}, {0, 1, 1, 3, 2, 1, 2}, {0, 0, 1, 3, 1, 0, 2}, {0, 0, 1, 3, 1, 0, 2},
      {0, 0, 0, 2, 0, 0, 2}, {0, 3, 2, 3, 2, 1, 3}, {0, 2, 2, 3, 2, 1, 2}, {0, 1, 1, 3, 1, 0, 2},
      {0, 0, 1, 3, 0, 0, 2}, {0, 0, 0, 2, 0, 0, 1},
  };
  for (uint32_t entry = 0; entry < std::size(entries); ++entry) {
    const TileMode mode = entry < 5 ? TileMode::kThin2d : TileMode::kThinPrt;
    const uint32_t bits = 8 << (entry % 5);
    Codes single;
    for (size_t field = 0; field < getters.size(); ++field) {
      single[field] = answerOf([&](uint32_t* out) { return getters[field](out, mode, bits, 1); });
    }
    EXPECT_EQ(single, entries[entry]) << entry;

    Codes all;
    EXPECT_EQ(getMacroTileFields(mode, bits, 1, &all[0], &all[1], &all[2], &all[3]), 0);
    EXPECT_EQ(getAltMacroTileFields(mode, bits, 1, nullptr, &all[4], &all[5], &all[6]), 0);
    EXPECT_EQ(all, entries[entry]) << entry;
  }
  EXPECT_EQ(getMacroTileFields(TileMode::kThin1d, 32, 1, nullptr, nullptr, nullptr, nullptr),
            kInvalidArgument);
}

TEST(ArrayMode, TileModeToFallBackTo) {
  using Row = std::array<uint32_t, 16>;
  constexpr uint32_t kNo = kFails;
  const std::pair<uint32_t, Row> rows[] = {
      {0, {5, 5, 5, 5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
      {10, {kNo, kNo, 9, kNo, 10, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
      {13, {kNo, kNo, 13, 19, 14, 16, 17, 20, kNo, kNo, kNo, 18, 15, 21, kNo, kNo}},
      {25, {kNo, kNo, 13, 19, 14, 16, 17, 20, 25, kNo, kNo, 18, 15, 21, kNo, kNo}},
      {28, {kNo, kNo, kNo, kNo, 28, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
      {32, {kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
  };
  for (const auto& row : rows) {
    Row found;
    for (uint32_t arrayMode = 0; arrayMode < found.size(); ++arrayMode) {
      found[arrayMode] = answerOf<TileMode>([&](TileMode* out) {
        return getTileModeForArrayMode(out, TileMode{row.first}, ArrayMode{arrayMode});
      });
    }
    EXPECT_EQ(found, row.second) << row.first;
  }
}

TEST(ArrayMode, ThicknessAndDegradation) {
  const uint32_t thickness[] = {1, 1, 1, 4, 1, 1, 1, 4, 8, 4, 4, 1, 1, 4, 8, 4, 1};
  const uint32_t at32Bits[] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 9, 10, 11, 12, 13, 13, 15, 16};
  const uint32_t at64Bits[] = {0, 1, 2, 3, 4, 5, 6, 4, 4, 5, 6, 11, 12, 12, 12, 11, 16};
  for (uint32_t code = 0; code <= 16; ++code) {
    const ArrayMode mode{code};
    EXPECT_EQ(getMicroTileThickness(mode), thickness[code]);
    EXPECT_EQ(degradeThickArrayMode(mode, 16), mode);
    EXPECT_EQ(degradeThickArrayMode(mode, 32), ArrayMode{at32Bits[code]});
    EXPECT_EQ(degradeThickArrayMode(mode, 64), ArrayMode{at64Bits[code]});
  }
}

template <typename Mode>
uint64_t membersOf(bool (*predicate)(Mode), uint32_t first) {
  uint64_t members = 0;
  for (uint32_t bit = 0; bit < 64; ++bit) {
    members |= uint64_t{predicate(Mode{first + bit})} << bit;
  }
  return members;
}

TEST(ArrayMode, Predicates) {
  EXPECT_EQ(membersOf(isLinearArrayMode, 0), 0x3u);
  EXPECT_EQ(membersOf(isLinearArrayMode, 64), 0u);
  for (const uint32_t first : {0, 64}) {
    EXPECT_EQ(membersOf(isMicroTiledArrayMode, first), 0xCu);
    EXPECT_EQ(membersOf(isTiledArrayModeAbove3, first), 0xFFF0u);
    EXPECT_EQ(membersOf(isPrtArrayMode, first), 0x8E60u);
    EXPECT_EQ(membersOf(isMacroTiledTileMode, first), 0x7F7DCDFu);
    EXPECT_EQ(membersOf(isMicroTiledTileMode, first), 0x82220u);
  }
}

TEST(PowersOfTwo, EdgesOfTheRange) {
  const std::pair<uint32_t, uint32_t> next[] = {
      {0, 0}, {1, 1}, {5, 8}, {64, 64}, {0x80000000, 0x80000000}, {0x80000001, 0}};
  for (const auto& [value, power] : next) {
    EXPECT_EQ(nextPowerOfTwo(value), power);
    EXPECT_EQ(isPowerOfTwo(value), value == power && value != 0);
  }
  EXPECT_EQ(getFloatExponent(1.0f), 0u);
  EXPECT_EQ(getFloatExponent(1023.0f), 9u);
}

TEST(TileModeSelection, LookUpsByType) {
  struct Row {
    uint32_t flags, arrayMode, multisampledArrayMode, microTileMode;
  };
  const Row rows[] = {{0, 4, 4, 0},    {0, 4, 4, 1},    {0x6, 4, 4, 2},  {0x2, 4, 4, 2},
                      {0x4, 4, 4, 2},  {0x40, 4, 4, 1}, {0, 2, 4, 1},    {0x20, 3, 3, 4},
                      {0x10, 2, 4, 1}, {0, 2, 4, 1},    {0x20, 3, 3, 4}, {0x10, 2, 4, 1}};
  for (uint32_t code = 1; code <= 12; ++code) {
    SCOPED_TRACE(code);
    const SurfaceType type{code};
    const Row& row = rows[code - 1];
    const auto flags = [&](GpuMode mode, uint32_t pad) {
      return answerOf([&](uint32_t* out) { return getSurfaceFlagsForType(mode, out, type, pad); });
    };
    const auto arrayMode = [&](uint32_t fragments) {
      return answerOf<ArrayMode>(
          [&](ArrayMode* out) { return getArrayModeForType(kBase, out, type, fragments); });
    };
    const auto micro = [&](MicroTileMode* out) {
      return getMicroTileModeForType(kBase, out, type);
    };
    EXPECT_EQ(flags(kBase, 2), row.flags);
    EXPECT_EQ(flags(kEnhanced, 0), row.flags | (code >= 7 ? 0x2000 : 0));
    EXPECT_EQ(flags(kBase, 1), row.flags | (code >= 7 ? 0x1000 : 0));
    EXPECT_EQ(arrayMode(1), row.arrayMode);
    EXPECT_EQ(arrayMode(2), row.multisampledArrayMode);
    EXPECT_EQ(answerOf<MicroTileMode>(micro), row.microTileMode);
  }
  SurfaceFlags flags = 7;
  EXPECT_EQ(getSurfaceFlagsForType(kEnhanced, &flags, SurfaceType{13}, 1), kInvalidArgument);
  EXPECT_EQ(flags, 0u);
}

TEST(TileModeSelection, ByType) {
  struct Row {
    uint32_t type;
    DataFormat format;
    uint32_t fragments, base, enhanced;
  };
  const Row rows[] = {
      {1, kRgba8, 1, 10, 10},          {1, kRgba32Float, 1, 14, 14},
      {2, kRgba8, 1, 14, 14},          {3, kDepth32, 1, 0, 0},
      {4, kDepth32, 1, 0, 2},          {4, kDepth32, 2, 1, 2},
      {4, kDepth32, 4, 1, 2},          {4, kDepth32, 8, 2, 2},
      {5, kStencil8, 1, 0, 0},         {7, kRgba8, 1, 13, 13},
      {7, kRgba8, 4, 14, 14},          {8, kRgba16Float, 1, 19, 19},
      {8, kRgba32Float, 1, 13, 13},    {4, kOneBit, 1, 8, 8},
      {8, kRgba8, 2, kFails, kFails},  {2, kRgba8, 16, kFails, kFails},
      {2, kRgba8, 3, kFails, kFails},  {0, kRgba8, 1, kFails, kFails},
      {13, kRgba8, 1, kFails, kFails},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(&row - rows);
    const SurfaceType type{row.type};
    const auto base = [&](TileMode* out) {
      return computeSurfaceTileModeForTypeBase(out, type, row.format, row.fragments);
    };
    const auto enhanced = [&](TileMode* out) {
      return computeSurfaceTileModeForType(kEnhanced, out, type, row.format, row.fragments);
    };
    EXPECT_EQ(answerOf<TileMode>(base), row.base);
    EXPECT_EQ(answerOf<TileMode>(enhanced), row.enhanced);
  }
}

TEST(TileModeSelection, ByWishes) {
  struct Row {
    const char* what;
    uint32_t arrayMode, flags;
    DataFormat format;
    uint32_t fragments, micro, base, enhanced;
  };
  const Row rows[] = {
      {"linear general", 0, 0, kRgba8, 1, 1, kFails, kFails},
      {"linear, whatever the flags", 1, 0x2, kRgba8, 1, 7, 8, 8},
      {"linear and rotated", 1, 0, kRgba8, 1, 3, kFails, kFails},
      {"blocks cannot be linear", 0, 0, kBc1, 1, 1, 13, 13},
      {"no such array mode", 16, 0, kRgba8, 1, 1, kFails, kFails},
      {"no such micro tiling", 4, 0, kRgba8, 1, 5, kFails, kFails},
      {"rotated", 4, 0, kRgba8, 1, 3, kFails, kFails},
      {"display", 6, 0, kRgba8, 1, 0, 12, 12},
      {"3D is thin", 12, 0, kRgba8, 1, 0, 15, 15},
      {"fmask is thin", 5, 0x40, kR8, 1, 0, 16, 16},
      {"thick stays", 14, 0, kR16, 1, 3, 26, 26},
      {"96 bits count as 32", 8, 0, {0x3AC70D}, 1, 1, 20, 20},
      {"thick wish for a thin mode", 4, 0, kRgba8, 1, 4, 19, 19},
      {"1D depth", 2, 0x2, kDepth32, 1, 3, 5, 5},
      {"partially resident depth", 5, 0x4, kStencil8, 1, 1, 6, 6},
      {"readable depth of 128 bytes", 4, 0x2006, kR16, 1, 2, 1, 1},
      {"readable depth of 256 bytes", 4, 0x2002, kDepth32, 1, 2, 2, 2},
      {"readable depth of 512 bytes", 4, 0x2002, kDepth32, 2, 2, 3, 3},
      {"readable depth beyond a row", 4, 0x2002, kDepth32, 8, 2, 4, 2},
  };
  for (const Row& row : rows) {
    const ArrayMode arrayMode{row.arrayMode};
    const MicroTileMode micro{row.micro};
    const auto base = [&](TileMode* out) {
      return computeSurfaceTileModeBase(out, arrayMode, row.flags, row.format, row.fragments,
                                        micro);
    };
    const auto enhanced = [&](TileMode* out) {
      return computeSurfaceTileMode(kEnhanced, out, arrayMode, row.flags, row.format, row.fragments,
                                    micro);
    };
    EXPECT_EQ(answerOf<TileMode>(base), row.base) << row.what;
    EXPECT_EQ(answerOf<TileMode>(enhanced), row.enhanced) << row.what;
  }
}

}  // namespace
}  // namespace qev::gpu::test
