// The Web API client's contexts, on which its exchanges and push events hang.
#pragma once

#include "pool_table.h"
#include "qev/platform/web_api.h"
#include "stand_in.h"

namespace qev::host {

struct WebUserContext {
  int32_t contextId;
  int32_t userId;
};

struct WebContexts {
  PoolTable libraries{"web_api::context", web_api::kErrorInvalidArgument, web_api::kErrorInvalidId};
  HandleTable<WebUserContext> users{"web_api::userContext"};
};

inline WebContexts& webContexts() { return immortal<WebContexts>(); }

void endPushCallbacksOf(int32_t userContextId);

}  // namespace qev::host
