/*
 * Feeds submissions to the draw and constant engines from one detached thread, and lets other
 * threads pause it or wait for it. submit() only queues work under `mutex_`; run() moves it to the
 * two streams and, with the lock released, attempts one step per round. After each round it
 * updates `idle_`, `executing_` and `blockedSteps_`, on which pause() and the wait functions
 * sleep. The public functions and classes at the end forward to the one shared queue.
 */
#include "gpu/processor/graphics_queue.h"

#include <thread>
#include <utility>

#include "support/immortal.h"

namespace qev::host {
namespace software_gpu {

// Nothing announces a CPU store to memory, so a blocked queue has to look again and again.
constexpr std::chrono::microseconds kPollInterval{100};

GraphicsQueue& graphicsQueue() { return immortal<GraphicsQueue>(); }

void GraphicsQueue::submit(GpuSubmission submission) {
  const std::lock_guard lock(mutex_);
  last_ = submission;
  pending_.push_back(std::move(submission));
  // Set here and not by the queue's thread, so that waitUntilIdle() right after a submission
  // cannot return on the old state.
  idle_ = false;
  if (!std::exchange(started_, true)) {
    std::thread(&GraphicsQueue::run, this).detach();
  }
  workChanged_.notify_one();
}

void GraphicsQueue::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    // Tests `idle_` rather than `pending_`, because the streams still hold packets after
    // `pending_` has been emptied.
    workChanged_.wait(lock, [&] { return !idle_ && pauses_ == 0; });
    const std::vector<GpuSubmission> arrived = std::exchange(pending_, {});
    // Set under the same lock that saw no pause, so a pause() either keeps this round from
    // starting or waits for its end.
    executing_ = true;
    lock.unlock();

    for (const GpuSubmission& submission : arrived) {
      enqueue(submission);
    }
    const bool blocked = !enginesAreIdle() && advance() == CommandProcessor::Progress::kBlocked;

    lock.lock();
    executing_ = false;
    // A submission may have arrived while the lock was released; without the first test its work
    // would be marked idle and left lying.
    idle_ = pending_.empty() && enginesAreIdle();
    blockedSteps_ += blocked ? 1 : 0;
    if (idle_ || blocked || pauses_ > 0) {
      progressed_.notify_all();
    }
    if (blocked) {
      workChanged_.wait_for(lock, kPollInterval);
    }
  }
}

void GraphicsQueue::enqueue(const GpuSubmission& submission) {
  for (const GpuSubmission::Buffer& buffer : submission.drawBuffers) {
    drawStream_.append(buffer.address, buffer.bytes / 4);
  }
  for (const GpuSubmission::Buffer& buffer : submission.constantBuffers) {
    constantStream_.append(buffer.address, buffer.bytes / 4);
  }
}

// The constant engine goes first, and so is always as far ahead as its waits allow. That is the
// worst that a stream has to expect: in lock-step, one that overwrites what a draw reads would
// work.
CommandProcessor::Progress GraphicsQueue::advance() {
  using enum CommandProcessor::Progress;
  if (!constantStream_.empty() && constantEngine_.step(constantStream_) == kAdvanced) {
    return kAdvanced;
  }
  // Reached when the constant engine has nothing to do or must wait. The round counts as blocked
  // only if the draw engine cannot advance either.
  return drawStream_.empty() ? kBlocked : drawEngine_.step(drawStream_);
}

void GraphicsQueue::pause() {
  std::unique_lock lock(mutex_);
  ++pauses_;
  // Must not be reached from the queue's own thread, for instance through readRegister() in a draw
  // observer: `executing_` would stay set for as long as it waits.
  progressed_.wait(lock, [&] { return !executing_; });
}

void GraphicsQueue::resume() {
  const std::lock_guard lock(mutex_);
  --pauses_;
  workChanged_.notify_one();
}

bool GraphicsQueue::waitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return progressed_.wait_for(lock, timeout, [&] { return idle_; });
}

bool GraphicsQueue::waitUntilBlocked(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The next one may have tested its condition before this call.
  const uint64_t fresh = blockedSteps_ + 2;
  // If the count is 5 at the call, step 6 may have begun before it, but step 7 began after, so 7
  // is awaited.
  progressed_.wait_for(lock, timeout, [&] { return idle_ || blockedSteps_ >= fresh; });
  return !idle_ && blockedSteps_ >= fresh;
}

GpuSubmission GraphicsQueue::lastSubmission() {
  const std::lock_guard lock(mutex_);
  return last_;
}

uint32_t GraphicsQueue::readRegister(uint32_t reg) {
  // The registers are not guarded by the lock; the pause keeps the engine from changing them until
  // the value is copied.
  const GpuPause pause;
  return drawEngine_.registers().at(reg);
}

void GraphicsQueue::setDrawObserver(DrawObserver::Body observer) {
  const GpuPause pause;
  drawEngine_.observer = std::move(observer);
}

}  // namespace software_gpu

using software_gpu::graphicsQueue;

GpuPause::GpuPause() { graphicsQueue().pause(); }

GpuPause::~GpuPause() { graphicsQueue().resume(); }

DrawObserver::DrawObserver(Body body) { graphicsQueue().setDrawObserver(std::move(body)); }

// Without an observer the draw engine executes draws again. There is only one slot, so this also
// removes an observer that was set later.
DrawObserver::~DrawObserver() { graphicsQueue().setDrawObserver(nullptr); }

bool waitUntilGpuIdle(std::chrono::milliseconds timeout) {
  return graphicsQueue().waitUntilIdle(timeout);
}

bool waitUntilGpuBlocked(std::chrono::milliseconds timeout) {
  return graphicsQueue().waitUntilBlocked(timeout);
}

uint32_t readGpuRegister(uint32_t reg) { return graphicsQueue().readRegister(reg); }

uint32_t gpuInterruptCount() { return graphicsQueue().interruptCount(); }

GpuSubmission lastGpuSubmission() { return graphicsQueue().lastSubmission(); }

}  // namespace qev::host
