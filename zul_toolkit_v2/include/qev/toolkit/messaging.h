// Sends a small block of the game's own data to another player, who gets it as a NewInGameMessage
// (notifications.h). request.h says what all entry functions have in common.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"
#include "qev/toolkit/notifications.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

struct MessagingSendInGameMessageRequest : Request<RequestType::kMessagingSendInGameMessage> {
  uint8_t data[NewInGameMessage::kMaxDataSize] = {};
  uint64_t dataSize = 0;            // 1 to NewInGameMessage::kMaxDataSize
  uint64_t recipientAccountId = 0;  // must be set

  // Must be set. A value that is no device is sent as kNone.
  online::Device recipientPlatform = online::Device::kNone;
};

// Urgent, so it overtakes the requests that are waiting; once it runs, an abort does not stop it.
// It needs NotificationOptions::inGameMessages, and the network to have been up since
// Core::initialize. Without them it ends with online_manager::kErrorInvalidId.
QEV_EXPORT int32_t messagingSendInGameMessage(const MessagingSendInGameMessageRequest& request,
                                              Response<Empty>* response);

}  // namespace qev::toolkit::zul
