// The request handles of a stand-in whose calls another thread can abort.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "support/entry.h"
#include "support/handle_table.h"

namespace qev::host {

// A library that keeps more about a request derives from this.
struct AbortableRequest {
  std::atomic<bool> aborted = false;
};

// The two codes are the library's own. A handle of 0 or a stale one gives `kInvalidId`.
template <int32_t kInvalidId, int32_t kAborted, typename Request = AbortableRequest>
class RequestTable : public HandleTable<Request> {
 public:
  using HandleTable<Request>::HandleTable;

  int32_t create() { return this->add(std::make_shared<Request>()); }
  int32_t destroy(int32_t handle) { return this->remove(handle) ? 0 : kInvalidId; }

  int32_t abort(int32_t handle) {
    const std::shared_ptr<Request> request = this->find(handle);
    if (!request) {
      return kInvalidId;
    }
    request->aborted = true;
    wakeHeldCalls();
    return 0;
  }

  // Enters a call that an abort ends, whether it comes before the call or while that is held.
  int32_t enter(std::string_view call, int32_t handle) {
    const std::shared_ptr<Request> request = this->find(handle);
    if (!request) {
      return kInvalidId;
    }
    QEV_HOST_RETURN_IF_FAILED(enterInterruptibleCall(call, request->aborted));
    return request->aborted ? kAborted : 0;
  }
};

}  // namespace qev::host
