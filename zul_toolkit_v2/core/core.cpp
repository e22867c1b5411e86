// The library's own entry points. The names of types and errors are in names.cpp.
#include "qev/toolkit/core.h"

#include "core/abort_thread.h"
#include "core/json_allocator.h"
#include "core/main.h"
#include "core/memory_manager.h"
#include "core/notification_manager.h"
#include "core/request_queue.h"
#include "core/submit.h"
#include "core/undo_stack.h"
#include "core/web_api_context_manager.h"
#include "qev/platform/kernel.h"

namespace qev::toolkit::zul {
namespace {

constexpr uint64_t kHelperThreadStackSize = 65536;

// Holds how to undo the components that have started. It is initialised at compile time, so it is
// ready however early the game calls initialize.
constinit UndoStack startedComponents;

// The component is initialised first, and record then receives the result together with the undo.
// The undo captures nothing, because the template argument is enough to find the singleton.
template <class Component, class... Arguments>
int32_t initializeComponent(const Arguments&... arguments) {
  return startedComponents.record(Component::getInstance().initialize(arguments...),
                                  [] { return Component::getInstance().terminate(); });
}

template <class Component, class... Arguments>
int32_t startThread(const Arguments&... arguments) {
  return startedComponents.record(Component::getInstance().start(arguments...),
                                  [] { return Component::getInstance().stop(); });
}

// kNoUser is accepted as the default user. The cast refuses a service label whose low 32 bits read
// as a negative number, such as 0xFFFFFFFF, which becomes -1.
int32_t storeRequestDefaults(const RequestDefaults& defaults) {
  RETURN_IF_FAILED(
      require(static_cast<int32_t>(defaults.serviceLabel) >= 0 && defaults.userId >= kNoUser));
  RequestQueue::getInstance().setRequestDefaults(defaults);
  return kOk;
}

// Replaces the inherit marker with the mask of the calling thread. This happens once, before the
// first thread starts, so the main thread and both helpers share one mask.
int32_t resolveAffinity(ThreadParams& params) {
  if (params.affinityMask == ThreadParams::kInheritAffinity) {
    kernel::ThreadInfo caller;
    RETURN_IF_FAILED(kernel::getCurrentThreadInfo(&caller));
    params.affinityMask = caller.attributes.affinityMask;
  }
  return kOk;
}

// Memory comes first, because the JSON library and the web API context draw on it. The request
// queue needs its defaults before Main starts, as the thread loop turns to the queue at once.
int32_t startComponents(const InitParams& params) {
  RETURN_IF_FAILED(initializeComponent<MemoryManager>(params.memoryPools, params.allocator,
                                                      params.notificationOptions));
  RETURN_IF_FAILED(initializeComponent<JsonAllocator>());
  RETURN_IF_FAILED(initializeComponent<RequestQueue>());
  RETURN_IF_FAILED(storeRequestDefaults(params.requestDefaults));
  RETURN_IF_FAILED(initializeComponent<WebApiContextManager>(
      MemoryManager::getInstance().getContextId(MemoryManager::Context::kWebApi)));

  ThreadParams threadParams = params.threadParams;
  RETURN_IF_FAILED(resolveAffinity(threadParams));
  RETURN_IF_FAILED(startThread<Main>(threadParams, params.callbackInfo));
  // The game's stack size applies to the main thread alone. The helpers get 64 KiB but keep its
  // priority and affinity.
  threadParams.stackSize = kHelperThreadStackSize;
  RETURN_IF_FAILED(startThread<NotificationManager>(threadParams, params.notificationOptions,
                                                    params.managerPump));
  return startThread<AbortThread>(threadParams);
}

int32_t checkCallback(const CallbackInfo& info) {
  RETURN_IF_FAILED(Main::requireInitialized());
  return require(info.callback != nullptr);
}

}  // namespace

int32_t Core::initialize(const InitParams& params) {
  // This check stays outside startComponents, because a failure in there unwinds the stack, which
  // would take down the toolkit that is already running.
  RETURN_IF_FAILED(require(!Main::isInitialized(), QEV_TOOLKIT_ZUL_V2_ERROR_ALREADY_INITIALIZED));
  const int32_t result = startComponents(params);
  // Earlier components may be running by now, for example Main when AbortThread fails to start.
  // The caller gets the error that stopped the start, not the result of unwinding.
  if (result < 0) {
    startedComponents.unwind();
  }
  return result;
}

int32_t Core::terminate() {
  RETURN_IF_FAILED(Main::requireInitialized());
  return startedComponents.unwind();
}

int32_t Core::registerCallback(const CallbackInfo& info) {
  RETURN_IF_FAILED(checkCallback(info));
  return Main::getInstance().addCallback(info);
}

int32_t Core::unregisterCallback(const CallbackInfo& info) {
  RETURN_IF_FAILED(checkCallback(info));
  return Main::getInstance().removeCallback(info);
}

int32_t Core::abortRequest(int32_t requestId) {
  RETURN_IF_FAILED(require(requestId > 0));
  RETURN_IF_FAILED(Main::requireInitialized());
  return AbortThread::getInstance().enqueue(requestId);
}

int32_t Core::getMemoryPoolStats(MemoryPoolStats* stats) {
  RETURN_IF_FAILED(Main::requireInitialized());
  return MemoryManager::getInstance().getMemoryPoolStats(stats);
}

int32_t coreTerminateService(const Core::TerminateServiceRequest& request,
                             Response<Empty>* response) {
  // Main uses the target as an array index, so it has to be below kSize.
  return submit(request, response, [](const Core::TerminateServiceRequest& r) {
    const ServiceType target = r.targetServiceType;
    return require(target != ServiceType::kInvalid && target < ServiceType::kSize &&
                   target != ServiceType::kCore && target != ServiceType::kNotification);
  });
}

}  // namespace qev::toolkit::zul
