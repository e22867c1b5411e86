// The notification that a local user has been invited to a session.
#pragma once

#include <cstdint>

#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

// Arrives with NotificationOptions::invitationEvents.
struct NewInvitation : Notification<NewInvitation, RequestType::kNotificationNewInvitation> {
  // Not numbered like Platform.
  enum class FromPlatform : uint32_t { kOther = 0, kLumPad = 1, kLum4 = 2 };

  UserIdentity toUser;
  UserIdentity fromUser;
  FromPlatform fromPlatform = FromPlatform::kOther;
  int32_t localUserId = kNoUser;  // of `toUser`; kNoUser when that is no local user
};

}  // namespace qev::toolkit::zul
