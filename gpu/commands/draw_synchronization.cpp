// DrawCommandBuffer: caches, waits, events, queries, predication and stream-out.

#include <array>

#include "packet_fields.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

using pm4::EndOfPipe;
using pm4::EventIndex;
using pm4::Interrupt;
using pm4::Opcode;

using StreamOutBuffer = RegisterField<8, 2>;

constexpr uint32_t kAllBits = 0xFFFFFFFF;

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

constexpr pm4::Packet<2> event(EventType type) {
  return pm4::packet(Opcode::kEventWrite, pm4::eventControl(type, indexOf(type)));
}

constexpr pm4::Packet<4> eventWithAddress(uint32_t control, uint64_t address) {
  return pm4::packet(Opcode::kEventWrite, control, pm4::alignedLow32(address, 8),
                     pm4::high8(address));
}

pm4::Packet<6> endOfPipe(const EndOfPipe& event, uint64_t address, uint64_t data) {
  const uint32_t alignment = event.dataSel == DataSelect::kLow32Bits ? 4 : 8;
  return pm4::packet(Opcode::kEventWriteEop, event.eventDword(EventIndex::kEndOfPipe),
                     pm4::alignedLow32(address, alignment),
                     pm4::high8(address) | event.selectDword(), pm4::low32(data),
                     pm4::high32(data));
}

enum class EndOfShaderCommand : uint32_t { kStoreGds = 1, kStoreData = 2 };

pm4::Packet<5> endOfShader(EventType type, EndOfShaderCommand command, uint64_t address,
                           uint32_t operand) {
  using Command = RegisterField<29, 3, EndOfShaderCommand>;
  return pm4::packet(type == EventType::kPsDone ? ShaderType::kGraphics : ShaderType::kCompute,
                     Opcode::kEventWriteEos, pm4::eventControl(type, EventIndex::kEndOfShader),
                     pm4::alignedLow32(address, 4), pm4::high8(address) | Command::encode(command),
                     operand);
}

constexpr pm4::Packet<7> acquire(uint32_t base, uint32_t size, uint32_t action, uint32_t cacheMask,
                                 bool engine) {
  using Action = RegisterField<0, 31>;
  using Engine = RegisterFlag<31>;
  return pm4::acquireMem(
      Engine::encode(engine) | Action::encode(action) | pm4::cacheActions(cacheMask), base, size);
}

}  // namespace

void DrawCommandBuffer::prefetchIntoL2(uint64_t address, uint32_t bytes) {
  // Reads through L2, and throws it all at one register that nothing uses.
  constexpr uint32_t kSinkAddress = 0x3022C;
  write(pm4::packet(Opcode::kDmaData, pm4::dma::Source::encode(DmaSource::kMemoryThroughL2),
                    pm4::low32(address), pm4::high32(address), kSinkAddress, 0,
                    pm4::dma::ByteCount::encode(bytes) | pm4::dma::NoWriteConfirm::encode(true) |
                        pm4::dma::DestinationIsRegister::encode(true) |
                        pm4::dma::DestinationStays::encode(true)));
}

void DrawCommandBuffer::acquireMem(uint32_t base, uint32_t size, uint32_t action,
                                   uint32_t cacheMask, uint32_t extraAction, bool engine) {
  write(acquire(base, size, action | extraAction, cacheMask, engine));
}

void DrawCommandBuffer::flushAndInvalidateCaches(uint32_t cacheMask, uint32_t action, bool engine) {
  // The depth cache is flushed by an event rather than by its action bit.
  constexpr uint32_t kDepthCacheAction = 1u << 26;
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
  waitOnAddress(pm4::LowHalf::encode(reg), mask, function, reference);
}

void DrawCommandBuffer::waitOnAddress(uint64_t address, uint32_t mask, WaitCompare function,
                                      uint32_t reference) {
  write(pm4::waitRegMem(function, WaitEngine::kMicroEngine, address, reference, mask));
}

void DrawCommandBuffer::waitOnAddressGreaterOrEqual(uint64_t address, uint32_t mask,
                                                    uint32_t reference) {
  write(pm4::waitRegMem(WaitCompare::kGreaterOrEqual, WaitEngine::kPrefetchParser, address,
                        reference, mask));
}

void DrawCommandBuffer::pfpSyncMe() { write(pm4::packet(Opcode::kPfpSyncMe, 0)); }

void DrawCommandBuffer::waitSemaphore(uint64_t address, bool flag) {
  write(pm4::memSemaphore(pm4::SemaphoreOp::kWait, address, flag, /*useMailbox=*/false));
}

void DrawCommandBuffer::incrementDeCounter() { write(pm4::packet(Opcode::kIncrementDeCounter, 0)); }

void DrawCommandBuffer::writeEvent(EventType eventType) { write(event(eventType)); }

void DrawCommandBuffer::writeEventWithAddress(QuerySample kind, uint64_t address) {
  static constexpr std::array kEvents = {
      pm4::eventControl(EventType::kZPassDone, EventIndex::kZPassDone),
      pm4::eventControl(EventType::kSamplePipelineStats, EventIndex::kPipelineStats),
      pm4::eventControl(EventType::kSampleStreamOutStats0, EventIndex::kStreamOutStats),
      pm4::eventControl(EventType::kSampleStreamOutStats1, EventIndex::kStreamOutStats),
      pm4::eventControl(EventType::kSampleStreamOutStats2, EventIndex::kStreamOutStats),
      pm4::eventControl(EventType::kSampleStreamOutStats3, EventIndex::kStreamOutStats)};
  write(eventWithAddress(kEvents[pm4::toDword(kind)], address));
}

void DrawCommandBuffer::writeEventEop(EventType eventType, uint32_t dstFlags, uint64_t address,
                                      DataSelect dataSel, uint64_t data, uint32_t cacheAction,
                                      CachePolicy cachePolicy) {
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
  write(endOfPipe(
      {.eventType = eventType, .cacheAction = cacheAction, .interrupt = Interrupt::kOnly}, 0, 0));
}

void DrawCommandBuffer::writeEventEosGds(EventType eventType, uint64_t address, uint16_t gdsOffset,
                                         uint16_t gdsDwords) {
  write(endOfShader(eventType, EndOfShaderCommand::kStoreGds, address,
                    pm4::halves(gdsOffset, gdsDwords)));
}

void DrawCommandBuffer::writeEventEosData(EventType eventType, uint64_t address, uint32_t data) {
  write(endOfShader(eventType, EndOfShaderCommand::kStoreData, address, data));
}

void DrawCommandBuffer::writeOcclusionQuery(OcclusionQueryOp op, uint64_t address) {
  // Each depth block dumps a 64-bit count at the beginning and another at the end.
  using DumpStride = RegisterField<9, 2>;
  using DepthBlockMask = RegisterField<11, 16>;
  constexpr uint32_t kStride128Bits = 2;
  const uint32_t depthBlocks = getGpuMode() == GpuMode::kEnhanced ? 0xFFFF : 0xFF;
  const auto select =
      pm4::packet(Opcode::kEventWrite,
                  pm4::eventControl(EventType::kPixelPipeStatControl, EventIndex::kZPassDone),
                  DumpStride::encode(kStride128Bits) | DepthBlockMask::encode(depthBlocks), 0);
  const auto dump =
      eventWithAddress(pm4::eventControl(EventType::kPixelPipeStatDump, EventIndex::kZPassDone),
                       op == OcclusionQueryOp::kEnd ? address + sizeof(uint64_t) : address);
  if (op != OcclusionQueryOp::kClearAndBegin) {
    write(select, dump);
    return;
  }

  static constexpr std::array<uint32_t, 64> kNoResults{};
  const uint32_t control =
      pm4::uncachedWriteControl(/*writeConfirm=*/true, pm4::WriteEngine::kPrefetchParser);
  write(pm4::beginWriteData(control, address, kNoResults.size()), kNoResults, select, dump);
}

void DrawCommandBuffer::setPredication(uint64_t address, bool hint, bool predicateBoolean) {
  using PredicateBoolean = RegisterFlag<8>;
  using Hint = RegisterFlag<12>;
  using Operation = RegisterField<16, 3>;
  constexpr uint32_t kOnZPass = 1;
  const auto packet = pm4::packet(Opcode::kSetPredication, pm4::alignedLow32(address, 16),
                                  pm4::high8(address) | PredicateBoolean::encode(predicateBoolean) |
                                      Hint::encode(hint) | Operation::encode(kOnZPass));
  if (reserve(packet.size())) {
    flags |= kFlagPredication;
    emit(packet);
  }
}

void DrawCommandBuffer::disablePredication() {
  constexpr auto packet = pm4::packet(Opcode::kSetPredication, 0, 0);
  if (reserve(packet.size())) {
    flags &= ~kFlagPredication;
    emit(packet);
  }
}

void DrawCommandBuffer::flushStreamOut() {
  constexpr uint32_t kAllTargets = 0x7FC0;
  constexpr uint32_t kTextureCaches = 0x38;
  constexpr uint32_t kOffsetUpdateDone = 1;  // The flush event sets this bit.
  write(event(EventType::kVgtFlush),
        acquire(/*base=*/0, /*size=*/kAllBits, kAllTargets, kTextureCaches, /*engine=*/true),
        pm4::setUconfigRegs(reg::CP_STRMOUT_CNTL, 0), event(EventType::kStreamOutFlush),
        pm4::waitRegMem(WaitCompare::kNotEqual, WaitEngine::kMicroEngine, reg::CP_STRMOUT_CNTL, 0,
                        kOffsetUpdateDone));
}

void DrawCommandBuffer::updateStreamOutBuffer(uint32_t buffer, uint32_t sourceSelect,
                                              bool updateMemory, uint64_t dst, uint64_t src) {
  using UpdateMemory = RegisterFlag<0>;
  using Source = RegisterField<3, 5>;
  write(pm4::packet(Opcode::kStrmoutBufferUpdate,
                    UpdateMemory::encode(updateMemory) | Source::encode(sourceSelect) |
                        StreamOutBuffer::encode(buffer),
                    pm4::low32(dst), pm4::high16(dst), pm4::low32(src), pm4::high16(src)));
}

void DrawCommandBuffer::setStreamOutBufferOffset(uint32_t buffer, uint32_t offset) {
  constexpr uint32_t kOffsetInPacket = 0;
  updateStreamOutBuffer(buffer, kOffsetInPacket, /*updateMemory=*/false, /*dst=*/0, offset);
}

void DrawCommandBuffer::setStreamOutDrawOpaque(uint64_t filledSizeAddress, uint32_t vertexStride,
                                               uint32_t offset) {
  constexpr uint32_t kMemoryToRegister = 1;
  write(pm4::setContextRegs(reg::VGT_STRMOUT_DRAW_OPAQUE_VERTEX_STRIDE, vertexStride),
        pm4::setContextRegs(reg::VGT_STRMOUT_DRAW_OPAQUE_OFFSET, offset),
        pm4::packet(Opcode::kCopyData, kMemoryToRegister, pm4::low32(filledSizeAddress),
                    pm4::high32(filledSizeAddress), reg::VGT_STRMOUT_DRAW_OPAQUE_BUFFER_FILLED_SIZE,
                    0));
}

void DrawCommandBuffer::setStreamOutConfig(uint8_t config) {
  writeContextRegs(reg::VGT_STRMOUT_CONFIG, config);
}

void DrawCommandBuffer::setStreamOutBufferConfig(const uint32_t* config) {
  writeContextRegs(reg::VGT_STRMOUT_BUFFER_CONFIG, *config);
}

void DrawCommandBuffer::setStreamOutBufferSize(uint32_t buffer, uint32_t sizeInDwords,
                                               uint32_t stride) {
  constexpr uint32_t kRegistersPerBuffer = 4;
  writeContextRegs(reg::VGT_STRMOUT_BUFFER_SIZE_0 + kRegistersPerBuffer * buffer, sizeInDwords,
                   stride);
}

}  // namespace qev::gpu
