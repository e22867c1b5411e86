#include "qev/gpu/data_format.h"

#include <gtest/gtest.h>

#include <set>

namespace qev::gpu {
namespace {

using enum Selector;

DataFormat formatOf(uint32_t code) { return {code}; }

TEST(DataFormat, BuildPacksAndMasksItsFields) {
  EXPECT_EQ(DataFormat::build(SurfaceFormat::k8_8_8_8, ChannelType::kUnorm, kX, kY, kZ, kW).value,
            0xFAC00Au);
  EXPECT_EQ(
      DataFormat::build(SurfaceFormat::k32_32_32, ChannelType::kFloat, kX, kY, kZ, kOne).value,
      0x3AC70Du);
  EXPECT_EQ(
      DataFormat::build(SurfaceFormat{0x101}, ChannelType{0x12}, kZero, kZero, kZero, Selector{9})
          .value,
      0x200201u);

  const DataFormat bgra{0xF2E00A};
  EXPECT_EQ(bgra.getChannel(0), kZ);
  EXPECT_EQ(bgra.getChannel(3), kW);
  EXPECT_EQ(bgra.getChannel(4), Selector{2});
}

TEST(DataFormat, SizesOfEveryCode) {
  struct Row {
    std::set<uint32_t> codes;
    uint32_t bitsPerTexel;
    uint32_t bitsPerElement;
  };
  const Row rows[] = {
      {{0, 61, 255}, 0, 0},
      {{59, 60}, 1, 8},
      {{35, 38}, 4, 64},
      {{36, 37, 39, 40, 41}, 8, 128},
      {{1, 44, 45, 46, 47, 48, 49, 57}, 8, 8},
      {{2, 3, 16, 17, 18, 19, 32, 33, 50, 51, 58}, 16, 16},
      {{4, 5, 6, 7, 8, 9, 10, 20, 21, 34, 52, 53, 54}, 32, 32},
      {{11, 12, 22, 55, 56}, 64, 64},
      {{13}, 96, 96},
      {{14}, 128, 128},
      {{15, 23, 24, 25, 26, 27, 28, 29, 30, 31, 42, 43}, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Row& row : rows) {
    for (const uint32_t code : row.codes) {
      SCOPED_TRACE(code);
      EXPECT_EQ(formatOf(code).getBitsPerTexel(), row.bitsPerTexel);
      EXPECT_EQ(formatOf(code).getBytesPerTexel(), row.bitsPerTexel >> 3);
      EXPECT_EQ(formatOf(code).getBitsPerElement(), row.bitsPerElement);
      EXPECT_EQ(formatOf(code).getBytesPerElement(), row.bitsPerElement >> 3);
    }
  }
}

TEST(DataFormat, ElementFormats) {
  const std::pair<uint32_t, uint32_t> rows[] = {{10, 10}, {32, 5},  {33, 5},  {34, 5},   {35, 11},
                                                {36, 14}, {38, 11}, {41, 14}, {44, 44},  {57, 1},
                                                {58, 3},  {59, 1},  {60, 1},  {200, 200}};
  for (const auto& [code, element] : rows) {
    EXPECT_EQ(formatOf(code).getElementFormat(), SurfaceFormat{element}) << code;
  }
}

TEST(DataFormat, DefaultSwizzleFollowsTheChannelCount) {
  // One bit for each code that has a second, a third and a fourth channel.
  constexpr uint64_t kHasY = 0x7FFFFBFFFFFFFE8;
  constexpr uint64_t kHasZ = 0x4000F3FFF8FF7C0;
  constexpr uint64_t kHasW = 0xE38FF8ED700;
  for (uint32_t code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const uint64_t bit = uint64_t{1} << (code % 64);
    const auto format =
        DataFormat::buildWithDefaultSwizzle(SurfaceFormat{code}, ChannelType::kSint);
    EXPECT_EQ(format.value & 0xFFF, 0x500 | code);
    EXPECT_EQ(format.getChannel(0), code != 0 ? kX : kZero);
    EXPECT_EQ(format.getChannel(1), kHasY & bit ? kY : kZero);
    EXPECT_EQ(format.getChannel(2), kHasZ & bit ? kZ : kZero);
    EXPECT_EQ(format.getChannel(3), kHasW & bit ? kW : kOne);
  }
}

TEST(DataFormat, ComponentSwapsConvertBothWays) {
  // The selectors in octal, so that the digits read w z y x.
  const std::pair<SurfaceFormat, std::array<uint32_t, 4>> rows[] = {
      {SurfaceFormat::k8, {01004, 01040, 01400, 04000}},
      {SurfaceFormat::k16_16, {01054, 05004, 01045, 04005}},
      {SurfaceFormat::k5_6_5, {01654, 06054, 01456, 04056}},
      {SurfaceFormat::k8_8_8_8, {07654, 07456, 04567, 04765}},
  };
  for (const auto& [surface, selectors] : rows) {
    for (uint32_t swap = 0; swap < 4; ++swap) {
      const auto format =
          DataFormat::fromRenderTargetFields(surface, NumberType::kUnorm, ComponentSwap{swap});
      EXPECT_EQ(format.value, selectors[swap] << 12 | static_cast<uint32_t>(surface));
      ComponentSwap found{9};
      EXPECT_TRUE(format.getRenderTargetSwap(&found));
      EXPECT_EQ(found, ComponentSwap{swap});
    }
  }
}

TEST(DataFormat, SwapsThatDoNotExist) {
  const auto build = [](uint32_t code, uint32_t swap) {
    return DataFormat::fromRenderTargetFields(SurfaceFormat{code}, NumberType::kUnorm,
                                              ComponentSwap{swap});
  };
  EXPECT_EQ(build(10, 4).value, 0x20000Au);
  EXPECT_EQ(build(15, 0).value, 0x20000Fu);

  ComponentSwap untouched{9};
  for (const uint32_t value : {0x3AC00Au, 0xFAC000u, 0xFAC00Fu, 0xFAC03Du}) {
    EXPECT_FALSE(DataFormat{value}.getRenderTargetSwap(&untouched)) << std::hex << value;
  }
  EXPECT_EQ(untouched, ComponentSwap{9});
  EXPECT_TRUE(DataFormat{0x924001}.getRenderTargetSwap(nullptr)) << "only channels are compared";
}

TEST(DataFormat, NumberTypes) {
  constexpr uint32_t kNone = 99;
  const uint32_t expected[16] = {0,     1, kNone, kNone, 4,     5,     kNone, 7,
                                 kNone, 6, kNone, kNone, kNone, kNone, kNone, kNone};
  for (uint32_t type = 0; type < 16; ++type) {
    NumberType found{kNone};
    EXPECT_EQ(DataFormat{type << 8}.getRenderTargetNumberType(&found), expected[type] != kNone);
    EXPECT_EQ(found, NumberType{expected[type]});
  }
  EXPECT_EQ(DataFormat::fromRenderTargetFields(SurfaceFormat::k8_8_8_8, NumberType::kSrgb,
                                               ComponentSwap::kAlternate)
                .value,
            0xF2E90Au);
}

TEST(DataFormat, DepthAndStencilPlanes) {
  EXPECT_EQ(DataFormat::fromZFormat(ZFormat::k16).value, 0x924002u);
  EXPECT_EQ(DataFormat::fromZFormat(ZFormat::k32Float).value, 0x924704u);
  EXPECT_EQ(DataFormat::fromZFormat(ZFormat{2}).value, 0x924000u);
  EXPECT_EQ(DataFormat::fromStencilFormat(StencilFormat::k8, ChannelType::kUint).value, 0x924401u);
  EXPECT_EQ(DataFormat::fromStencilFormat(StencilFormat{3}, ChannelType::kUint).value, 0x924400u);

  EXPECT_EQ(formatOf(2).getZFormat(), ZFormat{1});
  EXPECT_EQ(formatOf(4).getZFormat(), ZFormat{3});
  EXPECT_EQ(formatOf(1).getZFormat(), ZFormat{0});
  EXPECT_EQ(formatOf(1).getStencilFormat(), StencilFormat{1});
  EXPECT_EQ(formatOf(2).getStencilFormat(), StencilFormat{0});
}

TEST(DataFormat, FmaskFormats) {
  const uint32_t codes[6][5] = {{}, {44, 47}, {45, 48, 49}, {46, 51, 53, 54}, {50, 52, 55, 56}, {}};
  for (uint32_t samples = 0; samples < 6; ++samples) {
    for (uint32_t fragments = 0; fragments < 5; ++fragments) {
      EXPECT_EQ(DataFormat::fromFmaskParameters(samples, fragments).value,
                (samples == 4 ? 0x26C400 : 0x224400) | codes[samples][fragments]);
    }
  }
}

TEST(DataFormat, ValidAndWellFormed) {
  struct Row {
    uint32_t value;
    bool wellFormed;
    bool valid;
  };
  const Row rows[] = {
      {0x22C70B, true, true},    // 32_32 as X Y 0 1
      {0xFACD0A, true, true},    // the last channel type
      {0x3AC70B, true, false},   // 32_32 has no Z
      {0x22A70B, false, false},  // selector 2
      {0x62C70B, false, false},  // selector 3
      {0x22C80B, false, false},  // channel type 8
      {0x22CE0B, false, false},  // channel type 14
      {0x000000, false, false},  // the invalid format
      {0x00000F, false, false},  // a reserved one
      {0x00003D, false, false},  // one beyond the last
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DataFormat{row.value}.isWellFormed(), row.wellFormed) << std::hex << row.value;
    EXPECT_EQ(DataFormat{row.value}.isValid(), row.valid) << std::hex << row.value;
  }
}

}  // namespace
}  // namespace qev::gpu
