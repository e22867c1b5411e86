/*
 * Carries requests and notifications from any thread to the main thread, through one ring per
 * priority and a mutex that guards both. enqueue locks the response and signals; the main thread
 * waits, takes the oldest entry and pops it after running it. A taken entry stays in its ring
 * meanwhile, so findForAbort can reach its status from another thread. RequestStatus::finish must
 * come before the pop, because it waits for a pin to end, while the pop gives the slot up for
 * reuse.
 */
#include "core/request_queue.h"

#include <algorithm>
#include <mutex>

#include "core/main.h"
#include "core/request_copy.h"
#include "qev/platform/kernel.h"
#include "qev/platform/libc.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul {

RequestQueue& RequestQueue::getInstance() {
  static RequestQueue instance;
  return instance;
}

int32_t RequestQueue::initialize() {
  RETURN_IF_FAILED(mutex_.initialize("zul::Toolkit::Mutex::P"));
  // Undoes the first step when the second fails, so a failed call leaves nothing for terminate.
  if (const int32_t result = newRequest_.initialize("zul::Toolkit::CV::NewRequest"); result < 0) {
    mutex_.destroy();
    return result;
  }
  nextId_.restartAt(RequestIdCounter::kFirst);
  for (Entries& entries : entries_) {
    entries.clear();
  }
  return kOk;
}

// Takes no lock and destroys the mutex, so no other thread may still be using the queue.
int32_t RequestQueue::terminate() {
  // The pool is about to go, but a notification may also hold memory of the game's.
  for (Entries& entries : entries_) {
    for (; !entries.empty(); entries.pop()) {
      deleteRequest(1, entries[0].message.request);
    }
  }
  mutex_.destroy();
  newRequest_.destroy();
  return kOk;
}

RequestQueue::Entries* RequestQueue::entriesOf(Priority priority) {
  const auto index = static_cast<size_t>(priority);
  return index < entries_.size() ? &entries_[index] : nullptr;
}

// Both checks come before any change, so after a failure the caller still owns the request. A full
// ring refuses its own priority only.
int32_t RequestQueue::enqueue(const RequestMessage& message, Priority priority) {
  const std::lock_guard lock(mutex_);
  Entries* entries = entriesOf(priority);
  RETURN_IF_FAILED(require(entries != nullptr, kErrorBadPriority));
  RETURN_IF_FAILED(require(!entries->full(), QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_REQUESTS));
  if (message.response != nullptr) {
    message.response->setLocked(true);  // refused for an aborted request's, which is locked already
  }
  // Copies the status as well, which overwrites the finished mark of the slot's previous request;
  // left set, it would make pin refuse.
  entries->push(Entry{message});
  newRequest_.signal();
  return kOk;
}

RequestMessage* RequestQueue::takeOldest(Priority priority) {
  Entries* entries = entriesOf(priority);
  if (entries == nullptr || entries->empty()) {
    return nullptr;
  }
  RequestMessage& oldest = (*entries)[0].message;
  oldest.status.setState(RequestStatus::State::kTaken);
  return &oldest;
}

void RequestQueue::removeOldest(Priority priority) {
  Entries* entries = entriesOf(priority);
  if (entries != nullptr && !entries->empty()) {
    (*entries)[0].message.status.setState(RequestStatus::State::kNoHandle);
    // Does not delete the request, and a pointer from takeOldest must not be used after this.
    entries->pop();
  }
}

RequestMessage* RequestQueue::front(Priority priority) {
  const std::lock_guard lock(mutex_);
  return takeOldest(priority);
}

void RequestQueue::pop(Priority priority) {
  const std::lock_guard lock(mutex_);
  removeOldest(priority);
}

// Alternating keeps either priority from starving the other. With urgent U1 and U2 and normal N1
// queued, N1 follows U1, and then comes U2. Returns null when both rings are empty.
RequestMessage* RequestQueue::popAndTakeNext(Priority& priority) {
  const std::lock_guard lock(mutex_);
  removeOldest(priority);
  const Priority other = priority == Priority::kUrgent ? Priority::kNormal : Priority::kUrgent;
  if (!entriesOf(other)->empty()) {
    priority = other;
  }
  return takeOldest(priority);
}

void RequestQueue::waitForRequests() {
  const std::lock_guard lock(mutex_);
  // Tested under the mutex that enqueue and wakeUp also take, so no signal can fall between the
  // test and the wait.
  if (Main::isInitialized() && std::ranges::all_of(entries_, &Entries::empty)) {
    newRequest_.wait(mutex_);
  }
}

// To stop the main thread, Main::isInitialized must be false before this call, or it may wait
// again.
void RequestQueue::wakeUp() {
  const std::lock_guard lock(mutex_);
  newRequest_.signal();
}

// Sets `response` only when `removed` becomes true. An unknown id and a request that is already
// finishing both give nullopt.
std::optional<RequestQueue::RunningRequest> RequestQueue::findForAbort(uint32_t requestId,
                                                                       bool& removed,
                                                                       ResponseBase*& response) {
  removed = false;
  RequestPtr<> removedRequest;  // outlives the lock: deleting it may call the game's allocator
  const std::lock_guard lock(mutex_);
  for (Entries& entries : entries_) {
    for (size_t index = 0; index < entries.size(); ++index) {
      RequestMessage& entry = entries[index].message;
      if (entry.status.getRequestId() != requestId) {
        continue;
      }
      if (entry.status.getState() == RequestStatus::State::kQueued) {
        removed = true;
        response = entry.response;
        removedRequest.reset(entry.request);
        // Moves the later entries up by one, so `entry` is read before this. The taken entry is
        // never moved: it is at index 0 and not kQueued.
        entries.erase(index);
      } else if (entry.status.pin()) {
        return RunningRequest{entry.request->getServiceType(), entry.request->getFunctionType(),
                              &entry.status};
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

int32_t RequestQueue::checkHeader(const RequestBase* request, const ResponseBase* response,
                                  ServiceType serviceType, RequestType functionType) {
  RETURN_IF_FAILED(require(request->getFunctionType() != RequestType::kInvalid &&
                           request->getServiceType() != ServiceType::kInvalid));
  RETURN_IF_FAILED(require(response != nullptr && !response->isLocked()));
  // requestAs and responseAs cast without a check and rely on this match.
  RETURN_IF_FAILED(require(request->getServiceType() == serviceType &&
                           request->getFunctionType() == functionType));
  RETURN_IF_FAILED(require(request->userId >= 0));
  // The main thread would wait for itself.
  return require(request->async || !Main::isMainThread());
}

// Looks at the calling thread's stack alone. A hit prints a warning and still gives kOk, but a
// failed query makes the submission fail.
int32_t RequestQueue::warnIfOnStack(const ResponseBase* response, RequestType functionType) {
  kernel::ThreadInfo thread;
  RETURN_IF_FAILED(kernel::getCurrentThreadInfo(&thread));
  const auto address = reinterpret_cast<uintptr_t>(response);
  const auto stackBase = reinterpret_cast<uintptr_t>(thread.stackBase);
  if (address < stackBase || address > stackBase + thread.stackSize) {
    return kOk;
  }
  TextBuffer name;
  RETURN_IF_FAILED(Core::getRequestTypeName(functionType, &name));
  libc::print(
      "[TOOLKITZUL2][WARNING] Possible crash detected. A Response object is on the stack on the "
      "call %s\n",
      name.text);
  return kOk;
}

}  // namespace qev::toolkit::zul
