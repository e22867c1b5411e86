// The online-services manager (libQevZulManager): local users' accounts, their sign-in state,
// what they have access to, and in-game messages.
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
inline constexpr int32_t kErrorAborted = 0x80a70006;
inline constexpr int32_t kErrorNotSignedIn = 0x80a70007;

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

// Takes the same texts as web_api::parseZulId.
QEV_EXPORT int32_t parseZulId(const char* text, online::PlayerId* playerId);

// --- The title, and what a user has access to ---

inline constexpr size_t kTitleSecretSize = 128;

struct TitleSecret {
  uint8_t bytes[kTitleSecretSize];
};

QEV_EXPORT int32_t setTitleIdForDevelopment(const char* titleId, const TitleSecret* secret);

// Returns a positive handle. An abort, from any thread, ends its running or next check.
QEV_EXPORT int32_t createRequest();
QEV_EXPORT int32_t deleteRequest(int32_t handle);
QEV_EXPORT int32_t abortRequest(int32_t handle);

// 0 when the user may use the online services.
QEV_EXPORT int32_t checkAvailability(int32_t handle, int32_t userId);

inline constexpr uint64_t kPremiumFeatures = 1;

struct PremiumParameter {
  uint64_t size;  // of the record
  int32_t userId;
  uint32_t padding;
  uint64_t features;  // kPremiumFeatures
  uint8_t reserved[32];
};
static_assert(sizeof(PremiumParameter) == 56);

struct PremiumResult {
  bool hasAccess;
  uint8_t reserved[32];
};
static_assert(sizeof(PremiumResult) == 33);

QEV_EXPORT int32_t checkPremiumAccess(int32_t handle, const PremiumParameter* parameter,
                                      PremiumResult* result);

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
