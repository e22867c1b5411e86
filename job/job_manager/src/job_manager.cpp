// The exported functions: their checks, and the handle's hold on the manager.

#include "qev/jobs/job_manager.h"

#include <new>
#include <utility>

#include "manager.h"
#include "memory_layout.h"
#include "qev/platform/kernel.h"
#include "status.h"

namespace qev::jobs {
namespace {

// Marks the block for tools. The library never reads it back.
struct BlockHeader {
  uint16_t magic = 0x4D4A;
  // Counted from the start of the block. create() constructs the manager at this same offset, so
  // the two must change together.
  uint16_t managerOffset = kBlockHeaderSize;
  uint32_t version = 0x5000001;
  // A block of 0x140000000 bytes is recorded as 0x40000000.
  uint32_t blockSize = 0;  // its low 32 bits
  uint32_t reserved = 0;
};
static_assert(sizeof(BlockHeader) == kBlockHeaderSize);

int32_t checkGpuMemory(const void* memory) {
  // All three bits are required together, because the CPU and the GPU both use the block: it holds
  // the rings, the read pointers and the completion counters that the GPU writes.
  constexpr uint32_t kNeeded =
      kernel::kProtectionCpuReadWrite | kernel::kProtectionGpuRead | kernel::kProtectionGpuWrite;
  kernel::MemoryInfo info;
  const int32_t result = kernel::queryMemory(memory, &info);
  if ((info.protection & kNeeded) != kNeeded) {
    return JOB_MANAGER_ERROR_MEMORY_PROTECTION;
  }
  if (info.type != kernel::MemoryType::kWriteBack) {
    return JOB_MANAGER_ERROR_MEMORY_TYPE;
  }
  return result;
}

// The order of the checks decides which error a caller sees when several things are wrong. A size
// of 0 counts as an invalid argument, not as too little memory. The last test covers only the
// header and the manager object, which create() writes straight afterwards; JobManager::carve()
// finds out whether the other pieces fit.
int32_t checkCreation(const JobManagerHandle& handle, const void* memory, uint64_t size,
                      const ManagerShape& shape) {
  if (handle.manager != nullptr) {
    return JOB_MANAGER_ERROR_ALREADY_CREATED;
  }
  if (memory == nullptr) {
    return JOB_MANAGER_ERROR_NULL_MEMORY;
  }
  if (reinterpret_cast<uintptr_t>(memory) % kMemoryAlignment != 0) {
    return JOB_MANAGER_ERROR_MEMORY_NOT_ALIGNED;
  }
  if (size == 0 || !shape.isValid()) {
    return JOB_MANAGER_ERROR_INVALID_ARGUMENT;
  }
  if (shape.hasGpu()) {
    RETURN_IF_FAILED(checkGpuMemory(memory));
  }
  return size < kBlockHeaderSize + kManagerSize ? JOB_MANAGER_ERROR_MEMORY_TOO_SMALL : kOk;
}

// The handle is already empty when the deleter runs, so it can be used for another creation
// afterwards.
void letGo(JobManagerHandle* handle) { handle->deleter(std::exchange(handle->manager, nullptr)); }

int32_t create(JobManagerHandle* handle, void* memory, uint64_t size, const ManagerShape& shape,
               const JobManagerThreadParams* givenParams) {
  RETURN_IF_FAILED(checkCreation(*handle, memory, size, shape));
  const std::span block(static_cast<std::byte*>(memory), size);
  ::new (block.data()) BlockHeader{.blockSize = static_cast<uint32_t>(size)};
  // Within bounds because checkCreation() has made sure that the header and the manager fit.
  auto* manager = ::new (block.data() + kBlockHeaderSize) JobManager;

  const JobManagerThreadParams params =
      givenParams != nullptr ? *givenParams : JobManagerThreadParams{};
  // Tested while the handle is still empty, so a caller whose flags are refused can try again with
  // the same handle and block.
  if (params.flags > JobManagerThreadParams::kUseHandlerParams) {
    return JOB_MANAGER_ERROR_INVALID_ARGUMENT;
  }

  // Set before init(), because letGo() takes the manager from the handle if that fails. init() has
  // by then shut down whatever it started, so only the deleter is left to run.
  handle->manager = manager;
  if (const int32_t result = manager->init(block, shape, params); result != kOk) {
    letGo(handle);
    return result;
  }
  // The handle keeps the running manager whatever the registration returns.
  return manager->registerObject(memory);
}

}  // namespace

JobManagerHandle::JobManagerHandle() : manager(nullptr) {}

// Only hands a remaining manager to the deleter. The ordered shutdown and the unregistering are
// done by destroyJobManager(), which leaves nothing for this to do.
JobManagerHandle::~JobManagerHandle() {
  if (manager != nullptr) {
    deleter(manager);
  }
}

// Returns 0 for a configuration that cannot be used. The GPU fields are read only in the mode with
// a GPU and are otherwise ignored.
uint64_t getJobManagerMemorySize(const JobManagerConfig* config) {
  if (config == nullptr || config->mode > JobManagerMode::kWithGpu) {
    return 0;
  }
  ManagerShape shape = {.workers = config->workers, .cpuSequences = config->cpuSequences};
  if (config->mode == JobManagerMode::kWithGpu) {
    shape.gpuSequences = config->gpuSequences;
    shape.computeQueueMask = config->computeQueueMask;
  }
  if (!shape.isValid()) {
    return 0;
  }

  // The limits grow with the number of sequences, CPU and GPU together. `maxJobs` is only held
  // against its limit; the size is worked out from the other three counts.
  const uint32_t sequences = shape.sequences();
  if (config->maxJobs > sequences * kMaxJobsPerSequence ||
      config->maxCommands > sequences * kMaxCommandsPerSequence ||
      config->maxBarriers > sequences * kMaxBarriersPerSequence ||
      config->maxWaits > sequences * kMaxWaitsPerSequence) {
    return 0;
  }
  return requiredBlockSize(shape, config->maxCommands + config->maxBarriers + config->maxWaits);
}

int32_t createJobManager(JobManagerHandle* handle, void* memory, uint64_t size, uint32_t workers,
                         uint32_t sequences, const JobManagerThreadParams* params) {
  // The GPU fields of the shape keep their defaults.
  return create(handle, memory, size, {.workers = workers, .cpuSequences = sequences}, params);
}

int32_t createJobManagerWithGpu(JobManagerHandle* handle, void* memory, uint64_t size,
                                uint32_t workers, uint32_t cpuSequences, uint32_t gpuSequences,
                                uint64_t computeQueueMask, const JobManagerThreadParams* params) {
  const ManagerShape shape = {workers, cpuSequences, gpuSequences, computeQueueMask};
  return create(handle, memory, size, shape, params);
}

// Shuts the manager down while the handle still refers to it, and empties the handle last. A
// second call therefore returns the "not created" error.
int32_t destroyJobManager(JobManagerHandle* handle) {
  if (handle->manager == nullptr) {
    return JOB_MANAGER_ERROR_NOT_CREATED;
  }
  handle->manager->shutdown();
  handle->manager->unregisterObject();
  letGo(handle);
  return kOk;
}

// Null if the handle is empty or the priority is out of range.
SequenceFactory* getSequenceFactory(JobManagerHandle* handle, uint16_t priority) {
  JobManager* const manager = handle->manager;
  return manager != nullptr ? manager->getSequenceFactory(priority) : nullptr;
}

SequenceFactory* getSequenceFactorySecondary(JobManagerHandle* handle, uint16_t priority) {
  JobManager* const manager = handle->manager;
  return manager != nullptr ? manager->getSequenceFactorySecondary(priority) : nullptr;
}

int32_t setActiveWorkerCount(JobManagerHandle* handle, uint32_t count) {
  JobManager* const manager = handle->manager;
  return manager != nullptr ? manager->setActiveWorkerCount(count) : JOB_MANAGER_ERROR_NOT_CREATED;
}

}  // namespace qev::jobs
