/*
 * Runs one thread that sleeps on an event queue and turns GPU progress into completions of GPU
 * sequences. Starting it registers the pipes in use and zeroes the counters; each wake-up compares
 * every counter with its last seen value and passes the difference to the sequence at the same
 * index. Stopping wakes the thread with a user event and joins it.
 */
#include "completion_thread.h"

#include <algorithm>

#include "kernel_objects.h"
#include "qev/gpu/driver.h"
#include "status.h"

namespace qev::jobs {
namespace {

constexpr uint64_t kStopEventId = 0;
constexpr uint32_t kStackSize = 16384;

}  // namespace

int32_t CompletionThread::init(SequenceArray gpuSequences, uint32_t count, uint64_t queueMask,
                               uint64_t* counters, uint32_t priority, uint32_t affinity) {
  RETURN_IF_FAILED(kernel::createEventQueue(&eventQueue_, "QevJobManagerComputeEventQueue"));
  int32_t result = listenToPipes(queueMask);
  if (result == kOk) {
    std::fill_n(counters, count, 0);
    lastSeen_ = {};
    sequences_ = gpuSequences;
    count_ = count;
    counters_ = counters;
    // Set before the thread exists, because run() leaves its loop at once in any other state.
    state_ = State::kRunning;
    result = createThread(&thread_, entry, this, priority, kStackSize, affinity,
                          "QevJobManagerComputeEventHdlr");
  }
  if (result != kOk) {
    deleteKernelObject(&eventQueue_, kernel::deleteEventQueue);
    state_ = State::kStopped;
  }
  return result;
}

int32_t CompletionThread::listenToPipes(uint64_t queueMask) {
  // Eight bits per pipe: a mask of 0x100 has only bit 8 set, so only pipe 1 is registered.
  constexpr uint64_t kQueuesOfOnePipe = (1 << kQueuesPerPipe) - 1;
  for (uint32_t pipe = 0; pipe < kComputePipes; ++pipe) {
    if ((queueMask >> pipe * kQueuesPerPipe & kQueuesOfOnePipe) != 0) {
      RETURN_IF_FAILED(gpu::driverAddComputeQueueEvent(eventQueue_, pipe, 0));
    }
  }
  return kOk;
}

void CompletionThread::stop() {
  if (state_ != State::kRunning) {
    return;
  }
  state_ = State::kStopping;
  kernel::addUserEvent(eventQueue_, kStopEventId);
  kernel::triggerUserEvent(eventQueue_, kStopEventId);
  // The thread waits on the queue, so it must have ended before the queue is deleted.
  joinThread(&thread_);
  deleteKernelObject(&eventQueue_, kernel::deleteEventQueue);
  state_ = State::kStopped;
}

void* CompletionThread::entry(void* self) {
  static_cast<CompletionThread*>(self)->run();
  return nullptr;
}

void CompletionThread::run() {
  while (state_ == State::kRunning) {
    kernel::Event event;
    if (kernel::waitEvent(eventQueue_, &event) != kOk) {
      continue;
    }
    if (event.filter == kernel::kUserEventFilter && event.id == kStopEventId) {
      return;
    }
    reportFinishedDispatches();
  }
}

// Events merge and do not name a queue, so each is only a reason to look at every counter.
void CompletionThread::reportFinishedDispatches() {
  for (uint32_t index = 0; index < count_; ++index) {
    const uint64_t counter = std::atomic_ref(counters_[index]).load();
    if (counter != lastSeen_[index]) {
      // Covers merged events: going from 5 to 8 reports 3 dispatches in one call.
      const auto finished = static_cast<uint32_t>(counter - lastSeen_[index]);
      lastSeen_[index] = counter;
      sequences_[index].complete(0, finished);
    }
  }
}

}  // namespace qev::jobs
