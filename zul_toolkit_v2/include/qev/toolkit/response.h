// The object into which a request delivers its outcome.
//
//   Response<FriendList> response;          // the game's own; must not move or die while locked
//   friendsGetFriends(request, &response);  // locks it until the request completes
//   if (response.getReturnCode() >= 0) {
//     use(*response.get());
//   }
//
// Any thread may ask a response for its state. The rest of it is the game's while it is unlocked,
// and the toolkit's while it is locked. It can be submitted again without a reset.
#pragma once

#include <atomic>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/errors.h"
#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

// An error reply of the Web API.
struct ServerError {
  char body[512] = {};      // its first 511 bytes, terminated
  uint64_t retryAfter = 0;  // seconds until a rate limit allows the next request, else 0
  int32_t statusCode = 0;   // HTTP
};
static_assert(sizeof(ServerError) == 528);

enum class ResponseState : uint32_t {
  kConstructed = 0,
  kLocked = 1,  // a request on it is queued or running
  kCompleted = 2,
  kReset = 3,  // or destroyed
};

class ResponseBase {
 public:
  ResponseBase() = default;
  ResponseBase(const ResponseBase&) = delete;
  ResponseBase& operator=(const ResponseBase&) = delete;
  QEV_EXPORT ~ResponseBase();

  ResponseState getState() const { return state_.load(std::memory_order_acquire); }
  bool isLocked() const { return getState() == ResponseState::kLocked; }

  // The result of the last request: negative for an error, else 0 or, where the entry function
  // says so, a positive outcome. LOCKED_RESPONSE while the request is in flight.
  int32_t getReturnCode() const {
    return isLocked() ? QEV_TOOLKIT_ZUL_V2_ERROR_LOCKED_RESPONSE : returnCode_;
  }

  // The server's reply when the last request failed with one, else null. The response owns it.
  const ServerError* getServerError() const { return isReadable() ? serverError_ : nullptr; }

  // Clears the return code and the server error. Does nothing while a request is in flight.
  QEV_EXPORT void reset();

  // Takes the other's state, return code and a copy of its server error. LOCKED_RESPONSE when
  // either is locked; FAILED_TO_ALLOCATE leaves this one reset.
  QEV_EXPORT int32_t copyFrom(const ResponseBase& other);

  // The rest is for the toolkit's main thread, and gives MODIFICATION_NOT_ALLOWED elsewhere.
  QEV_EXPORT static bool isMainThread();
  QEV_EXPORT int32_t setLocked(bool locked);  // any thread may change an unlocked response
  QEV_EXPORT int32_t setReturnCode(int32_t code);
  QEV_EXPORT int32_t setServerError(ServerError* record);  // takes over a block of the GameHeap

 protected:
  bool isReadable() const { return !isLocked() || isMainThread(); }
  void storeReturnCode(int32_t code) { returnCode_ = code; }

 private:
  friend struct ResponseAccess;

  void replaceServerError(ServerError* record);

  ServerError* serverError_ = nullptr;
  std::atomic<ResponseState> state_ = ResponseState::kConstructed;
  int32_t returnCode_ = kOk;
};

template <class T>
class Response : public ResponseBase {
 public:
  Response() : payload_() {}

  // The result, or null while the response is locked.
  T* get() { return isLocked() ? nullptr : &payload_; }
  const T* get() const { return isLocked() ? nullptr : &payload_; }

  // Returns the payload's memory and the server error to the game's allocator. LOCKED_RESPONSE
  // while a request is in flight.
  int32_t reset() {
    if (!isReadable()) {
      return QEV_TOOLKIT_ZUL_V2_ERROR_LOCKED_RESPONSE;
    }
    payload_.reset();
    ResponseBase::reset();
    return kOk;
  }

  // A deep copy. LOCKED_RESPONSE when either response is locked. FAILED_TO_ALLOCATE, for the
  // server error, leaves this one reset; an array that cannot be allocated is just left empty.
  int32_t copyFrom(const Response& other) {
    if (isLocked() || other.isLocked()) {
      return QEV_TOOLKIT_ZUL_V2_ERROR_LOCKED_RESPONSE;
    }
    if (this == &other) {
      return kOk;
    }
    payload_.reset();
    const int32_t result = ResponseBase::copyFrom(other);
    if (result == kOk) {
      payload_ = other.payload_;
    }
    return result;
  }

  // How a service reaches the payload of a locked response. Null off the toolkit's main thread,
  // unless the payload's flag is clear.
  T* getForWorker() { return isMainThread() || !payload_.isLocked() ? &payload_ : nullptr; }

  // MODIFICATION_NOT_ALLOWED while the payload's flag is set, as it is in every service's payload.
  int32_t setReturnCode(int32_t code) {
    if (payload_.isLocked()) {
      return QEV_TOOLKIT_ZUL_V2_ERROR_MODIFICATION_NOT_ALLOWED;
    }
    storeReturnCode(code);
    return kOk;
  }

 private:
  friend struct ResponseAccess;

  T payload_;
};

}  // namespace qev::toolkit::zul
