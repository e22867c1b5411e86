// A GPU sequence's compute queue, and the packets that the sequence writes to its ring.
//
// Except right after a GPU-side barrier, the ring ends with two cache packets, the trailing pair,
// that the doorbell does not cover yet. The next dispatch goes behind them; whatever needs another
// ending writes over them.
//
// Only the thread that advances the sequence may call this. Ringing the doorbell for a report can
// hand the sequence on, so it is the last thing that an operation does.

#pragma once

#include <cstdint>

#include "command_ring.h"
#include "job_node.h"
#include "qev/platform/kernel.h"

namespace qev::jobs {

// The action words of the trailing pair. Both invalidate the scalar cache. After a wait the game
// may load other programs, so that one invalidates the instruction cache as well.
inline constexpr uint32_t kCacheActionDefault = 0x08000000;
inline constexpr uint32_t kCacheActionAfterWait = 0x28000000;

constexpr uint32_t cacheActionAfter(NodeKind kind) {
  return kind == NodeKind::kWait ? kCacheActionAfterWait : kCacheActionDefault;
}

class ComputeQueueContext {
 public:
  // Maps the queue; returns the driver's result. `ringSize` is in bytes.
  int32_t init(uint32_t pipe, uint32_t queue, void* ring, uint32_t ringSize, uint32_t* readPointer,
               uint64_t* counter, kernel::EventQueueHandle eventQueue);
  // Does nothing if it is not mapped.
  void unmap();

  // False in a CPU sequence.
  bool isMapped() const { return eventQueue_ != 0; }
  // Written since the last report. The CPU cannot learn that they have finished until there is one.
  uint32_t pendingDispatches() const { return pendingDispatches_; }

  // Writes a dispatch and rings the doorbell. `marker` may be null.
  void emitDispatch(const void* program, void* userData, uint32_t x, uint32_t y, uint32_t z,
                    const char* marker);
  // These two need a finishSubmit(). The copy of three dwords does not count as a dispatch.
  void emitDispatchIndirect(const void* program, void* userData, uint64_t argumentAddress,
                            const char* marker);
  void emitDimensionCopy(const void* copyProgram, uint64_t source, uint64_t destination);
  // Writes the trailing pair, and rings the doorbell for everything before it.
  void finishSubmit(uint32_t action);
  void rewriteTrailingPair(uint32_t action);

  // A report: once all dispatches so far have finished, the GPU stores their running count in the
  // completion counter and interrupts.
  void emitEndOfPipe(uint32_t action);

  // Makes the GPU finish all dispatches so far before it reads on. Their report raises no
  // interrupt, and the block reaches the GPU only with the next doorbell.
  void emitGpuBarrier();
  // Has the GPU zero one dword.
  void emitClear(uint64_t address);
  // Turns the last GPU-side barrier, with no dispatch behind it, into an ordinary report.
  void replaceGpuBarrier(uint32_t action);
  // Has the report of the last GPU-side barrier interrupt after all. False if that may be too late,
  // because the barrier has opened.
  bool requestBarrierInterrupt();

 private:
  static bool onRingWrap(gpu::CommandBuffer* buffer, uint32_t dwordsNeeded, void* readPointer);

  template <typename WriteDispatch>
  void emitProgram(const void* program, void* userData, const char* marker, WriteDispatch write);
  void writeTrailingPair(uint32_t action);
  void stepBackOverTrailingPair();
  void closePendingDispatches();
  void writeReportAndFinish(uint32_t action);
  void rewriteReport();
  bool hasGpuBarrierOpened() const;

  uint32_t queueId_ = 0;
  uint32_t pendingDispatches_ = 0;
  uint32_t reportedDispatches_ = 0;  // a running count, which wraps
  uint64_t* completionCounter_ = nullptr;
  uint32_t* readPointer_ = nullptr;
  // Of the last GPU-side barrier: its report, and the end of its REWIND packet.
  CommandRing::Position reportPosition_ = 0;
  CommandRing::Position rewindPayload_ = 0;
  CommandRing commands_{};
  kernel::EventQueueHandle eventQueue_ = 0;
};

}  // namespace qev::jobs
