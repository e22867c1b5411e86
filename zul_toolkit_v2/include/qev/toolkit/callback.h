// How the game hears of completed asynchronous requests and of notifications.
//
//   void onEvent(const CallbackEvent* event) {
//     if (event->functionType == RequestType::kNotificationNetStateChange) {
//       const auto* response = static_cast<Response<NetStateChange>*>(event->response);
//       ...
//
// Callbacks run on the toolkit's main thread, in the order of their registration, and the next
// request waits for them. A callback may submit asynchronous requests and abort requests. It must
// not register or unregister callbacks, nor terminate the toolkit.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/request.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// The event and a notification's response last only as long as the call. To keep a notification,
// copy the event: the copy owns a response of its own, from the game's allocator.
struct CallbackEvent {
  static constexpr uint32_t kNoRequestId = 0xffffffff;

  // For a request, the game's own response. For a notification, a Response of the record that bears
  // its name (notifications.h and the services' headers), or of Empty for kNotificationAborted,
  // kNotificationDialogOpened and kNotificationDialogClosed.
  ResponseBase* response = nullptr;
  void* userData = nullptr;  // of the callback being called
  ServiceType serviceType = ServiceType::kInvalid;
  RequestType functionType = RequestType::kInvalid;
  uint32_t requestId = kNoRequestId;  // those three notifications carry their request's id
  int32_t userId = kNoUser;

  CallbackEvent() = default;
  CallbackEvent(const CallbackEvent& other) { copyFrom(other); }
  ~CallbackEvent() { clear(); }

  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copyFrom checks for it.
  CallbackEvent& operator=(const CallbackEvent& other) {
    copyFrom(other);
    return *this;
  }

  // Leaves this event cleared when a notification's response cannot be copied.
  QEV_EXPORT void copyFrom(const CallbackEvent& other);

  // Destroys a notification's response and puts every field back to its default.
  QEV_EXPORT void clear();
};

struct CallbackInfo {
  void* userData = nullptr;
  void (*callback)(const CallbackEvent* event) = nullptr;
};

}  // namespace qev::toolkit::zul
