#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/mutex.h"
#include "core/request_message.h"
#include "core/response_access.h"
#include "core/result.h"
#include "core/ring.h"

namespace qev::toolkit::zul {

// Hands out request ids to any thread. They stay positive as an entry function's signed result.
class RequestIdCounter {
 public:
  static constexpr uint32_t kFirst = 1;
  static constexpr uint32_t kLast = std::numeric_limits<int32_t>::max();

  void restartAt(uint32_t id) { next_ = id; }

  uint32_t take() {
    uint32_t id = next_.load(std::memory_order_relaxed);
    while (!next_.compare_exchange_weak(id, id == kLast ? kFirst : id + 1)) {
    }
    return id;
  }

 private:
  std::atomic<uint32_t> next_ = kFirst;
};

// The requests and notifications that wait for the main thread, in two priorities. Any thread adds
// to it. Its mutex is taken before a status's spin lock, and is never held while a service runs.
class RequestQueue {
 public:
  static constexpr size_t kCapacity = 512;  // of each priority
  static constexpr size_t kCacheLine = 64;

  // A request that the main thread has taken. It cannot complete until `status` is unpinned.
  struct RunningRequest {
    ServiceType serviceType;
    RequestType requestType;
    RequestStatus* status;
  };

  static RequestQueue& getInstance();

  int32_t initialize();

  // Destroys the requests that are still queued. Their responses stay locked.
  int32_t terminate();

  // Locks the message's response and takes over its request, unless it fails.
  int32_t enqueue(const RequestMessage& message, Priority priority);

  // For the main thread. The oldest entry, marked as taken, stays in place until it is popped.
  RequestMessage* front(Priority priority);
  void pop(Priority priority);

  // Both in one trip to the mutex, for which a busy producer competes. The other priority goes
  // next if it has an entry, and `priority` becomes that of the entry returned.
  RequestMessage* popAndTakeNext(Priority& priority);

  // Returns once an entry is queued or the toolkit is stopping.
  void waitForRequests();
  void wakeUp();

  // A request that has not started is destroyed and `removed`, and leaves its locked `response` to
  // the caller. One that is running is pinned and returned.
  std::optional<RunningRequest> findForAbort(uint32_t requestId, bool& removed,
                                             ResponseBase*& response);

  uint32_t nextRequestId() { return nextId_.take(); }

  RequestDefaults getRequestDefaults() const { return defaults_; }
  void setRequestDefaults(const RequestDefaults& defaults) { defaults_ = defaults; }

  // 0 when the pair may be submitted to the entry function of these types.
  template <class T>
  static int32_t checkSubmission(const RequestBase* request, const Response<T>* response,
                                 ServiceType serviceType, RequestType functionType) {
    RETURN_IF_FAILED(checkHeader(request, response, serviceType, functionType));
    RETURN_IF_FAILED(require(ResponseAccess::hasLivePayload(*response)));
    return request->async ? warnIfOnStack(response, functionType) : kOk;
  }

  // The part of checkSubmission that does not depend on the payload or on where it lies.
  static int32_t checkHeader(const RequestBase* request, const ResponseBase* response,
                             ServiceType serviceType, RequestType functionType);

 private:
  // The producers and the main thread work on neighbouring entries at once, so each has a cache
  // line of its own.
  struct alignas(kCacheLine) Entry {
    RequestMessage message;
  };
  using Entries = Ring<Entry, kCapacity>;

  static int32_t warnIfOnStack(const ResponseBase* response, RequestType functionType);

  // Null for a number that is no priority.
  Entries* entriesOf(Priority priority);

  // With the mutex held.
  RequestMessage* takeOldest(Priority priority);
  void removeOldest(Priority priority);

  std::array<Entries, 2> entries_;
  // Apart from the counter, which every submission writes, so that taking the mutex finds its
  // handle at hand.
  alignas(kCacheLine) Mutex mutex_;
  CV newRequest_;
  RequestDefaults defaults_;
  alignas(kCacheLine) RequestIdCounter nextId_;
};

}  // namespace qev::toolkit::zul
