#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/push_filters.h"
#include "core/request_message.h"
#include "core/web_api_request.h"

namespace qev::toolkit::zul {

struct WebApiUserSlot {
  int32_t userContextId = 0;  // 0 in a free slot
  int32_t userId = 0;
  std::array<int32_t, kNumPushFilters> pushCallbackIds{};  // 0 for none
  bool needsRegistration = true;

  bool isFree() const { return userContextId == 0; }
};

// Runs the services' Web API exchanges, and keeps the users' contexts and push subscriptions.
// Only the main thread uses it between initialize and terminate.
class WebApiContextManager {
 public:
  static constexpr size_t kMaxReplySize = 2 * 1024 * 1024;
  static constexpr size_t kMaxUsers = 4;

  static WebApiContextManager& getInstance();

  int32_t initialize(int32_t webApiContextId);
  int32_t terminate();

  // Runs one exchange for the message's user and makes it abortable through the message's status.
  // An error reply with a body leaves a ServerError on the message's response. Besides the
  // platform's codes: INCORRECT_ARGUMENTS for a bad descriptor or a line break in the header,
  // FAILED_TO_ALLOCATE (also for a reply above kMaxReplySize) and kErrorNoFreeUserSlot.
  int32_t executeRequest(const WebApiRequest& request, WebApiResult* result,
                         RequestMessage* message);

  // Returns the user's context, which is created on first use, and subscribes it to push events if
  // that has not succeeded yet. With null, retries the subscriptions of all users and returns 0.
  int32_t getUserContext(const int32_t* userId);

  int32_t removeUser(int32_t userId);

 private:
  // web_api_context_manager.cpp
  WebApiUserSlot* findSlot(int32_t userId);
  int32_t registerPushCallbacks(WebApiUserSlot& slot);
  static void unregisterPushCallbacks(WebApiUserSlot& slot);
  int32_t createPushEventFilters();
  void deletePushEventFilters();

  // web_api_exchange.cpp
  static int32_t send(int64_t platformRequestId, const WebApiRequest& request,
                      ResponseBase* response);
  static void parseRateLimit(int64_t platformRequestId, ServerError* record);
  int32_t receive(int64_t platformRequestId, WebApiResult& result);

  char* receiveBuffer_ = nullptr;  // kMaxReplySize bytes and a terminator; null until initialised
  std::array<WebApiUserSlot, kMaxUsers> slots_{};
  int32_t contextId_ = 0;
  std::array<int32_t, kNumPushFilters> filterIds_{};  // 0 for none
  bool filtersCreated_ = false;
};

}  // namespace qev::toolkit::zul
