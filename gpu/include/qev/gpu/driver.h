// The GPU layer's way to the driver: submission, compute queues and resource names. The operations
// that need no help from us are the platform's own; their headers describe them.

#pragma once

#include <cstdint>

#include "qev/platform/gpu_driver.h"
#include "qev/platform/gpu_registration.h"

namespace qev::gpu {

inline constexpr int32_t COMPUTE_QUEUE_ERROR_NULL_OUTPUT = 0x80D170FF;

using gpu_registration::driverRegisterOwner;
using gpu_registration::driverRegisterResource;
using gpu_registration::driverUnregisterOwnerResources;

using gpu_driver::driverSubmitCommandBuffers;
using gpu_driver::driverSubmitCommandBuffersExtended;
using gpu_driver::driverSubmitCommandBuffersExtendedWithArgument;
using gpu_driver::driverSubmitCommandBuffersVariant;
using gpu_driver::driverSubmitCommandBuffersWithArgument;

using gpu_driver::driverAddComputeQueueEvent;
using gpu_driver::driverDingDoorbell;
using gpu_driver::driverSlotBarrier;
using gpu_driver::driverUnmapComputeQueue;

using gpu_driver::driverGetInfo;
using gpu_driver::driverMapComputeUnit;
using gpu_driver::driverMapComputeUnitMask;
using gpu_driver::driverMapTcaInstance;

// Maps a ring as a compute queue, stores its handle in *queueOut and zeroes *readPointer. Returns
// 0, COMPUTE_QUEUE_ERROR_NULL_OUTPUT or the driver's error; a failure changes neither output.
int32_t driverWrapMapComputeQueue(uint32_t* queueOut, uint32_t pipe, uint32_t queue, void* ringBase,
                                  uint32_t ringSizeInDwords, uint32_t* readPointer);
int32_t driverWrapMapComputeQueueWithArgument(uint32_t* queueOut, uint32_t pipe, uint32_t queue,
                                              void* ringBase, uint32_t ringSizeInDwords,
                                              uint32_t* readPointer, uint32_t argument);

}  // namespace qev::gpu
