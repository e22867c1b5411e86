// DrawCommandBuffer: depth, colour, scissor, viewport, primitive and multisample registers.

#include <array>

#include "packet_fields.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

// Puts an index into the register dword of a packet, if this GPU takes one.
packets::Packet<3> withIndex(packets::Packet<3> packet, uint32_t index) {
  using Index = RegisterField<28, 4>;
  // The register dword follows the header, so it is packet[1], and the index takes its top four
  // bits: index 1 adds 0x10000000. In other modes the packet stays a plain register write.
  if (getGpuMode() == GpuMode::kEnhanced) {
    packet[1] |= Index::encode(index);
  }
  return packet;
}

// Both corners use 15 bits per coordinate, and the flag is stored inverted in bit 31 of the first.
// A 1920 by 1080 area at the origin without window offset gives 0x80000000 and 0x04380780.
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

// Like its uconfig twin, this uses emit without a reserve of its own, so room for three dwords
// should be reserved first.
void DrawCommandBuffer::setContextRegWithIndex(uint32_t reg, uint32_t value, uint32_t index) {
  emit(withIndex(packets::setContextRegs(reg, value), index));
}

void DrawCommandBuffer::setUconfigRegWithIndex(uint32_t reg, uint32_t value, uint32_t index) {
  emit(withIndex(packets::setUconfigRegs(reg, value), index));
}

// The constant goes into each value written, whatever the arguments. Perfect counts with a sample
// rate of 2 give 0x11000122.
void DrawCommandBuffer::setDbCountControl(bool perfectCounts, uint32_t sampleRate) {
  using PerfectCounts = RegisterFlag<1>;
  using SampleRate = RegisterField<4, 3>;
  constexpr uint32_t kCountPassesOnAllSlices = 0x11000100;
  writeContextRegs(reg::DB_COUNT_CONTROL, kCountPassesOnAllSlices |
                                              PerfectCounts::encode(perfectCounts) |
                                              SampleRate::encode(sampleRate));
}

// Mode takes bits 4 to 6 and the raster operation bits 16 to 23: mode 1 with 0xCC gives
// 0x00CC0010.
void DrawCommandBuffer::setCbControl(uint32_t mode, uint8_t rop3) {
  using Mode = RegisterField<4, 3>;
  using Rop3 = RegisterField<16, 8>;
  writeContextRegs(reg::CB_COLOR_CONTROL, Mode::encode(mode) | Rop3::encode(rop3));
}

void DrawCommandBuffer::setWindowScissor(uint32_t left, uint32_t top, uint32_t right,
                                         uint32_t bottom, bool windowOffsetEnable) {
  write(scissor(reg::PA_SC_WINDOW_SCISSOR_TL, left, top, right, bottom, windowOffsetEnable));
}

// Each rectangle has two registers, so index 3 starts 6 registers on. Passing true keeps bit 31
// clear, as the flag is inverted in scissor.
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

// The strides differ: two depth registers per viewport, but six for the transform. Scale and
// offset alternate by axis in the registers, so the two arrays are interleaved here and each must
// hold three floats.
void DrawCommandBuffer::setViewport(uint32_t viewport, float zMin, float zMax, const float scale[3],
                                    const float offset[3]) {
  write(packets::setContextRegs(reg::PA_SC_VPORT_ZMIN_0 + 2 * viewport, zMin, zMax),
        packets::setContextRegs(reg::PA_CL_VPORT_XSCALE + 6 * viewport, scale[0], offset[0],
                                scale[1], offset[1], scale[2], offset[2]));
}

// Pixel centre in bit 0, rounding in bits 1 and 2, quantization in bits 3 to 5: true, 2 and 5 give
// 0x1 | 0x4 | 0x28 = 0x2D.
void DrawCommandBuffer::setVertexQuantization(uint32_t quantMode, uint32_t roundMode,
                                              bool pixelCenter) {
  using PixelCenter = RegisterFlag<0>;
  using RoundMode = RegisterField<1, 2>;
  using QuantMode = RegisterField<3, 3>;
  writeContextRegs(reg::PA_SU_VTX_CNTL, PixelCenter::encode(pixelCenter) |
                                            RoundMode::encode(roundMode) |
                                            QuantMode::encode(quantMode));
}

// Sent with index 1, which has an effect only in enhanced mode. The type has six bits.
void DrawCommandBuffer::setPrimitiveType(uint32_t type) {
  using Type = RegisterField<0, 6>;
  write(withIndex(packets::setUconfigRegs(reg::VGT_PRIMITIVE_TYPE, Type::encode(type)), 1));
}

// The number of depth bits is stored negated in eight bits: -16 is 0xF0 and -24 is 0xE8. The float
// format uses the 23 mantissa bits and sets bit 8, which gives 0x1E9. zFormat indexes the table
// unchecked, so it must be below 4.
void DrawCommandBuffer::setPolygonOffsetZFormat(uint32_t zFormat) {
  using NegatedDepthBits = RegisterField<0, 8, int32_t>;
  using IsFloat = RegisterFlag<8>;
  static constexpr std::array<uint32_t, 4> kFormats = {
      0, NegatedDepthBits::encode(-16), NegatedDepthBits::encode(-24),
      NegatedDepthBits::encode(-23) | IsFloat::encode(true)};
  writeContextRegs(reg::PA_SU_POLY_OFFSET_DB_FMT_CNTL, kFormats[zFormat]);
}

void DrawCommandBuffer::setScanModeControl0(bool multisampleEnable, bool viewportScissorEnable) {
  using Multisample = RegisterFlag<0>;
  using ViewportScissor = RegisterFlag<1>;
  writeContextRegs(reg::PA_SC_MODE_CNTL_0, Multisample::encode(multisampleEnable) |
                                               ViewportScissor::encode(viewportScissorEnable));
}

// Bit 16 lies outside the constant, so the register gets 0x06020000 or, with per-sample shading,
// 0x06030000.
void DrawCommandBuffer::setScanModeControl1(bool perSampleShading) {
  using PerSample = RegisterFlag<16>;
  constexpr uint32_t kAlwaysSet = 0x06020000;
  writeContextRegs(reg::PA_SC_MODE_CNTL_1, kAlwaysSet | PerSample::encode(perSampleShading));
}

// The sample count is written twice, to bits 0 to 2 and bits 20 to 22, and the two stay equal
// here. Four samples (log2Samples of 2) with a distance of 6 give 0x2 | 0xC000 | 0x200000 =
// 0x20C002.
void DrawCommandBuffer::setAaConfig(uint32_t log2Samples, uint32_t maxSampleDistance) {
  using Samples = RegisterField<0, 3>;
  using MaxSampleDistance = RegisterField<13, 4>;
  using ExposedSamples = RegisterField<20, 3>;
  writeContextRegs(reg::PA_SC_AA_CONFIG, Samples::encode(log2Samples) |
                                             MaxSampleDistance::encode(maxSampleDistance) |
                                             ExposedSamples::encode(log2Samples));
}

// The mask covers a block of two by two pixels with 16 bits for each. The low half holds the row
// Y0 and the high half the row Y1, so a mask for one pixel must be repeated four times to apply
// everywhere.
void DrawCommandBuffer::setAaSampleMask(uint64_t mask) {
  write(packets::setContextRegs(reg::PA_SC_AA_MASK_X0Y0_X1Y0, packets::low32(mask)),
        packets::setContextRegs(reg::PA_SC_AA_MASK_X0Y1_X1Y1, packets::high32(mask)));
}

}  // namespace qev::gpu
