// Packets for a compute queue. More writers are in work_command_buffer.h and command_buffer.h,
// which also says how writers reserve room.
//
//   commands.setCsShader(program);
//   commands.setPointerInUserData(0, gpuAddress(arguments));
//   commands.dispatch(x, y, z);
//   commands.writeReleaseMem(EventType::kCsDone, 0, gpuAddress(&done), DataSelect::kLow32Bits, 1,
//                            0, CachePolicy::kBypass);

#pragma once

#include <cstdint>

#include "qev/gpu/work_command_buffer.h"

namespace qev::gpu {

// A compute queue reads a NOP header with the largest count as a packet of one dword, so that is
// its filler, and its longest real NOP is one dword shorter than elsewhere.
inline constexpr RoleTraits kDispatchRole = {
    .filler = packets::header(packets::Opcode::kNop, packets::kMaxBodyDwords),
    .maxNopDwords = packets::kMaxBodyDwords,
    .shaderType = ShaderType::kCompute,
    .indirectBuffer = packets::Opcode::kIndirectBuffer,
    .insertChains = false,
    .slotChains = true,
};

class DispatchCommandBuffer : public RoleCommandBuffer<WorkCommandBuffer, kDispatchRole> {
 public:
  // Raw registers, all unchecked: 3 dwords for one register, 2 + count for a range.

  void setShReg(uint32_t reg, uint32_t value) {
    emit(packets::setShRegs(ShaderType::kCompute, reg, value));
  }
  void setShRegRange(uint32_t reg, const uint32_t* values, uint32_t count) {
    emit(packets::beginShRegs(ShaderType::kCompute, reg, count), Dwords(values, count));
  }
  void setQueueReg(uint32_t reg, uint32_t queue, uint32_t value);

  // Scheduling of the queues.

  void setQueuePriority(uint32_t queue, uint32_t priority);
  // `duration` is 0 to 63.
  void setQueueQuantum(uint32_t queue, bool scale, uint32_t duration);
  void disableQueueQuantum(uint32_t queue);

  // User data of the compute stage, from register `slot` of its 16 on.

  void setBufferInUserData(uint32_t slot, const uint32_t descriptor[4]) {
    writeMarkedUserData(packets::Marker::kBufferInUserData, kStage, slot, Dwords(descriptor, 4));
  }
  void setTextureInUserData(uint32_t slot, const uint32_t descriptor[8]) {
    writeMarkedUserData(packets::Marker::kTextureInUserData, kStage, slot, Dwords(descriptor, 8));
  }
  void setSamplerInUserData(uint32_t slot, const uint32_t descriptor[4]) {
    writeMarkedUserData(packets::Marker::kSamplerInUserData, kStage, slot, Dwords(descriptor, 4));
  }
  void setPointerInUserData(uint32_t slot, uint64_t pointer) {
    writeUserData(kStage, slot, packets::low32(pointer), packets::high32(pointer));
  }
  void setUserData(uint32_t slot, uint32_t value) { writeUserData(kStage, slot, value); }
  // Writes nothing for more than 16 values.
  void setUserDataRegion(uint32_t slot, const uint32_t* values, uint32_t count) {
    writeUserDataRegion(kStage, slot, Dwords(values, count));
  }

  // Compute work.

  void setCsShaderCopy(const void* shader) { setCsShader(shader); }
  // `arguments` is the address of three dwords, which the GPU reads when it gets there.
  void dispatchIndirect(uint64_t arguments) { dispatchIndirectWithModifier(arguments, 0); }
  void dispatchIndirectWithModifier(uint64_t arguments, uint32_t modifier);

  // Copies data into a block of allocateEmbeddedData(), and returns that block or null.
  void* embedData(const void* src, uint32_t dwords, uint32_t log2Alignment) {
    return writeEmbeddedCopy(kDispatchRole, Dwords(static_cast<const uint32_t*>(src), dwords),
                             log2Alignment);
  }

  // Like insertIndirectBuffer(), but the queue does not come back.
  void insertChainedIndirectBuffer(uint64_t address, uint32_t sizeInDwords);

  // Caches and events. Action bits that only the graphics pipeline has are dropped.

  void acquireMem(uint32_t base, uint32_t size, uint32_t action, uint32_t cacheMask,
                  uint32_t extraAction);
  void flushAndInvalidateCaches(uint32_t cacheMask, uint32_t action);
  void writeEvent(EventType eventType);

  // These take effect once all earlier work has left the pipe. Each is kReleaseMemDwords long.
  static constexpr uint32_t kReleaseMemDwords = 7;

  // Writes the data, then interrupts.
  void writeReleaseMem(EventType eventType, uint32_t dstFlags, uint64_t address, DataSelect dataSel,
                       uint64_t data, uint32_t cacheAction, CachePolicy cachePolicy);
  // Interrupt selection 3, which writes the data and does *not* interrupt.
  void writeReleaseMemInterrupt3(EventType eventType, uint32_t dstFlags, uint64_t address,
                                 DataSelect dataSel, uint64_t data, uint32_t cacheAction,
                                 CachePolicy cachePolicy);
  void writeReleaseMemInterruptOnly(EventType eventType, uint32_t cacheAction);
  void writeReleaseMemGds(uint64_t address, uint16_t gdsOffset, uint16_t gdsDwords);
  // Publishes a slot of insertRewind() from the GPU. The second form also interrupts.
  void releaseMemSetValidBit(EventType eventType, uint32_t* slot, uint32_t cacheAction,
                             CachePolicy cachePolicy);
  void releaseMemSetValidBit2(EventType eventType, uint32_t* slot, uint32_t cacheAction,
                              CachePolicy cachePolicy);

  // Publishes a slot as soon as the queue reads this packet.
  void writeValidBit(uint32_t* slot);
  // Holds the queue until a slot, in any buffer, has been published.
  void waitForValidBit(uint32_t* slot);

  // Packets whose meaning is the driver's or the hardware's own.

  void insertDriverStateBlock();
  void driverPacket4();
  void driverPacket10(uint64_t a, uint32_t b);
  void driverPacket14(uint64_t a, uint32_t b, uint32_t c, uint32_t d);
  void insertPlaceholder7() { insertNop(7); }
  void setUconfigRegisters41D(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

 private:
  static constexpr ShaderStage kStage = ShaderStage::kCompute;
};

}  // namespace qev::gpu
