// The thread loop, the service registry and completion. Notifications are handled in
// notification_handling.cpp.
#include "core/main.h"

#include <algorithm>
#include <utility>

#include "core/request_copy.h"
#include "core/request_queue.h"
#include "core/service.h"
#include "core/tables.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul {
namespace {

// Priorities count downwards in urgency: the highest has the smallest number. Both ends of the
// range are allowed.
bool areValid(const ThreadParams& params) {
  return params.priority >= kernel::kHighestPriority &&
         params.priority <= kernel::kLowestPriority &&
         params.stackSize >= kernel::kMinimumStackSize;
}

int32_t requireMainThread() { return require(Main::isMainThread(), kErrorNotMainThread); }

}  // namespace

// A type without a row in the table gets a plain CoreService, so the caller can use the result
// without checking for a missing row.
const ServiceTraits& findServiceTraits(ServiceType type) {
  static constexpr ServiceTraits kWithoutService = {ServiceType::kCore, newService<CoreService>,
                                                    nullptr};
  const auto table = serviceTable();
  const auto row = std::ranges::find(table, type, &ServiceTraits::type);
  return row != table.end() ? *row : kWithoutService;
}

Main& Main::getInstance() {
  static Main instance;
  return instance;
}

bool Main::isInitialized() { return getInstance().thread_.isRunning(); }

bool Main::isMainThread() { return getInstance().thread_.isCurrent(); }

int32_t Main::start(const ThreadParams& threadParams, const CallbackInfo& initialCallback) {
  // The thread counts as running before it is launched, because run() would otherwise find
  // isRunning() false and leave its loop at once. A refused argument has to take the mark back.
  RETURN_IF_FAILED(thread_.markRunning());
  if (initialCallback.callback == nullptr || !areValid(threadParams)) {
    thread_.markStopped();
    return QEV_TOOLKIT_ZUL_V2_ERROR_INCORRECT_ARGUMENTS;
  }
  // Registered before the thread exists, so that even the first completion finds it. A failed
  // launch clears the list again.
  callbacks_.add(initialCallback);
  const int32_t result = thread_.launch([](void* self) { static_cast<Main*>(self)->run(); }, this,
                                        threadParams, "Toolkit::ZUL::Main");
  if (result < 0) {
    callbacks_.clear();
  }
  return result;
}

int32_t Main::stop() {
  // The mark must change before the wake-up. A thread woken earlier could still see itself as
  // running and go back to waiting.
  RETURN_IF_FAILED(thread_.markStopped());
  RequestQueue::getInstance().wakeUp();
  return thread_.join();
}

// Looks for an urgent message before a normal one. The message stays in the queue while it is
// processed and is popped afterwards. After a stop, the message taken next is left unprocessed.
void Main::serveQueue() {
  RequestQueue& queue = RequestQueue::getInstance();
  Priority priority = Priority::kUrgent;
  RequestMessage* message = queue.front(priority);
  if (message == nullptr) {
    priority = Priority::kNormal;
    message = queue.front(priority);
  }
  while (message != nullptr && thread_.isRunning()) {
    processRequest(message);
    message = queue.popAndTakeNext(priority);
  }
}

void Main::run() {
  while (thread_.isRunning()) {
    serveQueue();
    RequestQueue::getInstance().waitForRequests();
  }
  // Services are terminated here, on the thread that created them, in the order of their types.
  // Clearing the callbacks lets a later start begin with an empty list.
  for (size_t type = 0; type < services_.size(); ++type) {
    terminateService(static_cast<ServiceType>(type));
  }
  callbacks_.clear();
}

int32_t Main::getService(ServiceType type, ServiceBase** out) {
  *out = nullptr;
  RETURN_IF_FAILED(requireMainThread());
  ServiceBase*& service = services_[static_cast<size_t>(type)];
  if (service != nullptr) {
    *out = service;
    return kOk;
  }
  // If creation gives null, the slot stays null and the next request for this type tries again.
  service = findServiceTraits(type).create();
  RETURN_IF_FAILED(requireAllocated(service));
  *out = service;
  return service->initialize();
}

// The type indexes the array unchecked, so callers must pass one below kSize. A service that was
// never created counts as terminated. The emptied slot makes the next getService build a new one.
int32_t Main::terminateService(ServiceType type) {
  ServiceBase*& service = services_[static_cast<size_t>(type)];
  if (service == nullptr) {
    return kOk;
  }
  const int32_t result = service->terminate();
  delete std::exchange(service, nullptr);
  return result;
}

void Main::notifyUserRemoved(int32_t userId, bool loggedOut) {
  for (ServiceBase* service : services_) {
    if (service != nullptr) {
      service->onUserRemoved(userId, loggedOut);
    }
  }
}

void Main::processRequest(RequestMessage* message) {
  if (message == nullptr || message->request == nullptr) {
    return;
  }
  if (message->request->getServiceType() == ServiceType::kNotification) {
    processInternalNotification(message);
    return;
  }
  // The return code must be stored before the completion, which unlocks the response for a waiting
  // caller.
  message->response->setReturnCode(runOnService(*message));
  deliverCompletion(message, kNoUser);
}

// Terminating a service is handled here because it changes the service table itself. The result of
// the target's terminate becomes the return code of the request.
int32_t Main::runOnService(RequestMessage& message) {
  if (message.request->getFunctionType() == RequestType::kCoreTerminateService) {
    message.responseAs<Empty>().reset();
    return terminateService(message.requestAs<Core::TerminateServiceRequest>().targetServiceType);
  }
  ServiceBase* service = nullptr;
  RETURN_IF_FAILED(getService(message.request->getServiceType(), &service));
  return service->processRequest(&message);
}

int32_t Main::deliverCompletion(RequestMessage* message, int32_t userId) {
  RETURN_IF_FAILED(requireMainThread());
  message->status.finish();
  // Taking the request out of the message makes this function its owner, so it is deleted once on
  // either path. processRequest ignores a message whose request is null.
  RequestPtr<> request(std::exchange(message->request, nullptr));
  if (!request->async) {
    request.reset();  // first: the caller may look at the pools as soon as it sees the unlock
    return message->response->setLocked(false);
  }
  // Unlocked first, so that the callbacks see a finished response. The request lives until the
  // return, as the event takes its types and perhaps its user from it.
  message->response->setLocked(false);
  callbacks_.call(*request, message->response, message->status.getRequestId(),
                  userId != kNoUser ? userId : request->userId);
  return kOk;
}

int32_t Main::notifyDialogOpened(RequestMessage* message) {
  return notifyDialog(RequestType::kNotificationDialogOpened, *message);
}

int32_t Main::notifyDialogClosed(RequestMessage* message) {
  return notifyDialog(RequestType::kNotificationDialogClosed, *message);
}

// The request goes on after this: its response stays locked and it is not deleted. The event
// carries its request id, so the game can match the dialog to it. The empty response lives on the
// stack and ends with the call.
int32_t Main::notifyDialog(RequestType event, RequestMessage& message) {
  RETURN_IF_FAILED(requireMainThread());
  message.status.setHandle(0);
  Response<Empty> response;
  callbacks_.call(RequestBase(ServiceType::kNotification, event), &response,
                  message.status.getRequestId(), message.request->userId);
  return kOk;
}

}  // namespace qev::toolkit::zul
