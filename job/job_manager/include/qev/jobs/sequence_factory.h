// A factory hands out the sequences of a manager, and gives them its priority.
//
//   Sequence* sequence = nullptr;
//   factory->createCpuSequence(&sequence, maxJobs, maxCommands, maxBarriers, maxWaits, tag);
//   ...
//   factory->destroyCpuSequence(sequence);
//
// All factories of a manager draw on the same sequences, so any of them can destroy a sequence
// that another created. Every call is safe from any thread, also inside a job.

#pragma once

#include <cstdint>

#include "qev/jobs/errors.h"
#include "qev/jobs/sequence.h"

namespace qev::jobs {

// Owned by the manager; see getSequenceFactory().
class SequenceFactory {
 public:
  // Creates a sequence for jobs, barriers and waits. The capacities bound what may be appended from
  // one wait to the next: job instances, commands (jobs and dispatches), barriers, and the waits in
  // progress at one time. `tag` is shown by the profiler.
  //   JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER      `out` is null
  //   JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT  a capacity is above its kMax...PerSequence, or
  //                                                all four are 0
  //   JOB_MANAGER_ERROR_SEQUENCE_NONE_FREE         every CPU sequence is in use
  //   JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES      the node pool is empty
  virtual int32_t createCpuSequence(Sequence** out, uint32_t maxJobs, uint32_t maxCommands,
                                    uint32_t maxBarriers, uint32_t maxWaits, uint64_t tag) = 0;

  // Waits until everything appended has completed, then frees the sequence, also one that is in
  // error. Nothing may be appended once this has begun, not even by the sequence's own jobs.
  //   JOB_MANAGER_ERROR_SEQUENCE_BAD  not a live CPU sequence of this manager
  virtual int32_t destroyCpuSequence(Sequence* sequence) = 0;

 protected:
  virtual ~SequenceFactory() = default;
  // Factories live in the game's memory block: there is nothing to free.
  static void operator delete(void*) {}

 public:
  // The same pair for GPU sequences, which have a compute queue each and also take dispatches.
  virtual int32_t createGpuSequence(Sequence** out, uint32_t maxJobs, uint32_t maxCommands,
                                    uint32_t maxBarriers, uint32_t maxWaits, uint64_t tag) = 0;
  virtual int32_t destroyGpuSequence(Sequence* sequence) = 0;
};

}  // namespace qev::jobs
