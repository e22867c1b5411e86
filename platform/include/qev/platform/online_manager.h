// The online-services manager (libQevZulManager): local users' accounts, their sign-in state and
// in-game messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/online_types.h"

namespace qev::inline platform::online_manager {

inline constexpr int32_t ERROR_INVALID_ARGUMENT = 0x80a70001;
inline constexpr int32_t ERROR_INVALID_ID = 0x80a70002;
inline constexpr int32_t ERROR_USER_NOT_FOUND = 0x80a70003;
inline constexpr int32_t ERROR_ALREADY_REGISTERED = 0x80a70004;
inline constexpr int32_t ERROR_NOT_REGISTERED = 0x80a70005;

// --- Accounts ---

enum class SignInState : uint32_t { kUnknown = 0, kSignedOut = 1, kSignedIn = 2 };

int32_t getAccountId(int32_t userId, uint64_t* accountId);
int32_t getOnlineId(int32_t userId, online::OnlineId* onlineId);
int32_t getUserIdByAccountId(uint64_t accountId, int32_t* userId);

// Also succeeds for a user who has logged out.
int32_t getSignInState(int32_t userId, SignInState* state);

using SignInCallback = void (*)(int32_t userId, SignInState state, void* userArgument);

// There is one toolkit callback, which runs inside pumpToolkitCallbacks. Unregistering waits for a
// call that is running.
int32_t registerToolkitCallback(SignInCallback callback, void* userArgument);
int32_t unregisterToolkitCallback();
int32_t pumpToolkitCallbacks();

// Runs the manager's other callbacks: those of in-game messages. A game may pump these itself.
int32_t pumpCallbacks();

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
int32_t createInGameMessageInstance(size_t poolSize, uint32_t flags);
int32_t deleteInGameMessageInstance(int32_t instanceId);
int32_t getInGameMessagePoolStats(int32_t instanceId, online::PoolStats* stats);

// Returns the id of a handle, which registering the callback needs.
int32_t createInGameMessageHandle(int32_t instanceId);
int32_t deleteInGameMessageHandle(int32_t instanceId, int32_t handleId);

// `reserved` is null. The callback runs inside pumpCallbacks until the instance is deleted.
int32_t registerInGameMessageCallback(int32_t instanceId, int32_t handleId, const void* reserved,
                                      InGameMessageCallback callback, void* userArgument);

int32_t sendInGameMessage(int32_t instanceId, const online::AccountAddress* to,
                          const online::AccountAddress* from, const InGameMessage* message);

}  // namespace qev::inline platform::online_manager
