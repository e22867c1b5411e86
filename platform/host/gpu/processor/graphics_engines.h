// The two command processors of the graphics queue. Only the queue's thread runs them.

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "gpu/processor/command_processor.h"
#include "qev/host/gpu.h"

namespace qev::host::software_gpu {

// All that the two engines know of each other.
struct EngineCounters {
  bool drawEngineMayPass() const { return constantLead > 0; }

  int64_t constantLead = 0;  // The constant engine's counter, less the draw engine's.
  bool drawEngineIsAtWait = false;
};

class DrawEngine : public CommandProcessor {
 public:
  explicit DrawEngine(EngineCounters& counters)
      : CommandProcessor(Kind::kGraphics), counters_(counters) {}

  std::atomic<uint32_t> interrupts = 0;
  DrawObserver::Body observer;  // Changed only while the queue is paused.

 private:
  bool mustWait(const Packet& packet) override;
  void execute(const Packet& packet, CommandStream& stream) override;
  void raiseInterrupt() override { ++interrupts; }

  EngineCounters& counters_;
};

class ConstantEngine : public CommandProcessor {
 public:
  explicit ConstantEngine(EngineCounters& counters)
      : CommandProcessor(Kind::kGraphics), counters_(counters) {}

 private:
  bool mustWait(const Packet& packet) override;
  void execute(const Packet& packet, CommandStream& stream) override;
  void raiseInterrupt() override {}  // It takes no packet that asks for one.

  std::span<uint32_t> ramDwords(uint32_t byteOffset, uint64_t count);

  EngineCounters& counters_;
  std::array<uint32_t, 48 * 1024 / 4> ram_ = {};
};

}  // namespace qev::host::software_gpu
