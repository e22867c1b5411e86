// The job manager runs CPU jobs on a small pool of worker threads, and compute dispatches on GPU
// queues of its own. It allocates nothing: it lives in one block of the game's memory.
//
//   JobManagerHandle handle;
//   const uint64_t size = getJobManagerMemorySize(&config);
//   void* block = gameAllocate(size, kMemoryAlignment);
//   createJobManager(&handle, block, size, config.workers, config.cpuSequences, nullptr);
//   SequenceFactory* factory = getSequenceFactory(&handle, kPriorityNormal);
//   ... create sequences, append to them and destroy them (sequence_factory.h, sequence.h) ...
//   destroyJobManager(&handle);
//   gameFree(block);
//
// One thread at a time creates or destroys through a handle. The other calls are safe from any
// thread, also inside a job, until destroyJobManager() begins.

#pragma once

#include <cstdint>

#include "qev/jobs/errors.h"
#include "qev/jobs/job_manager_handle.h"
#include "qev/jobs/sequence.h"
#include "qev/jobs/sequence_factory.h"
#include "qev/platform/export.h"

namespace qev::jobs {

inline constexpr uint64_t kMemoryAlignment = 256;
inline constexpr uint32_t kMaxWorkers = 6;
inline constexpr uint32_t kMaxSequences = 32;  // CPU and GPU together

// A compute queue is named by bit (pipe * kQueuesPerPipe + queue) of a mask.
inline constexpr uint32_t kComputePipes = 7;
inline constexpr uint32_t kQueuesPerPipe = 8;

// Workers take every job of a high-priority sequence before any other.
inline constexpr uint16_t kPriorityNormal = 0;
inline constexpr uint16_t kPriorityHigh = 1;

enum class JobManagerMode : uint32_t {
  kCpuOnly = 0,  // for createJobManager()
  kWithGpu = 1,  // for createJobManagerWithGpu()
};

// What a manager's block is sized for. The four totals are sums over all sequences, each at most
// the number of sequences times its kMax...PerSequence.
struct JobManagerConfig {
  JobManagerMode mode = JobManagerMode::kCpuOnly;
  uint32_t workers = 0;       // 1 .. kMaxWorkers
  uint32_t cpuSequences = 0;  // with the GPU sequences, 1 .. kMaxSequences
  uint32_t maxJobs = 0;       // job instances
  uint32_t maxCommands = 0;   // jobs and dispatches
  uint32_t maxBarriers = 0;
  uint32_t maxWaits = 0;
  // Read with kWithGpu only. The mask needs a bit for each GPU sequence; each bit costs 1 MiB.
  uint32_t gpuSequences = 0;
  uint64_t computeQueueMask = 0;
};
static_assert(sizeof(JobManagerConfig) == 40);

struct JobManagerThreadParams {
  // For `flags`: use `handlerAffinity` and `handlerPriority`. Without it, the thread that handles
  // GPU completions has priority 256 and may run on all seven cores.
  static constexpr uint32_t kUseHandlerParams = 1;

  // For `workerAffinity`: a core mask and exactly one of the two placements.
  static constexpr uint32_t kCoreMask = 0x7F;
  static constexpr uint32_t kPinEachWorker = 0x10000;  // to one core of the mask, lowest first
  static constexpr uint32_t kShareCores = 0x20000;     // every worker may use the whole mask

  uint32_t flags = 0;
  // At least as many cores as workers, and more than that if core 6 is among them.
  uint32_t workerAffinity = kShareCores | 0x3F;
  uint32_t stackSize = 65536;  // of a worker, in bytes; at least 16,384
  uint32_t priority = 700;     // of a worker, 256 .. 767
  // For every worker; 31 characters are used. Null names them "QevJobManagerWorker0" and so on.
  const char* name = nullptr;
  // 0 .. 50: how long an idle worker stays awake while jobs are held back behind a barrier.
  uint32_t spinMicroseconds = 0;
  uint32_t handlerAffinity = 63;   // 1 .. 127
  uint32_t handlerPriority = 256;  // 256 .. 767
  uint32_t reserved = 0;           // must be 0
};
static_assert(sizeof(JobManagerThreadParams) == 40);

// The size in bytes of the block for `config`, or 0 if `config` is null or out of range. A larger
// block gives the manager more nodes, up to 65,535.
QEV_EXPORT uint64_t getJobManagerMemorySize(const JobManagerConfig* config);

// Builds a manager with `sequences` CPU sequences in the block and starts its workers. The block is
// the manager's until destroyJobManager(). Null `params` selects the defaults.
//   JOB_MANAGER_ERROR_ALREADY_CREATED     the handle holds a manager
//   JOB_MANAGER_ERROR_NULL_MEMORY         `memory` is null
//   JOB_MANAGER_ERROR_MEMORY_NOT_ALIGNED  `memory` is not aligned to kMemoryAlignment
//   JOB_MANAGER_ERROR_INVALID_ARGUMENT    `size` is 0, or a count or a parameter is out of range
//   JOB_MANAGER_ERROR_MEMORY_TOO_SMALL    the manager does not fit
//   a kernel code                         a thread or a semaphore could not be created
// A failed creation leaves nothing running and the handle empty, with one exception: if only the
// registration with the object manager fails, its code is returned but the manager runs. So destroy
// it whenever `handle->manager` is not null.
QEV_EXPORT int32_t createJobManager(JobManagerHandle* handle, void* memory, uint64_t size,
                                    uint32_t workers, uint32_t sequences,
                                    const JobManagerThreadParams* params);

// The same with GPU sequences. If there are any, it maps every compute queue of the mask and starts
// one more thread, which handles their completions. Further errors:
//   JOB_MANAGER_ERROR_MEMORY_PROTECTION  the block is not CPU-writable, GPU-readable and -writable
//   JOB_MANAGER_ERROR_MEMORY_TYPE        the block is not of memory type 0
//   a driver code                        a queue or its events are not available
QEV_EXPORT int32_t createJobManagerWithGpu(JobManagerHandle* handle, void* memory, uint64_t size,
                                           uint32_t workers, uint32_t cpuSequences,
                                           uint32_t gpuSequences, uint64_t computeQueueMask,
                                           const JobManagerThreadParams* params);

// Stops the manager and empties the handle, which can then be used again. Destroy the sequences
// first: workers finish the instance that they are running, and drop the rest.
//   JOB_MANAGER_ERROR_NOT_CREATED  the handle holds no manager
QEV_EXPORT int32_t destroyJobManager(JobManagerHandle* handle);

// The factory for sequences of kPriorityNormal or kPriorityHigh, valid as long as the manager. Null
// for another priority or an empty handle. The two getters are interchangeable.
QEV_EXPORT SequenceFactory* getSequenceFactory(JobManagerHandle* handle, uint16_t priority);
QEV_EXPORT SequenceFactory* getSequenceFactorySecondary(JobManagerHandle* handle,
                                                        uint16_t priority);

// Keeps `count` workers from going to sleep: they poll for work instead, which saves the wake-up
// and costs a core each. Workers that are asleep already stay so until there is work.
//   JOB_MANAGER_ERROR_NOT_CREATED       the handle holds no manager
//   JOB_MANAGER_ERROR_INVALID_ARGUMENT  `count` is more than there are workers
QEV_EXPORT int32_t setActiveWorkerCount(JobManagerHandle* handle, uint32_t count);

}  // namespace qev::jobs
