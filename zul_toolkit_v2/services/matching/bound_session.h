// What the matching service asks of the sessions service for the session of a room.
#pragma once

#include <cstdint>
#include <span>

#include "qev/toolkit/matching.h"
#include "qev/toolkit/session.h"
#include "services/matching/internal_request.h"

namespace qev::toolkit::zul::bound_session {

// What a user gives when joining.
struct Seat {
  uint32_t index = 0;
  uint32_t priority = kDefaultSessionPriority;
};

// 0, or why the sessions service cannot be had.
int32_t requireService();

// Its fixed data names the room.
InternalResult create(const Caller& caller, const MatchingCreateRoomRequest& request,
                      const MatchingRoom& room, SessionId& sessionId);

InternalResult join(const Caller& caller, const SessionId& sessionId, Seat seat = {});
InternalResult leave(const Caller& caller, const SessionId& sessionId);

// Joins each of the local users but the caller, who is in the session already. At the first who
// fails, `joined` ends; otherwise it is all of them.
InternalResult joinOthers(const Caller& caller, const SessionId& sessionId, Seat seat,
                          std::span<const int32_t> userIds, std::span<const int32_t>& joined);

// Takes back joinOthers, the last first, and then the caller's own join.
void leaveAll(const Caller& caller, const SessionId& sessionId, std::span<const int32_t> joined);

int32_t update(const Caller& caller, const SessionId& sessionId,
               SessionUpdateRequest::UpdateType type, SessionUpdateRequest& request);

int32_t getData(const Caller& caller, const SessionId& sessionId,
                SessionGetDataRequest::DataType type, Response<SessionData>& response);

}  // namespace qev::toolkit::zul::bound_session
