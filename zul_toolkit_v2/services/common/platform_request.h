// One call into a system library that wants a request handle around it.
//
//   return runPlatformRequest(message, auth::createRequest(), auth::deleteRequest,
//                             [&](int32_t handle) { return auth::getIdToken(handle, ...); });
#pragma once

#include <cstdint>

#include "core/request_message.h"
#include "core/result.h"

namespace qev::toolkit::zul {

// `created` is the result of creating the handle. While `call` runs, an abort passes that handle to
// the service's hook; afterwards it is deleted. Returns the failure to create, or `call`'s result.
template <class Delete, class Call>
int32_t runPlatformRequest(RequestMessage& message, int32_t created, Delete deleteRequest,
                           Call call) {
  RETURN_IF_FAILED(created);
  message.status.setHandle(created);
  const int32_t result = call(created);
  deleteRequest(created);
  return result;
}

}  // namespace qev::toolkit::zul
