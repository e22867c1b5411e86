/*
 * Serves request ids on a thread of its own, one at a time and oldest first. enqueue() puts an id
 * into the ring under the lock, and the thread takes it out under the same lock but serves it
 * after releasing it, so callers never wait for a cancellation. A running request goes to its
 * service's hook; one removed from the queue is reported by an urgent notification. start() has to
 * succeed before ids are accepted.
 */
#include "core/abort_thread.h"

#include <mutex>
#include <utility>

#include "core/request_queue.h"
#include "core/response_access.h"
#include "core/submit.h"
#include "core/tables.h"

namespace qev::toolkit::zul {
namespace {

int32_t queueAbortedNotification(uint32_t requestId, ResponseBase* response) {
  RequestPtr<> record = makeRequest<AbortedNotification>();
  RETURN_IF_FAILED(requireAllocated(record));
  return queueRequest(std::move(record), response, requestId, Priority::kUrgent);
}

void cancel(const RequestQueue::RunningRequest& request) {
  if (const auto hook = findServiceTraits(request.serviceType).abort) {
    // The handle is read only once the request has left the taken state.
    while (request.status->getState() == RequestStatus::State::kTaken) {
      Thread::yield();
    }
    hook(request.status->getHandle(), request.requestType);
  }
  // Reached with or without a hook, so the status does not stay pinned.
  request.status->unpin();
}

void serve(uint32_t requestId) {
  bool removed = false;
  ResponseBase* response = nullptr;
  if (const auto running = RequestQueue::getInstance().findForAbort(requestId, removed, response)) {
    cancel(*running);
  } else if (removed) {
    // An id found neither running nor queued needs no action.
    const int32_t result = queueAbortedNotification(requestId, response);
    // Without the notification nothing else here would complete the response, so it gets the error
    // itself.
    if (result < 0 && response != nullptr) {
      ResponseAccess::abandon(*response, result);
    }
  }
}

}  // namespace

AbortThread& AbortThread::getInstance() {
  static AbortThread instance;
  return instance;
}

int32_t AbortThread::start(const ThreadParams& params) {
  // Comes first, so that a failed start leaves the waiting ids alone.
  RETURN_IF_FAILED(thread_.markRunning());
  requestIds_.clear();
  return thread_.launch(threadEntry, this, params, "Toolkit::ZUL::AbortThread");
}

int32_t AbortThread::stop() {
  RETURN_IF_FAILED(thread_.markStopped());
  return thread_.join();
}

int32_t AbortThread::enqueue(uint32_t requestId) {
  RETURN_IF_FAILED(require(thread_.isRunning(), kErrorThreadNotRunning));
  const std::lock_guard lock(lock_);
  // Checked under the same lock as the push, so two callers cannot both take the last place.
  RETURN_IF_FAILED(require(!requestIds_.full(), QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_REQUESTS));
  requestIds_.push(requestId);
  return kOk;
}

uint32_t AbortThread::takeOldest() {
  const std::lock_guard lock(lock_);
  if (requestIds_.empty()) {
    return 0;
  }
  const uint32_t requestId = requestIds_[0];
  requestIds_.pop();
  return requestId;
}

void AbortThread::threadEntry(void* self) {
  AbortThread& aborts = *static_cast<AbortThread*>(self);
  while (aborts.thread_.isRunning()) {
    const uint32_t requestId = aborts.takeOldest();
    // Zero means nothing is waiting. Ids above 0x7FFFFFFF turn negative and are not served.
    if (static_cast<int32_t>(requestId) > 0) {
      serve(requestId);
    } else {
      Thread::sleepMicroseconds(ToolkitThread::kPollMicroseconds);
    }
  }
}

}  // namespace qev::toolkit::zul
