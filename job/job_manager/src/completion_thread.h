#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "memory_layout.h"
#include "qev/platform/kernel.h"
#include "sequence_impl.h"
#include "thread.h"

namespace qev::jobs {

// Waits for the GPU's end-of-pipe interrupts, and tells the GPU sequences how many of their
// dispatches have finished.
class CompletionThread {
 public:
  // `counters` has an entry for each of the `count` sequences. A failure, with the kernel's or the
  // driver's code, leaves nothing to stop.
  int32_t init(SequenceArray gpuSequences, uint32_t count, uint64_t queueMask, uint64_t* counters,
               uint32_t priority, uint32_t affinity);
  // Does nothing unless it runs.
  void stop();

  kernel::EventQueueHandle eventQueue() const { return eventQueue_; }

 private:
  enum class State : uint32_t { kStopped = 0, kRunning = 1, kStopping = 2 };

  int32_t listenToPipes(uint64_t queueMask);
  static void* entry(void* self);
  void run();
  void reportFinishedDispatches();

  std::atomic<State> state_ = State::kStopped;
  uint32_t count_ = 0;
  uint64_t* counters_ = nullptr;  // the GPU writes them
  SequenceArray sequences_;
  std::array<uint64_t, kMaxSequences> lastSeen_ = {};
  kernel::EventQueueHandle eventQueue_ = 0;
  ThreadRecord thread_;
};
static_assert(sizeof(CompletionThread) <= kCompletionThreadSize);

}  // namespace qev::jobs
