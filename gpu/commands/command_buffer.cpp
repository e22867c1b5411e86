/*
 * Writes packets into a caller's block of memory through a moving cursor, and asks a callback for
 * room when the block runs out. The writers here reserve the whole of what they need before they
 * store anything, so a refusal leaves no half-written packet. Because the callback may move the
 * cursor, addresses are taken from it only after the reservation. A rewind slot is handed out
 * first, then filled, and only then published to the GPU.
 */
#include "qev/gpu/command_buffer.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "addressing/arithmetic.h"
#include "packet_fields.h"
#include "qev/gpu/driver.h"

namespace qev::gpu {

using packets::Opcode;

bool CommandBuffer::refuseSpace(CommandBuffer*, uint32_t, void*) { return false; }

// The size stays 64 bits wide up to this check. Without it a request for 2^32 + 1 dwords would
// reach the callback as a request for one.
bool CommandBuffer::requestSpace(uint64_t dwords) {
  return dwords <= std::numeric_limits<uint32_t>::max() &&
         outOfSpace(this, static_cast<uint32_t>(dwords), userData);
}

void CommandBuffer::init(void* memory, uint32_t sizeInBytes, OutOfSpaceCallback callback,
                         void* callbackData) {
  constexpr uint8_t kFlagsOwnedByBuffer = 0x03;
  sizeInDwords = sizeInBytes / 4;
  begin = static_cast<uint32_t*>(memory);
  cursor = begin;
  end = begin + sizeInDwords;
  outOfSpace = callback != nullptr ? callback : refuseSpace;
  userData = callback != nullptr ? callbackData : nullptr;
  // Clears only the two lowest bits; the others keep what they held before init().
  flags &= ~kFlagsOwnedByBuffer;
  reserved0 = 0;
  reserved1 = 0;
}

void CommandBuffer::writeNop(const RoleTraits& role, uint32_t dwords) {
  if (!reserve(dwords)) {
    return;
  }
  // The rest shrinks by whole NOPs. A NOP has at least a header and one body dword, so a single
  // leftover dword needs the role's filler: a request for maxNopDwords + 1 ends in one full NOP
  // and one filler.
  while (dwords > 1) {
    const uint32_t length = std::min(dwords, role.maxNopDwords);
    cursor[0] = packets::header(Opcode::kNop, length - 1);
    cursor[1] = 0;  // So that stale memory is not taken for a marker.
    cursor += length;
    dwords -= length;
  }
  if (dwords == 1) {
    *cursor++ = role.filler;
  }
}

void* CommandBuffer::writeEmbeddedBlock(const RoleTraits& role, uint64_t dwords,
                                        uint32_t log2Alignment) {
  using Log2Alignment = RegisterField<12, 4>;
  constexpr uint32_t kMaxLog2Alignment = 15;
  constexpr uint32_t kLeadDwords = 2;  // The NOP's header and the marker.
  if (log2Alignment > kMaxLog2Alignment || kLeadDwords + dwords > role.maxNopDwords) {
    return nullptr;
  }
  const uint32_t alignment = 1u << log2Alignment;
  // Reserves for the worst padding, as the real amount depends on where the cursor ends up.
  // Testing the alignment first keeps the shift above in range.
  if (!reserve(alignment / 4 + dwords + kLeadDwords + 1)) {
    return nullptr;
  }

  // The padding is known only now: the callback may have moved the cursor.
  const uint64_t padDwords = (-gpuAddress(cursor + kLeadDwords) & (alignment - 1)) / 4;
  // If the block would start at an address ending in 8 and needs 16-byte alignment, the padding is
  // 8 bytes, or 2 dwords. It lies inside the NOP, ahead of the data.
  const auto length = static_cast<uint32_t>(kLeadDwords + padDwords + dwords);
  // The padding can push a block over the limit although it passed the first check. The cursor has
  // not been advanced at this point.
  if (length > role.maxNopDwords) {
    return nullptr;
  }
  cursor[0] = packets::header(Opcode::kNop, length - 1);
  cursor[1] =
      packets::toDword(packets::Marker::kEmbeddedData) | Log2Alignment::encode(log2Alignment);
  cursor += length;
  return cursor - dwords;
}

void* CommandBuffer::writeEmbeddedCopy(const RoleTraits& role, Dwords data,
                                       uint32_t log2Alignment) {
  void* block = writeEmbeddedBlock(role, data.size(), log2Alignment);
  if (block != nullptr) {
    store(static_cast<uint32_t*>(block), data);
  }
  return block;
}

void CommandBuffer::insertCondExec(uint64_t address, uint32_t dwordsToSkip) {
  using SkipCount = RegisterField<0, 14>;
  write(packets::packet(Opcode::kCondExec, packets::low32(address), packets::high16(address), 0,
                        SkipCount::encode(dwordsToSkip)));
}

// The slot follows directly on the packet, whose last dword is written as 0, meaning not yet
// valid. publishSlot() relies on that layout when it reaches back to slot[-1].
uint32_t* CommandBuffer::writeRewind(const RoleTraits& role, uint32_t dwords) {
  const auto rewind = packets::packet(role.shaderType, Opcode::kRewind, 0);
  if (!reserve(rewind.size() + dwords)) {
    return refusedSlot();
  }
  emit(rewind);
  uint32_t* slot = cursor;
  // With no dwords requested, slot[0] would lie beyond the reserved space.
  if (dwords > 0) {
    slot[0] = dwords;
  }
  cursor += dwords;
  return slot;
}

// Call it after the slot's contents are complete: the barriers make them visible before the valid
// bit is, so the GPU cannot run on into stale dwords.
void CommandBuffer::publishSlot(uint32_t* slot) {
  // The processor's own fence, which also drains its write-combining buffers.
  _mm_mfence();
  driverSlotBarrier();
  // The GPU may be polling this dword.
  std::atomic_ref(slot[-1]).fetch_or(packets::kSlotValid);
}

void CommandBuffer::fillAndPublishSlot(uint32_t* slot, const uint32_t* packets, uint32_t dwords) {
  store(slot, Dwords(packets, dwords));
  publishSlot(slot);
}

packets::Packet<4> CommandBuffer::indirectBufferPacket(const RoleTraits& role, uint64_t address,
                                                       uint32_t dwords, bool chained) {
  using Size = RegisterField<0, 20>;
  using Chain = RegisterFlag<20>;
  using Valid = RegisterFlag<23>;
  using AlwaysSet = RegisterFlag<24>;
  return packets::packet(role.shaderType, role.indirectBuffer, packets::low32(address),
                         packets::high16(address),
                         Size::encode(dwords) | Chain::encode(chained) | Valid::encode(true) |
                             AlwaysSet::encode(true));
}

void CommandBuffer::writeDataPackets(uint32_t control, uint64_t dst, Dwords data) {
  constexpr uint32_t kLeadDwords = 4;  // The header, the control dword and the address.
  constexpr size_t kMaxPayload = packets::kMaxBodyDwords + 1 - kLeadDwords;
  // Empty data still yields one packet, matching the do-while loop, which emits before it tests.
  const size_t packets = std::max<size_t>(1, divideRoundingUp(data.size(), kMaxPayload));
  if (!reserve(packets * kLeadDwords + data.size())) {
    return;
  }
  do {
    const Dwords payload = data.first(std::min(data.size(), kMaxPayload));
    emit(packets::beginWriteData(control, dst, payload.size()), payload);
    // The destination advances in bytes, the data in dwords.
    dst += payload.size_bytes();
    data = data.subspan(payload.size());
  } while (!data.empty());
}

}  // namespace qev::gpu
