/*
 * Keeps the matching library's contexts and runs posted callbacks one at a time on a single
 * thread. initialize() starts that thread, createContext() makes a context for a signed-in user,
 * and startContext() opens it for requests. Work posted for a context is dropped if the context
 * has been destroyed before its turn. The raise functions call the registered callback on
 * whichever thread uses them, so code that needs the library's thread goes through post().
 * terminate() lets the queue run out and joins the thread.
 */
#include "library.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <optional>

#include "online/local_users.h"
#include "online/stand_in.h"
#include "qev/host/room_server.h"
#include "server.h"

namespace qev::host::rooms {
namespace {

// A first-in, first-out queue with one worker. The worker and those waiting for idleness share one
// condition variable, hence notify_all(): a single wake-up could reach the wrong one.
class CallbackThread {
 public:
  void start() {
    thread_ = std::thread([this] { run(); });
  }

  // Tasks queued before the empty one still run. A task must not call this, as a thread cannot
  // join itself.
  void stop() {
    post(nullptr);
    thread_.join();
  }

  void post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
  }

  // A running task still counts, so calling this from a task would wait forever.
  void waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return tasks_.empty(); });
  }

 private:
  // A task stays in the queue while it runs. An empty one ends the thread.
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return !tasks_.empty(); });
      if (!tasks_.front()) {
        break;
      }
      // Moving the task out leaves its slot in place, which keeps the queue non-empty until the
      // work is done.
      const std::function<void()> task = std::move(tasks_.front());
      // Unlocked so that the task can post more work.
      lock.unlock();
      task();
      lock.lock();
      tasks_.pop_front();
      changed_.notify_all();
    }
    // Drops the end marker and whatever was posted behind it; otherwise waitUntilIdle() would wait
    // on a queue that nobody empties.
    tasks_.clear();
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::thread thread_;
};

// Held through shared_ptr, so a caller that has looked a context up can go on using it while
// another thread removes it. The account is a copy from the time of creation.
struct Context {
  int32_t userId = 0;
  Account account;
  std::atomic<bool> started = false;
  CallbackSlot<matching::RoomEventCallback> onRoomEvent;
  CallbackSlot<matching::SignalingCallback> onSignaling;
  CallbackSlot<matching::RoomMessageCallback> onRoomMessage;
};

struct Library {
  std::mutex mutex;  // for `params`
  std::optional<matching::InitParams> params;
  HandleTable<Context, uint16_t> contexts{"matching::context"};
  CallbackSlot<matching::ContextCallback> onContextEvent;
  CallbackThread thread;
  // Held while a posted callback runs. Recursive, so that a callback can destroy a context, its
  // own included, without blocking on itself.
  std::recursive_mutex runningCallback;
};

Library& library() { return immortal<Library>(); }

std::optional<matching::InitParams> initParams() {
  const std::lock_guard lock(library().mutex);
  return library().params;
}

int32_t findContext(uint16_t contextId, std::shared_ptr<Context>* context) {
  if (!initParams()) {
    return matching::kErrorNotInitialized;
  }
  *context = library().contexts.find(contextId);
  return *context ? 0 : matching::kErrorInvalidContext;
}

template <class Function>
int32_t registerIn(CallbackSlot<Function>& slot, Function callback, void* userArgument) {
  if (callback == nullptr) {
    return matching::kErrorInvalidArgument;
  }
  return slot.set(callback, userArgument) ? 0 : matching::kErrorAlreadyRegistered;
}

template <class Function>
int32_t registerIn(uint16_t contextId, CallbackSlot<Function> Context::*slot, Function callback,
                   void* userArgument) {
  std::shared_ptr<Context> context;
  QEV_HOST_RETURN_IF_FAILED(findContext(contextId, &context));
  return registerIn((*context).*slot, callback, userArgument);
}

// `size` picks the pool whose configured size is reported. The use figures are fixed at zero,
// whatever has been created.
int32_t reportPool(uint64_t matching::InitParams::*size, online::PoolStats* stats) {
  const std::optional<matching::InitParams> params = initParams();
  if (!params) {
    return matching::kErrorNotInitialized;
  }
  if (stats == nullptr) {
    return matching::kErrorInvalidArgument;
  }
  *stats = {.poolSize = (*params).*size, .maxInUseSize = 0, .currentInUseSize = 0};
  return 0;
}

void postContextEvent(uint16_t contextId, matching::ContextEvent event, uint8_t cause = 0,
                      int32_t error = 0) {
  post(contextId, [=] { raiseContextEvent(contextId, event, cause, error); });
}

// The order matters. Once the context is out of the table, queued callbacks for it no longer
// start; the wait then lets one that is already running finish, and only after that are the slots
// cleared.
bool removeContext(uint16_t contextId) {
  const std::shared_ptr<Context> context = library().contexts.remove(contextId);
  if (!context) {
    return false;
  }
  // The server's lock is released at the end of this statement. Holding it during the wait below
  // could deadlock with a running callback that makes a request.
  lockState<Server>()->dropClient(contextId);
  const std::lock_guard waitForRunningCallback(library().runningCallback);
  context->onRoomEvent.clear();
  context->onSignaling.clear();
  context->onRoomMessage.clear();
  return true;
}

}  // namespace

// `client` is filled even when the context is not started, so only the return value tells whether
// it may be used.
int32_t findClient(uint16_t contextId, Client* client) {
  std::shared_ptr<Context> context;
  QEV_HOST_RETURN_IF_FAILED(findContext(contextId, &context));
  *client = {contextId, context->account};
  return context->started ? 0 : matching::kErrorContextNotStarted;
}

std::vector<Client> allClients() {
  std::vector<Client> clients;
  for (const auto& [contextId, context] : library().contexts.snapshot()) {
    if (context->started) {
      clients.push_back({contextId, context->account});
    }
  }
  return clients;
}

void post(uint16_t contextId, std::function<void()> callback) {
  library().thread.post([contextId, callback = std::move(callback)] {
    // Taken before the lookup, so that removeContext() cannot finish between the check and the
    // callback.
    const std::lock_guard lock(library().runningCallback);
    if (library().contexts.find(contextId)) {
      callback();
    }
  });
}

void waitForCallbacks() { library().thread.waitUntilIdle(); }

}  // namespace qev::host::rooms

namespace qev::inline platform::matching {

using host::rooms::Context;
using host::rooms::findContext;
using host::rooms::library;
using host::rooms::postContextEvent;
using host::rooms::registerIn;

int32_t initialize(const InitParams* params) {
  QEV_HOST_ENTER("matching::initialize");
  if (!sysmodule::isModuleLoaded(kModuleId)) {
    return sysmodule::kErrorNotLoaded;
  }
  if (params == nullptr || params->size != sizeof(InitParams)) {
    return kErrorInvalidArgument;
  }
  // Held through the start, so that of two concurrent calls only one starts the thread.
  const std::lock_guard lock(library().mutex);
  if (library().params) {
    return kErrorAlreadyInitialized;
  }
  library().params = *params;
  library().thread.start();
  host::countHandles("matching::library", +1);
  return 0;
}

// Contexts that are left stay alive, so that the leak shows.
int32_t terminate() {
  QEV_HOST_ENTER_RELIABLE("matching::terminate");
  // Clearing the parameters first makes calls that need an initialized library fail. The mutex is
  // released before stop(), because callbacks still in the queue may call functions that take it.
  if (const std::lock_guard lock(library().mutex); !std::exchange(library().params, {})) {
    return kErrorNotInitialized;
  }
  library().thread.stop();
  // Empties the slot, so that a callback can be registered again after the next initialize().
  library().onContextEvent.clear();
  host::countHandles("matching::library", -1);
  return 0;
}

int32_t getPoolStats(online::PoolStats* stats) {
  QEV_HOST_ENTER("matching::getPoolStats");
  return host::rooms::reportPool(&InitParams::poolSize, stats);
}

int32_t getSecondaryPoolStats(online::PoolStats* stats) {
  QEV_HOST_ENTER("matching::getSecondaryPoolStats");
  return host::rooms::reportPool(&InitParams::secondaryPoolSize, stats);
}

int32_t registerContextCallback(ContextCallback callback, void* userArgument) {
  QEV_HOST_ENTER("matching::registerContextCallback");
  if (!host::rooms::initParams()) {
    return kErrorNotInitialized;
  }
  return registerIn(library().onContextEvent, callback, userArgument);
}

int32_t createContext(const ContextParams* params, uint16_t* contextId) {
  QEV_HOST_ENTER("matching::createContext");
  if (!host::rooms::initParams()) {
    return kErrorNotInitialized;
  }
  if (params == nullptr || params->size != sizeof(ContextParams) || contextId == nullptr) {
    return kErrorInvalidArgument;
  }
  const std::optional<host::LocalUser> user = host::findUser(params->userId);
  if (!user || !user->signedIn) {
    return kErrorNotSignedIn;
  }
  auto context = std::make_shared<Context>();
  context->userId = user->userId;
  context->account = user->account;
  *contextId = library().contexts.add(std::move(context));
  return 0;
}

// Does not ask for an initialized library, so contexts left over after terminate() can still be
// destroyed.
int32_t destroyContext(uint16_t contextId) {
  QEV_HOST_ENTER_RELIABLE("matching::destroyContext");
  return host::rooms::removeContext(contextId) ? 0 : kErrorInvalidContext;
}

int32_t startContext(uint16_t contextId, uint64_t /*timeoutMicroseconds*/) {
  QEV_HOST_ENTER("matching::startContext");
  std::shared_ptr<Context> context;
  QEV_HOST_RETURN_IF_FAILED(findContext(contextId, &context));
  // A failure here still returns 0 and shows up as a kInterrupted event that carries the error;
  // `started` stays as it was.
  if (const int32_t error = host::enterCall("matching::startContext/server")) {
    postContextEvent(contextId, ContextEvent::kInterrupted, kCauseContextError, error);
  } else {
    // Set before the event is queued, so that the callback for kStarted can already make requests.
    context->started = true;
    postContextEvent(contextId, ContextEvent::kStarted);
  }
  return 0;
}

int32_t stopContext(uint16_t contextId) {
  QEV_HOST_ENTER_RELIABLE("matching::stopContext");
  std::shared_ptr<Context> context;
  QEV_HOST_RETURN_IF_FAILED(findContext(contextId, &context));
  // Tests and clears in one step, so of two concurrent stops only one goes on to drop the client
  // and post the event.
  if (!context->started.exchange(false)) {
    return kErrorContextNotStarted;
  }
  host::lockState<host::rooms::Server>()->dropClient(contextId);
  postContextEvent(contextId, ContextEvent::kStopped);
  return 0;
}

int32_t getServerId(uint16_t contextId, uint16_t* serverId) {
  QEV_HOST_ENTER("matching::getServerId");
  host::rooms::Client client;
  QEV_HOST_RETURN_IF_FAILED(findClient(contextId, &client));
  if (serverId == nullptr) {
    return kErrorInvalidArgument;
  }
  *serverId = host::kRoomServerId;
  return 0;
}

int32_t registerRoomEventCallback(uint16_t contextId, RoomEventCallback callback,
                                  void* userArgument) {
  QEV_HOST_ENTER("matching::registerRoomEventCallback");
  return registerIn(contextId, &Context::onRoomEvent, callback, userArgument);
}

int32_t registerSignalingCallback(uint16_t contextId, SignalingCallback callback,
                                  void* userArgument) {
  QEV_HOST_ENTER("matching::registerSignalingCallback");
  return registerIn(contextId, &Context::onSignaling, callback, userArgument);
}

int32_t registerRoomMessageCallback(uint16_t contextId, RoomMessageCallback callback,
                                    void* userArgument) {
  QEV_HOST_ENTER("matching::registerRoomMessageCallback");
  return registerIn(contextId, &Context::onRoomMessage, callback, userArgument);
}

}  // namespace qev::inline platform::matching

namespace qev::host {

// Takes the first context in the snapshot that belongs to the user, started or not; 0 when there
// is none.
uint16_t matchingContextOf(int32_t userId) {
  for (const auto& [contextId, context] : rooms::library().contexts.snapshot()) {
    if (context->userId == userId) {
      return contextId;
    }
  }
  return 0;
}

void raiseContextEvent(uint16_t contextId, matching::ContextEvent event, uint8_t cause,
                       int32_t error) {
  rooms::library().onContextEvent.call(contextId, event, cause, error);
}

// A context that is gone is skipped silently. The pointer found here keeps it alive for the length
// of the call.
void raiseRoomEvent(uint16_t contextId, uint64_t roomId, matching::RoomEvent event,
                    const void* data) {
  if (const auto context = rooms::library().contexts.find(contextId)) {
    context->onRoomEvent.call(contextId, roomId, event, data);
  }
}

void raiseSignalingEvent(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                         matching::SignalingEvent event, int32_t error) {
  if (const auto context = rooms::library().contexts.find(contextId)) {
    context->onSignaling.call(contextId, roomId, memberId, event, error);
  }
}

void raiseRoomMessage(uint16_t contextId, uint64_t roomId, uint16_t senderId,
                      matching::MessageEvent event, const matching::Message* message) {
  if (const auto context = rooms::library().contexts.find(contextId)) {
    context->onRoomMessage.call(contextId, roomId, senderId, event, message);
  }
}

}  // namespace qev::host
