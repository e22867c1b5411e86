// Steers and observes the software GPU's compute queues.
//
//   const host::ComputeProgram fill([](const host::DispatchArguments& dispatch) {
//     std::fill_n(dispatch.userPointer<int>(), dispatch.groups[0], 7);
//   });
//   commands.setCsShader(fill.registers());
//
// Each mapped queue has a thread that executes its ring up to the doorbell. As on the hardware, it
// does not wait for a dispatch: each runs on a thread of its own, and overlaps with what follows.
// An end-of-pipe packet takes effect when all dispatches before it have finished, and the queue
// reads on meanwhile. Unmapping stops a queue wherever it is, once its dispatches have returned.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "qev/host/kernel.h"
#include "qev/platform/export.h"

namespace qev::host {

struct DispatchArguments {
  // The pointer in the first two user-data registers.
  template <typename T>
  T* userPointer() const {
    return reinterpret_cast<T*>(userData[0] | uint64_t{userData[1]} << 32);
  }

  std::array<uint32_t, 16> userData;
  std::array<uint32_t, 3> groups;
};

// A compute program written in C++. The GPU calls it once for each dispatch of its code address,
// for all groups together. It may block, which holds that dispatch.
class QEV_EXPORT ComputeProgram {
 public:
  using Body = std::function<void(const DispatchArguments&)>;

  explicit ComputeProgram(Body body);
  ~ComputeProgram();

  // What to give wherever a loaded compute program is expected.
  const void* registers() const { return registers_.data(); }

 private:
  GpuMemory code_;
  std::array<uint32_t, 7> registers_;
};

struct ComputeQueueState {
  uint32_t pipe = 0;
  uint32_t queue = 0;
  std::span<uint32_t> ring;
  uint32_t doorbell = 0;  // the offset that was rung last
  uint32_t interrupts = 0;
};

// In the order of their mapping.
QEV_EXPORT std::vector<ComputeQueueState> mappedComputeQueues();

// The event that an end-of-pipe interrupt posts has this filter, and its pipe as its id.
inline constexpr int16_t kComputeEventFilter = -14;

// The pipes whose interrupts go to an event queue that still exists, in the order of asking.
QEV_EXPORT std::vector<uint32_t> computePipesWithEvents();

}  // namespace qev::host
