#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ring.h"
#include "core/spin_lock.h"
#include "core/thread.h"
#include "qev/toolkit/request.h"

namespace qev::toolkit::zul {

// Reports a request that was aborted before it ran. Its message carries that request's id and
// response.
struct AbortedNotification : Request<RequestType::kNotificationAborted> {};

// Carries out aborts, so that neither the game nor the busy main thread has to. A queued request is
// taken out of the queue; a running one is cancelled through its service's hook.
class AbortThread {
 public:
  static constexpr size_t kCapacity = 128;

  static AbortThread& getInstance();

  int32_t start(const ThreadParams& params);

  // Ids that are still waiting are not served.
  int32_t stop();

  // From any thread. kErrorThreadNotRunning or TOO_MANY_REQUESTS.
  int32_t enqueue(uint32_t requestId);

 private:
  static void threadEntry(void* self);
  uint32_t takeOldest();  // 0 when none is waiting

  ToolkitThread thread_;
  SpinLock lock_;
  Ring<uint32_t, kCapacity> requestIds_;
};

}  // namespace qev::toolkit::zul
