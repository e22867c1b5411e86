#include "web_contexts.h"

namespace qev::inline platform::web_api {

using host::webContexts;

int32_t initialize(int32_t httpContextId, size_t poolSize) {
  QEV_HOST_ENTER("web_api::initialize");
  if (!host::isHttpContext(httpContextId)) {
    return kErrorInvalidArgument;
  }
  return webContexts().libraries.create(poolSize);
}

// What was created in the context stays, so that liveHandles() shows it as leaked.
int32_t terminate(int32_t contextId) {
  QEV_HOST_ENTER_RELIABLE("web_api::terminate");
  return webContexts().libraries.destroy(contextId);
}

int32_t getPoolStats(int32_t contextId, online::PoolStats* stats) {
  QEV_HOST_ENTER("web_api::getPoolStats");
  return webContexts().libraries.getStats(contextId, stats);
}

int32_t createUserContext(int32_t contextId, int32_t userId) {
  QEV_HOST_ENTER("web_api::createUserContext");
  if (!webContexts().libraries.contains(contextId)) {
    return kErrorInvalidId;
  }
  return webContexts().users.add(
      std::make_shared<host::WebUserContext>(host::WebUserContext{contextId, userId}));
}

int32_t deleteUserContext(int32_t userContextId) {
  QEV_HOST_ENTER_RELIABLE("web_api::deleteUserContext");
  if (!webContexts().users.remove(userContextId)) {
    return kErrorInvalidId;
  }
  host::endPushCallbacksOf(userContextId);
  return 0;
}

int32_t parseZulId(const char* text, online::OnlineId* onlineId) {
  QEV_HOST_ENTER("web_api::parseZulId");
  const std::optional<online::OnlineId> decoded = host::decodeZulId(text);
  if (!decoded || onlineId == nullptr) {
    return kErrorInvalidArgument;
  }
  *onlineId = *decoded;
  return 0;
}

}  // namespace qev::inline platform::web_api
