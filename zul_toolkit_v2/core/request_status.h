#pragma once

#include <cstdint>

#include "core/spin_lock.h"

namespace qev::toolkit::zul {

// Where the main thread and the abort thread meet over one request.
class RequestStatus {
 public:
  enum class State : uint32_t {
    kQueued = 0,
    kTaken = 1,      // by the main thread; an abort waits for the next state
    kAbortable = 2,  // a platform operation is under way
    kNoHandle = 4,   // finished, or running without one
  };

  RequestStatus() = default;
  RequestStatus(const RequestStatus& other) : fields_(other.read()) {}
  RequestStatus& operator=(const RequestStatus& other);

  // A service passes the handle of its platform operation as soon as that exists. From then on, an
  // abort calls the service's hook with it.
  void setHandle(int64_t handle);
  int64_t getHandle() const { return read().handle; }

  void setRequestId(uint32_t requestId);
  uint32_t getRequestId() const { return read().requestId; }

  void setState(State state);
  State getState() const { return read().state; }

  // Keeps the request from completing while its abort hook runs; a hook that came late could
  // otherwise close the dialog of the next request. False when the request is completing already.
  bool pin();
  void unpin();

  // On the main thread: clears the handle, admits no further hook and waits for one that runs.
  void finish();

 private:
  struct Fields {
    int64_t handle = 0;
    uint32_t requestId = 0;
    State state = State::kQueued;
    bool pinned = false;
    bool finished = false;
  };

  Fields read() const;

  mutable SpinLock lock_;
  Fields fields_;
};

}  // namespace qev::toolkit::zul
