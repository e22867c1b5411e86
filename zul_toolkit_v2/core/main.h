#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/callback_list.h"
#include "core/request_message.h"
#include "core/result.h"
#include "core/thread.h"
#include "qev/toolkit/init_params.h"

namespace qev::toolkit::zul {

class ServiceBase;

// The main thread: it takes requests from the queue one at a time, runs each on its service and
// completes it. It alone touches the services and calls the game's callbacks.
class Main {
 public:
  static Main& getInstance();

  int32_t start(const ThreadParams& threadParams, const CallbackInfo& initialCallback);

  // Lets the running request end; the thread then terminates every service.
  int32_t stop();

  // The toolkit is initialised exactly while this thread runs.
  static bool isInitialized();
  static int32_t requireInitialized() {
    return require(isInitialized(), QEV_TOOLKIT_ZUL_V2_ERROR_NOT_INITIALIZED);
  }

  static bool isMainThread();

  int32_t addCallback(const CallbackInfo& info) { return callbacks_.add(info); }
  int32_t removeCallback(const CallbackInfo& info) { return callbacks_.remove(info); }

  // --- On the main thread only; those with a result give kErrorNotMainThread elsewhere ---

  // Creates and initialises the service on first use, and then returns the result of that.
  int32_t getService(ServiceType type, ServiceBase** out);

  template <class Service>
  int32_t getService(Service** out) {
    ServiceBase* service = nullptr;
    const int32_t result = getService(Service::kServiceType, &service);
    *out = static_cast<Service*>(service);
    return result;
  }

  // Tell the callbacks about the dialog of the request being run, and clear its handle.
  int32_t notifyDialogOpened(RequestMessage* message);
  int32_t notifyDialogClosed(RequestMessage* message);

  // Tells every service that exists, in the order of their types.
  void notifyUserRemoved(int32_t userId, bool loggedOut);

  // Completes a notification with a response that lasts for the call.
  void deliverNotification(RequestMessage& message, ResponseBase& response, int32_t userId);

 private:
  void run();
  void serveQueue();  // until it is empty or the thread is told to stop
  void processRequest(RequestMessage* message);
  void processInternalNotification(RequestMessage* message);
  int32_t runOnService(RequestMessage& message);
  int32_t terminateService(ServiceType type);
  int32_t notifyDialog(RequestType event, RequestMessage& message);

  // Unlocks the response, calls the callbacks of an asynchronous request and deletes the request.
  // With kNoUser, the event names the request's own user.
  int32_t deliverCompletion(RequestMessage* message, int32_t userId);

  ToolkitThread thread_;
  std::array<ServiceBase*, static_cast<size_t>(ServiceType::kSize)> services_{};
  CallbackList callbacks_;
};

}  // namespace qev::toolkit::zul
