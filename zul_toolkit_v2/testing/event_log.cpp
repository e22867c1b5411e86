#include "testing/event_log.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "testing/game_allocator.h"

namespace qev::toolkit::zul::test {
namespace {

constexpr std::chrono::seconds kTimeout{30};

}  // namespace

void EventLog::onEvent(const CallbackEvent* event) {
  const UncountedAllocations uncounted;
  auto copy = std::make_shared<const CallbackEvent>(*event);
  auto& log = *static_cast<EventLog*>(event->userData);
  const std::lock_guard lock(log.mutex_);
  log.events_.push_back({event->serviceType, event->functionType,
                         static_cast<int32_t>(event->requestId), event->userId, copy->response,
                         std::move(copy)});
  log.arrived_.notify_all();
}

Event EventLog::waitForFirst(const std::function<bool(const Event&)>& matches) {
  std::unique_lock lock(mutex_);
  auto found = events_.end();
  const bool arrived = arrived_.wait_for(lock, kTimeout, [&] {
    found = std::ranges::find_if(events_, matches);
    return found != events_.end();
  });
  if (!arrived) {
    throw std::runtime_error("the awaited event did not arrive");
  }
  Event event = std::move(*found);
  events_.erase(found);
  return event;
}

Event EventLog::waitFor(RequestType type) {
  return waitForFirst([&](const Event& event) { return event.functionType == type; });
}

Event EventLog::waitForEnd(int32_t requestId) {
  if (requestId <= 0) {
    throw std::runtime_error("no request id, but the result " + std::to_string(requestId));
  }
  return waitForFirst([&](const Event& event) {
    return event.requestId == requestId &&
           (event.serviceType != ServiceType::kNotification ||
            event.functionType == RequestType::kNotificationAborted);
  });
}

std::vector<Event> EventLog::takeAll() {
  const std::lock_guard lock(mutex_);
  std::vector<Event> taken(events_.begin(), events_.end());
  events_.clear();
  return taken;
}

std::vector<RequestType> EventLog::takeTypes() {
  std::vector<RequestType> types;
  for (const Event& event : takeAll()) {
    types.push_back(event.functionType);
  }
  return types;
}

}  // namespace qev::toolkit::zul::test
