// A sequence is an ordered list of commands: CPU jobs, GPU dispatches, barriers and waits.
//
//   sequence->submitJob(animate, &scene, characterCount, 0);  // these two run
//   sequence->submitJob(simulate, &scene, clothCount, 0);     // side by side
//   sequence->barrier();
//   sequence->dispatch(skinning, &scene, groups, 1, 1, 0);    // this one after both
//   sequence->wait();
//
// The commands between two barriers or waits form a group and run concurrently. A command starts
// as soon as the sequence reaches it; there is no separate kick.
//
// Threads. Any number of threads, the manager's workers included, may append to one sequence at
// the same time. No call takes a lock, and only wait() blocks (a GPU command also stalls if the
// GPU is a whole 1 MiB ring behind).
//
// Capacity. Each command counts against the capacities that the sequence was created with, and
// holds one node of the manager's pool. Both come back only at a wait.
//
// Errors. JOB_MANAGER_ERROR_SEQUENCE_CAPACITY and JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES put the
// sequence in error until it is destroyed: what was appended earlier still runs and wait() still
// waits, but every later call returns JOB_MANAGER_ERROR_SEQUENCE_BAD. A call that is refused for
// its arguments leaves the sequence as it was.

#pragma once

#include <cstdint>

#include "qev/jobs/errors.h"

namespace qev::jobs {

// The body of a job. Workers call it once for each instance, concurrently.
using JobFunction = void (*)(void* argument, uint32_t instance);

// The largest capacities of one sequence.
inline constexpr uint32_t kMaxJobsPerSequence = 32767;     // job instances
inline constexpr uint32_t kMaxCommandsPerSequence = 1023;  // jobs and dispatches
inline constexpr uint32_t kMaxBarriersPerSequence = 255;
inline constexpr uint32_t kMaxWaitsPerSequence = 63;

// Of the arguments of dispatchIndirect(), in bytes.
inline constexpr uint64_t kIndirectArgumentAlignment = 32;

// Made and destroyed by a SequenceFactory.
class Sequence {
 public:
  // Appends a job that calls `function(argument, instance)` for each instance 0 .. count - 1.
  // `tag` is shown by the profiler.
  //   JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER      `function` is null
  //   JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT  `count` is not 1 .. kMaxJobsPerSequence
  virtual int32_t submitJob(JobFunction function, void* argument, uint32_t count, uint64_t tag) = 0;

  // Holds back everything after it until everything before it has completed. Between dispatches
  // the GPU does this by itself, without a round trip to the CPU.
  virtual int32_t barrier() = 0;

  // A barrier that also blocks the caller, and gives back the capacity and the nodes of everything
  // before it. It waits whatever it returns. Threads that wait on one sequence take turns.
  //
  // A job may wait on another sequence, never on its own. Its worker runs nothing meanwhile, so if
  // every worker waits inside a job, nothing runs and none of them returns.
  virtual int32_t wait() = 0;

 protected:
  virtual ~Sequence() = default;
  // Sequences live in the game's memory block: there is nothing to free.
  static void operator delete(void*) {}

 public:
  // Appends a compute dispatch of x by y by z thread groups. `program` is the register block of a
  // loaded compute program (its stage header from byte 8 on) and must stay valid until the dispatch
  // has completed. The program finds `userData` in its first two user-data registers. `tag` is 0 or
  // the address of a zero-terminated text, valid as long as `program`, which marks the dispatch
  // for GPU tools. A text longer than about 128 KiB is left out.
  //   JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER      `program` is null
  //   JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT  a dimension is not 1 .. INT32_MAX
  //   JOB_MANAGER_ERROR_SEQUENCE_BAD               this is a CPU sequence
  virtual int32_t dispatch(const void* program, void* userData, uint32_t x, uint32_t y, uint32_t z,
                           uint64_t tag) = 0;

  // As dispatch(), but the GPU reads x, y and z from three dwords at `argumentAddress` when it gets
  // there, so a command before a barrier may compute them.
  //   JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER  `program` is null, or `argumentAddress` is 0 or not
  //                                            a multiple of kIndirectArgumentAlignment
  //   JOB_MANAGER_ERROR_SEQUENCE_BAD           this is a CPU sequence
  virtual int32_t dispatchIndirect(const void* program, void* userData, uint64_t argumentAddress,
                                   uint64_t tag) = 0;
};

}  // namespace qev::jobs
