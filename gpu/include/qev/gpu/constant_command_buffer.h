// Packets for the constant engine, which runs beside the draw engine and stages descriptors in a
// RAM of its own. See command_buffer.h for how writers reserve room.
//
//   constants.waitOnDeCounterDiff(ringEntries);   // do not overwrite what a draw still reads
//   constants.writeConstRamData(offset, descriptors, dwords);
//   constants.dumpConstRam(tableAddress, offset, dwords);
//   constants.incrementCeCounter();               // releases draws.waitOnCeCounter()

#pragma once

#include <cstdint>

#include "qev/gpu/command_buffer.h"

namespace qev::gpu {

inline constexpr uint32_t kConstRamBytes = 0xC000;

inline constexpr RoleTraits kConstantRole = {
    .filler = 0x80000000,
    .maxNopDwords = packets::kMaxBodyDwords + 1,
    .shaderType = ShaderType::kGraphics,
    .indirectBuffer = packets::Opcode::kIndirectBufferConst,
    .insertChains = false,
    .slotChains = false,
};

class ConstantCommandBuffer : public RoleCommandBuffer<CommandBuffer, kConstantRole> {
 public:
  void incrementCeCounter();

  // Waits until this engine is fewer than `difference` draws ahead of the draw engine.
  void waitOnDeCounterDiff(uint32_t difference);

  // In the next three, `offset` counts bytes of the RAM, and each deals in its own way with a
  // request that does not lie inside it.

  // Copies from the RAM to memory. A bad request gives a packet that moves nothing.
  void dumpConstRam(uint64_t dst, uint32_t offset, uint32_t dwords);

  // A bad request writes the first dword of `src` to the last dword of the RAM instead.
  void writeConstRamData(uint32_t offset, const void* src, uint32_t dwords);

  // Returns the payload, which the caller fills before submitting. Returns null without room, for a
  // bad request, and for an offset that is no multiple of 4.
  uint32_t* writeConstRam(uint32_t offset, uint32_t dwords);

  void writeData(uint64_t dst, const uint32_t* src, uint32_t dwords, bool writeConfirm);
};

}  // namespace qev::gpu
