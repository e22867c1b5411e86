#include "services/vop/vop_service.h"

#include "core/submit.h"
#include "services/common/storage_request.h"

namespace qev::toolkit::zul {
namespace {

int32_t getData(const VopGetDataRequest& request, VopData& payload, RequestMessage& message) {
  StorageRequest storage;
  RETURN_IF_FAILED(storage.open(title_storage::createSmallStorageContext, message));

  // Until the data has its buffer, this reads the status alone.
  const auto read = [&] {
    return title_storage::getSmallData(
        storage.handle(), request.slotId, &payload.status, sizeof(payload.status),
        payload.data.data(), payload.dataSize(), request.useOption ? &request.option : nullptr);
  };
  RETURN_IF_FAILED(read());
  if (!request.statusOnly) {
    const uint64_t size = payload.status.dataSize;
    RETURN_IF_FAILED(require(size != 0, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
    RETURN_IF_FAILED(payload.data.allocate(size));
    RETURN_IF_FAILED(read());
  }
  return storage.close();
}

}  // namespace

int32_t vopGetData(const VopGetDataRequest& request, Response<VopData>* response) {
  return submit(request, response);
}

int32_t VopService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getData);
}

int32_t VopService::abort(int64_t handle, RequestType) {
  return title_storage::abortRequest(static_cast<int32_t>(handle));
}

}  // namespace qev::toolkit::zul
