// What the GPU adds to advancing a sequence.
//
// When all that a barrier holds back for is dispatches, the GPU can keep the barrier by itself, and
// the sequence continues ahead: it writes further dispatches and barriers to the ring while, for
// the CPU, it is still blocked and their nodes stay pending. A wait or a job ends this. Until then
// some dispatch is always without a report that the GPU has been told of, so the work in flight
// cannot drain, and nobody else advances the sequence.

#include "manager.h"
#include "qev/gpu/command_buffer.h"
#include "sequence_impl.h"

namespace qev::jobs {

void SequenceImpl::writeDispatch(NodeIndex index) {
  const JobNode& node = nodes_[index];
  const auto* marker = reinterpret_cast<const char*>(manager_.nodeTag(index));
  if (node.kind == NodeKind::kDispatch) {
    const uint32_t z = node.remaining.load().count;
    computeQueue_.emitDispatch(node.program, node.argument, node.x, node.y, z, marker);
  } else {
    computeQueue_.emitDispatchIndirect(node.program, node.argument, node.argumentAddress, marker);
    computeQueue_.emitDimensionCopy(manager_.copyProgram(), node.argumentAddress,
                                    gpu::gpuAddress(&node.x));
    computeQueue_.finishSubmit(kCacheActionDefault);
  }
}

void SequenceImpl::continueAhead(NodeIndex index) {
  while (index != kNoNode) {
    JobNode& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::kDispatch:
      case NodeKind::kIndirectDispatch:
        inFlight_.add({.units = 1});
        writeDispatch(index);
        break;
      case NodeKind::kBarrier:
        emitBarrierAhead(index);
        break;
      case NodeKind::kWait:
        emitWaitAhead(index);
        return;
      case NodeKind::kJob:
        startJobBehindGpuBarrier(index);
        return;
    }
    // If there is no next node, this hands the sequence to the next appender.
    index = node.chain.update([](ChainLink& chain) { ++chain.emittedAhead; }).next;
  }
}

void SequenceImpl::emitBarrierAhead(NodeIndex index) {
  inFlight_.update([&](InFlight& inFlight) { inFlight.blockedAt = index; });
  completed_.add({.barriers = 1});
  // Barriers in a row share the first one's packets.
  if (computeQueue_.pendingDispatches() != 0) {
    computeQueue_.emitGpuBarrier();
    computeQueue_.emitClear(gpu::gpuAddress(&nodes_[index].waiterCounter));
  }
}

void SequenceImpl::emitWaitAhead(NodeIndex index) {
  inFlight_.update([&](InFlight& inFlight) { inFlight.blockedAt = index; });
  if (computeQueue_.pendingDispatches() != 0) {
    computeQueue_.emitEndOfPipe(kCacheActionAfterWait);
  } else {
    computeQueue_.replaceGpuBarrier(kCacheActionAfterWait);
  }
}

void SequenceImpl::startJobBehindGpuBarrier(NodeIndex index) {
  const auto laterDispatches = static_cast<uint16_t>(computeQueue_.pendingDispatches());
  if (laterDispatches == 0) {
    // The GPU has not been told of the barrier yet, so the CPU takes it back and passes it as
    // usual.
    completed_.subtract({.barriers = 1});
    computeQueue_.replaceGpuBarrier(kCacheActionDefault);
    return;
  }

  // The job joins dispatches that the GPU already has, so it must learn when the barrier opens.
  if (computeQueue_.requestBarrierInterrupt()) {
    const InFlight before = inFlight_.update([&](InFlight& inFlight) {
      inFlight = {.units = inFlight.units,
                  .blockedAt = index,
                  .laterDispatches = laterDispatches,
                  .isBlockedAtJob = true};
    });
    // Decide by the count that this very update saw. With a later one, complete() and this thread
    // could both start the job.
    if (before.units != laterDispatches) {
      return;
    }
  }
  unblock();
  startGroup(index);
}

}  // namespace qev::jobs
