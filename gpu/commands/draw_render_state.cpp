// DrawCommandBuffer: depth, colour, scissor, viewport, primitive and multisample registers.

#include <array>

#include "packet_fields.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

using packets::halves;

// The bits that a register has. A writer drops the others.
constexpr uint32_t kDbRenderControlBits = 0x00001FFF;
constexpr uint32_t kDbRenderOverrideBits = 0xFC1F1FFF;
constexpr uint32_t kDbRenderOverride2Bits = 0x00000060;
constexpr uint32_t kDbStencilControlBits = 0x00FFFFFF;
constexpr uint32_t kDbDepthControlBits = 0xC07007FF;
constexpr uint32_t kDbEqaaBits = 0x0F3F7777;
constexpr uint32_t kBlendControlBits = 0xFFFF1FFF;
constexpr uint32_t kScreenOffsetBits = 0x01FC01FC;
constexpr uint32_t kViewportTransformBits = 0x00000F3F;
constexpr uint32_t kClipControlBits = 0x0F7FE03F;
constexpr uint32_t kPrimitiveSetupBits = 0x00393FFF;

// Puts an index into the register dword of a packet, if this GPU takes one.
packets::Packet<3> withIndex(packets::Packet<3> packet, uint32_t index) {
  using Index = RegisterField<28, 4>;
  if (getGpuMode() == GpuMode::kEnhanced) {
    packet[1] |= Index::encode(index);
  }
  return packet;
}

packets::Packet<4> scissor(uint32_t first, uint32_t left, uint32_t top, uint32_t right,
                           uint32_t bottom, bool windowOffsetEnable) {
  using X = RegisterField<0, 15>;
  using Y = RegisterField<16, 15>;
  using WindowOffsetDisable = RegisterFlag<31>;
  return packets::setContextRegs(
      first, X::encode(left) | Y::encode(top) | WindowOffsetDisable::encode(!windowOffsetEnable),
      X::encode(right) | Y::encode(bottom));
}

}  // namespace

void DrawCommandBuffer::setContextRegWithIndex(uint32_t reg, uint32_t value, uint32_t index) {
  emit(withIndex(packets::setContextRegs(reg, value), index));
}

void DrawCommandBuffer::setUconfigRegWithIndex(uint32_t reg, uint32_t value, uint32_t index) {
  emit(withIndex(packets::setUconfigRegs(reg, value), index));
}

void DrawCommandBuffer::setDbRenderControl(uint32_t control) {
  writeContextRegs(reg::DB_RENDER_CONTROL, control & kDbRenderControlBits);
}

void DrawCommandBuffer::setDbCountControl(bool perfectCounts, uint32_t sampleRate) {
  using PerfectCounts = RegisterFlag<1>;
  using SampleRate = RegisterField<4, 3>;
  constexpr uint32_t kCountPassesOnAllSlices = 0x11000100;
  writeContextRegs(reg::DB_COUNT_CONTROL, kCountPassesOnAllSlices |
                                              PerfectCounts::encode(perfectCounts) |
                                              SampleRate::encode(sampleRate));
}

void DrawCommandBuffer::setDbRenderOverride(uint32_t control) {
  writeContextRegs(reg::DB_RENDER_OVERRIDE, control & kDbRenderOverrideBits);
}

void DrawCommandBuffer::setDbRenderOverride2(uint32_t control) {
  writeContextRegs(reg::DB_RENDER_OVERRIDE2, control & kDbRenderOverride2Bits);
}

void DrawCommandBuffer::setDepthBounds(float min, float max) {
  writeContextRegs(reg::DB_DEPTH_BOUNDS_MIN, min, max);
}

void DrawCommandBuffer::setStencilClearValue(uint8_t value) {
  writeContextRegs(reg::DB_STENCIL_CLEAR, value);
}

void DrawCommandBuffer::setDepthClearValue(float value) {
  writeContextRegs(reg::DB_DEPTH_CLEAR, value);
}

void DrawCommandBuffer::setDbStencilControl(uint32_t control) {
  writeContextRegs(reg::DB_STENCIL_CONTROL, control & kDbStencilControlBits);
}

void DrawCommandBuffer::setStencil(uint32_t referenceAndMasks) {
  setStencilSeparate(referenceAndMasks, referenceAndMasks);
}

void DrawCommandBuffer::setStencilSeparate(uint32_t front, uint32_t back) {
  writeContextRegs(reg::DB_STENCILREFMASK, front, back);
}

void DrawCommandBuffer::setDepthStencilControl(uint32_t control) {
  writeContextRegs(reg::DB_DEPTH_CONTROL, control & kDbDepthControlBits);
}

void DrawCommandBuffer::disableDepthStencil() { setDepthStencilControl(0); }

void DrawCommandBuffer::setDbEqaa(uint32_t control) {
  writeContextRegs(reg::DB_EQAA, control & kDbEqaaBits);
}

void DrawCommandBuffer::setCbControl(uint32_t mode, uint8_t rop3) {
  using Mode = RegisterField<4, 3>;
  using Rop3 = RegisterField<16, 8>;
  writeContextRegs(reg::CB_COLOR_CONTROL, Mode::encode(mode) | Rop3::encode(rop3));
}

void DrawCommandBuffer::setRenderTargetMask(uint32_t mask) {
  writeContextRegs(reg::CB_TARGET_MASK, mask);
}

void DrawCommandBuffer::setBlendColor(float red, float green, float blue, float alpha) {
  writeContextRegs(reg::CB_BLEND_RED, red, green, blue, alpha);
}

void DrawCommandBuffer::setBlendControl(uint32_t target, uint32_t control) {
  writeContextRegs(reg::CB_BLEND0_CONTROL + target, control & kBlendControlBits);
}

void DrawCommandBuffer::setAlphaToMask(uint32_t control) {
  writeContextRegs(reg::DB_ALPHA_TO_MASK, control);
}

void DrawCommandBuffer::setScreenScissor(uint32_t left, uint32_t top, uint32_t right,
                                         uint32_t bottom) {
  // NOLINTNEXTLINE(readability-suspicious-call-argument): x is the low half.
  writeContextRegs(reg::PA_SC_SCREEN_SCISSOR_TL, halves(left, top), halves(right, bottom));
}

void DrawCommandBuffer::setWindowOffset(int32_t x, int32_t y) {
  writeContextRegs(reg::PA_SC_WINDOW_OFFSET, halves(packets::toDword(x), packets::toDword(y)));
}

void DrawCommandBuffer::setWindowScissor(uint32_t left, uint32_t top, uint32_t right,
                                         uint32_t bottom, bool windowOffsetEnable) {
  write(scissor(reg::PA_SC_WINDOW_SCISSOR_TL, left, top, right, bottom, windowOffsetEnable));
}

void DrawCommandBuffer::setClipRectangleRule(uint32_t rule) {
  writeContextRegs(reg::PA_SC_CLIPRECT_RULE, packets::LowHalf::encode(rule));
}

void DrawCommandBuffer::setClipRectangle(uint32_t index, uint32_t left, uint32_t top,
                                         uint32_t right, uint32_t bottom) {
  write(scissor(reg::PA_SC_CLIPRECT_0_TL + 2 * index, left, top, right, bottom,
                /*windowOffsetEnable=*/true));
}

void DrawCommandBuffer::setGenericScissor(uint32_t left, uint32_t top, uint32_t right,
                                          uint32_t bottom, bool windowOffsetEnable) {
  write(scissor(reg::PA_SC_GENERIC_SCISSOR_TL, left, top, right, bottom, windowOffsetEnable));
}

void DrawCommandBuffer::setViewportScissor(uint32_t viewport, uint32_t left, uint32_t top,
                                           uint32_t right, uint32_t bottom,
                                           bool windowOffsetEnable) {
  write(scissor(reg::PA_SC_VPORT_SCISSOR_0_TL + 2 * viewport, left, top, right, bottom,
                windowOffsetEnable));
}

void DrawCommandBuffer::setHardwareScreenOffset(uint32_t x, uint32_t y) {
  writeContextRegs(reg::PA_SU_HARDWARE_SCREEN_OFFSET, halves(x, y) & kScreenOffsetBits);
}

void DrawCommandBuffer::setViewport(uint32_t viewport, float zMin, float zMax, const float scale[3],
                                    const float offset[3]) {
  write(packets::setContextRegs(reg::PA_SC_VPORT_ZMIN_0 + 2 * viewport, zMin, zMax),
        packets::setContextRegs(reg::PA_CL_VPORT_XSCALE + 6 * viewport, scale[0], offset[0],
                                scale[1], offset[1], scale[2], offset[2]));
}

void DrawCommandBuffer::setViewportTransformControl(uint32_t control) {
  writeContextRegs(reg::PA_CL_VTE_CNTL, control & kViewportTransformBits);
}

void DrawCommandBuffer::setGuardBands(float horzClip, float vertClip, float horzDiscard,
                                      float vertDiscard) {
  writeContextRegs(reg::PA_CL_GB_VERT_CLIP_ADJ, vertClip, vertDiscard, horzClip, horzDiscard);
}

void DrawCommandBuffer::setUserClipPlane(uint32_t plane, float x, float y, float z, float w) {
  writeContextRegs(reg::PA_CL_UCP_0_X + 4 * plane, x, y, z, w);
}

void DrawCommandBuffer::setClipControl(uint32_t control) {
  writeContextRegs(reg::PA_CL_CLIP_CNTL, control & kClipControlBits);
}

void DrawCommandBuffer::setPrimitiveSetupControl(uint32_t control) {
  writeContextRegs(reg::PA_SU_SC_MODE_CNTL, control & kPrimitiveSetupBits);
}

void DrawCommandBuffer::setVertexQuantization(uint32_t quantMode, uint32_t roundMode,
                                              bool pixelCenter) {
  using PixelCenter = RegisterFlag<0>;
  using RoundMode = RegisterField<1, 2>;
  using QuantMode = RegisterField<3, 3>;
  writeContextRegs(reg::PA_SU_VTX_CNTL, PixelCenter::encode(pixelCenter) |
                                            RoundMode::encode(roundMode) |
                                            QuantMode::encode(quantMode));
}

void DrawCommandBuffer::setPrimitiveType(uint32_t type) {
  using Type = RegisterField<0, 6>;
  write(withIndex(packets::setUconfigRegs(reg::VGT_PRIMITIVE_TYPE, Type::encode(type)), 1));
}

void DrawCommandBuffer::setPointSize(uint16_t width, uint16_t height) {
  // NOLINTNEXTLINE(readability-suspicious-call-argument): here the height is the low half.
  writeContextRegs(reg::PA_SU_POINT_SIZE, halves(height, width));
}

void DrawCommandBuffer::setPointMinMax(uint16_t min, uint16_t max) {
  writeContextRegs(reg::PA_SU_POINT_MINMAX, halves(min, max));
}

void DrawCommandBuffer::setLineWidth(uint32_t width) {
  writeContextRegs(reg::PA_SU_LINE_CNTL, packets::LowHalf::encode(width));
}

void DrawCommandBuffer::setPolygonOffsetClamp(float clamp) {
  writeContextRegs(reg::PA_SU_POLY_OFFSET_CLAMP, clamp);
}

void DrawCommandBuffer::setPolygonOffsetZFormat(uint32_t zFormat) {
  using NegatedDepthBits = RegisterField<0, 8, int32_t>;
  using IsFloat = RegisterFlag<8>;
  static constexpr std::array<uint32_t, 4> kFormats = {
      0, NegatedDepthBits::encode(-16), NegatedDepthBits::encode(-24),
      NegatedDepthBits::encode(-23) | IsFloat::encode(true)};
  writeContextRegs(reg::PA_SU_POLY_OFFSET_DB_FMT_CNTL, kFormats[zFormat]);
}

void DrawCommandBuffer::setPolygonOffsetFront(float scale, float offset) {
  writeContextRegs(reg::PA_SU_POLY_OFFSET_FRONT_SCALE, scale, offset);
}

void DrawCommandBuffer::setPolygonOffsetBack(float scale, float offset) {
  writeContextRegs(reg::PA_SU_POLY_OFFSET_BACK_SCALE, scale, offset);
}

void DrawCommandBuffer::setPrimitiveIdEnable(uint8_t enable) {
  writeContextRegs(reg::VGT_PRIMITIVEID_EN, enable);
}

void DrawCommandBuffer::setPrimitiveResetEnable(uint8_t enable) {
  writeContextRegs(reg::VGT_MULTI_PRIM_IB_RESET_EN, enable);
}

void DrawCommandBuffer::setPrimitiveResetIndex(uint32_t index) {
  writeContextRegs(reg::VGT_MULTI_PRIM_IB_RESET_INDX, index);
}

void DrawCommandBuffer::setVertexReuseEnable(uint8_t enable) {
  writeContextRegs(reg::VGT_REUSE_OFF, enable ^ 1);
}

void DrawCommandBuffer::setInstanceStepRates(uint32_t rate0, uint32_t rate1) {
  writeContextRegs(reg::VGT_INSTANCE_STEP_RATE_0, rate0, rate1);
}

void DrawCommandBuffer::setBorderColorTableAddress(uint64_t address) {
  writeContextRegs(reg::TA_BC_BASE_ADDR, packets::low32(address / 256));
}

void DrawCommandBuffer::setScanModeControl0(bool multisampleEnable, bool viewportScissorEnable) {
  using Multisample = RegisterFlag<0>;
  using ViewportScissor = RegisterFlag<1>;
  writeContextRegs(reg::PA_SC_MODE_CNTL_0, Multisample::encode(multisampleEnable) |
                                               ViewportScissor::encode(viewportScissorEnable));
}

void DrawCommandBuffer::setScanModeControl1(bool perSampleShading) {
  using PerSample = RegisterFlag<16>;
  constexpr uint32_t kAlwaysSet = 0x06020000;
  writeContextRegs(reg::PA_SC_MODE_CNTL_1, kAlwaysSet | PerSample::encode(perSampleShading));
}

void DrawCommandBuffer::setAaConfig(uint32_t log2Samples, uint32_t maxSampleDistance) {
  using Samples = RegisterField<0, 3>;
  using MaxSampleDistance = RegisterField<13, 4>;
  using ExposedSamples = RegisterField<20, 3>;
  writeContextRegs(reg::PA_SC_AA_CONFIG, Samples::encode(log2Samples) |
                                             MaxSampleDistance::encode(maxSampleDistance) |
                                             ExposedSamples::encode(log2Samples));
}

void DrawCommandBuffer::setAaSampleMask(uint64_t mask) {
  write(packets::setContextRegs(reg::PA_SC_AA_MASK_X0Y0_X1Y0, packets::low32(mask)),
        packets::setContextRegs(reg::PA_SC_AA_MASK_X0Y1_X1Y1, packets::high32(mask)));
}

}  // namespace qev::gpu
