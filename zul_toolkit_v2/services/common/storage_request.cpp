#include "services/common/storage_request.h"

#include <utility>

#include "core/result.h"
#include "qev/platform/title_storage.h"

namespace qev::toolkit::zul {

int32_t StorageRequest::open(CreateContext createContext, RequestMessage& message) {
  context_ = createContext(message.request->serviceLabel, message.request->userId);
  RETURN_IF_FAILED(context_);
  handle_ = title_storage::createRequest(context_);
  RETURN_IF_FAILED(handle_);
  message.status.setHandle(handle_);
  return kOk;
}

int32_t StorageRequest::close() {
  const int32_t handle = std::exchange(handle_, kNone);
  const int32_t context = std::exchange(context_, kNone);
  const int32_t requestResult = handle >= 0 ? title_storage::deleteRequest(handle) : kOk;
  const int32_t contextResult = context >= 0 ? title_storage::deleteTitleContext(context) : kOk;
  RETURN_IF_FAILED(requestResult);
  RETURN_IF_FAILED(contextResult);
  return kOk;
}

}  // namespace qev::toolkit::zul
