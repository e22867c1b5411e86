// User contexts and push subscriptions. The exchanges are in web_api_exchange.cpp.
#include "core/web_api_context_manager.h"

#include <algorithm>
#include <utility>

#include "core/memory_manager.h"
#include "core/notification_manager.h"
#include "core/online_state.h"
#include "core/request_queue.h"
#include "core/result.h"
#include "core/scope_guard.h"
#include "qev/platform/web_api.h"

namespace qev::toolkit::zul {

WebApiContextManager& WebApiContextManager::getInstance() {
  static WebApiContextManager instance;
  return instance;
}

int32_t WebApiContextManager::initialize(int32_t webApiContextId) {
  if (receiveBuffer_ != nullptr) {
    return kOk;
  }
  receiveBuffer_ = static_cast<char*>(MemoryManager::allocate(kMaxReplySize + 1));
  RETURN_IF_FAILED(requireAllocated(receiveBuffer_));
  contextId_ = webApiContextId;
  return kOk;
}

int32_t WebApiContextManager::terminate() {
  if (receiveBuffer_ == nullptr) {
    return kOk;
  }
  MemoryManager::deallocate(receiveBuffer_);
  for (const WebApiUserSlot& slot : slots_) {
    if (!slot.isFree()) {
      web_api::deleteUserContext(slot.userContextId);  // ends its push callbacks too
    }
  }
  deletePushEventFilters();
  *this = WebApiContextManager();
  return kOk;
}

WebApiUserSlot* WebApiContextManager::findSlot(int32_t userId) {
  const auto slot = std::ranges::find_if(slots_, [&](const WebApiUserSlot& candidate) {
    return !candidate.isFree() && candidate.userId == userId;
  });
  return slot != slots_.end() ? &*slot : nullptr;
}

// A failed subscription never fails the lookup: the slot stays marked, and the next lookup retries.
int32_t WebApiContextManager::getUserContext(const int32_t* userId) {
  if (userId == nullptr) {
    for (WebApiUserSlot& slot : slots_) {
      if (!slot.isFree()) {
        registerPushCallbacks(slot);
      }
    }
    return kOk;
  }

  WebApiUserSlot* slot = findSlot(*userId);
  if (slot == nullptr) {
    const auto freeSlot = std::ranges::find_if(slots_, &WebApiUserSlot::isFree);
    RETURN_IF_FAILED(require(freeSlot != slots_.end(), kErrorNoFreeUserSlot));
    const int32_t userContextId = web_api::createUserContext(contextId_, *userId);
    RETURN_IF_FAILED(userContextId);
    *freeSlot = {.userContextId = userContextId, .userId = *userId};
    slot = &*freeSlot;
  }
  registerPushCallbacks(*slot);
  return slot->userContextId;
}

int32_t WebApiContextManager::removeUser(int32_t userId) {
  if (WebApiUserSlot* slot = findSlot(userId)) {
    unregisterPushCallbacks(*slot);
    web_api::deleteUserContext(slot->userContextId);
    *slot = WebApiUserSlot();
  }
  return kOk;
}

int32_t WebApiContextManager::registerPushCallbacks(WebApiUserSlot& slot) {
  RETURN_IF_FAILED(require(slot.needsRegistration, QEV_TOOLKIT_ZUL_V2_ERROR_ALREADY_INITIALIZED));
  RETURN_IF_FAILED(requireNetwork());
  RETURN_IF_FAILED(createPushEventFilters());

  ScopeGuard undo([&] { unregisterPushCallbacks(slot); });
  for (size_t filter = 0; filter < kNumPushFilters; ++filter) {
    if (filterIds_[filter] != 0) {
      const int32_t callbackId = web_api::registerPushEventCallback(
          slot.userContextId, filterIds_[filter], NotificationManager::onPushEvent, nullptr);
      RETURN_IF_FAILED(callbackId);
      slot.pushCallbackIds[filter] = callbackId;
    }
  }
  undo.dismiss();
  slot.needsRegistration = false;
  return kOk;
}

void WebApiContextManager::unregisterPushCallbacks(WebApiUserSlot& slot) {
  for (int32_t& callbackId : slot.pushCallbackIds) {
    if (callbackId != 0) {
      web_api::unregisterPushEventCallback(slot.userContextId, std::exchange(callbackId, 0));
    }
  }
}

int32_t WebApiContextManager::createPushEventFilters() {
  if (filtersCreated_) {
    return kOk;
  }
  const int32_t handle = web_api::createHandle(contextId_);
  RETURN_IF_FAILED(handle);
  ScopeGuard deleteHandle([&] { return web_api::deleteHandle(contextId_, handle); });
  ScopeGuard undo([&] { deletePushEventFilters(); });

  const NotificationOptions& options = NotificationManager::getInstance().getOptions();
  const uint32_t serviceLabel = RequestQueue::getInstance().getRequestDefaults().serviceLabel;
  for (size_t index = 0; index < kNumPushFilters; ++index) {
    const PushFilter& filter = kPushFilters[index];
    if (options.*filter.enabled) {
      const int32_t filterId =
          web_api::createPushEventFilter(contextId_, handle, filter.serviceName, serviceLabel,
                                         filter.events.data(), filter.events.size());
      RETURN_IF_FAILED(filterId);
      filterIds_[index] = filterId;
    }
  }
  RETURN_IF_FAILED(deleteHandle.releaseNow());
  undo.dismiss();
  filtersCreated_ = true;
  return kOk;
}

void WebApiContextManager::deletePushEventFilters() {
  for (int32_t& filterId : filterIds_) {
    if (filterId != 0) {
      web_api::deletePushEventFilter(contextId_, std::exchange(filterId, 0));
    }
  }
}

}  // namespace qev::toolkit::zul
