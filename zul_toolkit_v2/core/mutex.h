// The kernel's mutex and condition variable. Each lives from initialize to destroy.
#pragma once

#include <cstdint>
#include <utility>

#include "core/result.h"
#include "qev/platform/kernel.h"

namespace qev::toolkit::zul {

class Mutex {
 public:
  int32_t initialize(const char* name) {
    return kernel::createMutex(&handle_, kernel::MutexType::kNormal, name);
  }

  int32_t destroy() { return kernel::destroyMutex(std::exchange(handle_, nullptr)); }
  int32_t lock() { return kernel::lockMutex(handle_); }
  int32_t unlock() { return kernel::unlockMutex(handle_); }

 private:
  friend class CV;

  kernel::MutexHandle handle_ = nullptr;
};

// For one waiter, whose wait only a signal ends. A signal that comes before the wait is lost, so
// both sides hold the mutex and the waiter first tests its own condition.
class CV {
 public:
  int32_t initialize(const char* name) { return kernel::createCondition(&handle_, name); }
  int32_t destroy() { return kernel::destroyCondition(std::exchange(handle_, nullptr)); }

  int32_t wait(Mutex& mutex) {
    waiting_ = true;
    while (waiting_) {
      RETURN_IF_FAILED(kernel::waitCondition(handle_, mutex.handle_));
    }
    return kOk;
  }

  int32_t signal() {
    if (waiting_) {
      waiting_ = false;  // the test spares the waiter's cache line a write on every signal
    }
    return kernel::signalCondition(handle_);
  }

 private:
  kernel::ConditionHandle handle_ = nullptr;
  bool waiting_ = false;
};

}  // namespace qev::toolkit::zul
