#include "services/matching/wait_context.h"

#include <algorithm>
#include <mutex>

namespace qev::toolkit::zul {

int32_t WaitContext::waitFor(uint32_t requestId) {
  if (status_ != nullptr) {
    status_->setHandle(requestId);
  }
  completed_.wait(mutex_);
  return std::min(result_, kOk);
}

// The mutex is free only once the caller waits.
void WaitContext::onPlatformReply(uint16_t /*contextId*/, uint32_t /*requestId*/,
                                  uint16_t /*event*/, int32_t error, const void* reply,
                                  void* self) {
  auto& wait = *static_cast<WaitContext*>(self);
  const std::lock_guard lock(wait.mutex_);
  const bool reads = error >= 0 && wait.reader_ != nullptr;
  wait.result_ = reads ? wait.callReader_(wait.reader_, reply) : error;
  wait.completed_.signal();
}

}  // namespace qev::toolkit::zul
