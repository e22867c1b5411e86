#pragma once

#include <atomic>
#include <cstdint>

#include "core/thread.h"

namespace qev::toolkit::zul {

// Guards a few fields without ever blocking in the kernel. Not reentrant.
class SpinLock {
 public:
  void lock() {
    for (int retries = 0; !tryLock(); ++retries) {
      if (retries == kRetriesBeforeYield) {
        Thread::yield();  // the holder may have been preempted
        retries = -1;
      }
    }
  }

  void unlock() { word_.store(kFree, std::memory_order_release); }

 private:
  static constexpr uint32_t kHeld = 0;
  static constexpr uint32_t kFree = 1;
  static constexpr int kRetriesBeforeYield = 101;

  bool tryLock() {
    uint32_t expected = kFree;
    return word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
  }

  std::atomic<uint32_t> word_ = kFree;
};

}  // namespace qev::toolkit::zul
