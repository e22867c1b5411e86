// The online-services manager (libQevZulManager): local users' accounts, their sign-in state and
// in-game messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"

namespace qev::inline platform::online_manager {

inline constexpr int32_t kErrorInvalidArgument = 0x80a70001;
inline constexpr int32_t kErrorInvalidId = 0x80a70002;
inline constexpr int32_t kErrorUserNotFound = 0x80a70003;
inline constexpr int32_t kErrorAlreadyRegistered = 0x80a70004;
inline constexpr int32_t kErrorNotRegistered = 0x80a70005;

// --- Accounts ---

enum class SignInState : uint32_t { kUnknown = 0, kSignedOut = 1, kSignedIn = 2 };

QEV_EXPORT int32_t getAccountId(int32_t userId, uint64_t* accountId);
QEV_EXPORT int32_t getOnlineId(int32_t userId, online::OnlineId* onlineId);
QEV_EXPORT int32_t getUserIdByAccountId(uint64_t accountId, int32_t* userId);

// Also succeeds for a user who has logged out.
QEV_EXPORT int32_t getSignInState(int32_t userId, SignInState* state);

using SignInCallback = void (*)(int32_t userId, SignInState state, void* userArgument);

// There is one toolkit callback, which runs inside pumpToolkitCallbacks. Unregistering waits for a
// call that is running.
QEV_EXPORT int32_t registerToolkitCallback(SignInCallback callback, void* userArgument);
QEV_EXPORT int32_t unregisterToolkitCallback();
QEV_EXPORT int32_t pumpToolkitCallbacks();

// Runs the manager's other callbacks: those of in-game messages. A game may pump these itself.
QEV_EXPORT int32_t pumpCallbacks();

// --- In-game messages ---

inline constexpr size_t kMaxInGameMessageSize = 512;

struct InGameMessage {
  uint8_t data[kMaxInGameMessageSize];
  uint64_t dataSize;
};
static_assert(sizeof(InGameMessage) == 520);

using InGameMessageCallback = void (*)(int32_t instanceId, const online::AccountAddress* to,
                                       const online::OnlineId* toOnlineId,
                                       const online::AccountAddress* from,
                                       const online::OnlineId* fromOnlineId,
                                       const InGameMessage* message, void* userArgument);

// Returns the instance's id; `flags` is 0. Deleting it waits for a callback that is running.
QEV_EXPORT int32_t createInGameMessageInstance(size_t poolSize, uint32_t flags);
QEV_EXPORT int32_t deleteInGameMessageInstance(int32_t instanceId);
QEV_EXPORT int32_t getInGameMessagePoolStats(int32_t instanceId, online::PoolStats* stats);

// Returns the id of a handle, which registering the callback needs.
QEV_EXPORT int32_t createInGameMessageHandle(int32_t instanceId);
QEV_EXPORT int32_t deleteInGameMessageHandle(int32_t instanceId, int32_t handleId);

// `reserved` is null. The callback runs inside pumpCallbacks until the instance is deleted.
QEV_EXPORT int32_t registerInGameMessageCallback(int32_t instanceId, int32_t handleId,
                                                 const void* reserved,
                                                 InGameMessageCallback callback,
                                                 void* userArgument);

QEV_EXPORT int32_t sendInGameMessage(int32_t instanceId, const online::AccountAddress* to,
                                     const online::AccountAddress* from,
                                     const InGameMessage* message);

}  // namespace qev::inline platform::online_manager
