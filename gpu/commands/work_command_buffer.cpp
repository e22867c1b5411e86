/*
 * Records compute setup, dispatches, markers, memory and GDS transfers, and waits into a command
 * buffer. Many methods build a packet and hand it to write, while others let a driver function lay
 * out the dwords, so that their length has to be known beforehand. Fills and copies of memory go
 * through writeDmaChunks, which splits them into dmaData packets; GDS transfers call dmaData once.
 */
#include "qev/gpu/work_command_buffer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "packet_fields.h"
#include "qev/platform/gpu_driver.h"

namespace qev::gpu {
namespace {

using packets::Opcode;

// The driver stores a label, with its colour if it has one, twice: padded to 4 and to 8 bytes.
uint64_t markerDwords(const char* text, size_t colorBytes) {
  const uint64_t bytes = std::strlen(text) + colorBytes;
  // Dividing by 8 before doubling keeps the second copy in whole 8-byte units. For "abc" without a
  // colour, bytes is 3: 11 / 4 = 2, 15 / 8 * 2 = 2, and 2 more give 6 dwords. With a colour, bytes
  // is 7 and the sum is 3 + 4 + 2 = 9.
  return (bytes + 8) / 4 + (bytes + 12) / 8 * 2 + 2;
}

// DmaSource and DmaDestination keep these above their two bits of selection.
using SelectsRegister = RegisterFlag<2>;
using SelectsNoIncrement = RegisterFlag<3>;

// Uses only the flags above the selection bits, since dmaData encodes the selection itself in its
// control dword. Bit 2 of a selector marks a register, and bit 3 keeps the address from advancing.
uint32_t dmaCommand(DmaDestination dstSel, DmaSource srcSel, uint32_t bytes) {
  const uint32_t destination = packets::toDword(dstSel);
  const uint32_t source = packets::toDword(srcSel);
  return packets::dma::ByteCount::encode(bytes) |
         packets::dma::SourceIsRegister::encode(SelectsRegister::get(source)) |
         packets::dma::SourceStays::encode(SelectsNoIncrement::get(source)) |
         packets::dma::DestinationIsRegister::encode(SelectsRegister::get(destination)) |
         packets::dma::DestinationStays::encode(SelectsNoIncrement::get(destination));
}

}  // namespace

// More than kUserDataRegisterCount values record nothing, not even the NOP that stands in for an
// empty region.
void WorkCommandBuffer::writeUserDataRegion(ShaderStage stage, uint32_t slot, Dwords values) {
  if (values.empty()) {
    // A packet cannot set no register, so a NOP keeps the length.
    write(packets::marker(packets::Marker::kUserDataRegion), packets::packet(Opcode::kNop, 0));
  } else if (values.size() <= kUserDataRegisterCount) {
    writeMarkedUserData(packets::Marker::kUserDataRegion, stage, slot, values);
  }
}

// The operation is offered all the room left, not just the kStateBlockDwords asked for, and the
// cursor moves by the count it returns. If the reservation fails, it is not called.
void WorkCommandBuffer::writeStateBlock(uint32_t (*operation)(uint32_t* dst, uint32_t dwords)) {
  if (reserve(kStateBlockDwords)) {
    cursor += operation(cursor, room());
  }
}

void WorkCommandBuffer::setCsShader(const void* shader) {
  constexpr uint32_t kDwords = 25;
  writeThroughDriver(kDwords, gpu_driver::driverWriteCsSetup, shader, 0u);
}

void WorkCommandBuffer::dispatchWithModifier(uint32_t x, uint32_t y, uint32_t z,
                                             uint32_t modifier) {
  constexpr uint32_t kDwords = 9;
  writeThroughDriver(kDwords, gpu_driver::driverWriteDispatch, x, y, z, dispatchFlags(modifier));
}

// The three limits share one register, so a call replaces them all. Limits of 1, 2 and 3 give 1 |
// 2 << 12 | 3 << 16 = 0x32001.
void WorkCommandBuffer::setComputeResourceLimits(uint32_t wavesPerSh, uint32_t threadGroupsPerCu,
                                                 uint32_t lockThreshold) {
  using WavesPerSh = RegisterField<0, 10>;
  using ThreadGroupsPerCu = RegisterField<12, 4>;
  using LockThreshold = RegisterField<16, 6>;
  write(packets::setShRegs(ShaderType::kCompute, reg::COMPUTE_RESOURCE_LIMITS,
                           WavesPerSh::encode(wavesPerSh) |
                               ThreadGroupsPerCu::encode(threadGroupsPerCu) |
                               LockThreshold::encode(lockThreshold)));
}

void WorkCommandBuffer::setComputeScratchRingSize(uint32_t waves, uint32_t waveSize) {
  write(packets::setShRegs(ShaderType::kCompute, reg::COMPUTE_TMPRING_SIZE,
                           packets::scratchRingSize(waves, waveSize)));
}

// shaderEngine indexes the table directly, so it must be 0 to 3.
void WorkCommandBuffer::setComputeCuMask(uint32_t shaderEngine, uint16_t mask) {
  static constexpr std::array kRegisters = {
      reg::COMPUTE_STATIC_THREAD_MGMT_SE0, reg::COMPUTE_STATIC_THREAD_MGMT_SE1,
      reg::COMPUTE_STATIC_THREAD_MGMT_SE2, reg::COMPUTE_STATIC_THREAD_MGMT_SE3};
  write(packets::setShRegs(ShaderType::kCompute, kRegisters[shaderEngine], mask));
}

void WorkCommandBuffer::clearUconfigRegisters41D(uint32_t value) {
  write(packets::setUconfigRegs(packets::kRegisters41D, value, 0, 0));
}

void WorkCommandBuffer::setMarker(const char* text) {
  writeThroughDriver(markerDwords(text, 0), gpu_driver::driverWriteMarker, text);
}

// The colour's 4 bytes are part of both padded copies, so they must be counted before the
// rounding.
void WorkCommandBuffer::setMarkerWithColor(const char* text, uint32_t color) {
  writeThroughDriver(markerDwords(text, sizeof(color)), gpu_driver::driverWriteMarkerWithColor,
                     text, color);
}

void WorkCommandBuffer::pushMarker(const char* text) {
  writeThroughDriver(markerDwords(text, 0), gpu_driver::driverWritePushMarker, text);
}

void WorkCommandBuffer::pushMarkerWithColor(const char* text, uint32_t color) {
  writeThroughDriver(markerDwords(text, sizeof(color)), gpu_driver::driverWritePushMarkerWithColor,
                     text, color);
}

// With no label to measure, the length is fixed. A failed reservation skips the driver call and
// leaves the cursor in place.
void WorkCommandBuffer::popMarker() {
  constexpr uint32_t kDwords = 6;
  if (reserve(kDwords)) {
    gpu_driver::driverWritePopMarker(cursor, kDwords);
    cursor += kDwords;  // Whatever the driver says.
  }
}

void WorkCommandBuffer::writeData(uint64_t dst, const uint32_t* src, uint32_t dwords,
                                  bool writeConfirm) {
  writeDataPackets(packets::uncachedWriteControl(writeConfirm), dst, Dwords(src, dwords));
}

// Differs from writeData only in the control dword, which here selects L2 and carries the caller's
// cache policy.
void WorkCommandBuffer::writeDataToMemory(uint64_t dst, const uint32_t* src, uint32_t dwords,
                                          CachePolicy cachePolicy, bool writeConfirm) {
  writeDataPackets(
      packets::writeDataControl(packets::WriteDestination::kL2, cachePolicy, writeConfirm), dst,
      Dwords(src, dwords));
}

// Writes one packet whatever the size; writeDmaChunks is what keeps a transfer within
// kMaxDmaChunkBytes. srcOrData is an address or, for DmaSource::kData, the value itself, and is
// split into a low and a high dword either way.
void WorkCommandBuffer::dmaData(DmaDestination dstSel, uint64_t dst, DmaSource srcSel,
                                uint64_t srcOrData, uint32_t bytes, bool cpSync) {
  const uint32_t control = packets::dma::CpSync::encode(cpSync) |
                           packets::dma::Source::encode(srcSel) |
                           packets::dma::SourcePolicy::encode(CachePolicy::kBypass) |
                           packets::dma::DestinationIsGds::encode(dstSel) |
                           packets::dma::DestinationPolicy::encode(CachePolicy::kBypass);
  write(packets::packet(Opcode::kDmaData, control, packets::low32(srcOrData),
                        packets::high32(srcOrData), packets::low32(dst), packets::high32(dst),
                        dmaCommand(dstSel, srcSel, bytes)));
}

// Zero bytes write no packet. For 2 * kMaxDmaChunkBytes + 4 bytes, the loop writes two full
// packets and one of 4 bytes, and cpSync reaches only the last.
void WorkCommandBuffer::writeDmaChunks(uint64_t dst, DmaSource srcSel, uint64_t srcOrData,
                                       uint32_t bytes, bool cpSync) {
  while (bytes > 0) {
    const uint32_t chunk = std::min(bytes, kMaxDmaChunkBytes);
    // Subtracted before the call, because bytes == 0 then marks the last chunk.
    bytes -= chunk;
    dmaData(DmaDestination::kMemory, dst, srcSel, srcOrData, chunk, cpSync && bytes == 0);
    dst += chunk;
    // Fill data must stay the same for each chunk, whereas a source address has to move along with
    // dst.
    if (srcSel != DmaSource::kData) {
      srcOrData += chunk;
    }
  }
}

void WorkCommandBuffer::fillMemory(uint64_t dst, uint32_t value, uint32_t bytes, bool cpSync) {
  writeDmaChunks(dst, DmaSource::kData, value, bytes, cpSync);
}

void WorkCommandBuffer::copyMemory(uint64_t dst, uint64_t src, uint32_t bytes, bool cpSync) {
  writeDmaChunks(dst, DmaSource::kMemory, src, bytes, cpSync);
}

// gdsBase is in bytes, but the offset and the length are in dwords: base 0x100, offset 3 and 2
// dwords fill 8 bytes at 0x10C. This is a single packet, with cpSync set, even for zero dwords.
void WorkCommandBuffer::fillGds(uint32_t gdsBase, uint32_t dwordOffset, uint32_t dwords,
                                uint32_t value) {
  dmaData(DmaDestination::kGds, gdsBase + 4 * dwordOffset, DmaSource::kData, value, 4 * dwords,
          true);
}

void WorkCommandBuffer::copyToGds(uint32_t gdsBase, uint32_t dwordOffset, uint32_t dwords,
                                  uint64_t src) {
  dmaData(DmaDestination::kGds, gdsBase + 4 * dwordOffset, DmaSource::kMemory, src, 4 * dwords,
          true);
}

// The GDS offset is the source here and dst a memory address, the reverse of copyToGds.
void WorkCommandBuffer::copyFromGds(uint64_t dst, uint32_t gdsBase, uint32_t dwordOffset,
                                    uint32_t dwords) {
  dmaData(DmaDestination::kMemory, dst, DmaSource::kGds, gdsBase + 4 * dwordOffset, 4 * dwords,
          true);
}

void WorkCommandBuffer::writeWaitRegMem(WaitCompare function, WaitEngine engine, uint64_t address,
                                        uint32_t reference, uint32_t mask, uint16_t pollInterval) {
  emit(packets::waitRegMem(function, engine, address, reference, mask, pollInterval));
}

// finishWork puts this wait into the draw buffer only together with an increment in the constant
// buffer. Without that increment, the draw engine would be held up.
void WorkCommandBuffer::waitOnCeCounter() { write(packets::packet(Opcode::kWaitOnCeCounter, 1)); }

void WorkCommandBuffer::signalSemaphore(uint64_t address, bool signalType, bool useMailbox) {
  write(packets::memSemaphore(packets::SemaphoreOp::kSignal, address, signalType, useMailbox));
}

}  // namespace qev::gpu
