// Packets for the draw engine. More writers are in perf_counter_writers.h, work_command_buffer.h
// and command_buffer.h, which also says how writers reserve room.
//
//   commands.insertInitialState();
//   commands.setRenderTargetRegisters(0, &target);
//   setupScreenViewport(&commands, 0, 0, width, height, 0.5f, 0.5f);
//   commands.setVsShader(vertexProgram, 0);
//   commands.setPsShader(pixelProgram);
//   commands.setTextureInUserData(ShaderStage::kPixel, 0, texture.words);
//   commands.drawIndex(6, gpuAddress(indices), 0);
//
// Indices of slots, targets, viewports and the like are not checked: keep them in the ranges given.
//
// A writer of one packet whose dwords are its arguments, as they are, cut to the register's bits or
// packed in 16-bit halves, is defined in the class, so that a run of state changes compiles into
// the stores it ends in.

#pragma once

#include <cstdint>

#include "qev/gpu/perf_counter_writers.h"

namespace qev::gpu {

struct DepthRenderTarget;
struct RenderTarget;
struct SampleLocations;
struct ShaderStageResourceLimits;

inline constexpr RoleTraits kDrawRole = {
    .filler = 0x80000000,
    .maxNopDwords = packets::kMaxBodyDwords + 1,
    .shaderType = ShaderType::kGraphics,
    .indirectBuffer = packets::Opcode::kIndirectBuffer,
    .insertChains = true,
    .slotChains = true,
};

class DrawCommandBuffer : public RoleCommandBuffer<PerfCounterWriters, kDrawRole> {
 public:
  // Raw registers, all unchecked: 3 dwords for one register, 2 + count for a range.

  void setContextReg(uint32_t reg, uint32_t value) { emit(packets::setContextRegs(reg, value)); }
  void setShReg(ShaderType type, uint32_t reg, uint32_t value) {
    emit(packets::setShRegs(type, reg, value));
  }
  void setContextRegRange(uint32_t reg, const uint32_t* values, uint32_t count) {
    emit(packets::beginContextRegs(reg, count), Dwords(values, count));
  }
  void setShRegRange(ShaderType type, uint32_t reg, const uint32_t* values, uint32_t count) {
    emit(packets::beginShRegs(type, reg, count), Dwords(values, count));
  }
  // Only the enhanced GPU mode takes the index.
  void setContextRegWithIndex(uint32_t reg, uint32_t value, uint32_t index);
  void setUconfigRegWithIndex(uint32_t reg, uint32_t value, uint32_t index);

  // User data of a stage, from register `slot` of its 16 on.

  void setBufferInUserData(ShaderStage stage, uint32_t slot, const uint32_t descriptor[4]) {
    writeMarkedUserData(packets::Marker::kBufferInUserData, stage, slot, Dwords(descriptor, 4));
  }
  void setTextureInUserData(ShaderStage stage, uint32_t slot, const uint32_t descriptor[8]) {
    writeMarkedUserData(packets::Marker::kTextureInUserData, stage, slot, Dwords(descriptor, 8));
  }
  void setSamplerInUserData(ShaderStage stage, uint32_t slot, const uint32_t descriptor[4]) {
    writeMarkedUserData(packets::Marker::kSamplerInUserData, stage, slot, Dwords(descriptor, 4));
  }
  void setPointerInUserData(ShaderStage stage, uint32_t slot, uint64_t pointer) {
    writeUserData(stage, slot, packets::low32(pointer), packets::high32(pointer));
  }
  void setUserData(ShaderStage stage, uint32_t slot, uint32_t value) {
    writeUserData(stage, slot, value);
  }
  // Writes nothing for more than 16 values.
  void setUserDataRegion(ShaderStage stage, uint32_t slot, const uint32_t* values, uint32_t count) {
    writeUserDataRegion(stage, slot, Dwords(values, count));
  }

  // Copies data into a block of allocateEmbeddedData(), and returns that block or null.
  void* embedData(const void* src, uint32_t dwords, uint32_t log2Alignment) {
    return writeEmbeddedCopy(kDrawRole, Dwords(static_cast<const uint32_t*>(src), dwords),
                             log2Alignment);
  }

  // Indices, instances and draws. A modifier, 0 to 7, goes to the driver.

  void setIndexSize(IndexType indexType, CachePolicy cachePolicy);
  void setIndexBuffer(uint64_t address);
  void setIndexCount(uint32_t count);
  void setNumInstances(uint32_t count);
  void drawIndex(uint32_t indexCount, uint64_t indexAddress, uint32_t modifier);
  void drawIndexWithoutModifier(uint32_t indexCount, uint64_t indexAddress);
  // The indices travel in the buffer. More than 65,532 bytes of them write nothing.
  void drawIndexInline(uint32_t indexCount, const void* indices, uint32_t indexBytes);
  void drawIndexInlineWithModifier(uint32_t indexCount, const void* indices, uint32_t indexBytes,
                                   uint32_t modifier);

  // An indirect dispatch finds its three dimensions `dataOffset` bytes behind the base.
  void setIndirectArgsBase(ShaderType type, uint64_t address);
  void dispatchIndirect(uint32_t dataOffset);
  void dispatchIndirectWithModifier(uint32_t dataOffset, uint32_t modifier);

  // Shader setups. An update suffices when only the program and its resource words change. The
  // pixel stage takes null for "no shader". A fetch modifier of 0 leaves the program's own.

  void insertInitialState();
  void setPsShader(const void* shader);
  void setPsShaderVariant(const void* shader);
  void updatePsShader(const void* shader);
  void setVsShader(const void* shader, uint32_t fetchModifier);
  void setVsShaderVariant(const void* shader, uint32_t fetchModifier);
  void updateVsShader(const void* shader, uint32_t fetchModifier);
  void setEsShader(const void* shader, uint32_t modifier);
  void setLsShader(const void* shader, uint32_t modifier);
  void setHsShader(const void* shader, const uint32_t* lsHsConfig);
  void setHsShaderVariant(const void* shader, const uint32_t* lsHsConfig);
  // Leaves the caller's shader as it is.
  void setHsShaderWithDistributionMode(const void* shader, const uint32_t* lsHsConfig,
                                       uint32_t mode);
  void setGsShader(const void* shader);
  void setGsShaderVariant(const void* shader);

  // Caches, waits and semaphores. For a wait, an address below 0x10000 is a register's number.

  void prefetchIntoL2(uint64_t address, uint32_t bytes);
  void acquireMem(uint32_t base, uint32_t size, uint32_t action, uint32_t cacheMask,
                  uint32_t extraAction, bool engine);
  void flushAndInvalidateCaches(uint32_t cacheMask, uint32_t action, bool engine);
  void waitOnRegister(uint32_t reg, uint32_t mask, WaitCompare function, uint32_t reference);
  void waitOnAddress(uint64_t address, uint32_t mask, WaitCompare function, uint32_t reference);
  // This one holds the prefetch parser too.
  void waitOnAddressGreaterOrEqual(uint64_t address, uint32_t mask, uint32_t reference);
  void pfpSyncMe();
  void waitSemaphore(uint64_t address, bool flag);
  // Follows a draw that waitOnCeCounter() preceded, and lets the constant engine move on.
  void incrementDeCounter();

  // Events and queries.

  void writeEvent(EventType eventType);
  void writeEventWithAddress(QuerySample kind, uint64_t address);
  // At the end of the pipe. The address is 4-byte aligned for 32 bits of data, else 8-byte aligned.
  void writeEventEop(EventType eventType, uint32_t dstFlags, uint64_t address, DataSelect dataSel,
                     uint64_t data, uint32_t cacheAction, CachePolicy cachePolicy);
  void writeEventEopWithInterrupt(EventType eventType, uint32_t dstFlags, uint64_t address,
                                  DataSelect dataSel, uint64_t data, uint32_t cacheAction,
                                  CachePolicy cachePolicy);
  void writeEventEopInterruptOnly(EventType eventType, uint32_t cacheAction);
  // At the end of the shaders: `eventType` is kCsDone or kPsDone.
  void writeEventEosGds(EventType eventType, uint64_t address, uint16_t gdsOffset,
                        uint16_t gdsDwords);
  void writeEventEosData(EventType eventType, uint64_t address, uint32_t data);
  // The results take 256 bytes at `address`.
  void writeOcclusionQuery(OcclusionQueryOp op, uint64_t address);

  // Later draws and dispatches depend on the query results at `address`, until disabled.
  void setPredication(uint64_t address, bool hint, bool predicateBoolean);
  void disablePredication();

  // Stream-out. `buffer` is 0 to 3.

  void flushStreamOut();
  void updateStreamOutBuffer(uint32_t buffer, uint32_t sourceSelect, bool updateMemory,
                             uint64_t dst, uint64_t src);
  void setStreamOutBufferOffset(uint32_t buffer, uint32_t offset);
  void setStreamOutDrawOpaque(uint64_t filledSizeAddress, uint32_t vertexStride, uint32_t offset);
  void setStreamOutConfig(uint8_t config);
  void setStreamOutBufferConfig(const uint32_t* config);
  void setStreamOutBufferSize(uint32_t buffer, uint32_t sizeInDwords, uint32_t stride);

  // Targets. Null, or a target without an address, disables. `slot` is 0 to 7.

  void setRenderTargetRegisters(uint32_t slot, const RenderTarget* target);
  void setDepthRenderTargetRegisters(const DepthRenderTarget* target);

  // Depth, stencil and colour output. A `control` is the value of the register's record type.

  void setDbRenderControl(uint32_t control) {
    writeContextRegs(reg::DB_RENDER_CONTROL, control & kDbRenderControlBits);
  }
  void setDbCountControl(bool perfectCounts, uint32_t sampleRate);
  void setDbRenderOverride(uint32_t control) {
    writeContextRegs(reg::DB_RENDER_OVERRIDE, control & kDbRenderOverrideBits);
  }
  void setDbRenderOverride2(uint32_t control) {
    writeContextRegs(reg::DB_RENDER_OVERRIDE2, control & kDbRenderOverride2Bits);
  }
  void setDepthBounds(float min, float max) {
    writeContextRegs(reg::DB_DEPTH_BOUNDS_MIN, min, max);
  }
  void setStencilClearValue(uint8_t value) { writeContextRegs(reg::DB_STENCIL_CLEAR, value); }
  void setDepthClearValue(float value) { writeContextRegs(reg::DB_DEPTH_CLEAR, value); }
  void setDbStencilControl(uint32_t control) {
    writeContextRegs(reg::DB_STENCIL_CONTROL, control & kDbStencilControlBits);
  }
  void setStencil(uint32_t referenceAndMasks) {
    setStencilSeparate(referenceAndMasks, referenceAndMasks);
  }
  void setStencilSeparate(uint32_t front, uint32_t back) {
    writeContextRegs(reg::DB_STENCILREFMASK, front, back);
  }
  void setDepthStencilControl(uint32_t control) {
    writeContextRegs(reg::DB_DEPTH_CONTROL, control & kDbDepthControlBits);
  }
  void disableDepthStencil() { setDepthStencilControl(0); }
  void setDbEqaa(uint32_t control) { writeContextRegs(reg::DB_EQAA, control & kDbEqaaBits); }
  void setCbControl(uint32_t mode, uint8_t rop3);
  void setRenderTargetMask(uint32_t mask) { writeContextRegs(reg::CB_TARGET_MASK, mask); }
  void setBlendColor(float red, float green, float blue, float alpha) {
    writeContextRegs(reg::CB_BLEND_RED, red, green, blue, alpha);
  }
  // `target` is 0 to 7.
  void setBlendControl(uint32_t target, uint32_t control) {
    writeContextRegs(reg::CB_BLEND0_CONTROL + target, control & kBlendControlBits);
  }
  void setAlphaToMask(uint32_t control) { writeContextRegs(reg::DB_ALPHA_TO_MASK, control); }

  // Screen, scissors and viewports. There are 4 clip rectangles, 16 viewports and 6 clip planes.

  void setScreenScissor(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    using packets::halves;
    // NOLINTNEXTLINE(readability-suspicious-call-argument): x is the low half.
    writeContextRegs(reg::PA_SC_SCREEN_SCISSOR_TL, halves(left, top), halves(right, bottom));
  }
  void setWindowOffset(int32_t x, int32_t y) {
    writeContextRegs(reg::PA_SC_WINDOW_OFFSET,
                     packets::halves(packets::toDword(x), packets::toDword(y)));
  }
  void setWindowScissor(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                        bool windowOffsetEnable);
  void setClipRectangleRule(uint32_t rule) {
    writeContextRegs(reg::PA_SC_CLIPRECT_RULE, packets::LowHalf::encode(rule));
  }
  void setClipRectangle(uint32_t index, uint32_t left, uint32_t top, uint32_t right,
                        uint32_t bottom);
  void setGenericScissor(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom,
                         bool windowOffsetEnable);
  void setViewportScissor(uint32_t viewport, uint32_t left, uint32_t top, uint32_t right,
                          uint32_t bottom, bool windowOffsetEnable);
  // In units of 16 pixels: multiples of 4, up to 508.
  void setHardwareScreenOffset(uint32_t x, uint32_t y) {
    writeContextRegs(reg::PA_SU_HARDWARE_SCREEN_OFFSET, packets::halves(x, y) & kScreenOffsetBits);
  }
  void setViewport(uint32_t viewport, float zMin, float zMax, const float scale[3],
                   const float offset[3]);
  void setViewportTransformControl(uint32_t control) {
    writeContextRegs(reg::PA_CL_VTE_CNTL, control & kViewportTransformBits);
  }
  void setGuardBands(float horzClip, float vertClip, float horzDiscard, float vertDiscard) {
    writeContextRegs(reg::PA_CL_GB_VERT_CLIP_ADJ, vertClip, vertDiscard, horzClip, horzDiscard);
  }
  void setUserClipPlane(uint32_t plane, float x, float y, float z, float w) {
    writeContextRegs(reg::PA_CL_UCP_0_X + 4 * plane, x, y, z, w);
  }
  void setClipControl(uint32_t control) {
    writeContextRegs(reg::PA_CL_CLIP_CNTL, control & kClipControlBits);
  }
  void setPrimitiveSetupControl(uint32_t control) {
    writeContextRegs(reg::PA_SU_SC_MODE_CNTL, control & kPrimitiveSetupBits);
  }
  void setVertexQuantization(uint32_t quantMode, uint32_t roundMode, bool pixelCenter);

  // Primitives, points, lines and polygon offset.

  void setPrimitiveType(uint32_t type);
  void setPointSize(uint16_t width, uint16_t height) {
    // NOLINTNEXTLINE(readability-suspicious-call-argument): here the height is the low half.
    writeContextRegs(reg::PA_SU_POINT_SIZE, packets::halves(height, width));
  }
  void setPointMinMax(uint16_t min, uint16_t max) {
    writeContextRegs(reg::PA_SU_POINT_MINMAX, packets::halves(min, max));
  }
  void setLineWidth(uint32_t width) {
    writeContextRegs(reg::PA_SU_LINE_CNTL, packets::LowHalf::encode(width));
  }
  void setPolygonOffsetClamp(float clamp) { writeContextRegs(reg::PA_SU_POLY_OFFSET_CLAMP, clamp); }
  // 0 to 3: no depth, 16 bits, 24 bits, 32-bit float.
  void setPolygonOffsetZFormat(uint32_t zFormat);
  void setPolygonOffsetFront(float scale, float offset) {
    writeContextRegs(reg::PA_SU_POLY_OFFSET_FRONT_SCALE, scale, offset);
  }
  void setPolygonOffsetBack(float scale, float offset) {
    writeContextRegs(reg::PA_SU_POLY_OFFSET_BACK_SCALE, scale, offset);
  }
  void setPrimitiveIdEnable(uint8_t enable) { writeContextRegs(reg::VGT_PRIMITIVEID_EN, enable); }
  void setPrimitiveResetEnable(uint8_t enable) {
    writeContextRegs(reg::VGT_MULTI_PRIM_IB_RESET_EN, enable);
  }
  void setPrimitiveResetIndex(uint32_t index) {
    writeContextRegs(reg::VGT_MULTI_PRIM_IB_RESET_INDX, index);
  }
  void setVertexReuseEnable(uint8_t enable) { writeContextRegs(reg::VGT_REUSE_OFF, enable ^ 1); }
  void setInstanceStepRates(uint32_t rate0, uint32_t rate1) {
    writeContextRegs(reg::VGT_INSTANCE_STEP_RATE_0, rate0, rate1);
  }
  // 256-byte aligned.
  void setBorderColorTableAddress(uint64_t address) {
    writeContextRegs(reg::TA_BC_BASE_ADDR, packets::low32(address / 256));
  }

  // Multisampling.

  void setScanModeControl0(bool multisampleEnable, bool viewportScissorEnable);
  void setScanModeControl1(bool perSampleShading);
  void setAaConfig(uint32_t log2Samples, uint32_t maxSampleDistance);
  void setAaSampleMask(uint64_t mask);
  void setSampleLocations(const SampleLocations* pattern);
  // The standard pattern of getSampleLocations(), and the configuration that goes with it.
  void setSampleLocationsForSampleCount(uint32_t log2Samples);

  // The geometry and tessellation pipeline.

  // Drops a combination of stages that the hardware does not have.
  void setShaderStages(uint32_t stages);
  void setGsMode(uint32_t mode, uint32_t cutMode);
  void setGsOnChipControl(uint32_t esVertsPerSubgroup, uint32_t gsPrimsPerSubgroup);
  void disableGsMode();
  void enableGsMode(uint32_t cutMode);
  void enableGsModeOnChip(uint32_t cutMode, uint32_t esVertsPerSubgroup,
                          uint32_t gsPrimsPerSubgroup);
  void setEsGsRingItemSize(uint32_t itemSize);
  void setGsVsRingSizes(const uint32_t streamItemSize[4], uint32_t maxVertexCount);

  // Pixel inputs and the stages' resources.

  // Writes nothing for more than 32 values.
  void setPsInputControls(const uint32_t* values, uint32_t count);
  void setScratchRingSize(uint32_t waves, uint32_t waveSize);
  void setStageResourceLimits(ShaderStageResourceLimits limits);

  // Blocks of 64 dwords that the driver looks for in a submission that flips the display.

  void insertMarkerBlock777();
  void insertMarkerBlock778(uint64_t a, uint32_t b);
  void insertMarkerBlock780(uint32_t a, uint32_t b);
  void insertMarkerBlock781(uint32_t a, uint64_t b, uint32_t c, uint32_t d);

  // Packets whose meaning is the driver's own. They are named for their length.

  void driverDraw7A(uint32_t a);
  void driverDraw7AWithModifier(uint32_t a, uint32_t modifier);
  void driverDraw7B();
  void driverDraw7BWithModifier(uint32_t modifier);
  void driverDraw9A(uint32_t a, uint32_t b);
  void driverDraw9AWithModifier(uint32_t a, uint32_t b, uint32_t modifier);
  void driverDraw9B(uint32_t a, uint32_t b, uint8_t c, uint8_t d);
  void driverDraw9BWithModifier(uint32_t a, uint32_t b, uint8_t c, uint8_t d, uint32_t modifier);
  void driverDraw9C(uint32_t a, uint32_t b, uint8_t c, uint8_t d);
  void driverDraw9CWithModifier(uint32_t a, uint32_t b, uint8_t c, uint8_t d, uint32_t modifier);
  void driverDraw13(uint32_t a, uint32_t b, uint64_t c, uint64_t d);
  void driverDraw13WithModifier(uint32_t a, uint32_t b, uint64_t c, uint64_t d, uint32_t modifier);
  void driverDraw16A(uint32_t a, uint32_t b, uint64_t c, uint32_t d, uint8_t e, uint8_t f);
  void driverDraw16AWithModifier(uint32_t a, uint32_t b, uint64_t c, uint32_t d, uint8_t e,
                                 uint8_t f, uint32_t modifier);
  void driverDraw16B(uint32_t a, uint32_t b, uint64_t c, uint32_t d, uint8_t e, uint8_t f);
  void driverDraw16BWithModifier(uint32_t a, uint32_t b, uint64_t c, uint32_t d, uint8_t e,
                                 uint8_t f, uint32_t modifier);
  void insertDriverStateBlock();
  void driverState3();
  void driverControl3A(uint8_t a, uint32_t b);
  void driverControl3B(uint8_t a);
  void driverControl3C(uint8_t a, uint32_t b);
  void driverControl3D(uint8_t a, uint32_t b, uint32_t c);
  void driverPacket7(uint32_t a, uint32_t b);

  // Packets and registers that have no published meaning. They are named for their number.

  void insertPacket8E(uint64_t address, uint32_t value);
  void setContextRegister006(uint32_t value);
  void setContextRegister0D8(bool value);
  void setContextRegisters0E8(uint32_t a, uint32_t b, uint32_t c);
  void setContextRegisters0EB(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f);
  void resetContextRegisters0EB();
  void setContextRegister1B5(uint8_t value);
  void setContextRegister20D(bool a, bool b);
  void setContextRegister2A6(uint32_t value);
  void setContextRegister2B0(uint32_t value);
  void setContextRegister2B1(uint32_t value);
  void setContextRegister2D4(uint32_t value);
  void setUconfigRegister248(uint32_t value);
  void setUconfigRegister382(uint8_t a, uint8_t b, uint8_t c, uint8_t d, bool e, bool f);
  void setUconfigRegisters41D(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
  void setConfigRegister8102(uint32_t value);

 private:
  // The bits that a register has. A writer drops the others.
  static constexpr uint32_t kDbRenderControlBits = 0x00001FFF;
  static constexpr uint32_t kDbRenderOverrideBits = 0xFC1F1FFF;
  static constexpr uint32_t kDbRenderOverride2Bits = 0x00000060;
  static constexpr uint32_t kDbStencilControlBits = 0x00FFFFFF;
  static constexpr uint32_t kDbDepthControlBits = 0xC07007FF;
  static constexpr uint32_t kDbEqaaBits = 0x0F3F7777;
  static constexpr uint32_t kBlendControlBits = 0xFFFF1FFF;
  static constexpr uint32_t kScreenOffsetBits = 0x01FC01FC;
  static constexpr uint32_t kViewportTransformBits = 0x00000F3F;
  static constexpr uint32_t kClipControlBits = 0x0F7FE03F;
  static constexpr uint32_t kPrimitiveSetupBits = 0x00393FFF;

  template <class... Values>
  void writeContextRegs(uint32_t first, Values... values) {
    write(packets::setContextRegs(first, values...));
  }

  // Returns the block's body, whose first dword is the marker, or null.
  uint32_t* writeMarkerBlock(packets::Marker marker);
};

}  // namespace qev::gpu
