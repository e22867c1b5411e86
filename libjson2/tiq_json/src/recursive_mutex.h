// The library's kernel mutexes.
#pragma once

#include "qev/platform/kernel.h"

namespace qev::Json {

// Locking does nothing before create() and after destroy().
class RecursiveMutex {
 public:
  bool create();
  void destroy();

  void lock() {
    if (handle_) {
      kernel::lockMutex(*handle_);
    }
  }
  void unlock() {
    if (handle_) {
      kernel::unlockMutex(*handle_);
    }
  }

 private:
  kernel::MutexHandle* handle_ = nullptr;  // in a block of the host's allocator
};

class MutexLock {
 public:
  explicit MutexLock(RecursiveMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() { mutex_.unlock(); }

 private:
  RecursiveMutex& mutex_;
};

}  // namespace qev::Json
