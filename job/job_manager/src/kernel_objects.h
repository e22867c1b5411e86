// Thin wrappers that give the kernel's synchronisation objects the settings we want. Each returns
// the kernel's result. The manager itself needs only the semaphore.

#pragma once

#include <cstdint>
#include <limits>

#include "qev/platform/kernel.h"

namespace qev::jobs {

// Deletes the object, if there is one, and clears the handle.
template <typename Handle>
void deleteKernelObject(Handle* handle, int32_t (*deleteObject)(Handle)) {
  if (*handle != Handle{}) {
    deleteObject(*handle);
  }
  *handle = {};
}

// Starts at 0 and has no practical limit.
inline int32_t createKernelSemaphore(kernel::SemaphoreHandle* semaphore, const char* name) {
  return kernel::createSemaphore(semaphore, name, 0, std::numeric_limits<int32_t>::max());
}

// Not recursive.
class Mutex {
 public:
  int32_t create(const char* name) {
    return kernel::createMutex(&handle_, kernel::MutexType::kNormal, name);
  }
  void destroy() { deleteKernelObject(&handle_, kernel::destroyMutex); }

  int32_t lock() { return kernel::lockMutex(handle_); }
  int32_t tryLock() { return kernel::tryLockMutex(handle_); }
  int32_t unlock() { return kernel::unlockMutex(handle_); }

 private:
  kernel::MutexHandle handle_ = nullptr;
};

// 64 bits. A wait or a poll needs all the bits that it names, and clears them.
class EventFlag {
 public:
  int32_t create(const char* name, uint64_t initialBits) {
    return kernel::createEventFlag(&handle_, name, initialBits);
  }
  void destroy() { deleteKernelObject(&handle_, kernel::deleteEventFlag); }

  int32_t wait(uint64_t bits) { return kernel::waitEventFlag(handle_, bits); }
  int32_t poll(uint64_t bits) { return kernel::pollEventFlag(handle_, bits); }
  int32_t set(uint64_t bits) { return kernel::setEventFlag(handle_, bits); }
  int32_t cancel(uint64_t newBits) { return kernel::cancelEventFlag(handle_, newBits); }
  int32_t clear(uint64_t bits) { return kernel::clearEventFlag(handle_, bits); }

 private:
  kernel::EventFlagHandle handle_ = 0;
};

}  // namespace qev::jobs
