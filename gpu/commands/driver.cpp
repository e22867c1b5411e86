/*
 * Maps compute queues through gpu_driver and turns its result, a handle or a negative error, into
 * a status plus an output argument. Both entry points share one template and differ only in the
 * driver call they hand it.
 */
#include "qev/gpu/driver.h"

#include <atomic>

namespace qev::gpu {
namespace {

template <class Map>
int32_t mapComputeQueue(uint32_t* queueOut, uint32_t* readPointer, Map map) {
  // Checked before the driver is called, so that no queue is mapped whose handle could not be
  // returned.
  if (queueOut == nullptr) {
    return COMPUTE_QUEUE_ERROR_NULL_OUTPUT;
  }
  const int32_t handle = map();
  // On failure neither the output nor the read pointer is written.
  if (handle < 0) {
    return handle;
  }
  *queueOut = static_cast<uint32_t>(handle);
  // The GPU shares this word from now on.
  std::atomic_ref(*readPointer).store(0);
  return 0;
}

}  // namespace

int32_t driverWrapMapComputeQueue(uint32_t* queueOut, uint32_t pipe, uint32_t queue, void* ringBase,
                                  uint32_t ringSizeInDwords, uint32_t* readPointer) {
  return mapComputeQueue(queueOut, readPointer, [&] {
    return gpu_driver::driverMapComputeQueue(pipe, queue, ringBase, ringSizeInDwords, readPointer);
  });
}

int32_t driverWrapMapComputeQueueWithArgument(uint32_t* queueOut, uint32_t pipe, uint32_t queue,
                                              void* ringBase, uint32_t ringSizeInDwords,
                                              uint32_t* readPointer, uint32_t argument) {
  return mapComputeQueue(queueOut, readPointer, [&] {
    return gpu_driver::driverMapComputeQueueWithArgument(pipe, queue, ringBase, ringSizeInDwords,
                                                         readPointer, argument);
  });
}

}  // namespace qev::gpu
