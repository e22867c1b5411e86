// Mapping compute queues, ringing their doorbells, and delivering their interrupts.

#include <bit>
#include <mutex>
#include <vector>

#include "gpu/processor/compute_queue.h"
#include "qev/host/compute.h"
#include "qev/platform/gpu_driver.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev {
namespace {

using host::software_gpu::ComputeQueue;

// The handle that the table gives out is the number by which callers later ring or unmap the
// queue.
struct ComputeQueues {
  std::mutex mappingMutex;  // Makes the search for a free place and its taking one step.
  host::HandleTable<ComputeQueue> mapped{"gpu_driver::computeQueue"};
};

// Who hears of each pipe's interrupts. An entry ends with its event queue.
class Listeners {
 public:
  struct Entry {
    kernel::EventQueueHandle eventQueue;
    uint32_t pipe;
    uint64_t userData;
  };

  // Duplicates are kept, so an event queue that is added twice for a pipe is posted to twice for
  // each interrupt.
  void add(const Entry& entry) {
    const std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }

  // Forgets the entries whose event queue is gone, then returns a copy, so that callers can post
  // events without holding the mutex.
  std::vector<Entry> current() {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_,
                  [](const Entry& entry) { return !host::isEventQueue(entry.eventQueue); });
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

ComputeQueues& queues() { return host::immortal<ComputeQueues>(); }

Listeners& listeners() { return host::immortal<Listeners>(); }

// Called through the function that mapQueue gives to each queue. Only the pipe is passed on, so a
// listener cannot tell which queue of the pipe raised the interrupt.
void deliverInterrupt(uint32_t pipe) {
  for (const Listeners::Entry& listener : listeners().current()) {
    if (listener.pipe == pipe) {
      host::postEvent(listener.eventQueue, {pipe, host::kComputeEventFilter, listener.userData});
    }
  }
}

// Both mapping calls end here. On success the result is the new queue's handle from the table.
int32_t mapQueue(uint32_t pipe, uint32_t queue, void* ringBase, uint32_t ringDwords,
                 uint32_t* readPointer) {
  // Exactly one bit must be set in the ring's size, which refuses 0 as well as sizes such as 3 or
  // 48.
  if (pipe >= gpu_driver::kComputePipeCount || queue >= gpu_driver::kQueuesPerComputePipe ||
      ringBase == nullptr || !std::has_single_bit(ringDwords) || readPointer == nullptr) {
    return gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  const std::lock_guard lock(queues().mappingMutex);
  for (const host::ComputeQueueState& other : host::mappedComputeQueues()) {
    if (other.pipe == pipe && other.queue == queue) {
      return gpu_driver::GPU_DRIVER_ERROR_QUEUE_IN_USE;
    }
  }
  const ComputeQueue::Mapping mapping = {
      pipe, queue, {static_cast<uint32_t*>(ringBase), ringDwords}, readPointer};
  // The pipe is captured by value because the queue keeps the function after this call has
  // returned.
  return queues().mapped.add(
      std::make_shared<ComputeQueue>(mapping, [pipe] { deliverInterrupt(pipe); }));
}

}  // namespace

int32_t gpu_driver::driverMapComputeQueue(uint32_t pipe, uint32_t queue, void* ringBase,
                                          uint32_t ringSizeInDwords, uint32_t* readPointer) {
  QEV_HOST_ENTER("gpu_driver::driverMapComputeQueue");
  return mapQueue(pipe, queue, ringBase, ringSizeInDwords, readPointer);
}

// The last argument is accepted but has no effect.
int32_t gpu_driver::driverMapComputeQueueWithArgument(uint32_t pipe, uint32_t queue, void* ringBase,
                                                      uint32_t ringSizeInDwords,
                                                      uint32_t* readPointer, uint32_t) {
  QEV_HOST_ENTER("gpu_driver::driverMapComputeQueueWithArgument");
  return mapQueue(pipe, queue, ringBase, ringSizeInDwords, readPointer);
}

// Takes the handle from mapping, not the queue's number on its pipe. An unknown handle is ignored.
void gpu_driver::driverUnmapComputeQueue(uint32_t queue) {
  host::enterReliableCall("gpu_driver::driverUnmapComputeQueue");
  // The entry leaves the table before the queue stops, so a doorbell that comes in between finds
  // no queue.
  if (const auto mapped = queues().mapped.remove(static_cast<int32_t>(queue))) {
    mapped->stop();
  }
}

// There is no result to carry an error, so an unknown handle is recorded as a GPU fault instead.
void gpu_driver::driverDingDoorbell(uint32_t queue, uint32_t writeOffsetInDwords) {
  host::enterReliableCall("gpu_driver::driverDingDoorbell");
  if (const auto mapped = queues().mapped.find(static_cast<int32_t>(queue))) {
    mapped->ringDoorbell(writeOffsetInDwords);
  } else {
    host::software_gpu::recordFault(
        {host::GpuFault::Kind::kBadAccess, "a doorbell belongs to no mapped queue"});
  }
}

// The pipe needs no mapped queue yet, since listeners are looked up when an interrupt arrives.
int32_t gpu_driver::driverAddComputeQueueEvent(kernel::EventQueueHandle eventQueue, uint32_t pipe,
                                               uint64_t userData) {
  QEV_HOST_ENTER("gpu_driver::driverAddComputeQueueEvent");
  if (pipe >= kComputePipeCount || !host::isEventQueue(eventQueue)) {
    return GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  listeners().add({eventQueue, pipe, userData});
  return 0;
}

// The states are read one after another from a snapshot of the table, so they need not all belong
// to the same moment.
std::vector<host::ComputeQueueState> host::mappedComputeQueues() {
  std::vector<ComputeQueueState> states;
  for (const auto& [handle, queue] : queues().mapped.snapshot()) {
    states.push_back(queue->state());
  }
  return states;
}

// A pipe appears once for each of its listeners, so the result may hold duplicates.
std::vector<uint32_t> host::computePipesWithEvents() {
  std::vector<uint32_t> pipes;
  for (const Listeners::Entry& listener : listeners().current()) {
    pipes.push_back(listener.pipe);
  }
  return pipes;
}

}  // namespace qev
