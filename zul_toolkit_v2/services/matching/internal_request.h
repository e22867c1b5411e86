// Requests of other services, which the matching service runs as steps of its own.
#pragma once

#include <cstdint>

#include "core/request_message.h"
#include "qev/toolkit/request.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// For whom a step is taken, and inside which request.
struct Caller {
  static Caller of(RequestMessage& message) {
    return {message.request->userId, message.request->serviceLabel, &message};
  }

  // The same request on behalf of another local user.
  Caller as(int32_t otherUserId) const { return {otherUserId, serviceLabel, message}; }

  // For a step whose failure the game is not told of.
  Caller unreported() const { return {userId, serviceLabel}; }

  RequestStatus* status() const { return message != nullptr ? &message->status : nullptr; }

  int32_t userId;
  uint32_t serviceLabel;
  RequestMessage* message = nullptr;  // its response gets the server error of a step that fails
};

struct InternalResult {
  int32_t code;
  bool lostServerError = false;  // there was one, but no memory for the caller's copy
};

// Runs the request at once, without its entry function's checks. It gets a message of its own, so
// an abort of the caller's request never reaches it.
InternalResult runInternalRequest(const Caller& caller, RequestBase& request,
                                  ResponseBase& response);

inline InternalResult runInternalRequest(const Caller& caller, RequestBase& request) {
  Response<Empty> response;
  return runInternalRequest(caller, request, response);
}

}  // namespace qev::toolkit::zul
