// The draw role's render-state registers.

#include <numeric>
#include <utility>

#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/sample_locations.h"
#include "qev/gpu/shader_stage_resource_limits.h"
#include "writer_table.h"

namespace qev::gpu::test {
namespace {

using Role = DrawCommandBuffer;

// SET_CONTEXT_REG, by its number of registers.
constexpr uint32_t kSet1 = 0xC0016900;
// The count in bits 16 to 29 is the number of words after the header, less one. For two registers
// an offset word and two values follow, so the count is 2 and the packet is four words long.
constexpr uint32_t kSet2 = 0xC0026900;
constexpr uint32_t kSet3 = 0xC0036900;
constexpr uint32_t kSet4 = 0xC0046900;

// Floats.
constexpr uint32_t kOne = 0x3F800000;
// Exponent field 0x80 less the bias of 127 is 1 and the fraction is zero, so this is 2 to the
// power 1.
constexpr uint32_t kTwo = 0x40000000;
// The top fraction bit adds a half, which makes 1.5 times 2.
constexpr uint32_t kThree = 0x40400000;
constexpr uint32_t kFour = 0x40800000;

// Where kOnes goes in, the expected word shows the bits that the writer lets through or sets
// itself, so a field of the wrong width fails the row. Arguments with one bit too many pin a
// single field: 0xD given to setCbControl keeps its low three bits, 5, which land at bit 4 as
// 0x50, below 0xCC at bit 16.
TEST(RenderState, DepthStencilAndColour) {
  checkWriters({
      WRITER(setDbRenderControl(kOnes), kSet1, 0x000, 0x1FFF),
      WRITER(setDbCountControl(true, 0xD), kSet1, 0x001, 0x11000152),
      WRITER(setDbRenderOverride(kOnes), kSet1, 0x003, 0xFC1F1FFF),
      WRITER(setDbRenderOverride2(kOnes), kSet1, 0x004, 0x60),
      WRITER(setDepthBounds(1, 2), kSet2, 0x008, kOne, kTwo),
      WRITER(setStencilClearValue(0xFF), kSet1, 0x00A, 0xFF),
      WRITER(setDepthClearValue(1), kSet1, 0x00B, kOne),
      WRITER(setDbStencilControl(kOnes), kSet1, 0x10B, 0xFFFFFF),
      WRITER(setStencil(7), kSet2, 0x10C, 7, 7),
      WRITER(setStencilSeparate(7, 8), kSet2, 0x10C, 7, 8),
      WRITER(setDepthStencilControl(kOnes), kSet1, 0x200, 0xC07007FF),
      WRITER(disableDepthStencil(), kSet1, 0x200, 0),
      WRITER(setDbEqaa(kOnes), kSet1, 0x201, 0x0F3F7777),
      WRITER(setCbControl(0xD, 0xCC), kSet1, 0x202, 0xCC0050),
      WRITER(setRenderTargetMask(kOnes), kSet1, 0x08E, kOnes),
      WRITER(setBlendColor(1, 2, 3, 4), kSet4, 0x105, kOne, kTwo, kThree, kFour),
      WRITER(setBlendControl(7, kOnes), kSet1, 0x1E7, 0xFFFF1FFF),
      WRITER(setAlphaToMask(kOnes), kSet1, 0x2DC, kOnes),
  });
}

// A record whose words count from 1, with some of them replaced.
template <typename Record>
Record counting(std::initializer_list<std::pair<size_t, uint32_t>> replaced = {}) {
  Record record;
  // Word n gets n + 1, so an expected value tells which word it came from: a 12 in a packet is
  // word 11.
  std::iota(record.words.begin(), record.words.end(), 1);
  // Replacements go in after the counting, which would otherwise overwrite them. Their index is
  // the word's position, not its counted value, and must lie inside the array.
  for (const auto& [word, value] : replaced) {
    record.words[word] = value;
  }
  return record;
}

TEST(RenderState, Targets) {
  // Word 0 decides for colour targets: nonzero gives the full register run, zero gives the same
  // single write as a null pointer.
  static const auto placedColor = counting<RenderTarget>({{0, 0x10000}});
  static const auto unplacedColor = counting<RenderTarget>({{0, 0}});
  static const auto placedDepth = counting<DepthRenderTarget>({{2, 0x10000}, {3, 0}});
  // Either of words 2 and 3 is enough for the full write. Its 24 words are 10 for the run of eight
  // registers, 12 for four single registers and 2 for the closing NOP.
  static const auto placedStencil = counting<DepthRenderTarget>({{2, 0}, {3, 0x10000}});
  static const auto unplacedDepth = counting<DepthRenderTarget>({{2, 0}, {3, 0}});
  // Colour slots lie 15 registers apart, so the short write goes to 0x31C for slot 0 and to 0x31C
  // + 7 * 15 = 0x385 for slot 7. In the full write words 0 to 13 go to registers and word 15
  // travels in a NOP; word 14, counted as 15, is in no packet. The depth writer spreads words 8 to
  // 11 over four separate registers, hence the order 12, 9, 10, 11.
  checkWriters({
      WRITER(setRenderTargetRegisters(2, &placedColor), 0xC00E6900, 0x336, 0x10000, 2, 3, 4, 5, 6,
             7, 8, 9, 10, 11, 12, 13, 14, 0xC0001000, 16),
      WRITER(setRenderTargetRegisters(0, nullptr), kSet1, 0x31C, 0),
      WRITER(setRenderTargetRegisters(7, &unplacedColor), kSet1, 0x385, 0),
      WRITER(setDepthRenderTargetRegisters(&placedDepth), 0xC0086900, 0x010, 1, 2, 0x10000, 0, 5, 6,
             7, 8, kSet1, 0x00F, 12, kSet1, 0x002, 9, kSet1, 0x005, 10, kSet1, 0x2AF, 11,
             0xC0001000, 13),
      WRITER(setDepthRenderTargetRegisters(&placedStencil), 0xC0086900).ofLength(24),
      WRITER(setDepthRenderTargetRegisters(nullptr), kSet1, 0x010, 0, kSet1, 0x011, 0),
      WRITER(setDepthRenderTargetRegisters(&unplacedDepth), kSet1, 0x010, 0, kSet1, 0x011, 0),
  });
}

// Corners are packed with x in the low half and y in the high half, each cut to its field: 0x18001
// becomes 0x8001, and -1 becomes 0xFFFF. In the window, generic and viewport scissors a false last
// argument sets bit 31 of the first word, and true leaves it clear.
TEST(RenderState, ScissorsAndViewports) {
  static constexpr float kScale[] = {1, 2, 3};
  // setViewport interleaves scale and offset by axis, so the six values read 1, 4, 2, 0, 3, -2.
  // The closing 0xC0000000 is the float -2, not a packet header.
  static constexpr float kOffset[] = {4, 0, -2};
  // setHardwareScreenOffset keeps bits 2 to 8 of both arguments: 0x207 leaves 4 for the high half.
  // setGuardBands reorders its arguments to 2, 4, 1, 3. In setVertexQuantization 0xD leaves 5 at
  // bit 3, 6 leaves 2 at bit 1 and the flag is bit 0: 0x28 + 4 + 1 = 0x2D.
  checkWriters({
      WRITER(setScreenScissor(0x18001, 0x8002, 3, 4), kSet2, 0x00C, 0x80028001, 0x40003),
      WRITER(setWindowOffset(-1, 2), kSet1, 0x080, 0x2FFFF),
      WRITER(setWindowScissor(0, 0, 1920, 1080, false), kSet2, 0x081, 0x80000000, 0x4380780),
      WRITER(setClipRectangleRule(kOnes), kSet1, 0x083, 0xFFFF),
      WRITER(setClipRectangle(3, kOnes, kOnes, kOnes, kOnes), kSet2, 0x08A, 0x7FFF7FFF, 0x7FFF7FFF),
      WRITER(setGenericScissor(1, 2, 3, 4, true), kSet2, 0x090, 0x20001, 0x40003),
      WRITER(setViewportScissor(15, 1, 2, 3, 4, false), kSet2, 0x0B2, 0x80020001, 0x40003),
      WRITER(setHardwareScreenOffset(kOnes, 0x207), kSet1, 0x08D, 0x401FC),
      WRITER(setViewport(2, 1, 2, kScale, kOffset), kSet2, 0x0B8, kOne, kTwo, 0xC0066900, 0x11B,
             kOne, kFour, kTwo, 0, kThree, 0xC0000000),
      WRITER(setViewportTransformControl(kOnes), kSet1, 0x206, 0xF3F),
      WRITER(setGuardBands(1, 2, 3, 4), kSet4, 0x2FA, kTwo, kFour, kOne, kThree),
      WRITER(setUserClipPlane(5, 1, 2, 3, 4), kSet4, 0x183, kOne, kTwo, kThree, kFour),
      WRITER(setClipControl(kOnes), kSet1, 0x204, 0x0F7FE03F),
      WRITER(setPrimitiveSetupControl(kOnes), kSet1, 0x205, 0x393FFF),
      WRITER(setVertexQuantization(0xD, 6, true), kSet1, 0x2F9, 0x2D),
  });
}

TEST(RenderState, PrimitivesAndMultisampling) {
  static const SampleLocations pattern = [] {
    SampleLocations locations;
    // The 64-bit value has different halves, so swapped words would show: the low half, 3, must
    // come out before the high half, 2.
    locations.copy(kValues, 0x200000003);
    return locations;
  }();
  // setPointSize puts its first argument in the high half, setPointMinMax in the low half. The low
  // bytes for Z formats 1 to 3 are -16, -24 and -23 as signed bytes, and format 3 also sets bit 8.
  // In setAaConfig 0xC leaves 4, written both at bit 0 and at bit 20, and 0x19 leaves 9 at bit 13,
  // which gives 0x412004.
  checkWriters({
      WRITER(setPrimitiveType(0x64), 0xC0017900, byMode(0x242, 0x10000242), 0x24),
      WRITER(setPointSize(1, 2), kSet1, 0x280, 0x10002),
      WRITER(setPointMinMax(1, 2), kSet1, 0x281, 0x20001),
      WRITER(setLineWidth(kOnes), kSet1, 0x282, 0xFFFF),
      WRITER(setPolygonOffsetClamp(1), kSet1, 0x2DF, kOne),
      WRITER(setPolygonOffsetZFormat(0), kSet1, 0x2DE, 0),
      WRITER(setPolygonOffsetZFormat(1), kSet1, 0x2DE, 0xF0),
      WRITER(setPolygonOffsetZFormat(2), kSet1, 0x2DE, 0xE8),
      WRITER(setPolygonOffsetZFormat(3), kSet1, 0x2DE, 0x1E9),
      WRITER(setPolygonOffsetFront(1, 2), kSet2, 0x2E0, kOne, kTwo),
      WRITER(setPolygonOffsetBack(1, 2), kSet2, 0x2E2, kOne, kTwo),
      WRITER(setPrimitiveIdEnable(3), kSet1, 0x2A1, 3),
      WRITER(setPrimitiveResetEnable(3), kSet1, 0x2A5, 3),
      WRITER(setPrimitiveResetIndex(kOnes), kSet1, 0x103, kOnes),
      WRITER(setVertexReuseEnable(3), kSet1, 0x2AD, 2),
      WRITER(setInstanceStepRates(1, 2), kSet2, 0x2A8, 1, 2),
      WRITER(setBorderColorTableAddress(kAddress), kSet1, 0x020, 0x98765432),

      WRITER(setScanModeControl0(true, false), kSet1, 0x292, 1),
      WRITER(setScanModeControl0(false, true), kSet1, 0x292, 2),
      WRITER(setScanModeControl1(true), kSet1, 0x293, 0x06030000),
      WRITER(setAaConfig(0xC, 0x19), kSet1, 0x2F8, 0x412004),
      WRITER(setAaSampleMask(0x200000003), kSet1, 0x30E, 3, kSet1, 0x30F, 2),
      WRITER(setSampleLocations(&pattern), 0xC0106900, 0x2FE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
             13, 14, 15, 16, kSet2, 0x2F5, 3, 2),
  });
}

TEST(RenderState, ThePipelineAndItsStages) {
  // The item sizes come out as 1, 2, 4 and 8, since 0x8001 loses its bit 15. With 0x803 as the
  // second argument, the ring offsets are 0x803 times the running sums 1, 3 and 7, and the total
  // is 0x803 * 15 = 0x782D.
  static constexpr uint32_t kItemSizes[] = {0x8001, 2, 4, 8};
  // setShaderStages takes a fixed choice of values: 0x12 still reserves three words but writes
  // none. Mode 0 in setGsMode also clears 0x2E5, as disableGsMode does. setPsInputControls answers
  // a count of 0 with a NOP and a count of 33, one above its limit, with nothing.
  checkWriters({
      WRITER(setShaderStages(0), kSet1, 0x2D5, 0),
      WRITER(setShaderStages(0x45), kSet1, 0x2D5, 0x45),
      WRITER(setShaderStages(0xAD), kSet1, 0x2D5, 0xAD),
      WRITER(setShaderStages(0xB0), kSet1, 0x2D5, 0xB0),
      WRITER(setShaderStages(0x145), kSet1, 0x2D5, 0x145),
      WRITER(setShaderStages(0x1AD), kSet1, 0x2D5, 0x1AD),
      WRITER(setShaderStages(0x12)).reserves(3),
      WRITER(setGsMode(0x33, 6), kSet1, 0x290, 0x23),
      WRITER(setGsMode(0, 1), kSet1, 0x290, 0x10, kSet1, 0x2E5, 0),
      WRITER(setGsOnChipControl(0xC01, 0xC02), kSet1, 0x291, 0x201401),
      WRITER(disableGsMode(), kSet1, 0x290, 0, kSet1, 0x2E5, 0),
      WRITER(enableGsMode(7), kSet1, 0x290, 0x180033),
      WRITER(enableGsModeOnChip(1, 2, 3), kSet1, 0x291, 0x1802, kSet1, 0x290, 0x600013),
      WRITER(setEsGsRingItemSize(kOnes), kSet1, 0x2AB, 0x7FFF),
      WRITER(setGsVsRingSizes(kItemSizes, 0x803), kSet4, 0x2D7, 1, 2, 4, 8, kSet3, 0x298, 0x803,
             0x1809, 0x3815, kSet1, 0x2CE, 3, kSet1, 0x2AC, 0x782D),
      WRITER(setStreamOutConfig(0xFF), kSet1, 0x2E5, 0xFF),
      WRITER(setStreamOutBufferConfig(kValues + 6), kSet1, 0x2E6, 7),
      WRITER(setStreamOutBufferSize(3, 1, 2), kSet2, 0x2C0, 1, 2),

      WRITER(setPsInputControls(kValues, 32), 0xC0206900, 0x191, 1, 2).ofLength(34),
      WRITER(setPsInputControls(nullptr, 0), 0xC0001000, 0),
      WRITER(setPsInputControls(kValues, 33)),
      WRITER(setScratchRingSize(kOnes, 0x2002), kSet1, 0x1BA, 0x2FFF),
      WRITER(setStageResourceLimits(counting<ShaderStageResourceLimits>()), 0xC0017600, 0x07, 1,
             0xC0017600, 0x46, 2, 0xC0017600, 0x87, 3, 0xC0017600, 0xC7, 4, 0xC0017600, 0x107, 5,
             0xC0017600, 0x147, 6, 0xC0017600, 0x47, 7),
  });
}

TEST(RenderState, RegistersKnownOnlyByNumber) {
  // setContextRegisters0E8 swaps its first two arguments. In the third word of
  // setUconfigRegisters41D the second argument starts at bit 2 and the fourth at bit 20, while the
  // third is recoded at bit 16: 0, 1 and 2 become 2, 0 and 1. So 1, 2, 3 give 4 + 0x10000 +
  // 0x300000 under the set bit 31.
  checkWriters({
      WRITER(setContextRegister006(kOnes), kSet1, 0x006, 0xFFFF),
      WRITER(setContextRegister0D8(true), kSet1, 0x0D8, 0x80000000),
      WRITER(setContextRegisters0E8(1, 2, 3), kSet3, 0x0E8, 2, 1, 3),
      WRITER(setContextRegisters0EB(1, 2, 3, 0x84, 5, 6), kSet2, 0x0EB, 0x84030201, 0x0605),
      WRITER(resetContextRegisters0EB(), kSet2, 0x0EB, 0xFF00FF00, 0xFF00),
      WRITER(setContextRegister1B5(7), kSet1, 0x1B5, 7),
      WRITER(setContextRegister20D(false, true), kSet1, 0x20D, 2),
      WRITER(setContextRegister2A6(kOnes), kSet1, 0x2A6, kOnes),
      WRITER(setContextRegister2B0(kOnes), kSet1, 0x2B0, kOnes),
      WRITER(setContextRegister2B1(kOnes), kSet1, 0x2B1, kOnes),
      WRITER(setContextRegister2D4(kOnes), kSet1, 0x2D4, kOnes),
      WRITER(setUconfigRegister248(kOnes), 0xC0017900, 0x248, kOnes),
      WRITER(setUconfigRegister382(0xFF, 2, 3, 0x40, false, true), 0xC0017900, 0x382, 0x410302FE),
      WRITER(setUconfigRegisters41D(7, kOnes, 1, kOnes, 8), 0xC0037900, 0x41D, 7, 8, 0x80F0FFFC),
      WRITER(setUconfigRegisters41D(7, 1, 2, 3, 8), 0xC0037900, 0x41D, 7, 8, 0x80310004),
      WRITER(setUconfigRegisters41D(7, 0, 0, 0, 8), 0xC0037900, 0x41D, 7, 8, 0x80020000),
      WRITER(setConfigRegister8102(7), 0xC0016800, 0x8102, 7),
  });
}

}  // namespace
}  // namespace qev::gpu::test
