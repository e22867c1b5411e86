// Moving a sequence forward: starting groups, and passing barriers and waits. sequence_impl.h says
// which thread may do so.

#include <atomic>

#include "manager.h"
#include "sequence_impl.h"
#include "status.h"

namespace qev::jobs {
namespace {

using zelt_cpu::SequenceEvent;

// Returns the next node. If there is none, the sequence now belongs to the next appender.
NodeIndex clearPending(JobNode& node) {
  return node.chain.update([](ChainLink& chain) { chain.pending = false; }).next;
}

}  // namespace

// `previous` is the chain word of the node before `appended`, as it was when the two were linked.
// Returns whether `appended`, a barrier or wait, was passed at once.
bool SequenceImpl::advanceBehind(NodeKind previousKind, ChainLink previous, NodeIndex appended) {
  if (previous.pending) {
    // Whoever deals with that node will find this one, unless the GPU has had it already.
    if (previous.emittedAhead != 0) {
      continueAhead(appended);
    }
    return false;
  }

  if (!isWork(previousKind)) {
    continueAt(appended);
    return true;
  }
  if (isWork(nodes_[appended].kind)) {
    startGroup(appended);
    return false;
  }
  if (blockAt(appended)) {
    return false;
  }
  continueAfterDraining(appended);
  return true;
}

// Starts the work from `first` up to the next barrier or wait, or to the end of the chain.
void SequenceImpl::startGroup(NodeIndex first) {
  JobNode* firstJob = nullptr;
  JobNode* lastJob = nullptr;
  uint32_t instances = 0;

  NodeIndex index = first;
  while (index != kNoNode && isWork(nodes_[index].kind)) {
    JobNode& node = nodes_[index];
    // Count it and write it before clearing its pending bit, which may hand the sequence on.
    inFlight_.add({.units = 1});
    if (node.kind == NodeKind::kJob) {
      if (lastJob != nullptr) {
        lastJob->link.store({.next = index});
      } else {
        firstJob = &node;
      }
      lastJob = &node;
      instances += node.instanceCount;
    } else {
      writeDispatch(index);
    }
    index = clearPending(node);
  }

  // Nothing of this group can have completed: its jobs are not queued, its dispatches not reported.
  if (index != kNoNode) {
    blockAt(index);
  }
  if (firstJob != nullptr) {
    manager_.pushJob(firstJob, instances, priority_);
  }
}

// Leaves a barrier or wait to whoever completes the work in flight. False if there is none.
bool SequenceImpl::blockAt(NodeIndex index) {
  // Read before publishing the index: with no dispatch to report, that hands the sequence on.
  const uint32_t unreported = computeQueue_.pendingDispatches();
  const uint32_t units = inFlight_.add({.blockedAt = index}).units;
  if (unreported != 0) {
    if (unreported == units) {
      continueAhead(index);
    } else {
      computeQueue_.emitEndOfPipe(cacheActionAfter(nodes_[index].kind));
    }
  }
  return units != 0;
}

void SequenceImpl::unblock() {
  inFlight_.update([](InFlight& inFlight) { inFlight = {.units = inFlight.units}; });
}

void SequenceImpl::complete(uint32_t instances, uint32_t units) {
  // In this order, so that the wait which the second step may release gives all of it back.
  completed_.add({.instances = instances, .commands = units});
  const InFlight before = inFlight_.subtract({.units = units});
  if (before.blockedAt == kNoNode || before.units - units != before.laterDispatches) {
    return;
  }
  if (before.isBlockedAtJob) {
    unblock();
    startGroup(before.blockedAt);
  } else {
    continueAfterDraining(before.blockedAt);
  }
}

void SequenceImpl::continueAfterDraining(NodeIndex index) {
  unblock();
  recordEvent(SequenceEvent::kDrained);
  continueAt(index);
}

// With nothing in flight, passes barriers and waits up to the next work and starts that.
void SequenceImpl::continueAt(NodeIndex index) {
  while (index != kNoNode) {
    JobNode& node = nodes_[index];
    if (node.kind == NodeKind::kBarrier) {
      completed_.add({.barriers = 1});
      node.waiterCounter = 0;
      index = clearPending(node);
    } else if (node.kind == NodeKind::kWait) {
      index = passWait(index);
    } else {
      recordEvent(SequenceEvent::kGroupStarted);
      startGroup(index);
      return;
    }
  }
}

// Returns the next node.
NodeIndex SequenceImpl::passWait(NodeIndex index) {
  freeNodesBefore(index);
  if (firstError_ == kOk) {
    Usage finished = completed_.exchange({});
    finished.waits = 1;
    used_.subtract(finished);
  }
  if (computeQueue_.isMapped()) {
    computeQueue_.rewriteTrailingPair(kCacheActionAfterWait);
  }
  JobNode& wait = nodes_[index];
  const NodeIndex next = clearPending(wait);

  // Release the waiter last: it may destroy the sequence, and this node with it.
  if (std::atomic_ref(wait.waiterCounter)++ != JobNode::kNobodyArrived) {
    wakeUp_.signal();
  }
  return next;
}

// Makes `wait` the head, and gives the nodes before it back in one push.
void SequenceImpl::freeNodesBefore(NodeIndex wait) {
  const NodeIndex oldHead = headWord_.load().index;
  headWord_.store({.index = wait});

  NodeIndex last = oldHead;
  for (NodeIndex next = nodes_[last].chain.load().next; next != wait;
       next = nodes_[last].chain.load().next) {
    nodes_[last].link.store({.next = next});
    last = next;
  }
  nodes_[last].link.store({});
  moveTailOff(last, wait);
  nodePool_.free(oldHead);
}

void SequenceImpl::recordEvent(SequenceEvent event) const {
  zelt_cpu::recordSequenceEvent(tag_, manager_.profilerId(), index_, event);
}

}  // namespace qev::jobs
