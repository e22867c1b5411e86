// The encodings that the writers of more than one role need.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/packets.h"

namespace qev::gpu::packets {

// In units of 16 clocks.
inline constexpr uint16_t kPollInterval = 10;

// WRITE_DATA's control dword.

enum class WriteDestination : uint32_t { kL2 = 2, kMemory = 5 };
enum class WriteEngine : uint32_t { kMicroEngine = 0, kPrefetchParser = 1, kConstantEngine = 2 };

constexpr uint32_t writeDataControl(WriteDestination destination, CachePolicy cachePolicy,
                                    bool writeConfirm,
                                    WriteEngine engine = WriteEngine::kMicroEngine) {
  using Destination = RegisterField<8, 4, WriteDestination>;
  using Confirm = RegisterFlag<20>;
  using Policy = RegisterField<25, 2, CachePolicy>;
  using Engine = RegisterField<30, 2, WriteEngine>;
  return Destination::encode(destination) | Confirm::encode(writeConfirm) |
         Policy::encode(cachePolicy) | Engine::encode(engine);
}

constexpr uint32_t uncachedWriteControl(bool writeConfirm,
                                        WriteEngine engine = WriteEngine::kMicroEngine) {
  return writeDataControl(WriteDestination::kMemory, CachePolicy::kBypass, writeConfirm, engine);
}

// To be followed by `dwords` of data.
constexpr Packet<4> beginWriteData(uint32_t control, uint64_t dst, size_t dwords) {
  // The count covers the control dword and the two address dwords as well: the 64 zeros of an
  // occlusion query give 67. Exactly as many values as announced must follow, or the command
  // processor takes packets for data or data for packets.
  return {header(Opcode::kWriteData, static_cast<uint32_t>(3 + dwords)), control,
          alignedLow32(dst, 4), high32(dst)};
}

// DMA_DATA's control and command dwords.
namespace dma {
using SourcePolicy = RegisterField<13, 2, CachePolicy>;
using DestinationIsGds = RegisterField<20, 1, DmaDestination>;
using DestinationPolicy = RegisterField<25, 2, CachePolicy>;
using Source = RegisterField<29, 2, DmaSource>;
using CpSync = RegisterFlag<31>;

using ByteCount = RegisterField<0, 21>;
using NoWriteConfirm = RegisterFlag<21>;
using SourceIsRegister = RegisterFlag<26>;
using DestinationIsRegister = RegisterFlag<27>;
using SourceStays = RegisterFlag<28>;
using DestinationStays = RegisterFlag<29>;
}  // namespace dma

// The bits of an ACQUIRE_MEM's action that a cache mask stands for.
constexpr uint32_t cacheActions(uint32_t cacheMask) {
  constexpr uint32_t kInvalidations = 0x30;
  constexpr uint32_t kWriteBackAndVolatile = 0x0B;
  // Mask bits 4 and 5 move to 22 and 23, and bits 0, 1 and 3 to 15, 16 and 18; others are dropped.
  // A mask of 0x38 gives 0xC00000 | 0x40000 = 0xC40000.
  return (cacheMask & kInvalidations) << 18 | (cacheMask & kWriteBackAndVolatile) << 15;
}

constexpr Packet<7> acquireMem(uint32_t action, uint32_t base, uint32_t size) {
  // The packet wants the size before the base, the reverse of the parameters. The zeros after them
  // are their high parts, so only 32-bit values can be expressed.
  return packet(Opcode::kAcquireMem, action, size, 0, base, 0, kPollInterval);
}

constexpr Packet<7> waitRegMem(WaitCompare function, WaitEngine engine, uint64_t address,
                               uint32_t reference, uint32_t mask,
                               uint16_t pollInterval = kPollInterval) {
  using Function = RegisterField<0, 3, WaitCompare>;
  using InMemory = RegisterFlag<4>;
  using Engine = RegisterField<8, 1, WaitEngine>;
  constexpr uint64_t kLastRegister = 0xFFFF;
  // Register indices and memory addresses arrive in the same parameter. 0xFFFF still counts as a
  // register, while 0x10000 is the lowest value taken for memory.
  const bool inMemory = address > kLastRegister;
  // A register index may be odd, so only memory addresses go through the 4-byte alignment.
  return packet(Opcode::kWaitRegMem,
                Function::encode(function) | InMemory::encode(inMemory) | Engine::encode(engine),
                inMemory ? alignedLow32(address, 4) : low32(address), high16(address), reference,
                mask, pollInterval);
}

enum class SemaphoreOp : uint32_t { kSignal = 6, kWait = 7 };

constexpr Packet<3> memSemaphore(SemaphoreOp op, uint64_t address, bool signalType,
                                 bool useMailbox) {
  using UseMailbox = RegisterFlag<16>;
  using SignalType = RegisterFlag<20>;
  using Op = RegisterField<29, 3, SemaphoreOp>;
  // The second dword holds the high address bits in its lower half, so the option fields have to
  // start at bit 16 or above.
  return packet(Opcode::kMemSemaphore, low32(address),
                high16(address) | UseMailbox::encode(useMailbox) | SignalType::encode(signalType) |
                    Op::encode(op));
}

// How the command processor treats an event.
enum class EventIndex : uint32_t {
  kOther = 0,
  kZPassDone = 1,
  kPipelineStats = 2,
  kStreamOutStats = 3,
  kPartialFlush = 4,
  kEndOfPipe = 5,
  kEndOfShader = 6,
  kCacheFlush = 7,
};

// The index is not derived from the type here. Callers choose a matching pair, through indexOf or
// by hand.
constexpr uint32_t eventControl(EventType type, EventIndex index) {
  using Type = RegisterField<0, 6, EventType>;
  using Index = RegisterField<8, 4, EventIndex>;
  return Type::encode(type) | Index::encode(index);
}

enum class Interrupt : uint32_t { kNone = 0, kOnly = 1, kAfterData = 2, kDataConfirmedOnly = 3 };

// What EVENT_WRITE_EOP and RELEASE_MEM say alike, in two of their dwords.
struct EndOfPipe {
  EventType eventType;
  // The defaults from here on describe an event that stores nothing and raises no interrupt. Some
  // callers initialise by position, so reordering members would change what they encode.
  uint32_t dstFlags = 0;
  DataSelect dataSel = DataSelect::kNothing;
  uint32_t cacheAction = 0;
  CachePolicy cachePolicy = CachePolicy::kLru;
  Interrupt interrupt = Interrupt::kNone;

  // dstFlags feeds both dwords: its bit 4 becomes the volatile flag in bit 27 here, while
  // selectDword uses the lowest bit for its bit 16. A value of 0x11 asks for both.
  constexpr uint32_t eventDword(EventIndex index) const {
    using CacheAction = RegisterField<12, 6>;
    using Policy = RegisterField<25, 2, CachePolicy>;
    using Volatile = RegisterFlag<27>;
    constexpr uint32_t kDstVolatile = 0x10;
    return eventControl(eventType, index) | CacheAction::encode(cacheAction) |
           Policy::encode(cachePolicy) | Volatile::encode((dstFlags & kDstVolatile) != 0);
  }

  // Leaves the low 16 bits clear, because endOfPipe ORs the high address bits into the same dword.
  // A new field must stay above them.
  constexpr uint32_t selectDword() const {
    using ThroughL2 = RegisterField<16, 1>;
    using InterruptSelect = RegisterField<24, 3, Interrupt>;
    using Data = RegisterField<29, 3, DataSelect>;
    return ThroughL2::encode(dstFlags) | InterruptSelect::encode(interrupt) | Data::encode(dataSel);
  }
};

// SPI_TMPRING_SIZE and COMPUTE_TMPRING_SIZE.
constexpr uint32_t scratchRingSize(uint32_t waves, uint32_t waveSize) {
  using Waves = RegisterField<0, 12>;
  using WaveSize = RegisterField<12, 13>;
  // Waves get 12 bits and their size 13, so the largest values are 4095 and 8191.
  return Waves::encode(waves) | WaveSize::encode(waveSize);
}

// The three registers from 0xC41D on, and the bits of the last that both roles set.
inline constexpr uint32_t kRegisters41D = 0xC41D;

constexpr uint32_t register41F(uint32_t wide, uint32_t narrow) {
  using Wide = RegisterField<2, 14>;
  using Narrow = RegisterField<20, 4>;
  using Enable = RegisterFlag<31>;
  // The top bit is set whatever the arguments are. A wide and a narrow of 1 give 0x80100004.
  return Enable::encode(true) | Wide::encode(wide) | Narrow::encode(narrow);
}

}  // namespace qev::gpu::packets
