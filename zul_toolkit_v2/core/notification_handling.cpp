// What the main thread does with a notification before the callbacks see it.
#include <algorithm>
#include <utility>

#include "core/abort_thread.h"
#include "core/main.h"
#include "core/notification_manager.h"
#include "core/request_copy.h"
#include "core/tables.h"
#include "core/web_api_context_manager.h"
#include "qev/toolkit/notifications.h"

namespace qev::toolkit::zul {
namespace {

// Starts whatever had to wait for a user or for the network. What fails is tried again next time.
void goOnline(const int32_t* userId) {
  NotificationManager::getInstance().enableInGameMessages();
  WebApiContextManager::getInstance().getUserContext(userId);
}

int32_t applyUserStateChange(RequestMessage& message) {
  const auto& change = message.requestAs<UserStateChange>();
  const bool loggedOut = change.loggedOut == UserStateChange::LoggedOut::kYes;
  if (loggedOut || change.state == UserStateChange::State::kSignedOut) {
    Main::getInstance().notifyUserRemoved(change.userId, loggedOut);
    WebApiContextManager::getInstance().removeUser(change.userId);
  } else if (change.state == UserStateChange::State::kSignedIn) {
    goOnline(&change.userId);
  }
  return kOk;
}

int32_t applyNetStateChange(RequestMessage& message) {
  if (message.requestAs<NetStateChange>().state == NetStateChange::State::kConnected) {
    goOnline(nullptr);
  }
  return kOk;
}

int32_t unlockAbortedResponse(RequestMessage& message) {
  return message.response != nullptr ? message.response->setLocked(false) : kOk;
}

using DialogOpened = Request<RequestType::kNotificationDialogOpened>;
using DialogClosed = Request<RequestType::kNotificationDialogClosed>;

constexpr NotificationTraits kCoreNotifications[] = {
    notificationRow<DialogOpened>(),
    notificationRow<DialogClosed>(),
    notificationRow<UserStateChange, &UserStateChange::userId>(applyUserStateChange),
    notificationRow<NetStateChange>(applyNetStateChange),
    notificationRow<NewInGameMessage, &NewInGameMessage::recipientUserId>(),
    notificationRow<AbortedNotification>(unlockAbortedResponse),
};

const NotificationTraits* findRow(std::span<const NotificationTraits> rows, RequestType type) {
  const auto row = std::ranges::find(rows, type, &NotificationTraits::type);
  return row != rows.end() ? &*row : nullptr;
}

// A record of an unknown type is delivered as a bare header.
const NotificationTraits& traitsOf(const RequestBase& record) {
  static constexpr NotificationTraits kUnknown = notificationRow<Request<RequestType::kInvalid>>();
  const NotificationTraits* traits = findNotificationTraits(record.getFunctionType());
  return traits != nullptr ? *traits : kUnknown;
}

}  // namespace

const NotificationTraits* findNotificationTraits(RequestType type) {
  if (type < RequestType::kNotificationRefreshRoom || type > RequestType::kNotificationAborted) {
    return nullptr;
  }
  const NotificationTraits* row = findRow(kCoreNotifications, type);
  return row != nullptr ? row : findRow(notificationTable(), type);
}

void Main::processInternalNotification(RequestMessage* message) {
  // The step may replace the record, which the abort thread must then no longer look at.
  message->status.finish();
  const NotificationTraits::Step step = traitsOf(*message->request).beforeDelivery;
  if (step != nullptr && step(*message) < 0) {
    deleteRequest(1, std::exchange(message->request, nullptr));
  }
  if (message->request != nullptr) {
    traitsOf(*message->request).deliver(*message);
  }
}

void Main::deliverNotification(RequestMessage& message, ResponseBase& response, int32_t userId) {
  message.response = &response;
  message.request->async = true;  // whatever the request defaults say
  deliverCompletion(&message, userId);
  message.response = nullptr;
}

}  // namespace qev::toolkit::zul
