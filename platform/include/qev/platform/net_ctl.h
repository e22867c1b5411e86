// The network control library (libQevNetCtl): the state of the connection and its changes.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::net_ctl {

inline constexpr int32_t kErrorInvalidArgument = 0x80a50001;
inline constexpr int32_t kErrorInvalidId = 0x80a50002;

enum class State : uint32_t {
  kDisconnected = 0,
  kConnecting = 1,
  kObtainingAddress = 2,
  kConnected = 3,
};

enum class Event : uint32_t { kLinkLost = 1, kDisconnectedOnRequest = 2, kConnected = 3 };

using EventCallback = void (*)(Event event, void* userArgument);

QEV_EXPORT int32_t getState(State* state);

// The callback runs inside pumpToolkitCallbacks. Unregistering waits for a call that is running.
QEV_EXPORT int32_t registerToolkitCallback(EventCallback callback, void* userArgument,
                                           int32_t* callbackId);
QEV_EXPORT int32_t unregisterToolkitCallback(int32_t callbackId);
QEV_EXPORT int32_t pumpToolkitCallbacks();

}  // namespace qev::inline platform::net_ctl
