#include "services/matching/bound_session.h"

#include <algorithm>

#include "core/main.h"
#include "core/memory_manager.h"
#include "core/text.h"
#include "services/matching/shared_formats.h"

namespace qev::toolkit::zul::bound_session {
namespace {

bool isOtherUser(const Caller& caller, int32_t userId) {
  return userId != kNoUser && userId != caller.userId;
}

SessionCreateRequest describeSession(const MatchingCreateRoomRequest& request,
                                     const MatchingRoom& room) {
  SessionCreateRequest session;
  session.sessionPrivacy =
      request.sessionPublic ? SessionPrivacy::kPublic : SessionPrivacy::kPrivate;
  session.sessionType = static_cast<SessionType>(request.platformFlag31);
  copyText(session.sessionName, room.roomName);
  copyText(session.sessionStatus, textOf(request.sessionStatus));
  for (const LocalizedSessionInfo& localized : request.localizedSessionInfos) {
    if (localized.sessionStatus[0] == '\0') {
      break;
    }
    session.localizedSessionInfo[session.numLocalizedSessionInfo++] = localized;
  }
  session.changeableSessionData = request.changeableData;
  session.sessionImage = request.sessionImage;
  session.sessionMaxUser = static_cast<int32_t>(request.maxMembers);
  session.index = request.index;
  session.priority = request.priority;
  session.availablePlatforms = {.lum4 = true, .lumpad = request.sessionFlag != 0};
  session.sessionLockFlag = !request.sessionJoinable;
  return session;
}

}  // namespace

int32_t requireService() {
  ServiceBase* service = nullptr;
  return Main::getInstance().getService(ServiceType::kSession, &service);
}

InternalResult create(const Caller& caller, const MatchingCreateRoomRequest& request,
                      const MatchingRoom& room, SessionId& sessionId) {
  PoolArray<uint8_t> fixedData;
  if (const int32_t result = fixedData.allocate(sizeof(FixedDataHeader) + request.fixedData.size);
      result < 0) {
    return {result};
  }
  const FixedDataHeader header{.roomId = room.roomId};
  uint8_t* const afterHeader = std::ranges::copy(bytesOf(header), fixedData.begin()).out;
  std::copy_n(static_cast<const uint8_t*>(request.fixedData.data), request.fixedData.size,
              afterHeader);

  SessionCreateRequest session = describeSession(request, room);
  session.sessionData = {fixedData.data(), fixedData.size()};
  Response<SessionCreateResult> response;
  const InternalResult result = runInternalRequest(caller, session, response);
  copyText(sessionId, textOf(response.get()->sessionId));
  return result;
}

InternalResult join(const Caller& caller, const SessionId& sessionId, Seat seat) {
  SessionJoinRequest request;
  copyText(request.sessionId, textOf(sessionId));
  request.index = seat.index;
  request.priority = seat.priority;
  return runInternalRequest(caller, request);
}

InternalResult leave(const Caller& caller, const SessionId& sessionId) {
  SessionLeaveRequest request;
  copyText(request.sessionId, textOf(sessionId));
  return runInternalRequest(caller, request);
}

InternalResult joinOthers(const Caller& caller, const SessionId& sessionId, Seat seat,
                          std::span<const int32_t> userIds, std::span<const int32_t>& joined) {
  InternalResult result{kOk};
  size_t count = 0;
  for (const int32_t userId : userIds) {
    if (isOtherUser(caller, userId)) {
      result = join(caller.as(userId), sessionId, seat);
    }
    if (result.code < 0) {
      break;
    }
    ++count;
  }
  joined = userIds.first(count);
  return result;
}

void leaveAll(const Caller& caller, const SessionId& sessionId, std::span<const int32_t> joined) {
  std::for_each(joined.rbegin(), joined.rend(), [&](int32_t userId) {
    if (isOtherUser(caller, userId)) {
      leave(caller.as(userId).unreported(), sessionId);
    }
  });
  leave(caller.unreported(), sessionId);
}

int32_t update(const Caller& caller, const SessionId& sessionId,
               SessionUpdateRequest::UpdateType type, SessionUpdateRequest& request) {
  copyText(request.sessionId, textOf(sessionId));
  request.updateType = type;
  return runInternalRequest(caller, request).code;
}

int32_t getData(const Caller& caller, const SessionId& sessionId,
                SessionGetDataRequest::DataType type, Response<SessionData>& response) {
  SessionGetDataRequest request;
  copyText(request.sessionId, textOf(sessionId));
  request.dataType = type;
  return runInternalRequest(caller, request, response).code;
}

}  // namespace qev::toolkit::zul::bound_session
