// The game's side of a sequence: checking a command, and linking its node into the chain.

#include <atomic>

#include "manager.h"
#include "qev/platform/kernel.h"
#include "sequence_impl.h"
#include "status.h"

namespace qev::jobs {
namespace {

bool isDimension(uint32_t groups) { return static_cast<int32_t>(groups) > 0; }

}  // namespace

SequenceImpl::SequenceImpl(JobManager& manager, uint16_t globalIndex)
    : manager_(manager),
      nodePool_(manager.nodePool()),
      nodes_(manager.nodes()),
      index_(globalIndex) {}

bool SequenceImpl::open(const Capacities& capacities, uint16_t priority, uint64_t tag) {
  capacities_ = capacities;
  priority_ = priority;
  tag_ = tag;
  firstError_ = kOk;
  failedCall_ = {};
  used_.store({});
  completed_.store({});
  inFlight_.store({});

  JobNode* const head = nodePool_.alloc();
  if (head == nullptr) {
    return false;
  }
  // A wait that has been passed, so the first command starts at once.
  head->kind = NodeKind::kWait;
  head->sequenceIndex = kNoSequence;
  head->link.store({});
  head->chain.store({});
  headWord_.store({.index = indexOf(*head)});
  tailWord_.store({.index = indexOf(*head)});
  hasHead_ = true;
  return true;
}

void SequenceImpl::releaseHead() {
  if (hasHead_) {
    nodePool_.free(headWord_.load().index);
    hasHead_ = false;
  }
}

int32_t SequenceImpl::submitJob(JobFunction function, void* argument, uint32_t count,
                                uint64_t tag) {
  if (function == nullptr) {
    return JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER;
  }
  if (count == 0 || count > kMaxJobsPerSequence) {
    return JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT;
  }
  return submit(
      {.kind = NodeKind::kJob, .function = function, .argument = argument, .tag = tag, .x = count});
}

int32_t SequenceImpl::dispatch(const void* program, void* userData, uint32_t x, uint32_t y,
                               uint32_t z, uint64_t tag) {
  if (program == nullptr) {
    return JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER;
  }
  if (!isDimension(x) || !isDimension(y) || !isDimension(z)) {
    return JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT;
  }
  if (!computeQueue_.isMapped()) {
    return JOB_MANAGER_ERROR_SEQUENCE_BAD;
  }
  return submit({.kind = NodeKind::kDispatch,
                 .program = program,
                 .argument = userData,
                 .tag = tag,
                 .x = x,
                 .y = y,
                 .z = z});
}

int32_t SequenceImpl::dispatchIndirect(const void* program, void* userData,
                                       uint64_t argumentAddress, uint64_t tag) {
  if (program == nullptr || argumentAddress == 0 ||
      argumentAddress % kIndirectArgumentAlignment != 0) {
    return JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER;
  }
  if (!computeQueue_.isMapped()) {
    return JOB_MANAGER_ERROR_SEQUENCE_BAD;
  }
  return submit({.kind = NodeKind::kIndirectDispatch,
                 .program = program,
                 .argument = userData,
                 .tag = tag,
                 .argumentAddress = argumentAddress});
}

int32_t SequenceImpl::barrier() { return submit({.kind = NodeKind::kBarrier, .program = nullptr}); }

int32_t SequenceImpl::wait() {
  const kernel::ThreadId thread = kernel::getCurrentThread();
  const Command command = {
      .kind = NodeKind::kWait, .threadId = thread, .tag = static_cast<uint32_t>(thread)};
  int32_t result = claimCapacity(command);
  JobNode* node = nodePool_.alloc();
  if (node == nullptr && result == kOk) {
    result = fail(JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES, command);
  }

  LightSemaphore& gate = manager_.sequenceSemaphore(index_);
  blockOn(gate);
  if (node == nullptr) {
    node = detachHead();
  }
  // Only a later wait can free the node, and the gate keeps that one out.
  if (node != nullptr && !append(*node, command) &&
      std::atomic_ref(node->waiterCounter)++ == JobNode::kNobodyArrived) {
    blockOn(wakeUp_);
  }
  gate.signal();
  return result;
}

int32_t SequenceImpl::submit(const Command& command) {
  RETURN_IF_FAILED(claimCapacity(command));
  JobNode* const node = nodePool_.alloc();
  if (node == nullptr) {
    return fail(JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES, command);
  }
  append(*node, command);
  return kOk;
}

// A refused claim is not taken back: the sequence is in error for good, and nobody counts again.
int32_t SequenceImpl::claimCapacity(const Command& command) {
  if (firstError_ != kOk) {
    return JOB_MANAGER_ERROR_SEQUENCE_BAD;
  }
  bool fits = false;
  switch (command.kind) {
    case NodeKind::kJob: {
      const Usage before = used_.add({.instances = command.x, .commands = 1});
      fits = before.instances + command.x <= capacities_.maxJobs &&
             before.commands < capacities_.maxCommands;
      break;
    }
    case NodeKind::kDispatch:
    case NodeKind::kIndirectDispatch:
      fits = used_.add({.commands = 1}).commands < capacities_.maxCommands;
      break;
    case NodeKind::kBarrier:
      fits = used_.add({.barriers = 1}).barriers < capacities_.maxBarriers;
      break;
    case NodeKind::kWait:
      fits = used_.add({.waits = 1}).waits < capacities_.maxWaits;
      break;
  }
  return fits ? kOk : fail(JOB_MANAGER_ERROR_SEQUENCE_CAPACITY, command);
}

int32_t SequenceImpl::fail(int32_t error, const Command& command) {
  int32_t none = kOk;
  if (firstError_.compare_exchange_strong(none, error)) {
    failedCall_ = command;
  }
  return error;
}

// Nodes come back only when a wait is passed, so a wait cannot do without one. When the pool has
// none it reuses the head, which is finished with and which only the holder of the gate moves.
// Null if nothing follows the head: then there is nothing to wait for.
JobNode* SequenceImpl::detachHead() {
  const NodeIndex head = headWord_.load().index;
  const NodeIndex next = nodes_[head].chain.load().next;
  if (next == kNoNode) {
    return nullptr;
  }
  moveTailOff(head, next);
  headWord_.store({.index = next});
  return &nodes_[head];
}

// A lagging tail must not name a node that is recycled, or an appender would link behind it there.
void SequenceImpl::moveTailOff(NodeIndex leaving, NodeIndex successor) {
  const auto tail = tailWord_.load();
  if (tail.index == leaving) {
    tailWord_.compareExchange(tail, {.index = successor});
  }
}

void SequenceImpl::blockOn(LightSemaphore& semaphore) {
  if (!semaphore.tryWait()) {
    manager_.handOverBeforeBlocking();
    semaphore.wait();
  }
}

// The one way into the chain. Returns whether the node, a barrier or wait, was passed at once.
bool SequenceImpl::append(JobNode& node, const Command& command) {
  const NodeIndex index = indexOf(node);
  fill(node, command);
  if (command.kind == NodeKind::kJob) {
    manager_.addPendingInstances(command.x);
  }

  while (true) {
    const auto tail = tailWord_.load();
    JobNode& last = nodes_[tail.index];
    const auto chain = last.chain.load();
    // Read now, because `last` may be recycled as soon as it has a successor.
    const NodeKind lastKind = last.kind;
    if (!tailWord_.isStill(tail)) {
      continue;
    }
    if (chain.next != kNoNode) {
      tailWord_.compareExchange(tail, {.index = chain.next});
      continue;
    }

    ChainLink linked = chain;
    linked.next = index;
    if (last.chain.compareExchange(chain, linked)) {
      // If the tail cannot be moved, another thread has done it for us.
      tailWord_.compareExchange(tail, {.index = index});
      return advanceBehind(lastKind, chain, index);
    }
  }
}

void SequenceImpl::fill(JobNode& node, const Command& command) {
  node.kind.store(command.kind, std::memory_order_relaxed);
  node.sequenceIndex = index_;
  switch (command.kind) {
    case NodeKind::kJob:
      node.function = command.function;
      node.argument = command.argument;
      node.instanceCount = command.x;
      node.completedInstances = 0;
      node.remaining.store({command.x});
      break;
    case NodeKind::kDispatch:
      node.program = command.program;
      node.argument = command.argument;
      node.x = command.x;
      node.y = command.y;
      node.remaining.storeKeepingTag({command.z});
      break;
    case NodeKind::kIndirectDispatch:
      node.program = command.program;
      node.argument = command.argument;
      node.argumentAddress = command.argumentAddress;
      break;
    case NodeKind::kBarrier:
    case NodeKind::kWait:
      node.waiterCounter = JobNode::kNobodyArrived;
      break;
  }
  node.link.store({});
  node.chain.store({.pending = true});
  manager_.nodeTag(indexOf(node)) = command.tag;
}

}  // namespace qev::jobs
