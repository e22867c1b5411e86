/*
 * Writes the packets of the constant engine: moves into and out of its RAM, memory writes, and the
 * counter commands. Ranges in constant RAM are checked first, but the outcome of a bad one
 * differs: some writers emit a harmless-sized substitute packet, while the one that hands out
 * space returns null.
 */
#include "qev/gpu/constant_command_buffer.h"

#include "packet_fields.h"

namespace qev::gpu {
namespace {

using packets::Opcode;

// Testing the offset first keeps the subtraction from wrapping, and dividing the room avoids
// overflow in dwords * 4. At 8 bytes before the end, 2 dwords fit and 3 do not.
bool liesInConstRam(uint32_t offset, uint32_t dwords) {
  return offset < kConstRamBytes && dwords <= (kConstRamBytes - offset) / 4;
}

// The body is the offset plus the data, hence one more than the dwords to follow.
packets::Packet<2> beginWriteConstRam(uint32_t offset, uint32_t dwords) {
  return {packets::header(Opcode::kWriteConstRam, 1 + dwords), offset};
}

}  // namespace

void ConstantCommandBuffer::incrementCeCounter() {
  write(packets::packet(Opcode::kIncrementCeCounter, 1));
}

void ConstantCommandBuffer::waitOnDeCounterDiff(uint32_t difference) {
  write(packets::packet(Opcode::kWaitOnDeCounterDiff, difference));
}

void ConstantCommandBuffer::dumpConstRam(uint64_t dst, uint32_t offset, uint32_t dwords) {
  // A range outside the RAM still produces the packet, but with a count of 0.
  write(packets::packet(Opcode::kDumpConstRam, offset, liesInConstRam(offset, dwords) ? dwords : 0,
                        packets::alignedLow32(dst, 4), packets::high32(dst)));
}

void ConstantCommandBuffer::writeConstRamData(uint32_t offset, const void* src, uint32_t dwords) {
  if (!liesInConstRam(offset, dwords)) {
    // A bad range is replaced by the last dword of the RAM, so the packet shrinks to three dwords
    // and takes only the first source dword.
    offset = kConstRamBytes - 4;
    dwords = 1;
  }
  write(beginWriteConstRam(offset, dwords), Dwords(static_cast<const uint32_t*>(src), dwords));
}

uint32_t* ConstantCommandBuffer::writeConstRam(uint32_t offset, uint32_t dwords) {
  const auto start = beginWriteConstRam(offset, dwords);
  // The reservation comes last, so a rejected offset or length never triggers the out-of-space
  // callback.
  if (!liesInConstRam(offset, dwords) || offset % 4 != 0 || !reserve(start.size() + dwords)) {
    return nullptr;
  }
  emit(start);
  cursor += dwords;
  // The caller fills these dwords in place; until then they hold whatever the memory held.
  return cursor - dwords;
}

void ConstantCommandBuffer::writeData(uint64_t dst, const uint32_t* src, uint32_t dwords,
                                      bool writeConfirm) {
  writeDataPackets(
      packets::uncachedWriteControl(writeConfirm, packets::WriteEngine::kConstantEngine), dst,
      Dwords(src, dwords));
}

}  // namespace qev::gpu
