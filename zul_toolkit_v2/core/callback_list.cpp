/*
 * Keeps the registered callbacks packed at the front of a fixed array, where callbackCount_ marks
 * their end, and calls them with one event per request. Each operation takes the same lock, so the
 * array cannot shift while the callbacks run.
 */
#include "core/callback_list.h"

#include <algorithm>
#include <mutex>
#include <span>

#include "core/result.h"

namespace qev::toolkit::zul {

int32_t CallbackList::add(const CallbackInfo& info) {
  const std::lock_guard lock(lock_);
  if (callbackCount_ == kCapacity) {
    return QEV_TOOLKIT_ZUL_V2_ERROR_MAX_NUM_CALLBACKS_REACHED;
  }
  callbacks_[callbackCount_++] = info;
  return kOk;
}

int32_t CallbackList::remove(const CallbackInfo& info) {
  const std::lock_guard lock(lock_);
  const std::span registered(callbacks_.data(), callbackCount_);
  // The function pointer alone is compared, so userData plays no part. If a callback was added
  // twice, the earliest entry goes.
  const auto found = std::ranges::find(registered, info.callback, &CallbackInfo::callback);
  if (found == registered.end()) {
    return QEV_TOOLKIT_ZUL_V2_ERROR_CALLBACK_NOT_REGISTERED;
  }
  // Closes the gap and keeps the order: removing B from A, B, C leaves A, C.
  std::copy(found + 1, registered.end(), found);
  --callbackCount_;
  return kOk;
}

void CallbackList::clear() {
  const std::lock_guard lock(lock_);
  callbackCount_ = 0;
}

void CallbackList::call(const RequestBase& request, ResponseBase* response, uint32_t requestId,
                        int32_t userId) {
  CallbackEvent event;
  event.response = response;
  event.serviceType = request.getServiceType();
  event.functionType = request.getFunctionType();
  event.requestId = requestId;
  event.userId = userId;

  const std::lock_guard lock(lock_);
  for (const CallbackInfo& info : std::span(callbacks_.data(), callbackCount_)) {
    event.userData = info.userData;
    info.callback(&event);
  }
  event.response = nullptr;  // or the event's destructor would free a notification's
}

}  // namespace qev::toolkit::zul
