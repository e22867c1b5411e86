// What a user is doing in the game: publish it, read another user's, and withdraw it.
//
//   PresenceSetPresenceRequest request;
//   std::strcpy(request.gameStatus, "In the lobby");
//   presenceSetPresence(request, &response);
//
// request.h says what all entry functions have in common.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/user_records.h"

namespace qev::toolkit::zul {

// Both texts are terminated.
struct LocalizedGameStatus {
  char language[16] = {};  // a code of at most 5 characters
  char gameStatus[97] = {};
};

// Needs a game status, game data or both; localized statuses need a game status too.
struct PresenceSetPresenceRequest : Request<RequestType::kPresenceSetPresence> {
  char gameStatus[kMaxGameStatusLength + 1] = {};  // terminated
  const LocalizedGameStatus* localizedGameStatuses = nullptr;
  uint64_t numLocalizedGameStatuses = 0;
  uint8_t gameData[kMaxGameDataSize] = {};
  uint64_t gameDataSize = 0;  // at most kMaxGameDataSize
};

// Asks the server to put the new values into its notifications exactly when this toolkit was
// initialised with NotificationOptions::inGamePresenceEvents.
QEV_EXPORT int32_t presenceSetPresence(const PresenceSetPresenceRequest& request,
                                       Response<Empty>* response);

struct PresenceGetPresenceRequest : Request<RequestType::kPresenceGetPresence> {
  uint64_t targetAccountId = 0;  // must be set
  bool inContext = true;         // in this title's context, or else on each platform
};

QEV_EXPORT int32_t presenceGetPresence(const PresenceGetPresenceRequest& request,
                                       Response<Presence>* response);

// At least one must be set.
struct PresenceDeletePresenceRequest : Request<RequestType::kPresenceDeletePresence> {
  bool deleteGameData = false;
  bool deleteGameStatus = false;
};

// Deletes the game data first; when that fails, the game status stays.
QEV_EXPORT int32_t presenceDeletePresence(const PresenceDeletePresenceRequest& request,
                                          Response<Empty>* response);

// Arrives with NotificationOptions::inGamePresenceEvents. The cached friend list (friends.h)
// already reflects it.
struct UpdateFriendPresence
    : Notification<UpdateFriendPresence, RequestType::kNotificationUpdateFriendPresence> {
  enum class Kind : uint32_t { kUnknown = 0, kTitleInfo = 1, kGameStatus = 2, kGameData = 3 };

  UserIdentity toUser;
  UserIdentity friendUser;
  int32_t localUserId = 0;  // of `toUser`; kNoUser when that is no local user
  Kind kind = Kind::kUnknown;
  char gameStatus[kMaxGameStatusLength + 1] = {};  // for kGameStatus
  uint8_t gameData[kMaxGameDataSize] = {};         // for kGameData
  uint64_t gameDataSize = 0;                       // at most kMaxGameDataSize
  Platform platform = Platform::kNone;
};

}  // namespace qev::toolkit::zul
