/*
 * Finds the service that a request belongs to, fills in the caller's user and label, and calls
 * that service directly instead of queueing the request.
 */
#include "services/matching/internal_request.h"

#include <new>

#include "core/main.h"
#include "core/service.h"

namespace qev::toolkit::zul {
namespace {

bool copyServerError(const ServerError& error, ResponseBase& response) {
  // A copy is needed because the inner response can end with the step, as the local one in the
  // two-argument runInternalRequest does.
  void* block = MemoryManager::allocateExternal(sizeof(ServerError));
  if (block != nullptr) {
    response.setServerError(::new (block) ServerError(error));
  }
  return block != nullptr;
}

}  // namespace

InternalResult runInternalRequest(const Caller& caller, RequestBase& request,
                                  ResponseBase& response) {
  ServiceBase* service = nullptr;
  if (const int32_t result = Main::getInstance().getService(request.getServiceType(), &service);
      result < 0) {
    return {result};
  }
  request.userId = caller.userId;
  request.serviceLabel = caller.serviceLabel;
  request.async = false;
  RequestMessage inner{&request, &response};
  if (RequestStatus* outer = caller.status()) {
    inner.status.setRequestId(outer->getRequestId());  // which a dialog's events carry
    outer->setHandle(0);  // or an abort would wait for a handle, and hold up those behind it
  }

  InternalResult result{service->processRequest(&inner)};
  // An unreported caller has no message, so its step's error is dropped without setting
  // lostServerError.
  if (result.code < 0 && response.getServerError() != nullptr && caller.message != nullptr) {
    result.lostServerError =
        !copyServerError(*response.getServerError(), *caller.message->response);
  }
  return result;
}

}  // namespace qev::toolkit::zul
