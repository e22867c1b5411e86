#pragma once

#include <cstdint>

#include "core/request_status.h"
#include "qev/toolkit/request.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// The main thread serves one urgent and one normal request in turn.
enum class Priority : uint32_t { kNormal = 0, kUrgent = 1 };

// An entry of the request queue, and what a service is handed to run. A service that runs another
// service's request inside its own builds a message for it:
//
//   RequestMessage inner{&request, &response};
struct RequestMessage {
  RequestBase* request = nullptr;    // when queued, a copy from makeRequest that the entry owns
  ResponseBase* response = nullptr;  // the game's; null while a notification waits
  RequestStatus status{};

  // Both rest on the request type, which submission has checked against the two classes.
  template <class R>
  R& requestAs() const {
    return *static_cast<R*>(request);
  }

  template <class T>
  Response<T>& responseAs() const {
    return *static_cast<Response<T>*>(response);
  }
};

}  // namespace qev::toolkit::zul
