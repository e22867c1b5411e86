// A sequence is a chain of nodes. It starts at the head, the last wait that was passed, and any
// thread may link a node to its tail. The nodes not yet started or passed are pending.
//
// One thread at a time advances the sequence, which means dealing with its first pending node, and
// only that thread writes to the GPU ring. No lock says which. The right is handed on, each time by
// a single atomic operation, in one of two ways:
//
//   - At the end of the chain, to the next appender. Marking the last node as dealt with and
//     linking a node behind it are both compare-exchanges of that node's chain word. If the mark
//     comes second, it sees the new node and the thread carries on. If it comes first, the appender
//     sees the mark and takes over.
//   - At a barrier or wait with work still in flight, to whoever completes that work. The node's
//     index and the count of work share a word, so exactly one thread sees both the index and the
//     end of the work.
//
// A thread that has handed the right on must not touch the sequence or its nodes again, unless it
// still holds work back: they may be recycled at once.
//
// sequence_append.cpp has the game's calls, sequence_advance.cpp the advancing, and
// sequence_gpu.cpp what the GPU adds to it.

#pragma once

#include <atomic>
#include <cstdint>

#include "atomic_words.h"
#include "compute_queue_context.h"
#include "job_node.h"
#include "light_semaphore.h"
#include "memory_layout.h"
#include "node_list.h"
#include "qev/jobs/sequence.h"
#include "qev/platform/zelt_cpu.h"
#include "record_array.h"
#include "status.h"

namespace qev::jobs {

struct Capacities {
  uint32_t maxJobs = 0;
  uint32_t maxCommands = 0;
  uint32_t maxBarriers = 0;
  uint32_t maxWaits = 0;

  bool operator==(const Capacities&) const = default;
};

// The arguments of any of the five calls that append.
struct Command {
  NodeKind kind = NodeKind::kJob;
  union {
    JobFunction function = nullptr;
    const void* program;
    uint64_t threadId;  // of a wait
  };
  void* argument = nullptr;  // of a dispatch, its user data
  uint64_t tag = 0;
  uint32_t x = 0;  // of a job, its instances
  uint32_t y = 0;
  uint32_t z = 0;
  uint64_t argumentAddress = 0;
};

class SequenceImpl final : public Sequence {
 public:
  SequenceImpl(JobManager& manager, uint16_t globalIndex);

  int32_t submitJob(JobFunction function, void* argument, uint32_t count, uint64_t tag) override;
  int32_t barrier() override;
  int32_t wait() override;
  int32_t dispatch(const void* program, void* userData, uint32_t x, uint32_t y, uint32_t z,
                   uint64_t tag) override;
  int32_t dispatchIndirect(const void* program, void* userData, uint64_t argumentAddress,
                           uint64_t tag) override;

  // Reports finished work: one job with all its instances, or some dispatches and no instances.
  void complete(uint32_t instances, uint32_t units);

  // Starts a new life in a free slot. False if the pool has no node for its head.
  bool open(const Capacities& capacities, uint16_t priority, uint64_t tag);
  // Gives the head node back, if there is one.
  void releaseHead();

  uint64_t tag() const { return tag_; }
  // The manager sets these two up, and they outlast each life of the sequence.
  ComputeQueueContext& computeQueue() { return computeQueue_; }
  LightSemaphore& wakeUpSemaphore() { return wakeUp_; }

 private:
  struct Usage {
    uint64_t instances : 20 = 0;
    uint64_t commands : 16 = 0;
    uint64_t barriers : 16 = 0;
    uint64_t waits : 12 = 0;
  };

  struct NodeReference {
    uint16_t unused = 0;
    NodeIndex index = kNoNode;
  };

  struct InFlight {
    // Jobs and dispatches that were started and have not been reported complete.
    uint32_t units = 0;
    // Where the sequence goes on: a barrier or wait, once `units` is 0...
    NodeIndex blockedAt = kNoNode;
    // ...or, with `isBlockedAtJob`, a job behind a GPU-side barrier, once all that is left are the
    // `laterDispatches` behind the same barrier.
    uint16_t laterDispatches : 15 = 0;
    uint16_t isBlockedAtJob : 1 = 0;
  };

  // Appending.
  int32_t submit(const Command& command);
  int32_t claimCapacity(const Command& command);
  int32_t fail(int32_t error, const Command& command);
  JobNode* detachHead();
  void blockOn(LightSemaphore& semaphore);
  bool append(JobNode& node, const Command& command);
  void fill(JobNode& node, const Command& command);
  void moveTailOff(NodeIndex leaving, NodeIndex successor);

  // Advancing.
  bool advanceBehind(NodeKind previousKind, ChainLink previous, NodeIndex appended);
  void startGroup(NodeIndex first);
  bool blockAt(NodeIndex index);
  void unblock();
  void continueAfterDraining(NodeIndex index);
  void continueAt(NodeIndex index);
  NodeIndex passWait(NodeIndex index);
  void freeNodesBefore(NodeIndex wait);
  void recordEvent(zelt_cpu::SequenceEvent event) const;

  // Advancing on the GPU.
  void writeDispatch(NodeIndex index);
  void continueAhead(NodeIndex index);
  void emitBarrierAhead(NodeIndex index);
  void emitWaitAhead(NodeIndex index);
  void startJobBehindGpuBarrier(NodeIndex index);

  NodeIndex indexOf(const JobNode& node) const { return static_cast<NodeIndex>(&node - nodes_); }

  ComputeQueueContext computeQueue_;
  JobManager& manager_;
  NodePool& nodePool_;
  JobNode* const nodes_;
  const uint16_t index_;  // among all sequences of the manager, the CPU ones first
  uint16_t priority_ = 0;
  bool hasHead_ = false;
  Capacities capacities_;
  uint64_t tag_ = 0;

  std::atomic<int32_t> firstError_ = kOk;
  Command failedCall_;  // the call that set `firstError_`, for the debugger

  // Wakes the thread in wait(). The manager's semaphore of our index admits one at a time.
  LightSemaphore wakeUp_;

  // Appenders write these.
  alignas(kCacheLineSize) PackedWord<Usage> used_;
  TaggedWord<NodeReference> tailWord_;  // may lag one node behind

  // The threads that complete work write these.
  alignas(kCacheLineSize) PackedWord<InFlight> inFlight_;
  PackedWord<Usage> completed_;  // not yet taken off `used_`
  TaggedWord<NodeReference> headWord_;
};

using SequenceArray = RecordArray<SequenceImpl, kSequenceSize>;

}  // namespace qev::jobs
