/*
 * Encodes compute queue commands as packets and appends them to the buffer that this object fills.
 * Most methods pack their arguments into a short run of dwords and pass it to write, while a few
 * let the platform driver produce the dwords in room of a stated size. Two groups of helpers carry
 * the shared logic: one addresses a register of a given queue, the other builds the packet that
 * writes memory or interrupts once earlier work is done. The slot methods work as a pair: one side
 * sets a bit in the word before a slot, and the other makes the queue wait for it.
 */
#include "qev/gpu/dispatch_command_buffer.h"

#include "packet_fields.h"
#include "qev/platform/gpu_driver.h"

namespace qev::gpu {
namespace {

using packets::EndOfPipe;
using packets::EventIndex;
using packets::Interrupt;
using packets::Opcode;

// All but the engine choice (bit 31) and the colour and depth caches (bits 25 and 26).
constexpr uint32_t kComputeActions = 0x79FFFFFF;

// The offset and the queue number share one dword, with the queue in the high half. They can be
// added because the offset from kQueueBase stays within the low half.
packets::Packet<3> setQueueRegister(uint32_t reg, uint32_t queue, uint32_t value) {
  return packets::packet(ShaderType::kCompute, Opcode::kSetQueueReg,
                         reg - packets::kQueueBase + packets::HighHalf::encode(queue), value);
}

// All releases are built here, so the event index has one home: kCsDone is signalled as an
// end-of-shader event, and any other type as end-of-pipe. The six body dwords and the header make
// seven, which kReleaseMemDwords has to equal.
packets::Packet<DispatchCommandBuffer::kReleaseMemDwords> releaseMem(const EndOfPipe& release,
                                                                     uint64_t address,
                                                                     uint64_t data) {
  // The index has to agree with the event type, so a caller passes only the type and cannot
  // mismatch the two.
  const EventIndex index =
      release.eventType == EventType::kCsDone ? EventIndex::kEndOfShader : EventIndex::kEndOfPipe;
  return packets::packet(ShaderType::kCompute, Opcode::kReleaseMem, release.eventDword(index),
                         release.selectDword(), packets::low32(address), packets::high32(address),
                         packets::low32(data), packets::high32(data));
}

// The body of the REWIND in front of the slot.
uint64_t validWordOf(const uint32_t* slot) { return gpuAddress(slot) - sizeof(uint32_t); }

// kLow32Bits limits the write to one dword. A 64-bit write would run on into the first dword of
// the slot and destroy the command there. For a slot at 0x1008 the write covers 0x1004 to 0x1007.
auto releaseValidBit(EventType eventType, const uint32_t* slot, uint32_t cacheAction,
                     CachePolicy cachePolicy, Interrupt interrupt) {
  return releaseMem({eventType, 0, DataSelect::kLow32Bits, cacheAction, cachePolicy, interrupt},
                    validWordOf(slot), packets::kSlotValid);
}

}  // namespace

// Goes through emit and calls no reserve itself, unlike the named setters below, which use write.
// Room for three dwords should be reserved beforehand.
void DispatchCommandBuffer::setQueueReg(uint32_t reg, uint32_t queue, uint32_t value) {
  emit(setQueueRegister(reg, queue, value));
}

void DispatchCommandBuffer::setQueuePriority(uint32_t queue, uint32_t priority) {
  write(setQueueRegister(reg::CP_HQD_QUEUE_PRIORITY, queue, priority));
}

// Enable is bit 0, scale bit 4 and duration bits 8 to 13, so the duration runs from 0 to 63. With
// scale on and a duration of 10 the value is 0x1 | 0x10 | 0xA00 = 0xA11.
void DispatchCommandBuffer::setQueueQuantum(uint32_t queue, bool scale, uint32_t duration) {
  using Enable = RegisterFlag<0>;
  using Scale = RegisterFlag<4>;
  using Duration = RegisterField<8, 6>;
  write(setQueueRegister(reg::CP_HQD_QUANTUM, queue,
                         Enable::encode(true) | Scale::encode(scale) | Duration::encode(duration)));
}

// Zero clears the enable bit and also wipes scale and duration, so switching the quantum on again
// needs both values anew.
void DispatchCommandBuffer::disableQueueQuantum(uint32_t queue) {
  write(setQueueRegister(reg::CP_HQD_QUANTUM, queue, 0));
}

// Takes the full 64-bit address of the arguments, so no base has to be set first. The draw
// buffer's method of the same name takes a 32-bit offset instead and needs one dword less.
void DispatchCommandBuffer::dispatchIndirectWithModifier(uint64_t arguments, uint32_t modifier) {
  constexpr uint32_t kDwords = 8;
  writeThroughDriver(kDwords, gpu_driver::driverWriteDispatchIndirect, arguments,
                     dispatchFlags(modifier));
}

// Chaining is a jump and not a call: the command processor does not come back, so packets placed
// after this one in the same buffer are not reached.
void DispatchCommandBuffer::insertChainedIndirectBuffer(uint64_t address, uint32_t sizeInDwords) {
  write(indirectBufferPacket(kDispatchRole, address, sizeInDwords, /*chained=*/true));
}

// Builds one action dword from three sources. Only extraAction is masked with kComputeActions:
// 0x86000001 shrinks to 0x00000001. The action argument has a 31-bit field, which leaves bit 31 to
// the engine choice but lets bits 25 and 26 through.
void DispatchCommandBuffer::acquireMem(uint32_t base, uint32_t size, uint32_t action,
                                       uint32_t cacheMask, uint32_t extraAction) {
  using Action = RegisterField<0, 31>;
  write(packets::acquireMem(
      Action::encode(action) | (extraAction & kComputeActions) | packets::cacheActions(cacheMask),
      base, size));
}

// The caller's action is passed as extraAction, the masked parameter, so bits 25, 26 and 31 have
// no effect here. Use acquireMem directly to limit the range.
void DispatchCommandBuffer::flushAndInvalidateCaches(uint32_t cacheMask, uint32_t action) {
  acquireMem(/*base=*/0, /*size=*/0, /*action=*/0, cacheMask, action);
}

// Only kCsPartialFlush gets the partial flush index. Any other event type, including a flush of
// another stage, is sent with kOther, so a type that needs its own index must be added here.
void DispatchCommandBuffer::writeEvent(EventType eventType) {
  const EventIndex index =
      eventType == EventType::kCsPartialFlush ? EventIndex::kPartialFlush : EventIndex::kOther;
  write(packets::packet(Opcode::kEventWrite, packets::eventControl(eventType, index)));
}

void DispatchCommandBuffer::writeReleaseMem(EventType eventType, uint32_t dstFlags,
                                            uint64_t address, DataSelect dataSel, uint64_t data,
                                            uint32_t cacheAction, CachePolicy cachePolicy) {
  write(releaseMem({eventType, dstFlags, dataSel, cacheAction, cachePolicy, Interrupt::kAfterData},
                   address, data));
}

// Differs from writeReleaseMem in the interrupt choice alone: kDataConfirmedOnly in place of
// kAfterData. Keep the two alike in everything else.
void DispatchCommandBuffer::writeReleaseMemInterrupt3(EventType eventType, uint32_t dstFlags,
                                                      uint64_t address, DataSelect dataSel,
                                                      uint64_t data, uint32_t cacheAction,
                                                      CachePolicy cachePolicy) {
  write(releaseMem(
      {eventType, dstFlags, dataSel, cacheAction, cachePolicy, Interrupt::kDataConfirmedOnly},
      address, data));
}

// Address and data are zero because kOnly asks for the interrupt without a write. The fields not
// named keep the defaults of EndOfPipe.
void DispatchCommandBuffer::writeReleaseMemInterruptOnly(EventType eventType,
                                                         uint32_t cacheAction) {
  write(releaseMem(
      {.eventType = eventType, .cacheAction = cacheAction, .interrupt = Interrupt::kOnly}, 0, 0));
}

// The data here describes a source and is not the value to store: the GDS offset goes in the low
// half and the dword count in the high half. Offset 4 with 2 dwords gives 0x00020004. The event is
// fixed to kCsDone, so the copy follows the compute work before it.
void DispatchCommandBuffer::writeReleaseMemGds(uint64_t address, uint16_t gdsOffset,
                                               uint16_t gdsDwords) {
  write(releaseMem({.eventType = EventType::kCsDone,
                    .dataSel = DataSelect::kGds,
                    .interrupt = Interrupt::kDataConfirmedOnly},
                   address, packets::halves(gdsOffset, gdsDwords)));
}

// The bit is set when the event completes, after the work before it, and not when the command
// processor reaches the packet. The variant with the 2 differs only in using kAfterData.
void DispatchCommandBuffer::releaseMemSetValidBit(EventType eventType, uint32_t* slot,
                                                  uint32_t cacheAction, CachePolicy cachePolicy) {
  write(releaseValidBit(eventType, slot, cacheAction, cachePolicy, Interrupt::kDataConfirmedOnly));
}

void DispatchCommandBuffer::releaseMemSetValidBit2(EventType eventType, uint32_t* slot,
                                                   uint32_t cacheAction, CachePolicy cachePolicy) {
  write(releaseValidBit(eventType, slot, cacheAction, cachePolicy, Interrupt::kAfterData));
}

// The command processor writes the bit itself as soon as it gets here, without waiting for earlier
// dispatches. With writeConfirm off it does not wait for the write to land either. Use
// releaseMemSetValidBit when the slot depends on shader output.
void DispatchCommandBuffer::writeValidBit(uint32_t* slot) {
  writeData(validWordOf(slot), &packets::kSlotValid, 1, /*writeConfirm=*/false);
}

// The same constant serves as mask and as reference, so only the valid bit is compared and other
// bits of the word may hold anything. The queue stalls here until one of the setters above has run
// for the same slot.
void DispatchCommandBuffer::waitForValidBit(uint32_t* slot) {
  write(packets::waitRegMem(WaitCompare::kEqual, WaitEngine::kMicroEngine, validWordOf(slot),
                            packets::kSlotValid, packets::kSlotValid));
}

void DispatchCommandBuffer::insertDriverStateBlock() {
  writeStateBlock(gpu_driver::driverWriteComputeStateBlock);
}

// In these driver packets the number is the room offered to the driver in dwords. It has to match
// what that driver function writes.
void DispatchCommandBuffer::driverPacket4() {
  writeThroughDriver(4, gpu_driver::driverWritePacket4);
}

void DispatchCommandBuffer::driverPacket10(uint64_t a, uint32_t b) {
  writeThroughDriver(10, gpu_driver::driverWritePacket10, a, b);
}

void DispatchCommandBuffer::driverPacket14(uint64_t a, uint32_t b, uint32_t c, uint32_t d) {
  writeThroughDriver(14, gpu_driver::driverWritePacket14, a, b, c, d);
}

// Fills three consecutive registers, and the argument order is not the register order: a goes
// first, d second, and b and c are merged into the third.
void DispatchCommandBuffer::setUconfigRegisters41D(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  write(packets::setUconfigRegs(packets::kRegisters41D, a, d, packets::register41F(b, c)));
}

}  // namespace qev::gpu
