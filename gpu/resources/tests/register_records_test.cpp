/*
 * Pins the bit layout of 32-bit register records. after() runs one member function on a record
 * with known bits and returns the new value, and expectField() and expectInverted() build on it to
 * check a setter against its mask and a getter against the bits around it. Starting from all ones
 * shows bits that were not cleared; starting from zero shows bits that strayed. The last two tests
 * cover a block of seven words with limits per shader stage, whose unit masks are corrected as
 * they are stored.
 */
#include "qev/gpu/register_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace qev::gpu {
namespace {

// The record starts as all ones, so a bit that init() does not write stays set in the result.
template <typename Record>
uint32_t initialValue() {
  Record record{~0u};
  record.init();
  return record.value;
}

// The value after one call on a record that held `before`.
template <typename Record, typename... Parameters>
uint32_t after(uint32_t before, void (Record::*operation)(Parameters...),
               std::type_identity_t<Parameters>... arguments) {
  // The parameter types are deduced from the member function alone. Through type_identity_t the
  // arguments are merely converted to them, so a plain int literal can be passed for an unsigned
  // or bool parameter.
  Record record{before};
  (record.*operation)(arguments...);
  return record.value;
}

// The setter changes the bits of `mask` and no others, even when given too many.
template <typename Record, typename Value>
void expectField(uint32_t mask, void (Record::*set)(Value),
                 std::type_identity_t<Value (Record::*)() const> get = nullptr) {
  // All ones is more than a narrow field holds, so the setter must cut the value before shifting
  // it. For a bool field the cast gives true.
  EXPECT_EQ(after(0, set, static_cast<Value>(~0u)), mask);
  EXPECT_EQ(after(~0u, set, Value{}), ~mask);
  // Some setters have no getter to go with them, so the getter may be left out.
  if (get != nullptr) {
    // A getter returns its field moved down to bit 0: for the mask 0xC000 that is 0xC000 >> 14 =
    // 3. The second check sets every bit outside the field and expects zero.
    EXPECT_EQ((Record{mask}.*get)(), static_cast<Value>(mask >> std::countr_zero(mask)));
    EXPECT_EQ((Record{~mask}.*get)(), Value{}) << std::hex << mask;
  }
}

// For bits that switch something off in the register while the methods speak of switching it on:
// false sets the bit and true clears it.
template <typename Record>
void expectInverted(uint32_t mask, void (Record::*set)(bool), bool (Record::*get)() const) {
  EXPECT_EQ(after(0, set, false), mask);
  EXPECT_EQ(after(~0u, set, true), ~mask);
  EXPECT_FALSE((Record{mask}.*get)());
  EXPECT_TRUE((Record{~mask}.*get)());
}

using Values = std::vector<uint32_t>;

TEST(RegisterRecords, Blend) {
  using R = BlendControl;
  EXPECT_EQ(initialValue<R>(), 0u);
  expectField(1 << 29, &R::setSeparateAlpha, &R::getSeparateAlpha);
  expectField(1 << 30, &R::setEnable, &R::getEnable);
  // 17 goes to bit 0, 5 to bit 5 and 18 to bit 8, which makes 0x12B1. Bits 13 to 15 belong to no
  // part of the equation and stay set, hence 0xF2B1. The alpha equation has the same shape 16 bits
  // higher.
  EXPECT_EQ(after(~0u, &R::setColorEquation, 17, 5, 18), 0xFFFFF2B1u);
  EXPECT_EQ(after(~0u, &R::setAlphaEquation, 19, 6, 20), 0xF4D3FFFFu);
  const R blend{0x14D312B1};
  EXPECT_EQ((Values{blend.getColorSourceFactor(), blend.getColorFunction(),
                    blend.getColorDestinationFactor(), blend.getAlphaSourceFactor(),
                    blend.getAlphaFunction(), blend.getAlphaDestinationFactor()}),
            (Values{17, 5, 18, 19, 6, 20}));
}

TEST(RegisterRecords, AlphaToMaskAndChannelMasks) {
  using R = AlphaToMaskControl;
  // Each of the four two-bit offsets from bit 8 starts as 2, and 10 10 10 10 in binary is 0xAA.
  EXPECT_EQ(initialValue<R>(), 0xAA00u);
  expectField(1 << 0, &R::setEnable, &R::getEnable);
  expectField(1 << 16, &R::setOffsetRound, &R::getOffsetRound);
  // 4 does not fit in two bits and becomes 0, so the offsets 0, 1, 2 and 3 make 0xE4, the first
  // one lowest.
  EXPECT_EQ(after(~0u, &R::setOffsets, 4, 1, 2, 3), 0xFFFFE4FFu);
  const R dither{0xE400};
  EXPECT_EQ(
      (Values{dither.getOffset0(), dither.getOffset1(), dither.getOffset2(), dither.getOffset3()}),
      (Values{0, 1, 2, 3}));

  using Mask = TargetChannelMask;
  // Eight masks of four bits, the first in the lowest. 0x11 is cut to 1 and must not spill into
  // the second mask.
  EXPECT_EQ(after(~0u, &Mask::init, 0x11, 2, 3, 4, 5, 6, 7, 8), 0x87654321u);
  EXPECT_EQ(after(~0u, &Mask::setByte, 3, 0x12), 0x12FFFFFFu);
  // The index counts bytes, that is, pairs of masks: the low mask of byte 1 starts at bit 8 and
  // the high mask of byte 2 at bit 20. Both keep just the 2 of 0x12.
  EXPECT_EQ(after(~0u, &Mask::setLowMask, 1, 0x12), 0xFFFFF2FFu);
  EXPECT_EQ(after(~0u, &Mask::setHighMask, 2, 0x12), 0xFF2FFFFFu);
  // There is no byte 4, and the call must leave the word alone instead of shifting by 32.
  EXPECT_EQ(after(~0u, &Mask::setByte, 4, 0), ~0u);
}

TEST(RegisterRecords, PolygonMode) {
  using R = PolygonModeControl;
  EXPECT_EQ(initialValue<R>(), 0x240u);
  expectField(0x3, &R::setCullMode, &R::getCullMode);
  expectField(1 << 2, &R::setFrontFace, &R::getFrontFace);
  expectField(1 << 16, &R::setVertexWindowOffset, &R::getVertexWindowOffset);
  expectField(1 << 19, &R::setProvokingVertexLast, &R::getProvokingVertexLast);
  expectInverted(1 << 20, &R::setPerspectiveCorrection, &R::getPerspectiveCorrection);
  // Bit 3 makes the two modes count and is derived from them: it is clear when both are 2 and set
  // otherwise. Bit 4 is not touched, which is why the low byte is 0x57 and not 0x47.
  EXPECT_EQ(after(~0u, &R::setPolygonModes, 2, 2), 0xFFFFFA57u);
  EXPECT_EQ(after(0, &R::setPolygonModes, 1, 2), 0x228u);
  EXPECT_EQ(after(0, &R::setPolygonModes, 2, 0), 0x48u);
  // The front offset is bit 11 and the back offset bit 12. The call writes both, so the old back
  // bit goes away.
  EXPECT_EQ(after(0x1000, &R::setPolygonOffsets, true, false), 0x800u);
  const R mode{0xA28};
  EXPECT_EQ((Values{mode.getFrontPolygonType(), mode.getBackPolygonType(),
                    mode.getFrontPolygonOffset(), mode.getBackPolygonOffset()}),
            (Values{1, 2, 1, 0}));
}

TEST(RegisterRecords, Clip) {
  using R = ClipControl;
  EXPECT_EQ(initialValue<R>(), 0u);
  expectField(0x3F, &R::setUserClipPlanes, &R::getUserClipPlanes);
  expectField(1 << 13, &R::setUserClipPlaneNegateY, &R::getUserClipPlaneNegateY);
  expectField(0xC000, &R::setUserClipPlaneMode, &R::getUserClipPlaneMode);
  expectInverted(1 << 16, &R::setClipEnable, &R::getClipEnable);
  expectField(1 << 17, &R::setUserClipPlaneCullOnly, &R::getUserClipPlaneCullOnly);
  expectField(1 << 19, &R::setZeroToOneClipSpace, &R::getZeroToOneClipSpace);
  expectInverted(1 << 20, &R::setClipErrorDetect, &R::getClipErrorDetect);
  expectField(1 << 21, &R::setVertexKillOr, &R::getVertexKillOr);
  expectField(1 << 24, &R::setLinearAttributeClip, &R::getLinearAttributeClip);
  expectField(1 << 25, &R::setViewportProvokeDisable, &R::getViewportProvokeDisable);
  // One call writes both planes, near in bit 26 and far in bit 27, so the far bit set beforehand
  // is cleared.
  EXPECT_EQ(after(1 << 27, &R::setZClipDisable, true, false), 1u << 26);
  EXPECT_TRUE(R{1 << 26}.getNearClipDisable());
  EXPECT_TRUE(R{1 << 27}.getFarClipDisable());
}

TEST(RegisterRecords, ViewportTransform) {
  using R = ViewportTransformControl;
  EXPECT_EQ(initialValue<R>(), 0x43Fu);
  expectField(1 << 0, &R::setXScaleEnable, &R::getXScaleEnable);
  expectField(1 << 1, &R::setXOffsetEnable, &R::getXOffsetEnable);
  expectField(1 << 2, &R::setYScaleEnable, &R::getYScaleEnable);
  expectField(1 << 3, &R::setYOffsetEnable, &R::getYOffsetEnable);
  expectField(1 << 4, &R::setZScaleEnable, &R::getZScaleEnable);
  expectField(1 << 5, &R::setZOffsetEnable, &R::getZOffsetEnable);
  expectInverted(1 << 8, &R::setPerspectiveDivideXy, &R::getPerspectiveDivideXy);
  expectInverted(1 << 9, &R::setPerspectiveDivideZ, &R::getPerspectiveDivideZ);
  expectField(1 << 10, &R::setInvertW, &R::getInvertW);
  // Pass-through clears the six scale and offset bits and bit 10, and sets bit 8 to turn off the
  // divide of x and y.
  EXPECT_EQ(after(0x43F, &R::setPassThrough, true), 0x100u);
  // Turning it off again brings back bits 0 to 5 and bit 10 and clears bit 8, but bit 9, the
  // divide of z, keeps whatever it had: 0x300 becomes 0x63F.
  EXPECT_EQ(after(0x300, &R::setPassThrough, false), 0x63Fu);
}

TEST(RegisterRecords, DepthAndStencilTests) {
  using R = DepthStencilTestControl;
  // The values are joined with a bitwise or, which is zero only if each of them is.
  EXPECT_EQ(initialValue<R>() | initialValue<StencilOpControl>(), 0u);
  expectField(1 << 0, &R::setStencilEnable, &R::getStencilEnable);
  expectField(1 << 1, &R::setDepthEnable, &R::getDepthEnable);
  expectField(1 << 3, &R::setDepthBoundsEnable, &R::getDepthBoundsEnable);
  expectField(1 << 7, &R::setBackStencilEnable, &R::getBackStencilEnable);
  expectField(0x700, &R::setStencilFunction, &R::getStencilFunction);
  expectField(0x700000, &R::setBackStencilFunction, &R::getBackStencilFunction);
  // 13 is cut to 5 and goes to bit 4, and the write flag is bit 2: 0x50 + 0x4 = 0x54. Bit 5 was
  // set before and is not part of 5, so the old function has to be cleared first.
  EXPECT_EQ(after(0x20, &R::setDepthControl, true, 13), 0x54u);
  EXPECT_EQ((Values{R{0x54}.getDepthWrite(), R{0x54}.getDepthFunction()}), (Values{1, 5}));

  EXPECT_EQ(after(~0u, &StencilOpControl::setFrontOperations, 1, 2, 3), 0xFFFFF321u);
  EXPECT_EQ(after(~0u, &StencilOpControl::setBackOperations, 4, 5, 6), 0xFF654FFFu);
  // Every nibble is different, so a getter that reads the wrong one is caught. The top byte
  // belongs to none of the six.
  const StencilOpControl ops{0xFEDCBA98};
  EXPECT_EQ((Values{ops.getFrontFail(), ops.getFrontPass(), ops.getFrontDepthFail(),
                    ops.getBackFail(), ops.getBackPass(), ops.getBackDepthFail()}),
            (Values{8, 9, 10, 11, 12, 13}));
}

TEST(RegisterRecords, DepthBuffer) {
  using Render = DepthRenderControl;
  using Eqaa = DepthEqaaControl;
  using Force = DepthRenderOverride;
  EXPECT_EQ(initialValue<Render>() | initialValue<Eqaa>() | initialValue<Force>(), 0u);
  expectField(1 << 0, &Render::setDepthClear, &Render::getDepthClear);
  expectField(1 << 1, &Render::setStencilClear, &Render::getStencilClear);
  expectField(1 << 2, &Render::setDepthCopy, &Render::getDepthCopy);
  expectField(1 << 3, &Render::setStencilCopy, &Render::getStencilCopy);
  expectField(1 << 4, &Render::setResummarize, &Render::getResummarize);
  expectField(1 << 5, &Render::setStencilCompressDisable, &Render::getStencilCompressDisable);
  expectField(1 << 6, &Render::setDepthCompressDisable, &Render::getDepthCompressDisable);
  expectField(1 << 7, &Render::setCopyCentroid, &Render::getCopyCentroid);
  expectField(0xF00, &Render::setCopySample, &Render::getCopySample);
  expectField(1 << 12, &Render::setDecompress);

  expectField(0x7, &Eqaa::setMaxAnchorSamples, &Eqaa::getMaxAnchorSamples);
  expectField(0x70, &Eqaa::setPsIterationSamples, &Eqaa::getPsIterationSamples);
  expectField(0x700, &Eqaa::setMaskExportSamples, &Eqaa::getMaskExportSamples);
  expectField(0x7000, &Eqaa::setAlphaToMaskSamples, &Eqaa::getAlphaToMaskSamples);
  expectField(1 << 16, &Eqaa::setHighQualityIntersections, &Eqaa::getHighQualityIntersections);
  expectField(1 << 17, &Eqaa::setIncoherentReads, &Eqaa::getIncoherentReads);
  expectField(1 << 18, &Eqaa::setInterpolateCompressedZ, &Eqaa::getInterpolateCompressedZ);
  expectField(1 << 20, &Eqaa::setStaticAnchorAssociations, &Eqaa::getStaticAnchorAssociations);

  expectField(1 << 6, &Force::setForceShaderZOrder, &Force::getForceShaderZOrder);
  expectField(0x180000, &Force::setForceZLimitSummary, &Force::getForceZLimitSummary);
  expectField(1 << 27, &Force::setForceZDirty, &Force::getForceZDirty);
  expectField(1 << 28, &Force::setForceStencilDirty, &Force::getForceStencilDirty);
  expectField(1 << 29, &Force::setForceZValid, &Force::getForceZValid);
  expectField(1 << 30, &Force::setForceStencilValid, &Force::getForceStencilValid);
  expectField(1u << 31, &Force::setPreserveCompression, &Force::getPreserveCompression);
}

TEST(RegisterRecords, PositionalRecords) {
  using Compare = CompareFieldsRecord;
  using Bytes = PackedBytesRecord;
  expectField(1 << 5, &FlagPairRecord::setBit5, &FlagPairRecord::getBit5);
  expectField(1 << 6, &FlagPairRecord::setBit6, &FlagPairRecord::getBit6);
  expectField(1 << 0, &ThreeFlagRecord::setBit0);
  expectField(1 << 1, &ThreeFlagRecord::setBit1);
  expectField(1 << 2, &ThreeFlagRecord::setBit2);
  expectField(0x7, &Compare::setBits0To2, &Compare::getBits0To2);
  expectField(0xFF0, &Compare::setBits4To11);
  expectField(0xFF000, &Compare::setBits12To19);
  expectField(1 << 24, &Compare::setBit24);
  // These two shift without masking, so the higher fields come along: the result is the rest of
  // the word from that bit on.
  EXPECT_EQ(Compare{0x01034127}.getFromBit4(), 0x103412u);
  EXPECT_EQ(Compare{0x01034127}.getFromBit12(), 0x1034u);
  expectField(0xFF, &Bytes::setByte0);
  expectField(0xFF00, &Bytes::setByte1);
  expectField(0xFF0000, &Bytes::setByte2);
  expectField(0x1F000000, &Bytes::setBits24To28);
  expectField(0xE0000000, &Bytes::setBits29To31);
  // 0x15 is cut to 5, 6 to 2 from bit 8, and the flag is bit 10: 0x5 + 0x200 + 0x400. The other
  // bits of the old value are dropped.
  EXPECT_EQ(after(~0u, &ThreeFieldRecord::init, 0x15, 6, true), 0x605u);
  expectField(0xF, &ThreeFieldRecord::setA);
  expectField(0x300, &ThreeFieldRecord::setB);
  expectField(0x400, &ThreeFieldRecord::setC);
}

TEST(RegisterRecords, OverridesAreEnabledBySettingThem) {
  using R = OverrideFieldsRecord;
  struct Row {
    void (R::*set)(uint32_t);
    void (R::*clear)();
    uint32_t enable;
    uint32_t value;
  };
  // In each row the value lies directly above its enable bit.
  const Row rows[] = {
      {&R::setOverride0, &R::clearOverride0, 1 << 0, 0xE},
      {&R::setOverride1, &R::clearOverride1, 1 << 4, 0x3E0},
      {&R::setOverride2, &R::clearOverride2, 1 << 10, 0x800},
      {&R::setOverride3, &R::clearOverride3, 1 << 12, 0xE000},
      {&R::setOverride4, &R::clearOverride4, 1 << 17, 0x1C0000},
      {&R::setOverride5, &R::clearOverride5, 1 << 21, 0xC00000},
  };
  for (const Row& row : rows) {
    // Setting zero still raises the enable bit, so an override with the value 0 differs from no
    // override at all. The clear function below drops both the bit and the value.
    EXPECT_EQ(after(row.value, row.set, 0), row.enable);
    EXPECT_EQ(after(0, row.set, ~0u), row.enable | row.value);
    EXPECT_EQ(after(~0u, row.clear), ~(row.enable | row.value));
  }
}

TEST(RegisterRecords, IndexedFlagsPutTheFirstLast) {
  using R = IndexedFlagsRecord;
  // Flag 0 lives in bit 6 and flags 1 to 6 in bits 0 to 5. The call replaces all seven, so 0x3F
  // disappears, while bit 8 is kept.
  EXPECT_EQ(after(0x13F, &R::setFlags, 0x01), 0x140u);
  EXPECT_EQ(after(0, &R::setFlags, 0xFF), 0x7Fu);
  // Index 7 names no flag and must change nothing; index 32 below checks the same where a plain
  // shift would be undefined.
  const uint32_t bits[] = {0x40, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0};
  for (uint32_t index = 0; index < std::size(bits); ++index) {
    EXPECT_EQ(after(0, &R::setFlag, index), bits[index]);
    EXPECT_EQ(after(~0u, &R::clearFlag, index), ~bits[index]);
  }
  EXPECT_EQ(after(0, &R::setFlag, 32), 0u);
  expectField(0x1F00, &R::setBits8To12);
  EXPECT_EQ(after(0, &R::setBit13), 0x2000u);
  EXPECT_EQ(after(~0u, &R::clearBit13), ~0x2000u);
}

TEST(RegisterRecords, CounterSelects) {
  // The selector is cut to the width in the type's name, the mode starts at bit 28, and the bits
  // in between are cleared.
  EXPECT_EQ(after(~0u, &CounterSelect8::init, 0xFFF, 3), 0x300000FFu);
  EXPECT_EQ(after(~0u, &CounterSelect9::init, 0xFFF, 3), 0x300001FFu);
  expectField(0x3FF, &CounterSelect10::setSelect);
  expectField(0xF0000000, &CounterSelect10::setMode);

  using R = CounterSelectWithMasks;
  // The arguments do not follow the order of the bits: after the selector and mode come the SIMD
  // mask at bit 24, the bank mask at bit 12 and the client mask at bit 16. Passing them in bit
  // order would swap fields without an error.
  EXPECT_EQ(after(~0u, &R::init, 0x112, 3, 4, 5, 6), 0x34065012u);
  expectField(0xFF, &R::setSelect);
  expectField(0xF000, &R::setBankMask);
  expectField(0xF0000, &R::setClientMask);
  expectField(0xF000000, &R::setSimdMask);
  expectField(0xF0000000, &R::setMode);
}

// The host's driver adds 0x1010 times the kind.
TEST(RegisterRecords, DriverTranslatesCounters) {
  using First = DriverCounterSelect<CounterTranslation::kFirstBlock>;
  using Second = DriverCounterSelect<CounterTranslation::kSecondBlock>;
  // Ten bits of the sum are kept. 0x205 + 7 * 0x1010 = 0x7275, which leaves 0x275. For the second
  // block 5 + 8 * 0x1010 = 0x8085 leaves 0x85, and there setCounter() keeps the upper 22 bits.
  EXPECT_EQ(after(~0u, &First::init, 0x205, 3), 0x30000275u);
  EXPECT_EQ(after(~0u, &Second::setCounter, 0x5), 0xFFFFFC85u);
  expectField(0xF0000000, &Second::setMode);
}

TEST(ShaderStageResourceLimits, EachStageHasItsWord) {
  using Words = std::array<uint32_t, 7>;
  ShaderStageResourceLimits limits;
  limits.words.fill(~0u);
  limits.init();
  // The unit masks of vertex, export and local start without bit 1, so as 0x1FD. The hull word has
  // no unit mask, and the last word is the extra value of the vertex stage.
  EXPECT_EQ(limits.words, (Words{0x1701FF, 0x1701FD, 0x1701FF, 0x1701FD, 0x17, 0x1701FD, 28}));

  limits.setPixelWaveLimit(0x61);
  limits.setVertexWaveLimit(0x62, 99);
  limits.setGeometryWaveLimit(0x63);
  limits.setExportWaveLimit(0x64);
  limits.setHullWaveLimit(0x65);
  limits.setLocalWaveLimit(0x66);
  limits.setVertexLockThreshold(0x19);
  limits.setGeometryLockThreshold(0x1A);
  limits.setExportLockThreshold(0x1B);
  limits.setHullLockThreshold(0x1C);
  limits.setLocalLockThreshold(0x1D);
  // Wave limits are cut to six bits and lock thresholds to four. For the vertex stage 0x22 << 16
  // plus 9 << 22 plus the mask gives 0x26201FD. The hull word puts its limit at bit 0 and its
  // threshold at bit 6: 0x25 + 0x300 = 0x325.
  EXPECT_EQ(limits.words, (Words{0x2101FF, 0x26201FD, 0x2A301FF, 0x2E401FD, 0x325, 0x36601FD, 99}));
  EXPECT_EQ(
      (Values{limits.getPixelWaveLimit(), limits.getVertexWaveLimit(),
              limits.getGeometryWaveLimit(), limits.getExportWaveLimit(), limits.getHullWaveLimit(),
              limits.getLocalWaveLimit(), limits.getVertexExtra()}),
      (Values{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 99}));
  EXPECT_EQ((Values{limits.getVertexLockThreshold(), limits.getGeometryLockThreshold(),
                    limits.getExportLockThreshold(), limits.getHullLockThreshold(),
                    limits.getLocalLockThreshold()}),
            (Values{9, 10, 11, 12, 13}));
}

TEST(ShaderStageResourceLimits, UnitMasksAreNormalized) {
  // Pixel, vertex, geometry, export and local.
  const std::pair<uint32_t, Values> rows[] = {
      {0x100, {0x102, 0x100, 0x100, 0x101, 0x100}},
      {0x200, {0x1FF, 0x1FD, 0x1FF, 0x1FD, 0x1FD}},
      {0x002, {0x002, 0x1FD, 0x002, 0x1FD, 0x1FD}},
      {0xE06, {0x006, 0x004, 0x006, 0x005, 0x004}},
  };
  // A mask is cut to nine bits, and vertex, export and local lose bit 1. If nothing is left, the
  // stage gets its full mask. Otherwise pixel gains bit 1 and export bit 0. Emptiness must be
  // tested before those bits are added: 0x200 would otherwise give pixel 0x002 instead of 0x1FF.
  for (const auto& [mask, stored] : rows) {
    ShaderStageResourceLimits limits{};
    limits.setPixelCuMask(mask);
    limits.setVertexCuMask(mask);
    limits.setGeometryCuMask(mask);
    limits.setExportCuMask(mask);
    limits.setLocalCuMask(mask);
    EXPECT_EQ((Values{limits.getPixelCuMask(), limits.getVertexCuMask(), limits.getGeometryCuMask(),
                      limits.getExportCuMask(), limits.getLocalCuMask()}),
              stored);
  }
}

}  // namespace
}  // namespace qev::gpu
