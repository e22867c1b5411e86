#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/spin_lock.h"
#include "qev/toolkit/callback.h"

namespace qev::toolkit::zul {

// The game's callbacks, in the order of their registration. The lock is held while they run, so
// that one which has been removed is no longer running.
class CallbackList {
 public:
  int32_t add(const CallbackInfo& info);
  int32_t remove(const CallbackInfo& info);
  void clear();

  // Calls each with an event about the request. The event only borrows `response`.
  void call(const RequestBase& request, ResponseBase* response, uint32_t requestId, int32_t userId);

 private:
  static constexpr size_t kCapacity = 8;

  SpinLock lock_;
  std::array<CallbackInfo, kCapacity> callbacks_{};
  size_t callbackCount_ = 0;
};

}  // namespace qev::toolkit::zul
