#include "core/notification_manager.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "core/memory_manager.h"
#include "core/online_state.h"
#include "core/result.h"
#include "core/scope_guard.h"
#include "core/submit.h"
#include "qev/toolkit/notifications.h"

namespace qev::toolkit::zul {

NotificationManager& NotificationManager::getInstance() {
  static NotificationManager instance;
  return instance;
}

int32_t NotificationManager::start(const ThreadParams& threadParams,
                                   const NotificationOptions& options,
                                   const ManagerPumpOption& managerPump) {
  RETURN_IF_FAILED(thread_.markRunning());
  options_ = options;
  managerPump_ = managerPump;
  const int32_t result = registerAndLaunch(threadParams);
  if (result < 0) {
    thread_.markStopped();
    disconnectFromPlatform();
  }
  return result;
}

int32_t NotificationManager::registerAndLaunch(const ThreadParams& threadParams) {
  RETURN_IF_FAILED(registrations_.record(
      net_ctl::registerToolkitCallback(onNetStateChange, nullptr, &netCallbackId_),
      [] { return net_ctl::unregisterToolkitCallback(getInstance().netCallbackId_); }));
  RETURN_IF_FAILED(
      registrations_.record(user_service::registerToolkitCallback(onUserServiceEvent, nullptr),
                            user_service::unregisterToolkitCallback));
  RETURN_IF_FAILED(
      registrations_.record(online_manager::registerToolkitCallback(onSignInStateChange, nullptr),
                            online_manager::unregisterToolkitCallback));
  enableInGameMessages();  // tried again at each sign-in and reconnection
  return thread_.launch(threadEntry, this, threadParams, "Toolkit::ZUL::Notifications");
}

int32_t NotificationManager::stop() {
  RETURN_IF_FAILED(thread_.markStopped());
  disconnectFromPlatform();
  return thread_.join();
}

void NotificationManager::disconnectFromPlatform() {
  {
    const std::lock_guard lock(inGameMessageLock_);
    if (const int32_t instanceId = inGameMessageInstanceId_.exchange(0)) {
      online_manager::deleteInGameMessageInstance(instanceId);
    }
  }
  registrations_.unwind();
}

int32_t NotificationManager::enableInGameMessages() {
  const std::lock_guard lock(inGameMessageLock_);
  RETURN_IF_FAILED(require(thread_.isRunning(), kErrorThreadNotRunning));
  const uint64_t poolSize = MemoryManager::getInstance().getInGameMessagePoolSize();
  RETURN_IF_FAILED(require(poolSize != 0, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
  RETURN_IF_FAILED(
      require(inGameMessageInstanceId_ == 0, QEV_TOOLKIT_ZUL_V2_ERROR_ALREADY_INITIALIZED));
  RETURN_IF_FAILED(requireNetwork());

  const int32_t instanceId = online_manager::createInGameMessageInstance(poolSize, 0);
  RETURN_IF_FAILED(instanceId);
  ScopeGuard deleteInstance([&] { online_manager::deleteInGameMessageInstance(instanceId); });
  const int32_t handle = online_manager::createInGameMessageHandle(instanceId);
  RETURN_IF_FAILED(handle);
  const int32_t result = online_manager::registerInGameMessageCallback(instanceId, handle, nullptr,
                                                                       onInGameMessage, nullptr);
  online_manager::deleteInGameMessageHandle(instanceId, handle);
  RETURN_IF_FAILED(result);
  deleteInstance.dismiss();
  inGameMessageInstanceId_ = instanceId;
  return kOk;
}

void NotificationManager::threadEntry(void* self) {
  const NotificationManager& manager = *static_cast<NotificationManager*>(self);
  while (manager.thread_.isRunning()) {
    net_ctl::pumpToolkitCallbacks();
    online_manager::pumpToolkitCallbacks();
    if (!manager.managerPump_.skipManagerPump) {
      online_manager::pumpCallbacks();
    }
    Thread::sleepMicroseconds(ToolkitThread::kPollMicroseconds);
  }
}

void NotificationManager::onNetStateChange(net_ctl::Event event, void* /*userArgument*/) {
  using Event = net_ctl::Event;
  const bool connected = event == Event::kConnected;
  if (!connected && event != Event::kLinkLost && event != Event::kDisconnectedOnRequest) {
    return;
  }
  queueNotification<NetStateChange>(Priority::kNormal, [&](NetStateChange& change) {
    using State = NetStateChange::State;
    change.state = connected ? State::kConnected : State::kDisconnected;
    return kOk;
  });
}

void NotificationManager::onUserServiceEvent(const user_service::Event* event,
                                             void* /*userArgument*/) {
  auto state = online_manager::SignInState::kUnknown;
  if (online_manager::getSignInState(event->userId, &state) != 0) {
    return;
  }
  queueNotification<UserStateChange>(Priority::kNormal, [&](UserStateChange& change) {
    change.userId = event->userId;
    change.state = static_cast<UserStateChange::State>(state);
    change.loggedOut = static_cast<UserStateChange::LoggedOut>(event->type);
    change.source = UserStateChange::Source::kUserService;
    return kOk;
  });
}

void NotificationManager::onSignInStateChange(int32_t userId, online_manager::SignInState state,
                                              void* /*userArgument*/) {
  user_service::LoginUserList users{};
  if (user_service::getLoginUserList(&users) < 0) {
    return;
  }
  const bool loggedIn = std::ranges::find(users.userIds, userId) != std::end(users.userIds);
  queueNotification<UserStateChange>(Priority::kNormal, [&](UserStateChange& change) {
    using LoggedOut = UserStateChange::LoggedOut;
    change.userId = userId;
    change.state = static_cast<UserStateChange::State>(state);
    change.loggedOut = loggedIn ? LoggedOut::kNo : LoggedOut::kYes;
    change.source = UserStateChange::Source::kSignInState;
    return kOk;
  });
}

void NotificationManager::onInGameMessage(int32_t instanceId, const online::AccountAddress* to,
                                          const online::OnlineId* toOnlineId,
                                          const online::AccountAddress* from,
                                          const online::OnlineId* fromOnlineId,
                                          const online_manager::InGameMessage* message,
                                          void* /*userArgument*/) {
  if (instanceId != getInstance().getInGameMessageInstanceId()) {
    return;
  }
  queueNotification<NewInGameMessage>(Priority::kUrgent, [&](NewInGameMessage& record) {
    static_assert(sizeof(record.data) == sizeof(message->data));
    std::ranges::copy(message->data, record.data);
    record.dataSize = std::min<uint64_t>(message->dataSize, sizeof(record.data));  // a peer's word
    record.sender = identityOf(from->accountId, *fromOnlineId);
    record.recipient = identityOf(to->accountId, *toOnlineId);
    record.senderPlatform = deviceOf(from);
    record.recipientPlatform = deviceOf(to);
    record.recipientUserId = localUserOf(to->accountId);
    return kOk;
  });
}

}  // namespace qev::toolkit::zul
