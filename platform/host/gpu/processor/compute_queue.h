#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "gpu/processor/command_processor.h"
#include "qev/host/compute.h"

namespace qev::host::software_gpu {

// Executes a ring up to its doorbell, on a thread of its own. Any other thread may call it.
class ComputeQueue : private CommandProcessor {
 public:
  struct Mapping {
    uint32_t pipe;
    uint32_t queue;
    std::span<uint32_t> ring;  // Its size is a power of two.
    uint32_t* readPointer;
  };

  // `interrupt` is called on the queue's thread.
  ComputeQueue(const Mapping& mapping, std::function<void()> interrupt);
  ~ComputeQueue() override { stop(); }

  void ringDoorbell(uint32_t offset);
  // Afterwards the queue touches no memory.
  void stop();

  ComputeQueueState state() const;

 private:
  // A running dispatch, or an end-of-pipe packet that waits for those before it.
  struct PipeEntry {
    std::optional<Packet> packet;
    std::atomic<bool> finished = false;
    std::jthread dispatch;
  };

  // These run on the queue's thread.
  void run();
  void fetchUpTo(uint32_t doorbell);
  bool executeOnePacket();
  bool retireOneEntry();
  void execute(const Packet& packet, CommandStream& stream) override;
  void launch(const Dispatch& dispatch) override;
  void raiseInterrupt() override;

  void wake();

  const Mapping mapping_;
  const std::function<void()> interrupt_;
  std::atomic<uint32_t> doorbell_ = 0;
  std::atomic<uint32_t> interrupts_ = 0;

  std::mutex mutex_;  // Guards the two flags.
  std::condition_variable woken_;
  bool hasNews_ = false;
  bool stopping_ = false;

  // The queue's thread owns these.
  uint32_t fetched_ = 0;  // The ring offset at which the stream ends.
  CommandStream stream_;
  std::deque<PipeEntry> pipe_;

  std::thread thread_;
};

}  // namespace qev::host::software_gpu
