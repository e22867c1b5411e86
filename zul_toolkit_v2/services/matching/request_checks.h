// What the entry functions can tell of a request without the service. The first rule that fails
// decides the code.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "qev/toolkit/matching.h"

namespace qev::toolkit::zul {

template <class R>
int32_t checkRoomId(const R& request) {
  return require(request.roomId != 0, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_ID);
}

int32_t checkConfiguration(const MatchingSetInitConfigurationRequest& request);
int32_t checkSearch(const MatchingSearchRoomsRequest& request);
int32_t checkJoinRequest(const MatchingJoinRoomRequest& request);
int32_t checkKick(const MatchingKickOutRoomMemberRequest& request);
int32_t checkRoomMessage(const MatchingSendRoomMessageRequest& request);
int32_t checkGetAttributes(const MatchingGetAttributesRequest& request);
int32_t checkRoomInfo(const MatchingSetRoomInfoRequest& request);
int32_t checkRoomInvitation(const MatchingSendInvitationRequest& request);
int32_t checkRecentlyMet(const MatchingSetMembersAsRecentlyMetRequest& request);

}  // namespace qev::toolkit::zul
