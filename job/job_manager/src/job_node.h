// One command of a sequence. The GPU writes into nodes, so their layout is fixed.

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "atomic_words.h"
#include "qev/jobs/sequence.h"

namespace qev::jobs {

inline constexpr size_t kCacheLineSize = 64;

// A position in the manager's node array. Node 0 is never handed out, so 0 means "none".
using NodeIndex = uint16_t;
inline constexpr NodeIndex kNoNode = 0;
inline constexpr uint32_t kMaxNodes = 65535;

inline constexpr uint16_t kNoSequence = 0xFFFF;

enum class NodeKind : uint16_t {
  kJob = 0,
  kDispatch = 2,
  kIndirectDispatch = 3,
  kBarrier = 4,
  kWait = 5,
};

// Jobs and dispatches are work: they are started and then complete. Barriers and waits are passed.
constexpr bool isWork(NodeKind kind) {
  return kind != NodeKind::kBarrier && kind != NodeKind::kWait;
}

// A node's place in the pool or in a job queue.
struct ListLink {
  uint16_t unused : 15 = 0;
  // The node was taken as the last of its list, and nothing may be linked behind it.
  uint16_t unlinked : 1 = 0;
  NodeIndex next = kNoNode;
};

// A node's place in its sequence.
struct ChainLink {
  // Not 0 once the node has gone to the GPU ahead of a barrier that is still closed.
  uint16_t emittedAhead : 15 = 0;
  // Appended, but neither started nor passed.
  uint16_t pending : 1 = 0;
  NodeIndex next = kNoNode;
};

// Of a job, the instances not yet handed to a worker. Of a dispatch, z.
struct Remaining {
  uint32_t count = 0;
};

// A node is never cleared as a whole: the tags of its three words must outlive each use.
struct alignas(kCacheLineSize) JobNode {
  // The waiting thread and the thread that passes the wait each add 1 to `waiterCounter`. The one
  // that finds this value came first.
  static constexpr int16_t kNobodyArrived = -2;

  // Atomic because an appender may read it from a node that has just been recycled.
  std::atomic<NodeKind> kind = NodeKind::kJob;
  uint16_t sequenceIndex = kNoSequence;
  TaggedWord<ListLink> link;
  TaggedWord<ChainLink> chain;
  union {
    JobFunction function = nullptr;
    const void* program;
    int16_t waiterCounter;  // of a barrier or a wait; a passed barrier's is 0
  };
  void* argument = nullptr;  // of a dispatch, its user data
  uint64_t argumentAddress = 0;
  union {
    uint32_t instanceCount = 0;
    uint32_t x;
  };
  union {
    uint32_t completedInstances = 0;
    uint32_t y;
  };
  TaggedWord<Remaining> remaining;
};

static_assert(sizeof(JobNode) == 64);
static_assert(offsetof(JobNode, sequenceIndex) == 2);
static_assert(offsetof(JobNode, link) == 8);
static_assert(offsetof(JobNode, chain) == 16);
static_assert(offsetof(JobNode, waiterCounter) == 24);
static_assert(offsetof(JobNode, argument) == 32);
static_assert(offsetof(JobNode, argumentAddress) == 40);
static_assert(offsetof(JobNode, x) == 48);
static_assert(offsetof(JobNode, y) == 52);
static_assert(offsetof(JobNode, remaining) == 56);

}  // namespace qev::jobs
