#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/spin_lock.h"
#include "core/thread.h"
#include "core/undo_stack.h"
#include "qev/platform/net_ctl.h"
#include "qev/platform/online_manager.h"
#include "qev/platform/user_service.h"
#include "qev/platform/web_api.h"
#include "qev/toolkit/init_params.h"

namespace qev::toolkit::zul {

// Turns what the platform reports into queued notifications, and runs the thread that pumps the
// platform's callbacks. The callbacks come on any thread and touch no service's state; an event
// that cannot be recorded is dropped.
class NotificationManager {
 public:
  static NotificationManager& getInstance();

  int32_t start(const ThreadParams& threadParams, const NotificationOptions& options,
                const ManagerPumpOption& managerPump);
  int32_t stop();

  const NotificationOptions& getOptions() const { return options_; }

  // Creates the in-game message instance, which needs the network. FAILED_TO_ALLOCATE when the game
  // did not ask for in-game messages, ALREADY_INITIALIZED when the instance exists,
  // kErrorThreadNotRunning once stopped.
  int32_t enableInGameMessages();

  // 0 while there is none.
  int32_t getInGameMessageInstanceId() const { return inGameMessageInstanceId_; }

  // A web_api::PushEventCallback; in push_events.cpp.
  static void onPushEvent(int32_t userContextId, int32_t callbackId, const char* serviceName,
                          uint32_t serviceLabel, const online::AccountAddress* to,
                          const online::OnlineId* toOnlineId, const online::AccountAddress* from,
                          const online::OnlineId* fromOnlineId, const char* dataType,
                          const char* data, size_t dataLength,
                          const web_api::ExtendedData* extendedData, size_t numExtendedData,
                          void* userArgument);

 private:
  int32_t registerAndLaunch(const ThreadParams& threadParams);
  void disconnectFromPlatform();
  static void threadEntry(void* self);

  static void onNetStateChange(net_ctl::Event event, void* userArgument);
  static void onUserServiceEvent(const user_service::Event* event, void* userArgument);
  static void onSignInStateChange(int32_t userId, online_manager::SignInState state,
                                  void* userArgument);
  static void onInGameMessage(int32_t instanceId, const online::AccountAddress* to,
                              const online::OnlineId* toOnlineId,
                              const online::AccountAddress* from,
                              const online::OnlineId* fromOnlineId,
                              const online_manager::InGameMessage* message, void* userArgument);

  ToolkitThread thread_;
  NotificationOptions options_;
  ManagerPumpOption managerPump_;
  UndoStack registrations_;
  int32_t netCallbackId_ = 0;

  // The main thread may be creating the instance while the game's thread stops the manager.
  SpinLock inGameMessageLock_;
  std::atomic<int32_t> inGameMessageInstanceId_ = 0;
};

}  // namespace qev::toolkit::zul
