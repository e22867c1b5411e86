#include <bit>
#include <mutex>

#include "qev/platform/gpu_driver.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev {
namespace {

struct ComputeQueue {
  uint32_t pipe;
  uint32_t queue;
  uint32_t* ring;
  uint32_t ringDwords;
  uint32_t* readPointer;
};

struct ComputeQueues {
  std::mutex mappingMutex;  // Makes the search for a free place and its taking one step.
  host::HandleTable<ComputeQueue> mapped{"compute queue"};
};

int32_t mapQueue(std::string_view call, const ComputeQueue& wanted) {
  QEV_HOST_ENTER(call);
  if (wanted.pipe >= gpu_driver::kComputePipeCount ||
      wanted.queue >= gpu_driver::kQueuesPerComputePipe || wanted.ring == nullptr ||
      !std::has_single_bit(wanted.ringDwords) || wanted.readPointer == nullptr) {
    return gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  ComputeQueues& queues = host::immortal<ComputeQueues>();
  const std::lock_guard lock(queues.mappingMutex);
  for (const auto& [handle, other] : queues.mapped.snapshot()) {
    if (other->pipe == wanted.pipe && other->queue == wanted.queue) {
      return gpu_driver::GPU_DRIVER_ERROR_QUEUE_IN_USE;
    }
  }
  return queues.mapped.add(std::make_shared<ComputeQueue>(wanted));
}

}  // namespace

int32_t gpu_driver::driverMapComputeQueue(uint32_t pipe, uint32_t queue, void* ringBase,
                                          uint32_t ringSizeInDwords, uint32_t* readPointer) {
  return mapQueue("gpu_driver::driverMapComputeQueue",
                  {pipe, queue, static_cast<uint32_t*>(ringBase), ringSizeInDwords, readPointer});
}

int32_t gpu_driver::driverMapComputeQueueWithArgument(uint32_t pipe, uint32_t queue, void* ringBase,
                                                      uint32_t ringSizeInDwords,
                                                      uint32_t* readPointer, uint32_t) {
  return mapQueue("gpu_driver::driverMapComputeQueueWithArgument",
                  {pipe, queue, static_cast<uint32_t*>(ringBase), ringSizeInDwords, readPointer});
}

void gpu_driver::driverUnmapComputeQueue(uint32_t queue) {
  host::enterReliableCall("gpu_driver::driverUnmapComputeQueue");
  host::immortal<ComputeQueues>().mapped.remove(static_cast<int32_t>(queue));
}

}  // namespace qev
