#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gpu/processor/graphics_engines.h"
#include "qev/host/gpu.h"

namespace qev::host::software_gpu {

// Runs all submissions as one continuous stream for each engine, on a thread that starts with the
// first of them and lives as long as the process. Any other thread may call it.
class GraphicsQueue {
 public:
  void submit(GpuSubmission submission);

  // Returns once no packet is being executed. Pauses nest.
  void pause();
  void resume();

  bool waitUntilIdle(std::chrono::milliseconds timeout);
  bool waitUntilBlocked(std::chrono::milliseconds timeout);

  GpuSubmission lastSubmission();
  uint32_t readRegister(uint32_t reg);
  uint32_t interruptCount() const { return drawEngine_.interrupts; }
  void setDrawObserver(DrawObserver::Body observer);

 private:
  void run();

  // These run on the queue's thread, without the lock.
  void enqueue(const GpuSubmission& submission);
  CommandProcessor::Progress advance();
  bool enginesAreIdle() const { return drawStream_.empty() && constantStream_.empty(); }

  EngineCounters counters_;
  DrawEngine drawEngine_{counters_};
  CommandStream drawStream_;
  ConstantEngine constantEngine_{counters_};
  CommandStream constantStream_;

  std::mutex mutex_;  // Guards all that follows.
  std::condition_variable workChanged_;
  std::condition_variable progressed_;
  std::vector<GpuSubmission> pending_;
  GpuSubmission last_;
  bool started_ = false;
  bool idle_ = true;
  bool executing_ = false;
  int pauses_ = 0;
  uint64_t blockedSteps_ = 0;
};

GraphicsQueue& graphicsQueue();

}  // namespace qev::host::software_gpu
