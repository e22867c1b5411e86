/*
 * Checks the getters, setters and derived values of shader-stage register records, each held in a
 * block of twelve dwords. Tables of cases drive the getters and calculations, while setters are
 * compared with a whole expected block, so a stray change in another word shows too. The setter,
 * patch-limit and tessellation tests share kHull, whose sizes can be worked out by hand. No test
 * relies on another having run.
 */
#include "qev/gpu/stage_registers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "both_modes.h"

namespace qev::gpu {
namespace {

using testing::ElementsAre;
using Block = std::array<uint32_t, 12>;

constexpr uint32_t kOnes = 0xFFFFFFFF;

// `word` must be below 12. All-ones `others` expose a getter that reads beyond its field or from
// the wrong word.
Block blockWith(size_t word, uint32_t value, uint32_t others = 0) {
  Block block;
  block.fill(others);
  block[word] = value;
  return block;
}

TEST(StageRegisters, EachGetterReadsItsOwnBits) {
  using Getter = uint32_t (*)(const void*);
  // `whenSet` is expected with only `bits` set, `whenClear` with everything except them set. VGPRs
  // are stored in groups of four less one, so 63 gives (63 + 1) * 4 = 256 and 0 gives 4. Target 8
  // lies past the eight nibbles and must give 0, though nibble 0 is set.
  const struct {
    Getter get;
    size_t word;
    uint32_t bits, whenSet, whenClear;
  } kCases[] = {
      {getAllocatedVgprs, 2, 0x3F, 256, 4},
      {getSgprBlocks, 2, 0x3C0, 15, 0},
      {getVgprCompCount, 2, 0x3000000, 3, 0},
      {[](const void* b) -> uint32_t { return isStreamoutEnabled(b); }, 3, 0x1000, 1, 0},
      {[](const void* b) -> uint32_t { return isHullOffchip(b); }, 3, 0x80, 1, 0},
      {[](const void* b) -> uint32_t { return hasDsWavesPerSimd(b); }, 4, 0x3C00, 1, 0},
      {[](const void* b) { return getColorExportFormat(b, 7); }, 5, 0xF0000000, 15, 0},
      {[](const void* b) { return getColorExportFormat(b, 1); }, 5, 0xF0, 15, 0},
      {[](const void* b) { return getColorExportFormat(b, 8); }, 5, 0xF, 0, 0},
      {getConservativeZExport, 10, 0x6000, 3, 0},
      {getZOrder, 10, 0x30, 3, 0},
      {[](const void* b) -> uint32_t { return getKillEnable(b); }, 10, 0x40, 1, 0},
      {[](const void* b) -> uint32_t { return getZExportEnable(b); }, 10, 0x1, 1, 0},
      {[](const void* b) -> uint32_t { return getExecOnNoop(b); }, 10, 0x400, 1, 0},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(&row - kCases);
    EXPECT_EQ(row.get(blockWith(row.word, row.bits).data()), row.whenSet);
    EXPECT_EQ(row.get(blockWith(row.word, ~row.bits, kOnes).data()), row.whenClear);
  }
}

TEST(StageRegisters, TheEffectiveZOrderLosesWhatTheProgramRulesOut) {
  // Bits 4-5 hold the order, 3 in 0x30. Kill (bit 6) lowers that to 2 unless bit 12 is set; a Z
  // export (bit 0) or execution on no-op (bit 10) lowers it to 0, or to 1 with bit 12.
  const std::pair<uint32_t, uint32_t> kCases[] = {{0x30, 3},  {0x70, 2},   {0x1070, 3}, {0x31, 0},
                                                  {0x430, 0}, {0x1031, 1}, {0x1430, 1}, {0x10, 1}};
  for (const auto& [control, order] : kCases) {
    EXPECT_EQ(getEffectiveZOrder(blockWith(10, control).data()), order) << std::hex << control;
  }
}

// 1,000 bytes for each patch with input control points of 100 bytes, 400 of them input.
constexpr HullStageInfo kHull = {4, 120, 15, 3, 5, 77, 88};

TEST(StageRegisters, SettersKeepTheOtherBits) {
  const auto changed = [](auto change) {
    Block block = blockWith(0, kOnes, kOnes);
    change(block.data());
    return block;
  };
  EXPECT_EQ(changed([](void* b) { setDistributionMode(b, 5); }), blockWith(4, 0xFFFBFFFF, kOnes));
  EXPECT_EQ(changed([](void* b) { setEsLdsSize(b, 0x202); }), blockWith(3, 0xE02FFFFF, kOnes));
  // Three patches take 3,000 bytes, rounded up to 6 units of 512 in bits 7-15. The input-only case
  // below needs 3 * 4 * 128 = 1,536 bytes, exactly 3 units.
  EXPECT_EQ(changed([](void* b) { setLsLdsSize(b, &kHull, 100, 3); }),
            blockWith(3, 0xFFFF037F, kOnes));
  EXPECT_EQ(changed([](void* b) { setLsLdsSizeInputOnly(b, &kHull, 128, 3); }),
            blockWith(3, 0xFFFF01FF, kOnes));

  uint32_t config = kOnes;
  // The count 0x109 is cut to its low eight bits, 9, so that its bit 8 cannot disturb the 4 stored
  // next to it.
  packLsHsConfig(&config, &kHull, 0x109);
  EXPECT_EQ(config, 0xFFF14409);
}

TEST(StageRegisters, TheScarcestResourceLimitsThePatches) {
  constexpr uint32_t kOffChip = 0x80;
  // The smallest quotient wins. LDS gives 9,999 / 1,000 = 9, or 9,999 / 400 = 24 off-chip. One
  // wave gives 64 / 5 = 12 and four give 256 / 5 = 51; more waves do not count. Outputs of 600
  // bytes fit 32,768 / 600 = 54 times. A zero size or thread count sets no limit.
  const struct {
    const char* limit;
    HullStageInfo hull;
    uint32_t rsrc2, vgprs, ldsBytes, patches;
  } kCases[] = {
      {"LDS", kHull, 0, 256, 9999, 9},
      {"LDS for the inputs", kHull, kOffChip, 256, 9999, 24},
      {"one wave", kHull, 0, 15, 65536, 12},
      {"four waves", kHull, 0, 256, 65536, 51},
      {"output bytes", {4, 120, 15, 3, 1, 0, 0}, 0, 256, 65536, 54},
      {"no outputs", {4, 0, 0, 0, 1, 0, 0}, 0, 256, 65536, 163},
      {"no threads", {4, 120, 15, 3, 0, 0, 0}, 0, 0, 65536, 54},
      {"no LDS", {0, 0, 0, 0, 2, 0, 0}, 0, 256, 0, 128},
  };
  for (const auto& row : kCases) {
    const Block block = {0, 0, /*8 VGPRs*/ 1, row.rsrc2};
    EXPECT_EQ(maxPatchesPerThreadGroup(block.data(), &row.hull, 100, row.vgprs, row.ldsBytes),
              row.patches)
        << row.limit;
  }
}

TEST(StageRegisters, TessellationConstants) {
  const auto constantsOf = [](const HullStageInfo& hull) {
    std::array<uint32_t, 9> constants;
    buildTessellationConstants(constants.data(), &hull, 100, 7);
    return constants;
  };
  // Inputs fill 7 * 400 = 2,800 bytes, then outputs 7 * 360, which puts the patch constants at
  // 5,320.
  EXPECT_THAT(constantsOf(kHull), ElementsAre(100, 3, 7, 2800, 240, 5320, 360, 0x44000000, 88));
  // A zero in the fourth member, or in the second as below, leaves no output area: its offset is
  // 0, the input stride of 100 is used, and the patch constants directly follow the inputs.
  EXPECT_THAT(constantsOf({4, 120, 15, 0, 5, 77, 88}),
              ElementsAre(100, 100, 7, 0, 240, 2800, 12000, 0x44000000, 88));
  EXPECT_THAT(constantsOf({4, 0, 15, 3, 5, 77, 88}),
              ElementsAre(100, 100, 7, 0, 240, 2800, 0, 0x44000000, 88));
}

TEST(StageRegisters, PixelInputsFindTheirExports) {
  // Semantic 2 has both halves of a 16-bit pair, 3 the low one, 1 neither.
  const InterpolantSemantic exports[] = {{1, 0x24}, {2, 0xC5}, {1, 0x06}, {3, 0x47}};
  // The first export with the same semantic wins, so semantic 1 finds 4 from 0x24, not 6. Without
  // an export, bit 5 is set and the default goes to bits 8-9: 0x3F gives 0x320.
  const struct {
    InterpolantSemantic input;
    uint32_t base, enhanced;
  } kCases[] = {
      {{1, 0x00}, 0x004, 0x004},                                 // The first of two exports.
      {{1, 0x06}, 0x604, 0x604},                                 // Flat, with a default.
      {{1, 0x10}, 0x424, 0x424},     {{9, 0x3F}, 0x320, 0x320},  // No export.
      {{2, 0x61}, 0x105, 0x1080205},                             // The low half,
      {{1, 0x61}, 0x104, 0x1080124},                             // and without it.
      {{3, 0xA1}, 0x107, 0x2080227},                             // Without the high half.
      {{3, 0xE1}, 0x107, 0x3580107},                             // One of both,
      {{1, 0xE1}, 0x104, 0x3580124},                             // and neither.
      {{9, 0xE1}, 0x120, 0x3480120},
  };
  std::vector<InterpolantSemantic> inputs;
  std::vector<uint32_t> expected;
  for (const auto& row : kCases) {
    inputs.push_back(row.input);
    expected.push_back(test::runsInEnhancedMode() ? row.enhanced : row.base);
  }
  std::vector<uint32_t> controls(inputs.size());
  buildVertexInputRemapTable(controls.data(), exports, 4, inputs.data(), inputs.size());
  EXPECT_EQ(controls, expected);
}

}  // namespace
}  // namespace qev::gpu
