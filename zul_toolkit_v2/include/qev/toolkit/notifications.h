// The notifications about local users, the network and in-game messages. Those about friends,
// presence, invitations and rooms are in their services' headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/online_types.h"
#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

// A user signed in or out, or logged in or out of the console. By the time it arrives, the services
// have forgotten a user who left.
struct UserStateChange : Notification<UserStateChange, RequestType::kNotificationUserStateChange> {
  enum class State : int32_t { kUnknown = 0, kSignedOut = 1, kSignedIn = 2 };
  enum class LoggedOut : uint32_t { kNo = 0, kYes = 1, kUnknown = 2 };
  enum class Source : uint32_t { kUnknown = 0, kSignInState = 1, kUserService = 2 };

  int32_t userId = RequestBase::userId;  // the user concerned; the header's is the default user
  State state = State::kUnknown;
  LoggedOut loggedOut = LoggedOut::kUnknown;
  Source source = Source::kUnknown;
};

struct NetStateChange : Notification<NetStateChange, RequestType::kNotificationNetStateChange> {
  enum class State : uint32_t { kUnknown = 0, kConnected = 1, kDisconnected = 2 };

  State state = State::kUnknown;
};

// Arrives only with NotificationOptions::inGameMessages.
struct NewInGameMessage
    : Notification<NewInGameMessage, RequestType::kNotificationNewInGameMessage> {
  static constexpr size_t kMaxDataSize = 512;

  uint8_t data[kMaxDataSize] = {};
  uint64_t dataSize = 0;  // at most kMaxDataSize
  UserIdentity sender;
  UserIdentity recipient;
  online::Device senderPlatform = online::Device::kNone;
  online::Device recipientPlatform = online::Device::kNone;
  int32_t recipientUserId = kNoUser;  // kNoUser when the recipient is no local user
};

}  // namespace qev::toolkit::zul
