// The handle through which the game holds a job manager.

#pragma once

#include <concepts>
#include <cstddef>
#include <new>
#include <utility>

#include "qev/platform/export.h"

namespace qev::jobs {

class JobManager;

// Owns any small callable that takes a JobManager*, without allocating. It starts as one that does
// nothing.
//
//   handle.deleter = [block](JobManager*) { gameFree(block); };
class JobManagerDeleter {
 public:
  static constexpr size_t kMaxCallableSize = 32;

  JobManagerDeleter() = default;
  JobManagerDeleter(const JobManagerDeleter&) = delete;
  JobManagerDeleter& operator=(const JobManagerDeleter&) = delete;
  ~JobManagerDeleter() { destroy_(storage_); }

  template <std::invocable<JobManager*> Callable>
  JobManagerDeleter& operator=(Callable callable) {
    static_assert(sizeof(Callable) <= kMaxCallableSize, "capture a pointer to the state instead");
    static_assert(alignof(Callable) <= alignof(void*));
    destroy_(storage_);
    ::new (static_cast<void*>(storage_)) Callable(std::move(callable));
    invoke_ = [](void* stored, JobManager* manager) { (*static_cast<Callable*>(stored))(manager); };
    destroy_ = [](void* stored) { static_cast<Callable*>(stored)->~Callable(); };
    return *this;
  }

  void operator()(JobManager* manager) { invoke_(storage_, manager); }

 private:
  alignas(void*) std::byte storage_[kMaxCallableSize] = {};
  void (*invoke_)(void* stored, JobManager* manager) = [](void*, JobManager*) {};
  void (*destroy_)(void* stored) = [](void*) {};
};

struct JobManagerHandle {
  QEV_EXPORT JobManagerHandle();
  // Calls the deleter if the handle still holds a manager, but does not stop that manager: call
  // destroyJobManager() first.
  QEV_EXPORT ~JobManagerHandle();

  // Null while the handle holds none. The manager lies inside the game's memory block.
  JobManager* manager;
  // Called whenever the handle lets go of a manager: after a creation that failed once the manager
  // was in the handle, and in destroyJobManager().
  JobManagerDeleter deleter;
};
static_assert(sizeof(JobManagerHandle) == 56);

}  // namespace qev::jobs
