// The network control library (libQevNetCtl): the connection, its settings and its changes.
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

// One of the connection's settings, which have numbers. It takes up the record's first bytes.
struct Item {
  uint8_t bytes[256];
};

inline constexpr uint32_t kFirstItem = 1;
inline constexpr uint32_t kLastItem = 21;

// How the console looks from beyond its router.
struct NatInfo {
  uint32_t size;  // of the record; the caller sets it
  uint32_t natType;
  uint8_t publicAddress[4];
  uint8_t reserved[4];
};
static_assert(sizeof(NatInfo) == 16);

// Each gives kErrorInvalidArgument for a null record, an item number outside kFirstItem..kLastItem
// or a NatInfo whose size is not set.
QEV_EXPORT int32_t getState(State* state);
QEV_EXPORT int32_t getItem(uint32_t number, Item* item);
QEV_EXPORT int32_t getNatInfo(NatInfo* natInfo);

// The callback runs inside pumpToolkitCallbacks. Unregistering waits for a call that is running.
QEV_EXPORT int32_t registerToolkitCallback(EventCallback callback, void* userArgument,
                                           int32_t* callbackId);
QEV_EXPORT int32_t unregisterToolkitCallback(int32_t callbackId);
QEV_EXPORT int32_t pumpToolkitCallbacks();

}  // namespace qev::inline platform::net_ctl
