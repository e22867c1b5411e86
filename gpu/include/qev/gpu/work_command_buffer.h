// The writers that DrawCommandBuffer and DispatchCommandBuffer have in common. Registers are
// absolute dword numbers (registers.h). See command_buffer.h for how writers reserve room.

#pragma once

#include <cstdint>

#include "qev/gpu/command_buffer.h"
#include "qev/gpu/shader_stage.h"

namespace qev::gpu {

// One DMA packet of fillMemory() and copyMemory() moves at most this much.
inline constexpr uint32_t kMaxDmaChunkBytes = 0x1FFFFC;

class WorkCommandBuffer : public CommandBuffer {
 public:
  // Raw registers and packets, all unchecked: 3 dwords for one register, 2 + count for a range.

  void setConfigReg(uint32_t reg, uint32_t value) { emit(packets::setConfigRegs(reg, value)); }
  void setUconfigReg(uint32_t reg, uint32_t value) { emit(packets::setUconfigRegs(reg, value)); }
  void setConfigRegRange(uint32_t reg, const uint32_t* values, uint32_t count) {
    emit(packets::beginConfigRegs(reg, count), Dwords(values, count));
  }
  void setUconfigRegRange(uint32_t reg, const uint32_t* values, uint32_t count) {
    emit(packets::beginUconfigRegs(reg, count), Dwords(values, count));
  }
  void insertRawPacket(uint32_t dword0, uint32_t dword1, const uint32_t* data, uint32_t count) {
    emit(packets::Packet<2>{dword0, dword1}, Dwords(data, count));
  }

  // Compute work. A `shader`, here and in both roles, is a loaded stage header from byte 8 on.

  void setCsShader(const void* shader);
  void dispatch(uint32_t x, uint32_t y, uint32_t z) { dispatchWithModifier(x, y, z, 0); }
  void dispatchWithModifier(uint32_t x, uint32_t y, uint32_t z, uint32_t modifier);
  void setComputeResourceLimits(uint32_t wavesPerSh, uint32_t threadGroupsPerCu,
                                uint32_t lockThreshold);
  void setComputeScratchRingSize(uint32_t waves, uint32_t waveSize);
  // `shaderEngine` is 0 to 3.
  void setComputeCuMask(uint32_t shaderEngine, uint16_t mask);
  void setComputeCuMaskCopy(uint32_t shaderEngine, uint16_t mask) {
    setComputeCuMask(shaderEngine, mask);
  }
  void clearUconfigRegisters41D(uint32_t value);

  // Labels for the GPU tools. The text is copied.

  void setMarker(const char* text);
  void setMarkerWithColor(const char* text, uint32_t color);
  void pushMarker(const char* text);
  void pushMarkerWithColor(const char* text, uint32_t color);
  void popMarker();

  // Moving data. With `cpSync` the command processor waits for the transfer before it goes on.

  // `dst` is dword-aligned. The data travels in the buffer.
  void writeData(uint64_t dst, const uint32_t* src, uint32_t dwords, bool writeConfirm);
  void writeDataToMemory(uint64_t dst, const uint32_t* src, uint32_t dwords,
                         CachePolicy cachePolicy, bool writeConfirm);

  // One transfer of less than 2 MiB.
  void dmaData(DmaDestination dstSel, uint64_t dst, DmaSource srcSel, uint64_t srcOrData,
               uint32_t bytes, bool cpSync);

  // Any size, one packet for each chunk. Each chunk reserves its own room.
  void fillMemory(uint64_t dst, uint32_t value, uint32_t bytes, bool cpSync);
  void copyMemory(uint64_t dst, uint64_t src, uint32_t bytes, bool cpSync);

  // The global data share, from its byte gdsBase + 4 * dwordOffset on. These always synchronise.
  void fillGds(uint32_t gdsBase, uint32_t dwordOffset, uint32_t dwords, uint32_t value);
  void copyToGds(uint32_t gdsBase, uint32_t dwordOffset, uint32_t dwords, uint64_t src);
  void copyFromGds(uint64_t dst, uint32_t gdsBase, uint32_t dwordOffset, uint32_t dwords);

  // Synchronisation.

  // Unchecked, 7 dwords. An address below 0x10000 is a register's number.
  void writeWaitRegMem(WaitCompare function, WaitEngine engine, uint64_t address,
                       uint32_t reference, uint32_t mask, uint16_t pollInterval);
  void waitOnCeCounter();
  void signalSemaphore(uint64_t address, bool signalType, bool useMailbox);

 protected:
  static constexpr uint32_t kStateBlockDwords = 256;

  // The flags words that the driver takes with a draw and with a dispatch.
  uint32_t drawFlags(uint32_t modifier) const {
    return (flags & kFlagPredication) | modifier << 29;
  }
  uint32_t dispatchFlags(uint32_t modifier) const {
    return (flags & kFlagPredication) | modifier << 3;
  }

  static constexpr ShaderType shaderTypeOf(ShaderStage stage) {
    return stage == ShaderStage::kCompute ? ShaderType::kCompute : ShaderType::kGraphics;
  }

  template <class... Values>
  void writeUserData(ShaderStage stage, uint32_t slot, Values... values) {
    write(packets::setShRegs(shaderTypeOf(stage), getUserDataRegister(stage, slot), values...));
  }

  void writeMarkedUserData(packets::Marker marker, ShaderStage stage, uint32_t slot,
                           Dwords values) {
    const auto count = static_cast<uint32_t>(values.size());
    write(packets::marker(marker),
          packets::beginShRegs(shaderTypeOf(stage), getUserDataRegister(stage, slot), count),
          values);
  }

  void writeUserDataRegion(ShaderStage stage, uint32_t slot, Dwords values);

  // Offers the driver all the room there is, and keeps what it used.
  void writeStateBlock(uint32_t (*operation)(uint32_t* dst, uint32_t dwords));

 private:
  void writeDmaChunks(uint64_t dst, DmaSource srcSel, uint64_t srcOrData, uint32_t bytes,
                      bool cpSync);
};

}  // namespace qev::gpu
