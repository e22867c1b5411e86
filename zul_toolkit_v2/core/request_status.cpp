/*
 * Guards each access to a request's status with a spin lock, and lets pin and finish settle
 * whether an abort hook may still run.
 */
#include "core/request_status.h"

#include <mutex>

namespace qev::toolkit::zul {

// Reads the other status before taking its own lock, so two locks are never held at once and
// self-assignment cannot deadlock.
RequestStatus& RequestStatus::operator=(const RequestStatus& other) {
  const Fields fields = other.read();
  const std::lock_guard lock(lock_);
  fields_ = fields;
  return *this;
}

RequestStatus::Fields RequestStatus::read() const {
  const std::lock_guard lock(lock_);
  return fields_;
}

void RequestStatus::setHandle(int64_t handle) {
  const std::lock_guard lock(lock_);
  fields_.handle = handle;
  // Passing 0 or a negative handle ends the abortable phase.
  fields_.state = handle > 0 ? State::kAbortable : State::kNoHandle;
}

void RequestStatus::setRequestId(uint32_t requestId) {
  const std::lock_guard lock(lock_);
  fields_.requestId = requestId;
}

void RequestStatus::setState(State state) {
  const std::lock_guard lock(lock_);
  fields_.state = state;
}

bool RequestStatus::pin() {
  const std::lock_guard lock(lock_);
  fields_.pinned = !fields_.finished;
  return fields_.pinned;
}

void RequestStatus::unpin() {
  const std::lock_guard lock(lock_);
  fields_.pinned = false;
}

void RequestStatus::finish() {
  std::unique_lock lock(lock_);
  fields_.handle = 0;
  fields_.state = State::kNoHandle;
  // Set before the wait, so no new pin can prolong it.
  fields_.finished = true;
  while (fields_.pinned) {
    // unpin needs this lock to end the wait.
    lock.unlock();
    Thread::yield();
    lock.lock();
  }
}

}  // namespace qev::toolkit::zul
