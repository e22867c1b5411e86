// DrawCommandBuffer: index state, draws, dispatches and shader setups.

#include <array>
#include <cstring>

#include "addressing/arithmetic.h"
#include "packet_fields.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/stage_registers.h"
#include "qev/platform/gpu_driver.h"

namespace qev::gpu {
namespace {

using packets::Opcode;

// The room that the driver needs.
constexpr uint32_t kIndexedDrawDwords = 10;
constexpr uint32_t kIndirectDispatchDwords = 7;
// Each size is shared by the setup of a stage and its variant or update, so it has to suit all the
// driver functions it is passed to.
constexpr uint32_t kPsSetupDwords = 40;
constexpr uint32_t kVsSetupDwords = 29;
constexpr uint32_t kEsSetupDwords = 20;
constexpr uint32_t kLsSetupDwords = 23;
constexpr uint32_t kHsSetupDwords = 30;
constexpr uint32_t kGsSetupDwords = 29;

}  // namespace

// The policy field has two bits and no use for kBypass. Bypassing is expressed by a clear bit 10,
// with kLru as filler in bits 6 and 7. Any other policy is stored as it is, with bit 10 set.
void DrawCommandBuffer::setIndexSize(IndexType indexType, CachePolicy cachePolicy) {
  using Policy = RegisterField<6, 2, CachePolicy>;
  using ThroughL2 = RegisterFlag<10>;
  uint32_t value = packets::toDword(indexType);
  const bool cached = cachePolicy != CachePolicy::kBypass;
  Policy::set(value, cached ? cachePolicy : CachePolicy::kLru);
  ThroughL2::set(value, cached);
  write(packets::packet(Opcode::kIndexType, value));
}

// Indices are at least two bytes wide, hence the alignment. The high part holds eight bits, so the
// address has 40 bits in all.
void DrawCommandBuffer::setIndexBuffer(uint64_t address) {
  write(packets::packet(Opcode::kIndexBase, packets::alignedLow32(address, 2),
                        packets::high8(address)));
}

// Sets the size of the index buffer, which is a bound on fetching. How many indices a draw uses is
// the draw's own argument.
void DrawCommandBuffer::setIndexCount(uint32_t count) {
  write(packets::packet(Opcode::kIndexBufferSize, count));
}

void DrawCommandBuffer::setNumInstances(uint32_t count) {
  write(packets::packet(Opcode::kNumInstances, count));
}

// The width of an index is not among the arguments, so setIndexSize must have been called with the
// right type before the draw.
void DrawCommandBuffer::drawIndex(uint32_t indexCount, uint64_t indexAddress, uint32_t modifier) {
  writeThroughDriver(kIndexedDrawDwords, gpu_driver::driverWriteIndexedDraw, indexCount,
                     indexAddress, drawFlags(modifier), gpu_driver::kIndexSourceBuffer);
}

void DrawCommandBuffer::drawIndexWithoutModifier(uint32_t indexCount, uint64_t indexAddress) {
  drawIndex(indexCount, indexAddress, 0);
}

void DrawCommandBuffer::drawIndexInline(uint32_t indexCount, const void* indices,
                                        uint32_t indexBytes) {
  drawIndexInlineWithModifier(indexCount, indices, indexBytes, 0);
}

// Stores the indices in the command stream itself, right behind the draw that reads them. Three
// 16-bit indices take 6 bytes, so dataDwords is 2 and the whole run is 10 + 2 + 2 = 14 dwords. The
// caller must keep indexCount and indexBytes consistent, as nothing here compares them.
void DrawCommandBuffer::drawIndexInlineWithModifier(uint32_t indexCount, const void* indices,
                                                    uint32_t indexBytes, uint32_t modifier) {
  constexpr uint32_t kLeadDwords = 2;  // The NOP's header and the marker.
  const auto dataDwords = static_cast<uint32_t>(divideRoundingUp(indexBytes, sizeof(uint32_t)));
  // One reservation covers the draw, the NOP and the data. This keeps them contiguous, which the
  // address computed below relies on. Data too long for one NOP, or a failed reservation, drops
  // the whole call without a trace in the buffer.
  if (kLeadDwords + dataDwords > kDrawRole.maxNopDwords ||
      !reserve(kIndexedDrawDwords + kLeadDwords + dataDwords)) {
    return;
  }

  // The indices follow the draw, inside a NOP. If the driver fails, that NOP is all there is.
  writeThroughDriver(kIndexedDrawDwords, gpu_driver::driverWriteIndexedDraw, indexCount,
                     gpuAddress(cursor + kIndexedDrawDwords + kLeadDwords), drawFlags(modifier),
                     gpu_driver::kIndexSourceInline);
  // The body length counts the marker and the data, so the command processor skips the indices and
  // does not parse them as packets. For the 6-byte example it is 3.
  emit(packets::Packet<kLeadDwords>{packets::header(Opcode::kNop, 1 + dataDwords),
                                    packets::toDword(packets::Marker::kInlineIndices)});
  // Without data, dataDwords - 1 would wrap to 0xFFFFFFFF as an index.
  if (dataDwords == 0) {
    return;
  }
  // Clears the bytes that pad the last dword. It has to come before the copy, or it would wipe
  // real indices: with 6 bytes, the second dword ends up with the third index below and zeros
  // above.
  if (indexCount != 0) {
    cursor[dataDwords - 1] = 0;
  }
  std::memcpy(cursor, indices, indexBytes);
  cursor += dataDwords;
}

// Offsets given to dispatchIndirect count from this base, so it has to be set earlier in the
// stream, for the matching shader type. The address needs 8-byte alignment and fits in 40 bits.
void DrawCommandBuffer::setIndirectArgsBase(ShaderType type, uint64_t address) {
  constexpr uint32_t kIndirectArgumentsBase = 1;
  write(packets::packet(type, Opcode::kSetBase, kIndirectArgumentsBase,
                        packets::alignedLow32(address, 8), packets::high8(address)));
}

void DrawCommandBuffer::dispatchIndirect(uint32_t dataOffset) {
  dispatchIndirectWithModifier(dataOffset, 0);
}

void DrawCommandBuffer::dispatchIndirectWithModifier(uint32_t dataOffset, uint32_t modifier) {
  writeThroughDriver(kIndirectDispatchDwords, gpu_driver::driverWriteDispatchIndirect7, dataOffset,
                     dispatchFlags(modifier));
}

// The cursor moves by the count that the driver returns, which may be less than the room reserved.
// If the reservation fails, nothing is written.
void DrawCommandBuffer::insertInitialState() {
  if (reserve(kStateBlockDwords)) {
    cursor += gpu_driver::driverWriteInitialState(cursor, kStateBlockDwords);
  }
}

void DrawCommandBuffer::setPsShader(const void* shader) {
  writeThroughDriver(kPsSetupDwords, gpu_driver::driverWritePsSetup, shader);
}

void DrawCommandBuffer::setPsShaderVariant(const void* shader) {
  writeThroughDriver(kPsSetupDwords, gpu_driver::driverWritePsSetupVariant, shader);
}

void DrawCommandBuffer::updatePsShader(const void* shader) {
  writeThroughDriver(kPsSetupDwords, gpu_driver::driverWritePsUpdate, shader);
}

void DrawCommandBuffer::setVsShader(const void* shader, uint32_t fetchModifier) {
  writeThroughDriver(kVsSetupDwords, gpu_driver::driverWriteVsSetup, shader, fetchModifier);
}

void DrawCommandBuffer::setVsShaderVariant(const void* shader, uint32_t fetchModifier) {
  writeThroughDriver(kVsSetupDwords, gpu_driver::driverWriteVsSetupVariant, shader, fetchModifier);
}

void DrawCommandBuffer::updateVsShader(const void* shader, uint32_t fetchModifier) {
  writeThroughDriver(kVsSetupDwords, gpu_driver::driverWriteVsUpdate, shader, fetchModifier);
}

void DrawCommandBuffer::setEsShader(const void* shader, uint32_t modifier) {
  writeThroughDriver(kEsSetupDwords, gpu_driver::driverWriteEsSetup, shader, modifier);
}

void DrawCommandBuffer::setLsShader(const void* shader, uint32_t modifier) {
  writeThroughDriver(kLsSetupDwords, gpu_driver::driverWriteLsSetup, shader, modifier);
}

// lsHsConfig is dereferenced here and the driver receives the value, so the pointer must not be
// null.
void DrawCommandBuffer::setHsShader(const void* shader, const uint32_t* lsHsConfig) {
  writeThroughDriver(kHsSetupDwords, gpu_driver::driverWriteHsSetup, shader, *lsHsConfig);
}

void DrawCommandBuffer::setHsShaderVariant(const void* shader, const uint32_t* lsHsConfig) {
  writeThroughDriver(kHsSetupDwords, gpu_driver::driverWriteHsSetupVariant, shader, *lsHsConfig);
}

// Patches a copy, so the caller's record stays as it was and can be shared between modes. At least
// kHullRegisterWords dwords must be readable at shader. The copy lives on the stack, which is
// enough because the driver turns it into packets before setHsShader returns.
void DrawCommandBuffer::setHsShaderWithDistributionMode(const void* shader,
                                                        const uint32_t* lsHsConfig, uint32_t mode) {
  std::array<uint32_t, kHullRegisterWords> block;
  std::memcpy(block.data(), shader, sizeof(block));
  setDistributionMode(block.data(), mode);
  setHsShader(block.data(), lsHsConfig);
}

void DrawCommandBuffer::setGsShader(const void* shader) {
  writeThroughDriver(kGsSetupDwords, gpu_driver::driverWriteGsSetup, shader);
}

void DrawCommandBuffer::setGsShaderVariant(const void* shader) {
  writeThroughDriver(kGsSetupDwords, gpu_driver::driverWriteGsSetupVariant, shader);
}

}  // namespace qev::gpu
