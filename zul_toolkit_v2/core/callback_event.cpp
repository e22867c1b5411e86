/*
 * Copies and clears the event that is handed to callbacks. A notification event owns its response,
 * which the traits of its function type clone and delete, while the response of another service is
 * merely borrowed.
 */
#include "core/tables.h"
#include "qev/toolkit/callback.h"

namespace qev::toolkit::zul {

void CallbackEvent::copyFrom(const CallbackEvent& other) {
  if (this == &other) {
    return;
  }
  clear();
  if (other.serviceType != ServiceType::kNotification) {
    response = other.response;
  } else {
    const NotificationTraits* traits = findNotificationTraits(other.functionType);
    if (traits != nullptr && other.response != nullptr) {
      response = traits->cloneResponse(*other.response);
    }
    // Without traits, a source response or a successful clone, this event stays cleared rather
    // than half copied.
    if (response == nullptr) {
      return;
    }
  }
  userData = other.userData;
  serviceType = other.serviceType;
  functionType = other.functionType;
  requestId = other.requestId;
  userId = other.userId;
}

void CallbackEvent::clear() {
  // This must precede the resets below, since the service and function types select the deleter.
  if (serviceType == ServiceType::kNotification && response != nullptr) {
    if (const NotificationTraits* traits = findNotificationTraits(functionType)) {
      traits->deleteResponse(response);
    }
  }
  response = nullptr;
  userData = nullptr;
  serviceType = ServiceType::kInvalid;
  functionType = RequestType::kInvalid;
  requestId = kNoRequestId;
  userId = kNoUser;
}

}  // namespace qev::toolkit::zul
