// DrawCommandBuffer: caches, waits, events, queries, predication and stream-out.

#include <array>

#include "packet_fields.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

using packets::EndOfPipe;
using packets::EventIndex;
using packets::Interrupt;
using packets::Opcode;

using StreamOutBuffer = RegisterField<8, 2>;

constexpr uint32_t kAllBits = 0xFFFFFFFF;

// Types that fall to the default get kOther, among them the query sampling and pixel pipe events,
// so writers of those hand their index to eventControl themselves.
constexpr EventIndex indexOf(EventType type) {
  switch (type) {
    case EventType::kCacheFlush:
    case EventType::kFlushHsOutput:
    case EventType::kFlushLsOutput:
    case EventType::kCacheFlushAndInvalidate:
    case EventType::kFlushEsOutput:
    case EventType::kFlushGsOutput:
    case EventType::kStreamOutFlush:
    case EventType::kVgtFlush:
    case EventType::kDbCacheFlushAndInvalidate:
    case EventType::kFlushAndInvalidateDbMeta:
    case EventType::kFlushAndInvalidateCbMeta:
    case EventType::kFlushAndInvalidateCbPixelData:
      return EventIndex::kCacheFlush;
    case EventType::kCsPartialFlush:
    case EventType::kVsPartialFlush:
    case EventType::kPsPartialFlush:
      return EventIndex::kPartialFlush;
    default:
      return EventIndex::kOther;
  }
}

constexpr packets::Packet<2> event(EventType type) {
  return packets::packet(Opcode::kEventWrite, packets::eventControl(type, indexOf(type)));
}

constexpr packets::Packet<4> eventWithAddress(uint32_t control, uint64_t address) {
  return packets::packet(Opcode::kEventWrite, control, packets::alignedLow32(address, 8),
                         packets::high8(address));
}

// The packet always has six dwords: 32-bit data still takes up both data dwords, but lets its
// address be 4-byte aligned. The high address bits share a dword with selectDword, whose fields
// start at bit 16.
packets::Packet<6> endOfPipe(const EndOfPipe& event, uint64_t address, uint64_t data) {
  const uint32_t alignment = event.dataSel == DataSelect::kLow32Bits ? 4 : 8;
  return packets::packet(Opcode::kEventWriteEop, event.eventDword(EventIndex::kEndOfPipe),
                         packets::alignedLow32(address, alignment),
                         packets::high8(address) | event.selectDword(), packets::low32(data),
                         packets::high32(data));
}

// Decides how the operand, the packet's last dword, is read: as a packed GDS offset and length, or
// as the value to store.
enum class EndOfShaderCommand : uint32_t { kStoreGds = 1, kStoreData = 2 };

packets::Packet<5> endOfShader(EventType type, EndOfShaderCommand command, uint64_t address,
                               uint32_t operand) {
  using Command = RegisterField<29, 3, EndOfShaderCommand>;
  return packets::packet(type == EventType::kPsDone ? ShaderType::kGraphics : ShaderType::kCompute,
                         Opcode::kEventWriteEos,
                         packets::eventControl(type, EventIndex::kEndOfShader),
                         packets::alignedLow32(address, 4),
                         packets::high8(address) | Command::encode(command), operand);
}

// Merges three sources into one control dword: the engine flag in bit 31, the action below it, and
// the bits that cacheActions derives from the mask. With flushStreamOut's action 0x7FC0 and mask
// 0x38, the mask yields 0xC40000 and the dword is 0x80C47FC0.
constexpr packets::Packet<7> acquire(uint32_t base, uint32_t size, uint32_t action,
                                     uint32_t cacheMask, bool engine) {
  using Action = RegisterField<0, 31>;
  using Engine = RegisterFlag<31>;
  return packets::acquireMem(
      Engine::encode(engine) | Action::encode(action) | packets::cacheActions(cacheMask), base,
      size);
}

}  // namespace

void DrawCommandBuffer::prefetchIntoL2(uint64_t address, uint32_t bytes) {
  // Reads through L2, and throws it all at one register that nothing uses.
  constexpr uint32_t kSinkAddress = 0x3022C;
  // The byte count has 21 bits and nothing here splits a larger range, so one call covers at most
  // 0x1FFFFF bytes. CpSync stays clear, so later packets may start before the data has reached L2.
  write(packets::packet(Opcode::kDmaData, packets::dma::Source::encode(DmaSource::kMemoryThroughL2),
                        packets::low32(address), packets::high32(address), kSinkAddress, 0,
                        packets::dma::ByteCount::encode(bytes) |
                            packets::dma::NoWriteConfirm::encode(true) |
                            packets::dma::DestinationIsRegister::encode(true) |
                            packets::dma::DestinationStays::encode(true)));
}

void DrawCommandBuffer::acquireMem(uint32_t base, uint32_t size, uint32_t action,
                                   uint32_t cacheMask, uint32_t extraAction, bool engine) {
  write(acquire(base, size, action | extraAction, cacheMask, engine));
}

void DrawCommandBuffer::flushAndInvalidateCaches(uint32_t cacheMask, uint32_t action, bool engine) {
  // The depth cache is flushed by an event rather than by its action bit.
  constexpr uint32_t kDepthCacheAction = 1u << 26;
  // The depth bit is stripped in either case. An action of 0x04000040 becomes the event followed
  // by an acquire with 0x40; the event goes first because an acquire ahead of it could not cover
  // the flush it starts.
  const auto flush =
      acquire(/*base=*/0, /*size=*/1, action & ~kDepthCacheAction, cacheMask, engine);
  if ((action & kDepthCacheAction) != 0) {
    write(event(EventType::kDbCacheFlushAndInvalidate), flush);
  } else {
    write(flush);
  }
}

void DrawCommandBuffer::waitOnRegister(uint32_t reg, uint32_t mask, WaitCompare function,
                                       uint32_t reference) {
  waitOnAddress(packets::LowHalf::encode(reg), mask, function, reference);
}

void DrawCommandBuffer::waitOnAddress(uint64_t address, uint32_t mask, WaitCompare function,
                                      uint32_t reference) {
  // The micro engine does the waiting, so the prefetch parser may run ahead and fetch for later
  // packets before the condition holds.
  write(packets::waitRegMem(function, WaitEngine::kMicroEngine, address, reference, mask));
}

// Here the prefetch parser itself waits, which suits data that the parser is going to read for
// later packets.
void DrawCommandBuffer::waitOnAddressGreaterOrEqual(uint64_t address, uint32_t mask,
                                                    uint32_t reference) {
  write(packets::waitRegMem(WaitCompare::kGreaterOrEqual, WaitEngine::kPrefetchParser, address,
                            reference, mask));
}

// Stalls the prefetch parser until the micro engine has caught up. Needed between a write by the
// micro engine and a parser read of the same memory.
void DrawCommandBuffer::pfpSyncMe() { write(packets::packet(Opcode::kPfpSyncMe, 0)); }

void DrawCommandBuffer::waitSemaphore(uint64_t address, bool flag) {
  write(packets::memSemaphore(packets::SemaphoreOp::kWait, address, flag, /*useMailbox=*/false));
}

void DrawCommandBuffer::incrementDeCounter() {
  write(packets::packet(Opcode::kIncrementDeCounter, 0));
}

void DrawCommandBuffer::writeEvent(EventType eventType) { write(event(eventType)); }

void DrawCommandBuffer::writeEventWithAddress(QuerySample kind, uint64_t address) {
  // Indexed by the numeric value of QuerySample, so the order must follow the enum. The indices
  // are spelled out because indexOf would give kOther for these types.
  static constexpr std::array kEvents = {
      packets::eventControl(EventType::kZPassDone, EventIndex::kZPassDone),
      packets::eventControl(EventType::kSamplePipelineStats, EventIndex::kPipelineStats),
      packets::eventControl(EventType::kSampleStreamOutStats0, EventIndex::kStreamOutStats),
      packets::eventControl(EventType::kSampleStreamOutStats1, EventIndex::kStreamOutStats),
      packets::eventControl(EventType::kSampleStreamOutStats2, EventIndex::kStreamOutStats),
      packets::eventControl(EventType::kSampleStreamOutStats3, EventIndex::kStreamOutStats)};
  write(eventWithAddress(kEvents[packets::toDword(kind)], address));
}

void DrawCommandBuffer::writeEventEop(EventType eventType, uint32_t dstFlags, uint64_t address,
                                      DataSelect dataSel, uint64_t data, uint32_t cacheAction,
                                      CachePolicy cachePolicy) {
  // The braces fill EndOfPipe by position, so this list depends on the order of the struct's
  // members.
  write(endOfPipe({eventType, dstFlags, dataSel, cacheAction, cachePolicy, Interrupt::kNone},
                  address, data));
}

void DrawCommandBuffer::writeEventEopWithInterrupt(EventType eventType, uint32_t dstFlags,
                                                   uint64_t address, DataSelect dataSel,
                                                   uint64_t data, uint32_t cacheAction,
                                                   CachePolicy cachePolicy) {
  write(endOfPipe({eventType, dstFlags, dataSel, cacheAction, cachePolicy, Interrupt::kAfterData},
                  address, data));
}

void DrawCommandBuffer::writeEventEopInterruptOnly(EventType eventType, uint32_t cacheAction) {
  // With dataSel left at kNothing no value is stored, so the zero address is only a filler; it
  // also meets the 8-byte alignment that endOfPipe picks here.
  write(endOfPipe(
      {.eventType = eventType, .cacheAction = cacheAction, .interrupt = Interrupt::kOnly}, 0, 0));
}

void DrawCommandBuffer::writeEventEosGds(EventType eventType, uint64_t address, uint16_t gdsOffset,
                                         uint16_t gdsDwords) {
  write(endOfShader(eventType, EndOfShaderCommand::kStoreGds, address,
                    packets::halves(gdsOffset, gdsDwords)));
}

void DrawCommandBuffer::writeEventEosData(EventType eventType, uint64_t address, uint32_t data) {
  write(endOfShader(eventType, EndOfShaderCommand::kStoreData, address, data));
}

// Results sit in 16-byte slots, one per depth block: block n puts its begin count at address + 16n
// and its end count at address + 16n + 8. The select packet sets this stride and the block mask,
// so it must come before the dump it governs.
void DrawCommandBuffer::writeOcclusionQuery(OcclusionQueryOp op, uint64_t address) {
  // Each depth block dumps a 64-bit count at the beginning and another at the end.
  using DumpStride = RegisterField<9, 2>;
  using DepthBlockMask = RegisterField<11, 16>;
  constexpr uint32_t kStride128Bits = 2;
  // Sixteen depth blocks in enhanced mode, eight otherwise. With the stride this makes the select
  // dword 0x7FFFC00 or 0x7FC00. The mode is read while recording.
  const uint32_t depthBlocks = getGpuMode() == GpuMode::kEnhanced ? 0xFFFF : 0xFF;
  const auto select = packets::packet(
      Opcode::kEventWrite,
      packets::eventControl(EventType::kPixelPipeStatControl, EventIndex::kZPassDone),
      DumpStride::encode(kStride128Bits) | DepthBlockMask::encode(depthBlocks), 0);
  const auto dump =
      eventWithAddress(packets::eventControl(EventType::kPixelPipeStatDump, EventIndex::kZPassDone),
                       op == OcclusionQueryOp::kEnd ? address + sizeof(uint64_t) : address);
  if (op != OcclusionQueryOp::kClearAndBegin) {
    write(select, dump);
    return;
  }

  // 64 dwords are 256 bytes, or 16 slots of 16 bytes, enough for enhanced mode. The clear has this
  // size in either mode, so the memory at address must always have room for 16 slots.
  static constexpr std::array<uint32_t, 64> kNoResults{};
  const uint32_t control =
      packets::uncachedWriteControl(/*writeConfirm=*/true, packets::WriteEngine::kPrefetchParser);
  // The zeros are written by the prefetch parser, with confirmation, ahead of the dump; if they
  // arrived later they would wipe out the begin counts.
  write(packets::beginWriteData(control, address, kNoResults.size()), kNoResults, select, dump);
}

void DrawCommandBuffer::setPredication(uint64_t address, bool hint, bool predicateBoolean) {
  using PredicateBoolean = RegisterFlag<8>;
  using Hint = RegisterFlag<12>;
  using Operation = RegisterField<16, 3>;
  constexpr uint32_t kOnZPass = 1;
  // The address must be 16-byte aligned. Its high bits share a dword with the options, which come
  // to 0x10100 when predicateBoolean is set and hint is not.
  const auto packet =
      packets::packet(Opcode::kSetPredication, packets::alignedLow32(address, 16),
                      packets::high8(address) | PredicateBoolean::encode(predicateBoolean) |
                          Hint::encode(hint) | Operation::encode(kOnZPass));
  // The flag changes only if the packet got its room, so flags and the recorded commands stay in
  // agreement. disablePredication keeps the same rule.
  if (reserve(packet.size())) {
    flags |= kFlagPredication;
    emit(packet);
  }
}

void DrawCommandBuffer::disablePredication() {
  constexpr auto packet = packets::packet(Opcode::kSetPredication, 0, 0);
  if (reserve(packet.size())) {
    flags &= ~kFlagPredication;
    emit(packet);
  }
}

void DrawCommandBuffer::flushStreamOut() {
  constexpr uint32_t kAllTargets = 0x7FC0;
  constexpr uint32_t kTextureCaches = 0x38;
  constexpr uint32_t kOffsetUpdateDone = 1;  // The flush event sets this bit.
  // The done bit has to be cleared before the flush event is issued, otherwise the wait would pass
  // on the bit left by an earlier flush. The wait then polls until bit 0 of CP_STRMOUT_CNTL is
  // nonzero.
  write(event(EventType::kVgtFlush),
        acquire(/*base=*/0, /*size=*/kAllBits, kAllTargets, kTextureCaches, /*engine=*/true),
        packets::setUconfigRegs(reg::CP_STRMOUT_CNTL, 0), event(EventType::kStreamOutFlush),
        packets::waitRegMem(WaitCompare::kNotEqual, WaitEngine::kMicroEngine, reg::CP_STRMOUT_CNTL,
                            0, kOffsetUpdateDone));
}

void DrawCommandBuffer::updateStreamOutBuffer(uint32_t buffer, uint32_t sourceSelect,
                                              bool updateMemory, uint64_t dst, uint64_t src) {
  using UpdateMemory = RegisterFlag<0>;
  using Source = RegisterField<3, 5>;
  write(packets::packet(Opcode::kStrmoutBufferUpdate,
                        UpdateMemory::encode(updateMemory) | Source::encode(sourceSelect) |
                            StreamOutBuffer::encode(buffer),
                        packets::low32(dst), packets::high16(dst), packets::low32(src),
                        packets::high16(src)));
}

void DrawCommandBuffer::setStreamOutBufferOffset(uint32_t buffer, uint32_t offset) {
  constexpr uint32_t kOffsetInPacket = 0;
  // The source argument carries the offset itself, not an address, and without a memory update the
  // zero destination goes unused.
  updateStreamOutBuffer(buffer, kOffsetInPacket, /*updateMemory=*/false, /*dst=*/0, offset);
}

// Stride and offset are fixed while recording, but the filled size is copied from memory when the
// command processor reaches the packet. The size must have been stored there by then.
void DrawCommandBuffer::setStreamOutDrawOpaque(uint64_t filledSizeAddress, uint32_t vertexStride,
                                               uint32_t offset) {
  constexpr uint32_t kMemoryToRegister = 1;
  write(packets::setContextRegs(reg::VGT_STRMOUT_DRAW_OPAQUE_VERTEX_STRIDE, vertexStride),
        packets::setContextRegs(reg::VGT_STRMOUT_DRAW_OPAQUE_OFFSET, offset),
        packets::packet(Opcode::kCopyData, kMemoryToRegister, packets::low32(filledSizeAddress),
                        packets::high32(filledSizeAddress),
                        reg::VGT_STRMOUT_DRAW_OPAQUE_BUFFER_FILLED_SIZE, 0));
}

void DrawCommandBuffer::setStreamOutConfig(uint8_t config) {
  writeContextRegs(reg::VGT_STRMOUT_CONFIG, config);
}

void DrawCommandBuffer::setStreamOutBufferConfig(const uint32_t* config) {
  // Reads exactly one dword, so the pointer must not be null.
  writeContextRegs(reg::VGT_STRMOUT_BUFFER_CONFIG, *config);
}

void DrawCommandBuffer::setStreamOutBufferSize(uint32_t buffer, uint32_t sizeInDwords,
                                               uint32_t stride) {
  constexpr uint32_t kRegistersPerBuffer = 4;
  // Size and stride are neighbouring registers, and the buffers lie four registers apart: buffer 2
  // writes VGT_STRMOUT_BUFFER_SIZE_0 + 8 and + 9.
  writeContextRegs(reg::VGT_STRMOUT_BUFFER_SIZE_0 + kRegistersPerBuffer * buffer, sizeInDwords,
                   stride);
}

}  // namespace qev::gpu
