// The user service: which local users are logged in to the console.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::user_service {

inline constexpr int32_t kErrorInvalidArgument = 0x80a60001;
inline constexpr int32_t kErrorAlreadyRegistered = 0x80a60002;
inline constexpr int32_t kErrorNotRegistered = 0x80a60003;

inline constexpr int32_t kNoUser = -1;
inline constexpr size_t kMaxLoginUsers = 4;

struct LoginUserList {
  int32_t userIds[kMaxLoginUsers];  // unused entries are kNoUser
};

enum class EventType : uint32_t { kLogin = 0, kLogout = 1 };

struct Event {
  EventType type;
  int32_t userId;
};

using EventCallback = void (*)(const Event* event, void* userArgument);

// The logged-in users with the lowest ids, in the order of their ids.
QEV_EXPORT int32_t getLoginUserList(LoginUserList* list);

// There is one toolkit callback, which runs on a thread of the user service. Unregistering waits
// for a call that is running.
QEV_EXPORT int32_t registerToolkitCallback(EventCallback callback, void* userArgument);
QEV_EXPORT int32_t unregisterToolkitCallback();

}  // namespace qev::inline platform::user_service
