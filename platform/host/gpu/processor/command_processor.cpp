/*
 * Runs a command stream one packet at a time. step() fetches the packet at the current position
 * into packet_, asks mustWait() whether it may run yet, moves the stream past it and lets
 * execute() act on its opcode. Register packets fill registers_, which later draws, dispatches and
 * register waits read. Faults stop at step(), which records them and carries on with the stream. A
 * packet that must wait leaves the position unchanged, so the next step() fetches and tests it
 * again.
 */
#include "gpu/processor/command_processor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>

#include "gpu/driver/unmodelled_packets.h"
#include "gpu/memory.h"
#include "gpu/processor/draw.h"
#include "gpu/processor/transfers.h"

namespace qev::host::software_gpu {
namespace {

constexpr Bits kLowHalf{0, 16};
constexpr Bits kHighHalf{16, 16};

// The function number indexes the results: 0 always holds, 3 is equality, 6 is greater-than.
// Comparisons are unsigned. The field in a wait packet has three bits, so 7 can arrive and faults.
bool compare(uint32_t function, uint32_t value, uint32_t reference) {
  const std::array results = {true,
                              (value < reference),
                              (value <= reference),
                              (value == reference),
                              (value != reference),
                              (value >= reference),
                              (value > reference)};
  if (function >= results.size()) {
    throwFault(FaultKind::kBadPacket, "there is no compare function %u", function);
  }
  return results[function];
}

void skipIfZero(const Packet& packet, CommandStream& stream) {
  constexpr Bits kSkipCount{0, 14};
  if (loadDword(packet.address(0)) == 0) {
    // step() has already moved past this packet, so the count starts at the packet behind it.
    stream.skip(kSkipCount(packet[3]));
  }
}

void enterIndirectBuffer(const Packet& packet, CommandStream& stream) {
  constexpr Bits kSize{0, 20};
  constexpr Bits kChain{20};
  stream.enter(packet.address(0), kSize(packet[2]), kChain(packet[2]) != 0);
}

void requirePredicationOff(const Packet& packet) {
  constexpr Bits kOperation{16, 3};
  if (kOperation(packet[1]) != 0) {
    throwFault(FaultKind::kBadPacket, "there are no query results to predicate on");
  }
}

// The low half of `range` is a byte offset into the GDS, the high half a count of dwords.
// 0x00020010 copies 8 bytes from offset 16.
void copyFromGds(uint64_t address, uint32_t range) {
  std::ranges::copy(gdsBytes(kLowHalf(range), 4 * kHighHalf(range)),
                    visibleBytes(address, 4 * kHighHalf(range)).begin());
}

uint64_t readClock() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

CommandProcessor::Progress CommandProcessor::step(CommandStream& stream) {
  // Without a sound header the packet's length is unknown, and so is the start of the next one.
  // The rest of the buffer is therefore given up.
  if (!recordingFaults([&] { fetch(stream.current()); })) {
    stream.skipRest();
    stream.dropFinishedBuffers();
    return Progress::kAdvanced;
  }

  bool blocked = false;
  // If the wait test itself faults, `blocked` stays false and `sound` is false. The packet is then
  // stepped over without being executed, instead of faulting again on every step.
  const bool sound = recordingFaults([&] { blocked = mustWait(packet_); });
  if (blocked) {
    return Progress::kBlocked;
  }
  // This must come before execute(), because a conditional skip or an indirect buffer takes effect
  // from the following packet.
  stream.skip(packet_.dwords);
  if (sound) {
    recordingFaults([&] { execute(packet_, stream); });
  }
  stream.dropFinishedBuffers();
  return Progress::kAdvanced;
}

void CommandProcessor::fetch(const CommandStream::Buffer& buffer) {
  constexpr uint32_t kFillerType = 2;
  constexpr uint32_t kComputeFiller = 0xFFFF1000;
  const uint32_t header = loadDword(buffer.address);
  const uint32_t type = packet_header::kType(header);
  packet_.body.clear();
  // Fillers are one dword long and have no body. The compute filler needs its own test: read as an
  // ordinary header, 0xFFFF1000 would be a NOP of 16385 dwords.
  if (type == kFillerType || (kind_ == Kind::kCompute && header == kComputeFiller)) {
    packet_.opcode = Opcode::kNop;
    packet_.dwords = 1;
    return;
  }

  packet_.opcode = static_cast<Opcode>(packet_header::kOpcode(header));
  // The count field is the body's length less one, so adding 2 restores that one and includes the
  // header. A count of 0 means a packet of two dwords.
  packet_.dwords = packet_header::kCount(header) + 2;
  if (type != 3 || packet_.dwords > buffer.dwords) {
    throwFault(FaultKind::kBadPacket, "0x%08X at 0x%" PRIx64 " starts no packet within its buffer",
               header, buffer.address);
  }
  // A NOP's body is never read, so it may hold anything.
  if (packet_.opcode != Opcode::kNop) {
    for (uint32_t& dword : visibleDwords(buffer.address, packet_.dwords).subspan(1)) {
      // Each dword is loaded once into packet_, so the wait test and the execution see the same
      // values even if a CPU thread rewrites the buffer.
      packet_.body.push_back(std::atomic_ref(dword));
    }
  }
}

bool CommandProcessor::mustWait(const Packet& packet) {
  constexpr Bits kSlotValid{31};
  switch (packet.opcode) {
    case Opcode::kRewind:
      // The processor stays here until bit 31 is set in the packet itself. Because step() fetches
      // afresh each time, a CPU thread's write to that dword is noticed.
      return kSlotValid(packet[0]) == 0;
    case Opcode::kWaitRegMem:
      return !waitIsOver(packet);
    default:
      return false;
  }
}

bool CommandProcessor::waitIsOver(const Packet& packet) {
  constexpr Bits kFunction{0, 3};
  constexpr Bits kInMemory{4};
  const uint32_t value =
      kInMemory(packet[0]) != 0 ? loadDword(packet.address(1)) : registerAt(registers_, packet[1]);
  // The mask applies to the value but not to the reference. With value 0x1234, mask 0xFF,
  // reference 0x34 and function 3, the wait is over.
  return compare(kFunction(packet[0]), value & packet[4], packet[3]);
}

void CommandProcessor::execute(const Packet& packet, CommandStream& stream) {
  switch (packet.opcode) {
    // For the two waiting packets the work is already done, since step() gets here only when
    // mustWait() let them through.
    case Opcode::kNop:
    case Opcode::kRewind:
    case Opcode::kWaitRegMem:
    case Opcode::kAcquireMem:
    case Opcode::kPfpSyncMe:
      return;
    case Opcode::kSetConfigReg:
      return setRegisters(kConfigBase, packet);
    case Opcode::kSetShReg:
      return setRegisters(kShBase, packet);
    case Opcode::kSetQueueReg:
      return setRegisters(kQueueBase, packet);
    case Opcode::kSetContextReg:
      return setRegisters(kContextBase, packet);
    case Opcode::kSetUconfigReg:
      return setRegisters(kUconfigBase, packet);
    case Opcode::kIndexType:
    case Opcode::kIndexBase:
    case Opcode::kIndexBufferSize:
    case Opcode::kNumInstances:
      return setIndexState(registers_, packet);
    case Opcode::kSetBase:
      indirectArgumentsBase_ = packet.address(1);
      return;
    case Opcode::kSetPredication:
      return requirePredicationOff(packet);
    case Opcode::kCondExec:
      return skipIfZero(packet, stream);
    case Opcode::kIndirectBuffer:
    case Opcode::kIndirectBufferConst:
      return enterIndirectBuffer(packet, stream);
    case Opcode::kWriteData:
      return writeData(registers_, packet);
    case Opcode::kDmaData:
      return dmaData(registers_, packet);
    case Opcode::kEventWrite:
      return signalEvent(packet);
    // The two end-of-pipe packets carry the same selection, address and data at different
    // positions, and finishPipe() serves both.
    case Opcode::kEventWriteEop:
      return finishPipe(packet[2], packet.address(1), packet.qword(3));
    case Opcode::kReleaseMem:
      return finishPipe(packet[1], packet.qword(2), packet.qword(4));
    case Opcode::kEventWriteEos:
      return finishShaders(packet);
    case Opcode::kDispatchDirect:
      return launch(describeDispatch(registers_, {packet[0], packet[1], packet[2]}));
    case Opcode::kDispatchIndirect:
      return dispatchIndirect(packet);
    case Opcode::kDrawIndex2:
      return runDraw(registers_, describeDraw(registers_, packet));
    case Opcode::kUnmodelled:
      // The first body dword is the id that the driver's writePacket() stored, which leads back to
      // the name of the call.
      throwFault(FaultKind::kBadPacket, "there is no model of %s",
                 unmodelledOperationName(packet[0]).c_str());
    default:
      throwFault(FaultKind::kBadPacket, "unknown packet 0x%02X",
                 static_cast<uint32_t>(packet.opcode));
  }
}

void CommandProcessor::setRegisters(uint32_t base, const Packet& packet) {
  // The upper half holds an index or a queue, and neither matters here.
  uint32_t reg = base + kLowHalf(packet[0]);
  // The values go to consecutive registers. With the context base 0xA000, an offset of 0x200 and
  // two values, 0xA200 and 0xA201 are set.
  for (const uint32_t value : packet.from(1)) {
    registerAt(registers_, reg++) = value;
  }
}

void CommandProcessor::signalEvent(const Packet& packet) {
  constexpr Bits kType{0, 6};
  constexpr uint32_t kStreamOutFlush = 0x1F;
  constexpr uint32_t kOffsetUpdateDone = 1;
  // More than one body dword means that the event wants something written to memory, which is
  // refused.
  if (packet.body.size() > 1) {
    throwFault(FaultKind::kBadPacket, "event 0x%02X asks for query results", kType(packet[0]));
  }
  if (kType(packet[0]) == kStreamOutFlush) {
    // The flush is reported as done at once, so that a later wait on this register bit can end.
    registers_[CP_STRMOUT_CNTL] |= kOffsetUpdateDone;
  }
}

void CommandProcessor::dispatchIndirect(const Packet& packet) {
  // The long form holds the address of the dimensions, the short one their offset from the base.
  const uint64_t address =
      packet.body.size() > 2 ? packet.address(0) : indirectArgumentsBase_ + packet[0];
  // The three dimensions are adjacent dwords, read when the packet executes, so earlier packets in
  // the stream may have written them.
  launch(describeDispatch(registers_,
                          {loadDword(address), loadDword(address + 4), loadDword(address + 8)}));
}

// The order matters: the pipe drains, then the data is written, then the interrupt is raised, so
// that whoever it wakes finds the data in place. A fault during the write leaves before the
// interrupt.
void CommandProcessor::finishPipe(uint32_t selection, uint64_t address, uint64_t data) {
  // The enumerators' order is their encoding, from 0 for kNothing to 5 for kGds. The values 6 and
  // 7 also fit the field and end in the default case.
  enum class Data { kNothing, kLow32Bits, kAll64Bits, kGlobalClock, kGpuClock, kGds };
  enum class Interrupt { kNone, kOnly, kAfterData, kDataConfirmedOnly };
  constexpr Bits kInterrupt{24, 3};
  constexpr Bits kData{29, 3};

  drainPipe();
  switch (static_cast<Data>(kData(selection))) {
    case Data::kNothing:
      break;
    case Data::kLow32Bits:
      storeDword(address, low32(data));
      break;
    case Data::kAll64Bits:
      storeQword(address, data);
      break;
    case Data::kGlobalClock:
    case Data::kGpuClock:
      storeQword(address, readClock());
      break;
    case Data::kGds:
      copyFromGds(address, low32(data));
      break;
    default:
      throwFault(FaultKind::kBadPacket, "there is no data selection %u", kData(selection));
  }
  const auto interrupt = static_cast<Interrupt>(kInterrupt(selection));
  // The other selections, kDataConfirmedOnly among them, raise no interrupt.
  if (interrupt == Interrupt::kOnly || interrupt == Interrupt::kAfterData) {
    raiseInterrupt();
  }
}

void CommandProcessor::finishShaders(const Packet& packet) {
  enum class Command { kStoreGds = 1, kStoreData = 2 };
  constexpr Bits kCommand{29, 3};

  // Earlier work has to finish first, because the value stored below tells its reader that the
  // shaders are done.
  drainPipe();
  switch (static_cast<Command>(kCommand(packet[2]))) {
    case Command::kStoreGds:
      // Dword 3 has two meanings: here it is a packed GDS range, and for kStoreData it is the
      // value to store.
      return copyFromGds(packet.address(1), packet[3]);
    case Command::kStoreData:
      return storeDword(packet.address(1), packet[3]);
  }
  throwFault(FaultKind::kBadPacket, "there is no end-of-shader command %u", kCommand(packet[2]));
}

}  // namespace qev::host::software_gpu
