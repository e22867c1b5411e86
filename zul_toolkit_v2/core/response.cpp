/*
 * Keeps a response's state, return code and server error, which the game's threads and the main
 * thread share. The setters for the code and the error refuse other threads, and setLocked does so
 * while the response is locked. Results are therefore written first and the lock is released last.
 */
#include "qev/toolkit/response.h"

#include <new>
#include <utility>

#include "core/main.h"
#include "core/result.h"

namespace qev::toolkit::zul {
namespace {

int32_t requireMainThread() {
  return require(Main::isMainThread(), QEV_TOOLKIT_ZUL_V2_ERROR_MODIFICATION_NOT_ALLOWED);
}

}  // namespace

ResponseBase::~ResponseBase() {
  replaceServerError(nullptr);
  state_ = ResponseState::kReset;
}

bool ResponseBase::isMainThread() { return Main::isMainThread(); }

void ResponseBase::replaceServerError(ServerError* record) {
  ServerError* previous = std::exchange(serverError_, record);
  // Setting the same record again must not free it.
  if (previous != nullptr && previous != record) {
    GameHeap::deallocate(previous, sizeof(ServerError));
  }
}

void ResponseBase::reset() {
  if (!isReadable()) {
    return;
  }
  returnCode_ = kOk;
  replaceServerError(nullptr);
  // A locked response loses its contents but stays locked.
  if (!isLocked()) {
    state_ = ResponseState::kReset;
  }
}

int32_t ResponseBase::copyFrom(const ResponseBase& other) {
  if (isLocked() || other.isLocked()) {
    return QEV_TOOLKIT_ZUL_V2_ERROR_LOCKED_RESPONSE;
  }
  if (this == &other) {
    return kOk;
  }
  reset();
  if (other.serverError_ != nullptr) {
    void* block = GameHeap::allocate(sizeof(ServerError));
    RETURN_IF_FAILED(requireAllocated(block));
    // Each response frees its own record, so the copy needs a separate one.
    serverError_ = ::new (block) ServerError(*other.serverError_);
  }
  returnCode_ = other.returnCode_;
  state_ = other.getState();
  return kOk;
}

int32_t ResponseBase::setLocked(bool locked) {
  if (isLocked()) {
    RETURN_IF_FAILED(requireMainThread());
  }
  // The release order makes results written earlier visible to a thread that reads the new state
  // with acquire order.
  state_.store(locked ? ResponseState::kLocked : ResponseState::kCompleted,
               std::memory_order_release);
  return kOk;
}

int32_t ResponseBase::setReturnCode(int32_t code) {
  RETURN_IF_FAILED(requireMainThread());
  returnCode_ = code;
  return kOk;
}

// Takes over the record only on success.
int32_t ResponseBase::setServerError(ServerError* record) {
  RETURN_IF_FAILED(requireMainThread());
  replaceServerError(record);
  return kOk;
}

}  // namespace qev::toolkit::zul
