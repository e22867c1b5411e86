/*
 * Passes ownership of a request copy to the queue and, for a synchronous request, holds the caller
 * until its response unlocks. Requests and notifications meet in queueRequest, which releases the
 * pointer first and so has to destroy the request itself when the queue refuses it.
 */
#include "core/submit.h"

#include "core/thread.h"

namespace qev::toolkit::zul {
namespace {

constexpr uint32_t kSynchronousPollMicroseconds = 100;

}  // namespace

int32_t queueRequest(RequestPtr<> request, ResponseBase* response, uint32_t requestId,
                     Priority priority) {
  RequestMessage message{request.release(), response};
  message.status.setRequestId(requestId);
  const int32_t result = RequestQueue::getInstance().enqueue(message, priority);
  if (result < 0) {
    deleteRequest(1, message.request);
  }
  return result;
}

int32_t submitCopy(RequestPtr<> copy, ResponseBase& response, Priority priority) {
  // Read before the move below, which leaves `copy` empty; by then the request belongs to the
  // queue.
  const bool async = copy->async;
  const uint32_t requestId = RequestQueue::getInstance().nextRequestId();
  RETURN_IF_FAILED(queueRequest(std::move(copy), &response, requestId, priority));
  if (async) {
    return static_cast<int32_t>(requestId);
  }
  while (response.isLocked()) {
    Thread::sleepMicroseconds(kSynchronousPollMicroseconds);
  }
  return response.getReturnCode();
}

int32_t queueNotification(RequestPtr<> record, Priority priority) {
  const uint32_t requestId = RequestQueue::getInstance().nextRequestId();
  return queueRequest(std::move(record), nullptr, requestId, priority);
}

}  // namespace qev::toolkit::zul
