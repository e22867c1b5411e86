// The handlers that come down to one request, to the matching library or to another service.
#include <algorithm>

#include "core/text.h"
#include "qev/toolkit/activity_feed.h"
#include "services/matching/bound_session.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"
#include "services/matching/wait_context.h"

namespace qev::toolkit::zul {

// --- Worlds and ping times ---

int32_t MatchingService::getWorlds(const MatchingGetWorldsRequest& /*request*/,
                                   MatchingWorlds& worlds, RequestMessage& message) {
  RETURN_IF_FAILED(requireConfiguration());
  return readWorlds(Caller::of(message), worlds);
}

// Shared by getWorlds and findWorldId. The lambda fills the list while issueAndWait runs, so
// worlds is complete when this returns without error.
int32_t MatchingService::readWorlds(const Caller& caller, MatchingWorlds& worlds) {
  return WaitContext("ZulToolkit2GetWorlds", contextOf(caller.userId), caller.status())
      .issueAndWait(matching::getWorlds, {serverOf(caller.userId)},
                    [&](const auto& listed) { return onGetWorldsReply(listed, worlds); });
}

int32_t MatchingService::onGetWorldsReply(matching::List<matching::World> listed,
                                          MatchingWorlds& worlds) {
  RETURN_IF_FAILED(worlds.worlds.allocate(listed.count));
  // worldNumber is the low 16 bits of the world id: id 65538 (0x10002) gives number 2. findWorldId
  // searches by this number and takes the first match.
  std::ranges::transform(listed, worlds.worlds.begin(), [](const matching::World& world) {
    return MatchingWorld{.worldId = world.worldId,
                         .numRooms = world.numRooms,
                         .numMembers = world.numMembers,
                         .worldNumber = static_cast<uint16_t>(world.worldId)};
  });
  return kOk;
}

int32_t MatchingService::findWorldId(const Caller& caller, uint16_t worldNumber,
                                     uint32_t* worldId) {
  // Number 0 picks the first world without asking the server. Another number costs a full listing
  // on each call, and *worldId is left alone if the number isn't in it.
  if (worldNumber == 0) {
    *worldId = matching::kFirstWorld;
    return kOk;
  }
  MatchingWorlds all;
  RETURN_IF_FAILED(readWorlds(caller, all));
  const MatchingWorld* world =
      std::ranges::find(all.worlds, worldNumber, &MatchingWorld::worldNumber);
  RETURN_IF_FAILED(
      require(world != all.worlds.end(), QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_WORLD_NUMBER));
  *worldId = world->worldId;
  return kOk;
}

int32_t MatchingService::getRoomPingTime(const MatchingGetRoomPingTimeRequest& request,
                                         MatchingRoomPingTime& time, RequestMessage& message) {
  // Asks for the configuration but not for membership, so the user need not be in the room.
  RETURN_IF_FAILED(requireConfiguration());
  return WaitContext("ZulToolkit2PingTime", contextOf(request.userId), &message.status)
      .issueAndWait(matching::getPingTime, {.roomId = request.roomId}, [&](uint32_t roundTripTime) {
        time.roundTripTime = roundTripTime;
        return kOk;
      });
}

// --- Members and messages ---

int32_t MatchingService::kickOutRoomMember(const MatchingKickOutRoomMemberRequest& request,
                                           Empty& /*payload*/, RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId));
  const matching::KickMemberRequest record{.roomId = request.roomId,
                                           .memberId = request.memberId,
                                           .block = !request.allowRejoin,
                                           .option = optionOf(request)};
  RETURN_IF_FAILED(
      WaitContext("ZulToolkit2KickOutMember", contextOf(request.userId), &message.status)
          .issueAndWait(matching::kickMember, record));
  // Reached only after the kick succeeded. A member who could not be kicked is still in the room
  // and must stay in the table.
  table().removeMember(Area::kRoom, request.memberId);
  return kOk;
}

// Serves the request of the same name and also broadcastExternalValues in room_info.cpp, so a
// change to the checks affects both.
int32_t MatchingService::sendRoomMessage(const MatchingSendRoomMessageRequest& request,
                                         Empty& /*payload*/, RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId));
  // What is sent has to lie within the data area, a chat text's terminator included.
  const uint64_t maxSize = request.isChat ? kMaxRoomMessageSize - 1 : kMaxRoomMessageSize;
  RETURN_IF_FAILED(require(request.size <= maxSize, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_DATA_SIZE));
  // A chat text goes out with its terminator, which size does not count: "hello" has size 5 and 6
  // bytes are sent. This is why the limit above is one lower for chat, and why the byte after the
  // text must be zero.
  const uint64_t sizeWithTerminator = request.size + (request.isChat ? 1 : 0);
  matching::SendMessageRequest record{.roomId = request.roomId,
                                      .data = {request.data, sizeWithTerminator}};
  // castType tells which member of target is in use, so the two are set together. With no members
  // named both keep the defaults of the record. The list points into the request, which outlives
  // the wait below.
  if (request.numMembers == 1) {
    record.castType = matching::CastType::kOne;
    record.target.memberId = request.members[0];
  } else if (request.numMembers > 1) {
    record.castType = matching::CastType::kList;
    record.target.memberIds = {request.members, request.numMembers};
  }
  return WaitContext("ZulToolkit2SendMsg", contextOf(request.userId), &message.status)
      .issueAndWait(request.isChat ? matching::sendChatMessage : matching::sendRoomMessage, record);
}

int32_t MatchingService::setMembersAsRecentlyMet(
    const MatchingSetMembersAsRecentlyMetRequest& request, Empty& /*payload*/,
    RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId));
  std::array<uint16_t, kMaxRoomMembers> memberIds{};
  RETURN_IF_FAILED(matching::getMemberIds(contextOf(request.userId), request.roomId,
                                          memberIds.data(), memberIds.size()));
  ActivityFeedPostPlayedWithRequest post;
  // Equal limits are what keeps the loop within accountIds, given that numMembers is at most
  // kMaxMembers.
  static_assert(ActivityFeedPostPlayedWithRequest::kMaxAccountIds ==
                MatchingSetMembersAsRecentlyMetRequest::kMaxMembers);
  for (const MatchingMember& member : std::span(request.members, request.numMembers)) {
    // One member not in the room fails the whole request before anything is posted. A member
    // listed twice is posted twice.
    RETURN_IF_FAILED(require(std::ranges::count(memberIds, member.memberId) != 0,
                             QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_RECENTLY_MET_MEMBER_INFO));
    post.accountIds[post.numAccountIds++] = member.user.accountId;
  }
  copyText(post.description, textOf(request.playedWithDescription));
  return runInternalRequest(Caller::of(message), post).code;
}

// --- Attributes ---

int32_t MatchingService::getAttributes(const MatchingGetAttributesRequest& request,
                                       RefreshRoom& refresh, RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId));
  RETURN_IF_FAILED(readAttributes(request, refresh, message));
  refresh.roomId = request.roomId;
  return kOk;
}

int32_t MatchingService::readAttributes(const MatchingGetAttributesRequest& request,
                                        RefreshRoom& refresh, RequestMessage& message) {
  WaitContext wait("ZulToolkit2GetAttrs", contextOf(request.userId), &message.status);
  // A generic lambda, so the type of the reply picks the onGetAttrsReply overload: a Member for a
  // member's data, a list of attributes for the internal ones.
  const auto read = [&](const auto& reply) { return onGetAttrsReply(reply, refresh); };
  if (request.scope == AttributeScope::kMember) {
    // target has two meanings: a member id in the member scope, an AttributeVisibility in the room
    // scope.
    const auto memberId = static_cast<uint16_t>(request.target);
    RETURN_IF_FAILED(
        require(memberId != kNoMember, QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_MEMBER_ID));
    const uint16_t ids[] = {matching::kMemberInternal};
    return wait.issueAndWait(matching::getMemberData, {request.roomId, memberId, ids}, read);
  }
  RETURN_IF_FAILED(require(request.scope == AttributeScope::kRoom,
                           QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_SCOPE));

  const auto kind = static_cast<AttributeVisibility>(request.target);
  // External and search attributes come back in the same reply type, so kind is passed along to
  // tell them apart. The call takes a list of rooms, hence the single id given as a list of one.
  const auto readListed = [&](matching::List<uint16_t> ids) {
    return wait.issueAndWait(
        matching::getRoomsExternal, {{&request.roomId, 1}, ids},
        [&](ListedRooms listed) { return onGetAttrsReply(listed, kind, refresh); });
  };
  switch (kind) {
    case AttributeVisibility::kInternal:
      return wait.issueAndWait(matching::getRoomInternal, {request.roomId, kInternalIds}, read);
    case AttributeVisibility::kExternal:
      return readListed(kExternalIds);
    case AttributeVisibility::kSearch:
      return readListed(kSearchIds);
    default:
      return QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ROOM_ATTRIBUTE_VISIBILITY;
  }
}

int32_t MatchingService::onGetAttrsReply(const matching::Member& member, RefreshRoom& refresh) {
  // A reply with other content is no error: kOk is returned and refresh is left as it was. The
  // count is tested first, so items is read only if there is one.
  if (member.attributes.count != 1 || member.attributes.items->id != matching::kMemberInternal) {
    return kOk;
  }
  // The raw block goes into the table first, because collectAttributes takes the separate
  // attributes from the table and not from the reply.
  table().setValue(matching::kMemberInternal, member.attributes.items->value, Area::kRoom,
                   member.memberId);
  refresh.cause = RefreshRoomCause::kMemberAttributesChanged;
  RETURN_IF_FAILED(refresh.member.allocate());
  refresh.member->memberId = member.memberId;
  refresh.member->user = identityOf(member.user);
  return table().collectAttributes({member.memberId}, refresh.member->attributes);
}

int32_t MatchingService::onGetAttrsReply(matching::List<matching::BinaryAttribute> internal,
                                         RefreshRoom& refresh) {
  // With an empty list nothing is stored, and the values already in the table are what is
  // returned.
  for (const matching::BinaryAttribute& attribute : internal) {
    table().storeInternal(attribute);
  }
  refresh.cause = RefreshRoomCause::kInternalInfoChanged;
  return table().collectAttributes({.kind = AttributeVisibility::kInternal}, refresh.attributes);
}

int32_t MatchingService::onGetAttrsReply(ListedRooms listed, AttributeVisibility kind,
                                         RefreshRoom& refresh) {
  // An empty listing is how a room that no longer exists shows. The test must come before
  // *listed.items, which needs at least one entry.
  RETURN_IF_FAILED(require(listed.count != 0, QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_ROOM_DESTROYED));
  // The room is stored as a whole, but what is returned is limited to kind. External and search
  // attributes alike report the cause kExternalInfoChanged.
  table().storeExternal(*listed.items);
  refresh.cause = RefreshRoomCause::kExternalInfoChanged;
  return table().collectAttributes({.kind = kind}, refresh.attributes);
}

// --- The bound session ---

int32_t MatchingService::getData(const MatchingGetDataRequest& request,
                                 Response<MatchingData>& response, RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId, Needs::kRoomWithSession));
  response.reset();
  using DataType = SessionGetDataRequest::DataType;
  const bool isChangeable = request.dataKind == MatchingDataKind::kChangeable;
  Response<SessionData> stored;
  RETURN_IF_FAILED(bound_session::getData(
      Caller::of(message), table().sessionHeader.sessionId,
      isChangeable ? DataType::kChangeableSessionData : DataType::kSessionData, stored));

  const ByteView whole = stored.get()->data;
  // The fixed data is stored with a FixedDataHeader in front, which is not part of what the caller
  // asked for; changeable data has none. Both views point into stored, which has to live until
  // assign is done.
  const ByteView bytes = isChangeable ? whole : FixedDataHeader::skip(whole);
  MatchingData& payload = *response.getForWorker();
  payload.dataKind = request.dataKind;
  return payload.data.assign(bytes.data(), bytes.size());
}

int32_t MatchingService::sendInvitation(const MatchingSendInvitationRequest& request,
                                        Empty& /*payload*/, RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId, Needs::kRoomWithSession));
  SessionSendInvitationRequest invitation;
  // The session id comes from the table's header, which is why the check above demands a room with
  // a session.
  copyText(invitation.sessionId, table().sessionHeader.sessionId);
  static_assert(sizeof(invitation.accountIds) == sizeof(request.recipients));
  // Copies the full array, unused entries included, which the equal sizes asserted above permit.
  // recipientCount says how many entries count.
  std::ranges::copy(request.recipients, invitation.accountIds);
  invitation.numAccountIds = request.recipientCount;
  copyText(invitation.message, textOf(request.message));
  invitation.attachment = request.attachment;
  invitation.attachmentSize = request.attachmentSize;
  invitation.recipientsToAdd = static_cast<uint32_t>(request.recipientsToAdd);
  invitation.recipientsEditable = request.recipientsEditable;
  invitation.enableDialog = request.enableDialog;
  return runInternalRequest(Caller::of(message), invitation).code;
}

}  // namespace qev::toolkit::zul
