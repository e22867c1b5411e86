/*
 * Runs a ring on one thread that alternates between retiring the oldest entry of `pipe_` and
 * executing the next packet. Dispatches run on threads of their own, each with an entry in
 * `pipe_`. An end-of-pipe packet is queued behind them and takes effect only at the front, when
 * all earlier dispatches have finished. Doorbells, finished dispatches and stop() wake the queue's
 * thread through `hasNews_`.
 */
#include "gpu/processor/compute_queue.h"

#include <chrono>
#include <utility>

namespace qev::host::software_gpu {
namespace {

// Nothing announces a CPU store to memory, so a blocked queue has to look again and again.
constexpr std::chrono::microseconds kPollInterval{100};

bool isEndOfPipe(Opcode opcode) {
  return opcode == Opcode::kReleaseMem || opcode == Opcode::kEventWriteEop ||
         opcode == Opcode::kEventWriteEos;
}

}  // namespace

ComputeQueue::ComputeQueue(const Mapping& mapping, std::function<void()> interrupt)
    : CommandProcessor(Kind::kCompute),
      mapping_(mapping),
      interrupt_(std::move(interrupt)),
      thread_(&ComputeQueue::run, this) {}

void ComputeQueue::ringDoorbell(uint32_t offset) {
  if (offset >= mapping_.ring.size()) {
    recordFault({FaultKind::kBadAccess, "a doorbell lies beyond its ring"});
    return;
  }
  doorbell_ = offset;
  wake();
}

void ComputeQueue::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) {
    thread_.join();
  }
}

ComputeQueueState ComputeQueue::state() const {
  return {mapping_.pipe, mapping_.queue, mapping_.ring, doorbell_, interrupts_};
}

void ComputeQueue::wake() {
  const std::lock_guard lock(mutex_);
  hasNews_ = true;
  woken_.notify_one();
}

void ComputeQueue::run() {
  const auto hasNews = [this] { return hasNews_; };
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Cleared before the doorbell and the pipe are looked at, so that news arriving meanwhile is
    // still set when the wait below tests it.
    hasNews_ = false;
    lock.unlock();
    if (stream_.empty()) {
      fetchUpTo(doorbell_);
    }
    const bool progressed = retireOneEntry() || executeOnePacket();
    lock.lock();

    if (progressed) {
      continue;
    }
    if (stream_.empty()) {
      woken_.wait(lock, hasNews);
    } else {
      woken_.wait_for(lock, kPollInterval, hasNews);
    }
  }
  // Clearing the pipe joins the dispatches that still run, and these call wake(), which needs the
  // lock. End-of-pipe packets still queued are dropped without effect.
  lock.unlock();
  pipe_.clear();
}

void ComputeQueue::fetchUpTo(uint32_t doorbell) {
  const auto append = [this](uint32_t end) {
    stream_.append(reinterpret_cast<uintptr_t>(&mapping_.ring[fetched_]), end - fetched_);
    fetched_ = end % mapping_.ring.size();
  };
  // The unread part wraps. With a ring of 1024, `fetched_` at 1000 and a doorbell of 16, this
  // appends 24 dwords and the call below 16 more.
  if (doorbell < fetched_) {
    append(mapping_.ring.size());
  }
  append(doorbell);
}

bool ComputeQueue::executeOnePacket() {
  if (stream_.empty() || step(stream_) == Progress::kBlocked) {
    return false;
  }
  // The subtraction may wrap below zero, which the power-of-two size makes harmless: 8 - 24 in a
  // ring of 1024 gives 1008.
  const uint32_t next = (fetched_ - stream_.queuedDwords()) % mapping_.ring.size();
  std::atomic_ref(*mapping_.readPointer).store(next);
  return true;
}

bool ComputeQueue::retireOneEntry() {
  if (pipe_.empty() || !pipe_.front().finished) {
    return false;
  }
  if (const std::optional<Packet>& packet = pipe_.front().packet) {
    // The base version does the packet's work; the override would only queue it again.
    recordingFaults([&] { CommandProcessor::execute(*packet, stream_); });
  }
  pipe_.pop_front();
  return true;
}

void ComputeQueue::execute(const Packet& packet, CommandStream& stream) {
  if (!isEndOfPipe(packet.opcode)) {
    return CommandProcessor::execute(packet, stream);
  }
  PipeEntry& entry = pipe_.emplace_back();
  entry.packet = packet;
  entry.finished = true;
}

void ComputeQueue::launch(const Dispatch& dispatch) {
  // A deque leaves its other elements in place when one is added at the back or removed at the
  // front, so the thread can keep this reference.
  PipeEntry& entry = pipe_.emplace_back();
  entry.dispatch = std::jthread([this, &entry, dispatch] {
    recordingFaults([&] { runDispatch(dispatch); });
    entry.finished = true;
    wake();
  });
}

void ComputeQueue::raiseInterrupt() {
  ++interrupts_;
  interrupt_();
}

}  // namespace qev::host::software_gpu
