#pragma once

#include <atomic>
#include <cstdint>

#include "qev/platform/kernel.h"

namespace qev::jobs {

// A counting semaphore that enters the kernel only to block a thread or to release one.
class LightSemaphore {
 public:
  // Returns the kernel's result.
  [[nodiscard]] int32_t create(int32_t initial, int32_t maximum, const char* name);
  // Only while no other thread uses the semaphore.
  void reset(int32_t count, int32_t maximum);
  // Does nothing if it was never created.
  void destroy();

  bool tryWait();
  void wait();
  // Adds a permit only below the maximum: a count above it, as create() or reset() may leave,
  // stays.
  void signal();
  // Permits beyond the maximum are dropped, and a count above it comes down to it.
  void signalN(int32_t permits);

 private:
  // Holds wake-ups for blocked threads, never permits.
  kernel::SemaphoreHandle handle_ = nullptr;
  // The free permits; if negative, how many threads are blocked or about to block.
  std::atomic<int32_t> count_ = 0;
  int32_t maximum_ = 0;
};
static_assert(sizeof(LightSemaphore) == 16);

}  // namespace qev::jobs
