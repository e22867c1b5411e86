// The header that every request begins with.
//
//   FriendsGetFriendsRequest request;  // user, service label and `async` from the request defaults
//   request.limit = 20;
//   int32_t result = friendsGetFriends(request, &response);
//
// Every entry function may be called from any thread and behaves the same way:
//  - It copies the request and, unless it says otherwise, whatever the request points to.
//  - An asynchronous request returns its id, which is positive, and ends with a callback.
//  - A synchronous request waits, returns the response's return code and calls no callback.
//  - A refused request returns a negative code and leaves the response as it was:
//      NOT_INITIALIZED      outside Core::initialize .. Core::terminate
//      FAILED_TO_ALLOCATE   the library pool cannot hold the copy
//      TOO_MANY_REQUESTS    512 requests are waiting
//      INCORRECT_ARGUMENTS  no user, a changed type, a response that is null, locked or destroyed,
//                           a synchronous request from a callback, or a field out of range
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/request_types.h"

namespace qev::toolkit::zul {

inline constexpr int32_t kNoUser = -1;

// What a new request starts with; given to Core::initialize.
struct RequestDefaults {
  uint32_t serviceLabel = 0;  // below 2^31
  int32_t userId = kNoUser;   // with kNoUser, every request has to name its user
  bool async = true;
};

class RequestBase {
 public:
  RequestBase() : RequestBase(ServiceType::kInvalid, RequestType::kInvalid) {}
  QEV_EXPORT RequestBase(ServiceType serviceType, RequestType functionType);

  ServiceType getServiceType() const { return serviceType_; }
  RequestType getFunctionType() const { return functionType_; }
  void setServiceType(ServiceType serviceType) { serviceType_ = serviceType; }
  void setFunctionType(RequestType functionType) { functionType_ = functionType; }

 private:
  ServiceType serviceType_;
  RequestType functionType_;

 public:
  int32_t userId;  // on whose behalf the request runs; 0 or more
  uint32_t serviceLabel;
  bool async;
};

// The first base of the request class of one type. A request owns nothing that it points to.
template <RequestType kType>
class Request : public RequestBase {
 public:
  static constexpr RequestType kRequestType = kType;
  static constexpr ServiceType kServiceType = serviceTypeOf(kType);

  Request() : RequestBase(kServiceType, kRequestType) {}
};

}  // namespace qev::toolkit::zul
