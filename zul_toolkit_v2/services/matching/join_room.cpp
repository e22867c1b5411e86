/*
 * Takes one local user, or all of them, into a room and then into the session bound to it.
 * joinRoom checks the request, and joinCheckedRoom finds the room, acquires contexts, enters,
 * records the entrance and completes the room's data. The replies of the matching library go
 * through the shared attribute table, from which the game's MatchingRoom is filled. Until the room
 * is complete, a failure takes the users out again; after that, a session that cannot be joined
 * only changes the result code.
 */
#include <algorithm>

#include "core/text.h"
#include "qev/platform/online_manager.h"
#include "services/matching/bound_session.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"
#include "services/matching/wait_context.h"

namespace qev::toolkit::zul {
namespace {

using Join = MatchingJoinRoomRequest;

int32_t findRoomId(const Join& request, const Caller& caller, uint64_t* roomId) {
  if (request.identifyBy != Join::IdentifyBy::kSessionId) {
    *roomId = request.roomId;
    return kOk;
  }
  Response<SessionData> response;
  RETURN_IF_FAILED(bound_session::getData(caller, request.sessionId,
                                          SessionGetDataRequest::DataType::kSessionData, response));
  // The room ID is stored in the session's data. Data without a readable header means that the
  // session belongs to no room.
  const std::optional<FixedDataHeader> header = FixedDataHeader::readFrom(response.get()->data);
  RETURN_IF_FAILED(
      require(header.has_value(), QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_NO_SESSION_BOUND_TO_ROOM));
  *roomId = header->roomId;
  return kOk;
}

int32_t markOwnMember(int32_t userId, MatchingRoom& room) {
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(userId, &accountId));
  for (MatchingMember& member : room.members) {
    // Written for every member, so a mark set earlier on another local user is cleared and only
    // the caller's account keeps it.
    member.isMe = member.user.accountId == accountId;
  }
  return kOk;
}

RoomTopology topologyOf(matching::SignalingType type) {
  switch (type) {
    case matching::SignalingType::kMesh:
      return RoomTopology::kMesh;
    case matching::SignalingType::kStar:
      return RoomTopology::kStar;
    default:
      return RoomTopology::kNone;
  }
}

}  // namespace

int32_t MatchingService::joinRoom(const Join& request, Response<MatchingRoom>& response,
                                  RequestMessage& message) {
  const Caller caller = Caller::of(message);
  RETURN_IF_FAILED(checkJoin(request, caller));
  // Comes after the checks, so a join that they refuse leaves the response alone.
  response.reset();
  return joinCheckedRoom(request, {caller, request.joinAllLocalUsers, *response.getForWorker()});
}

int32_t MatchingService::checkJoin(const Join& request, const Caller& caller) {
  RETURN_IF_FAILED(requireConfiguration());
  // Joining with everyone needs all slots to be out of a room, whereas a single user's join looks
  // only at that user's slot.
  if (request.joinAllLocalUsers) {
    RETURN_IF_FAILED(requireNobodyInRoom());
  }
  // Not tested for null: processRequest has acquired a context for this user, which guarantees a
  // slot.
  const Slot& slot = *findSlot(caller.userId);
  // A slot that needs a restart may still carry its old room ID, and does not count as being in a
  // room.
  RETURN_IF_FAILED(require(!slot.isInRoom() || slot.restartRequired,
                           QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_USER_IS_ALREADY_IN_A_ROOM));
  return table().validateAttributes({request.attributes, request.numAttributes},
                                    matching::kMemberInternal);
}

int32_t MatchingService::joinCheckedRoom(const Join& request, const Entrance& entrance) {
  const Caller& caller = entrance.caller;
  uint64_t roomId = 0;
  RETURN_IF_FAILED(findRoomId(request, caller, &roomId));
  // The local users share one attribute table and therefore one room. If a slot is in room 7,
  // another user may join 7 but is refused for 9.
  const auto isElsewhere = [&](const Slot& slot) {
    return slot.isInRoom() && slot.roomId != roomId && !slot.restartRequired;
  };
  RETURN_IF_FAILED(
      require(std::ranges::none_of(slots_, isElsewhere), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_ID));
  LocalUsers others = kNoLocalUsers;
  // The lookup above may have run a session request since processRequest acquired the context, so
  // it is acquired again right before it is used. `others` stays at kNoLocalUsers when one user
  // joins alone.
  RETURN_IF_FAILED(entrance.allLocalUsers ? acquireContextsOfAll(caller.serviceLabel, others)
                                          : acquireContext(caller.userId, caller.serviceLabel));

  // Armed before entering, because enterRoom can fail after the platform has let the users in, for
  // example while the reply is being read.
  auto undo = undoUnlessDismissed(entrance);
  RETURN_IF_FAILED(enterRoom(request, roomId, entrance));
  recordEntrance(entrance);
  RETURN_IF_FAILED(completeJoinedRoom(entrance));
  // From here on the users stay in the room, whatever becomes of the session.
  undo.dismiss();

  return joinBoundSession(request, entrance, others);
}

int32_t MatchingService::enterRoom(const Join& request, uint64_t roomId, const Entrance& entrance) {
  PoolArray<uint64_t> blocked;
  if (!request.ignoreBlockedUsers) {
    RETURN_IF_FAILED(readBlockedUsers(entrance.caller, blocked));
  }
  const MemberBlock ownValue = stageAttributes({request.attributes, request.numAttributes});
  // This array, `blocked` and the record are locals that the library reads during the request.
  // That works because issueAndWait does not return before the request has ended.
  const matching::BinaryAttribute ownAttributes[] = {{matching::kMemberInternal, ownValue}};
  const matching::JoinRoomRequest record{
      .roomId = roomId,
      .password = passwordOrNull(request.password),
      .memberAttributes = ownAttributes,
      .option = optionOf(request),
      .flags = flagIf(entrance.allLocalUsers, matching::kFlagAllLocalUsers),
      .blockedAccountIds = blocked};
  MatchingRoom& room = entrance.room;
  room.contextId = contextOf(entrance.caller.userId);
  return WaitContext("ZulToolkit2JoinRoom", room.contextId, entrance.caller.status())
      .issueAndWait(matching::joinRoom, record,
                    [&](const auto& joined) { return onJoinRoomReply(joined, room); });
}

int32_t MatchingService::onJoinRoomReply(const matching::JoinedRoom& joined, MatchingRoom& room) {
  for (const matching::BinaryAttribute& attribute : joined.internalAttributes) {
    table().storeInternal(attribute);
  }
  return readJoinedRoom(joined, joined.ownerMemberId, room);
}

int32_t MatchingService::completeJoinedRoom(const Entrance& entrance) {
  MatchingRoom& room = entrance.room;
  if (entrance.allLocalUsers) {
    RETURN_IF_FAILED(markOwnMember(entrance.caller.userId, room));
  }
  matching::SignalingType signalingType{};
  RETURN_IF_FAILED(matching::getSignalingType(room.contextId, room.roomId, &signalingType));
  room.topology = topologyOf(signalingType);

  // The join reply is used for the internal attributes; the external ones, with the room's name
  // and session header, take this second query.
  const uint64_t roomIds[] = {room.roomId};
  RETURN_IF_FAILED(
      WaitContext("ZulToolkit2GetExtAttrs", room.contextId, entrance.caller.status())
          .issueAndWait(matching::getRoomsExternal, {roomIds, kListedIds},
                        [&](ListedRooms listed) { return onGetExtAttrsReply(listed, room); }));
  // Comes last because it publishes search values from the table, which the query above has
  // refreshed.
  return setUserInfo(room.serverId, room.contextId,
                     {.search = table().getRoomValues(Area::kRoom).search,
                      .listed = isFindable(room.visibility, room.platformFlag29or30)});
}

int32_t MatchingService::onGetExtAttrsReply(ListedRooms listed, MatchingRoom& room) {
  // An empty list means that the room ended between the join and this query. The error makes the
  // guard in joinCheckedRoom undo the entrance.
  RETURN_IF_FAILED(require(listed.count != 0, QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_ROOM_DESTROYED));
  if (listed.items->room.roomId != room.roomId) {
    return kOk;
  }
  // The table is filled first, since the name, the session header and the attributes are read back
  // from it below.
  table().storeExternal(*listed.items);
  copyText(room.roomName, table().roomName);
  readSessionHeader(table().sessionHeader, room);
  return table().collectAttributes({}, room.attributes);
}

int32_t MatchingService::joinBoundSession(const Join& request, const Entrance& entrance,
                                          const LocalUsers& others) {
  BoundSessionHeader& header = table().sessionHeader;
  // Unless the whole join succeeds, the header is unbound and the room's session ID emptied, so
  // neither names a session that the users are not in.
  ScopeGuard unbind([&] {
    header.unbind();
    copyText(entrance.room.sessionId, "");
  });
  if (!header.isBound() || bound_session::requireService() < 0) {
    return kRoomHasNoSession;
  }
  const Caller& caller = entrance.caller;
  const bound_session::Seat seat{request.index, request.priority};
  if (bound_session::join(caller, header.sessionId, seat).code < 0) {
    return kRoomSessionNotJoined;
  }
  std::span<const int32_t> joined;
  if (bound_session::joinOthers(caller, header.sessionId, seat, others, joined).code < 0) {
    // Joining is all or nothing for the session: `joined` lists the others who did get in, and
    // they leave together with the caller.
    bound_session::leaveAll(caller, header.sessionId, joined);
    return kRoomSessionNotJoined;
  }
  unbind.dismiss();
  return kOk;
}

}  // namespace qev::toolkit::zul
