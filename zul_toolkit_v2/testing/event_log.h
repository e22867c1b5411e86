#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "qev/toolkit/callback.h"

namespace qev::toolkit::zul::test {

// An event that a callback received.
struct Event {
  ServiceType serviceType;
  RequestType functionType;
  int32_t requestId;
  int32_t userId;
  ResponseBase* response;                     // the game's, or a copy of a notification's
  std::shared_ptr<const CallbackEvent> copy;  // owns that copy

  // Lives as long as the event does.
  template <class T>
  const T& payload() const {
    return *static_cast<const Response<T>*>(response)->get();
  }
};

// A callback that keeps its events until a test takes them. A wait that times out throws, which
// ends the test as failed.
class EventLog {
 public:
  CallbackInfo callbackInfo() { return {this, onEvent}; }

  // Takes the oldest event of that type.
  Event waitFor(RequestType type);

  // Takes the event that ends a request: its completion, or the notification that it was aborted.
  Event waitForEnd(int32_t requestId);

  // Takes all that have arrived, oldest first.
  std::vector<Event> takeAll();
  std::vector<RequestType> takeTypes();

 private:
  static void onEvent(const CallbackEvent* event);
  Event waitForFirst(const std::function<bool(const Event&)>& matches);

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Event> events_;
};

}  // namespace qev::toolkit::zul::test
