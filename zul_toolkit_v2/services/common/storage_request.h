#pragma once

#include <cstdint>

#include "core/request_message.h"

namespace qev::toolkit::zul {

// A request of the title storage library on a title context of its own. Both are deleted on every
// path out of its scope.
class StorageRequest {
 public:
  using CreateContext = int32_t (*)(uint32_t serviceLabel, int32_t userId);

  StorageRequest() = default;
  StorageRequest(const StorageRequest&) = delete;
  StorageRequest& operator=(const StorageRequest&) = delete;
  ~StorageRequest() { close(); }

  // For the message's user and service label. From then on, an abort reaches the request.
  int32_t open(CreateContext createContext, RequestMessage& message);
  int32_t handle() const { return handle_; }

  // Makes both deletions, and returns the first failure or kOk.
  int32_t close();

 private:
  static constexpr int32_t kNone = -1;

  // Negative while there is none.
  int32_t context_ = kNone;
  int32_t handle_ = kNone;
};

}  // namespace qev::toolkit::zul
