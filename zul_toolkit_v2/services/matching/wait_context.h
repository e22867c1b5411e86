// One request to the matching library, from its issue to its completion.
//
//   return WaitContext("ZulToolkit2GetWorlds", contextId, &message.status)
//       .issueAndWait(matching::getWorlds, {serverId}, [&](const auto& worlds) { ... });
#pragma once

#include <cstdint>

#include "core/mutex.h"
#include "core/request_status.h"
#include "core/result.h"
#include "core/scope_guard.h"
#include "qev/platform/matching.h"

namespace qev::toolkit::zul {

class WaitContext {
 public:
  // `label` names the mutex and the condition variable. A step that is the service's own business
  // passes no status; any other gets the library's id for the request as its handle.
  WaitContext(const char* label, uint16_t contextId, RequestStatus* status)
      : label_(label), contextId_(contextId), status_(status) {}

  // Returns the refusal, the completion's error or that of `read`, else 0. The wait has no limit of
  // its own, because the library ends every request that it accepts.
  template <class Record>
  int32_t issueAndWait(matching::Operation<Record>* operation, const Record& record) {
    RETURN_IF_FAILED(mutex_.initialize(label_));
    const ScopeGuard destroyMutex([&] { mutex_.destroy(); });
    RETURN_IF_FAILED(completed_.initialize(label_));
    const ScopeGuard destroyCondition([&] { completed_.destroy(); });

    const matching::RequestOption option{onPlatformReply, this, kTimeoutMicroseconds};
    uint32_t requestId = 0;
    mutex_.lock();
    const ScopeGuard unlock([&] { mutex_.unlock(); });
    const int32_t issued = operation(contextId_, &record, &option, &requestId);
    refused_ = issued < 0;
    return refused_ ? issued : waitFor(requestId);
  }

  // `read` takes the reply of a request that succeeded and returns a result. It runs on the
  // library's thread while the caller waits, so it may touch whatever the caller may.
  template <class Record, class Read>
  int32_t issueAndWait(matching::Operation<Record>* operation, const Record& record, Read read) {
    reader_ = &read;
    callReader_ = [](void* reader, const void* reply) -> int32_t {
      return (*static_cast<Read*>(reader))(*static_cast<const typename Record::Reply*>(reply));
    };
    const ScopeGuard forgetReader([&] { reader_ = nullptr; });
    return issueAndWait(operation, record);
  }

  // Whether the library turned the request down at once.
  bool wasRefused() const { return refused_; }

 private:
  static constexpr uint32_t kTimeoutMicroseconds = 20'000'000;

  static void onPlatformReply(uint16_t contextId, uint32_t requestId, uint16_t event, int32_t error,
                              const void* reply, void* self);
  int32_t waitFor(uint32_t requestId);

  const char* label_;
  uint16_t contextId_;
  RequestStatus* status_;
  Mutex mutex_;
  CV completed_;
  void* reader_ = nullptr;
  int32_t (*callReader_)(void* reader, const void* reply) = nullptr;
  int32_t result_ = kOk;
  bool refused_ = false;
};

}  // namespace qev::toolkit::zul
