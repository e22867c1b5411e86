#include "compute_queue_context.h"

#include <array>
#include <atomic>

#include "qev/gpu/buffer.h"
#include "qev/gpu/driver.h"
#include "status.h"

namespace qev::jobs {
namespace {

using gpu::CachePolicy;
using gpu::DataSelect;
using gpu::gpuAddress;

constexpr gpu::EventType kEndOfPipe = gpu::EventType::kCsDone;

// As a cache mask or a release's cache action: write back and invalidate the data caches.
constexpr uint32_t kFlushDataCaches = 0x38;
constexpr uint32_t kNoCaches = 0;

constexpr uint32_t kReportDwords = gpu::DispatchCommandBuffer::kReleaseMemDwords;
constexpr uint32_t kTrailingPairDwords = 14;
// From the start of a GPU-side barrier to the end of its REWIND.
constexpr uint32_t kGpuBarrierDwords = 23;
// The dword of a RELEASE_MEM that selects its interrupt.
constexpr uint32_t kReportSelectionDword = 2;

// User-data registers.
constexpr uint32_t kUserDataSlot = 0;
constexpr uint32_t kCopySourceSlot = 0;
constexpr uint32_t kCopyDestinationSlot = 4;

// Memory types: the first may be cached for reading, the second goes straight to memory.
constexpr uint32_t kMemoryReadOnly = 0x10;
constexpr uint32_t kMemoryUncached = 0x6F;

gpu::Buffer describeDimensions(uint64_t address, uint32_t memoryType) {
  using gpu::Selector;
  constexpr auto kThreeDwords =
      gpu::DataFormat::build(gpu::SurfaceFormat::k32_32_32, gpu::ChannelType::kUint, Selector::kX,
                             Selector::kY, Selector::kZ, Selector::kZero);
  static_assert(kThreeDwords.value == 0x1AC40D);
  gpu::Buffer buffer;
  buffer.initAsDataBuffer(address, kThreeDwords, 1);
  buffer.setResourceMemoryType(memoryType);
  return buffer;
}

}  // namespace

int32_t ComputeQueueContext::init(uint32_t pipe, uint32_t queue, void* ring, uint32_t ringSize,
                                  uint32_t* readPointer, uint64_t* counter,
                                  kernel::EventQueueHandle eventQueue) {
  *this = {};
  RETURN_IF_FAILED(gpu::driverWrapMapComputeQueue(&queueId_, pipe, queue, ring,
                                                  ringSize / sizeof(uint32_t), readPointer));
  commands_.init(ring, ringSize, onRingWrap, readPointer);
  completionCounter_ = counter;
  readPointer_ = readPointer;
  eventQueue_ = eventQueue;
  std::atomic_ref(*counter).store(0);
  writeTrailingPair(kCacheActionAfterWait);
  return kOk;
}

void ComputeQueueContext::unmap() {
  if (isMapped()) {
    gpu::driverUnmapComputeQueue(queueId_);
  }
}

bool ComputeQueueContext::onRingWrap(gpu::CommandBuffer* buffer, uint32_t dwordsNeeded,
                                     void* readPointer) {
  return static_cast<CommandRing*>(buffer)->makeRoom(dwordsNeeded,
                                                     static_cast<uint32_t*>(readPointer));
}

template <typename WriteDispatch>
void ComputeQueueContext::emitProgram(const void* program, void* userData, const char* marker,
                                      WriteDispatch write) {
  commands_.setCsShader(program);
  commands_.setPointerInUserData(kUserDataSlot, gpuAddress(userData));
  const CommandRing::Position beforeMarker = commands_.position();
  if (marker != nullptr) {
    commands_.pushMarker(marker);
  }
  // A marker that is too long for the ring is left out, and must not be popped.
  const bool isMarked = commands_.position() != beforeMarker;
  write();
  if (isMarked) {
    commands_.popMarker();
  }
  ++pendingDispatches_;
}

void ComputeQueueContext::emitDispatch(const void* program, void* userData, uint32_t x, uint32_t y,
                                       uint32_t z, const char* marker) {
  emitProgram(program, userData, marker, [&] { commands_.dispatch(x, y, z); });
  finishSubmit(kCacheActionDefault);
}

void ComputeQueueContext::emitDispatchIndirect(const void* program, void* userData,
                                               uint64_t argumentAddress, const char* marker) {
  emitProgram(program, userData, marker, [&] { commands_.dispatchIndirect(argumentAddress); });
}

void ComputeQueueContext::emitDimensionCopy(const void* copyProgram, uint64_t source,
                                            uint64_t destination) {
  const gpu::Buffer from = describeDimensions(source, kMemoryReadOnly);
  const gpu::Buffer to = describeDimensions(destination, kMemoryUncached);
  commands_.setCsShader(copyProgram);
  commands_.setBufferInUserData(kCopySourceSlot, from.words.data());
  commands_.setBufferInUserData(kCopyDestinationSlot, to.words.data());
  commands_.dispatch(1, 1, 1);
}

void ComputeQueueContext::finishSubmit(uint32_t action) {
  const CommandRing::Position submitted = commands_.position();
  writeTrailingPair(action);
  gpu::driverDingDoorbell(queueId_, commands_.announce(submitted));
}

void ComputeQueueContext::writeTrailingPair(uint32_t action) {
  // Together, so that no wrap comes between them.
  commands_.reserve(kTrailingPairDwords);
  commands_.flushAndInvalidateCaches(kFlushDataCaches, 0);
  commands_.flushAndInvalidateCaches(kNoCaches, action);
}

void ComputeQueueContext::stepBackOverTrailingPair() {
  commands_.moveBackTo(commands_.position() - kTrailingPairDwords);
}

void ComputeQueueContext::rewriteTrailingPair(uint32_t action) {
  stepBackOverTrailingPair();
  writeTrailingPair(action);
}

void ComputeQueueContext::closePendingDispatches() {
  reportedDispatches_ += pendingDispatches_;
  pendingDispatches_ = 0;
  stepBackOverTrailingPair();
}

void ComputeQueueContext::emitEndOfPipe(uint32_t action) {
  closePendingDispatches();
  writeReportAndFinish(action);
}

void ComputeQueueContext::writeReportAndFinish(uint32_t action) {
  commands_.writeReleaseMem(kEndOfPipe, 0, gpuAddress(completionCounter_), DataSelect::kLow32Bits,
                            reportedDispatches_, kFlushDataCaches, CachePolicy::kBypass);
  finishSubmit(action);
}

void ComputeQueueContext::emitGpuBarrier() {
  closePendingDispatches();

  // The queue waits for a bit that it sets itself at the end of the pipe. The bit is that of a
  // REWIND, so until then the GPU reads nothing further, and the report can still be changed.
  commands_.reserve(kGpuBarrierDwords);
  uint32_t* const payload = commands_.cursor + kGpuBarrierDwords;
  commands_.releaseMemSetValidBit(kEndOfPipe, payload, kFlushDataCaches, CachePolicy::kBypass);
  commands_.waitForValidBit(payload);
  commands_.flushAndInvalidateCaches(kNoCaches, kCacheActionDefault);
  commands_.insertRewind(0);
  rewindPayload_ = commands_.position();

  // Reserve before taking the position, because the report may wrap.
  commands_.reserve(kReportDwords);
  reportPosition_ = commands_.position();
  commands_.writeReleaseMemInterrupt3(kEndOfPipe, 0, gpuAddress(completionCounter_),
                                      DataSelect::kLow32Bits, reportedDispatches_, kNoCaches,
                                      CachePolicy::kBypass);
}

void ComputeQueueContext::emitClear(uint64_t address) {
  const uint32_t zero = 0;
  commands_.writeData(address, &zero, 1, /*writeConfirm=*/true);
}

void ComputeQueueContext::replaceGpuBarrier(uint32_t action) {
  commands_.moveBackTo(rewindPayload_ - kGpuBarrierDwords);
  writeReportAndFinish(action);
}

bool ComputeQueueContext::requestBarrierInterrupt() {
  if (hasGpuBarrierOpened()) {
    return false;
  }
  // The GPU sets the valid word and then reads the report; we do the opposite. So if the word is
  // still clear after our store, the GPU will read the new report.
  rewriteReport();
  return !hasGpuBarrierOpened();
}

void ComputeQueueContext::rewriteReport() {
  std::array<uint32_t, kReportDwords> report;
  gpu::DispatchCommandBuffer writer;
  writer.init(report.data(), sizeof(report), nullptr, nullptr);
  writer.writeReleaseMem(kEndOfPipe, 0, gpuAddress(completionCounter_), DataSelect::kLow32Bits,
                         reportedDispatches_, kNoCaches, CachePolicy::kBypass);

  // Only one dword differs. An exchange is also the full fence that the caller relies on.
  std::atomic_ref(*commands_.at(reportPosition_ + kReportSelectionDword))
      .exchange(report[kReportSelectionDword]);
}

bool ComputeQueueContext::hasGpuBarrierOpened() const {
  // Ask the read pointer first: once that has passed, the next lap may have replaced the word.
  return commands_.readPosition(readPointer_) >= rewindPayload_ ||
         std::atomic_ref(*commands_.at(rewindPayload_ - 1)).load() != 0;
}

}  // namespace qev::jobs
