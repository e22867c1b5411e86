// The local users' contexts of the matching library.
#include <algorithm>
#include <mutex>
#include <utility>

#include "qev/platform/user_service.h"
#include "services/matching/matching_service.h"

namespace qev::toolkit::zul {

MatchingContextSlot* MatchingService::findSlot(int32_t userId) {
  const auto slot =
      std::ranges::find_if(slots_, [&](const Slot& each) { return each.userId == userId; });
  return userId != kNoUser && slot != slots_.end() ? &*slot : nullptr;
}

MatchingContextSlot* MatchingService::findSlotOfContext(uint16_t contextId) {
  const auto slot =
      std::ranges::find_if(slots_, [&](const Slot& each) { return each.contextId == contextId; });
  return contextId != 0 && slot != slots_.end() ? &*slot : nullptr;
}

int32_t MatchingService::acquireContext(int32_t userId, uint32_t serviceLabel) {
  uint64_t roomId = 0;
  bool listedInUserInfo = true;
  if (Slot* old = findSlot(userId)) {
    if (old->serviceLabel == static_cast<int32_t>(serviceLabel) && !old->restartRequired) {
      return kOk;
    }
    closeContext(*old);
    roomId = std::exchange(old->roomId, 0);
    listedInUserInfo = std::exchange(old->listedInUserInfo, true);
  }

  const auto slot = std::ranges::find_if_not(slots_, &Slot::isInUse);
  RETURN_IF_FAILED(require(slot != slots_.end(), QEV_TOOLKIT_ZUL_V2_ERROR_MAX_USERS_REACHED));
  // The room stays the user's, who has yet to leave its session.
  slot->roomId = roomId;
  slot->listedInUserInfo = listedInUserInfo;
  const int32_t result = openContext(*slot, userId, serviceLabel);
  if (result < 0) {
    clearRoomOf(*slot);
  }
  return result;
}

int32_t MatchingService::acquireContextsOfAll(uint32_t serviceLabel, LocalUsers& users) {
  static_assert(user_service::kMaxLoginUsers == kMaxUsers && user_service::kNoUser == kNoUser);
  user_service::LoginUserList list{};
  RETURN_IF_FAILED(user_service::getLoginUserList(&list));
  users = std::to_array(list.userIds);
  for (const int32_t userId : users) {
    if (userId != kNoUser) {
      RETURN_IF_FAILED(acquireContext(userId, serviceLabel));
    }
  }
  return kOk;
}

// The mutex is held from before the call until the wait, so the answer cannot come too early.
template <class Call>
int32_t MatchingService::awaitContextEvent(uint16_t contextId, Call call) {
  const std::lock_guard lock(contextMutex_);
  RETURN_IF_FAILED(call());
  awaitedContextId_ = contextId;
  lastContextError_ = kOk;
  contextAnswered_.wait(contextMutex_);
  return lastContextError_;
}

void MatchingService::onContextEvent(uint16_t contextId, matching::ContextEvent event,
                                     uint8_t cause, int32_t error, void* self) {
  auto& service = *static_cast<MatchingService*>(self);
  const bool isLost =
      event == matching::ContextEvent::kInterrupted && cause != matching::kCauseContextError;
  if (Slot* slot = isLost ? service.findSlotOfContext(contextId) : nullptr) {
    slot->restartRequired = true;
  }
  const std::lock_guard lock(service.contextMutex_);
  if (contextId == service.awaitedContextId_) {
    service.awaitedContextId_ = 0;
    service.lastContextError_ = isLost ? kOk : error;
    service.contextAnswered_.signal();
  }
}

int32_t MatchingService::openContext(Slot& slot, int32_t userId, uint32_t serviceLabel) {
  const matching::ContextParams params{userId, static_cast<int32_t>(serviceLabel)};
  uint16_t contextId = 0;
  RETURN_IF_FAILED(matching::createContext(&params, &contextId));
  slot.restartRequired = false;
  slot.contextId = contextId;

  bool startAccepted = false;
  ScopeGuard undo([&] {
    if (startAccepted) {
      closeContext(slot);
    } else {
      releaseContext(slot);
    }
  });
  if (!contextCallbackRegistered_) {
    RETURN_IF_FAILED(matching::registerContextCallback(onContextEvent, this));
    contextCallbackRegistered_ = true;
  }
  RETURN_IF_FAILED(awaitContextEvent(contextId, [&] {
    const int32_t result = matching::startContext(contextId, /*timeoutMicroseconds=*/0);
    startAccepted = result >= 0;
    return result;
  }));
  RETURN_IF_FAILED(matching::getServerId(contextId, &slot.serverId));
  RETURN_IF_FAILED(matching::registerRoomMessageCallback(contextId, onRoomMessage, this));
  RETURN_IF_FAILED(matching::registerSignalingCallback(contextId, onSignalingEvent, this));
  RETURN_IF_FAILED(matching::registerRoomEventCallback(contextId, onRoomEvent, this));
  undo.dismiss();

  slot.serviceLabel = params.serviceLabel;
  slot.userId = userId;
  return kOk;
}

void MatchingService::closeContext(Slot& slot) {
  awaitContextEvent(slot.contextId, [&] { return matching::stopContext(slot.contextId); });
  releaseContext(slot);
}

void MatchingService::releaseContext(Slot& slot) {
  matching::destroyContext(slot.contextId);
  slot.userId = kNoUser;
  slot.serviceLabel = Slot::kNoLabel;
  slot.contextId = 0;
  slot.serverId = 0;
  slot.restartRequired = false;
}

}  // namespace qev::toolkit::zul
