#pragma once

#include <cstdint>

#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// What the core does to a response from threads to which its public operations are closed.
struct ResponseAccess {
  // The flag lies at another offset in a notification, so it is read through the payload's type.
  template <class T>
  static bool hasLivePayload(const Response<T>& response) {
    return response.payload_.isLocked();
  }

  // Ends a request that the main thread will never see.
  static void abandon(ResponseBase& response, int32_t returnCode) {
    response.returnCode_ = returnCode;
    response.state_.store(ResponseState::kCompleted, std::memory_order_release);
  }
};

}  // namespace qev::toolkit::zul
