#include <algorithm>

#include "core/text.h"
#include "qev/platform/online_manager.h"
#include "services/matching/bound_session.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"
#include "services/matching/wait_context.h"

namespace qev::toolkit::zul {
namespace {

using Creation = MatchingCreateRoomRequest;

std::span<const MatchingAttribute> attributesOf(const Creation& request) {
  return {request.attributes, request.numAttributes};
}

uint32_t flagsOf(const Creation& request) {
  return flagIf(request.joinAllLocalUsers, matching::kFlagAllLocalUsers) |
         flagIf(!request.platformFlag25Clear, matching::kFlag25) |
         flagIf(request.platformFlag26, matching::kFlag26) |
         flagIf(request.visibility == RoomVisibility::kHidden, matching::kFlagHidden) |
         flagIf(request.platformFlag31 == 1, matching::kFlagOwnerMigration);
}

// A new room reserves its last slots, where a later change reserves the first.
uint64_t reservedSlotMaskOf(const Creation& request) {
  return firstSlots(request.maxMembers) & ~firstSlots(request.maxMembers - request.reservedSlots);
}

matching::SignalingType signalingTypeOf(RoomTopology topology) {
  switch (topology) {
    case RoomTopology::kMesh:
      return matching::SignalingType::kMesh;
    case RoomTopology::kStar:
      return matching::SignalingType::kStar;
    default:
      return matching::SignalingType::kNone;
  }
}

BoundSessionHeader unboundHeaderOf(const Creation& request) {
  return {.sessionFlag = request.sessionFlag};
}

// What the creator knows and the platform's reply does not say.
int32_t completeRoom(const Creation& request, MatchingAttributeTable& table, MatchingRoom& room) {
  room.ignoreBlockedUsers = request.ignoreBlockedUsers;
  room.topology = request.topology;
  copyText(room.roomName, table.roomName);
  readSessionHeader(table.sessionHeader, room);
  if (room.visibility != RoomVisibility::kOpen) {
    std::ranges::copy(request.password, room.password);
  }
  if (request.numAttributes == 0) {
    return kOk;
  }
  table.applyAttributes(attributesOf(request), MatchingAttributeTable::Area::kRoom);
  return table.collectAttributes({}, room.attributes);
}

// The room stands. Only when the game cannot be given the server's reply does it get the error.
int32_t resultWithoutSession(const InternalResult& failure) {
  return failure.lostServerError ? failure.code : kRoomHasNoSession;
}

}  // namespace

int32_t MatchingService::createRoom(const Creation& request, Response<MatchingRoom>& response,
                                    RequestMessage& message) {
  const Caller caller = Caller::of(message);
  RoomName name;
  RETURN_IF_FAILED(checkCreation(request, caller, name));
  response.reset();
  return createCheckedRoom(request, name,
                           {caller, request.joinAllLocalUsers, *response.getForWorker()});
}

int32_t MatchingService::checkCreation(const Creation& request, const Caller& caller,
                                       RoomName& name) {
  RETURN_IF_FAILED(requireConfiguration());
  RETURN_IF_FAILED(requireNobodyInRoom());
  RETURN_IF_FAILED(
      table().validateAttributes(attributesOf(request), MatchingAttributeTable::kAnyId));
  copyText(name, textOf(request.roomName));
  if (name[0] == '\0') {
    online::OnlineId onlineId{};
    RETURN_IF_FAILED(online_manager::getOnlineId(caller.userId, &onlineId));
    copyText(name, textOf(std::span(onlineId.text).first(online::kMaxOnlineIdLength)));
  }
  return kOk;
}

int32_t MatchingService::createCheckedRoom(const Creation& request, const RoomName& name,
                                           const Entrance& entrance) {
  uint32_t worldId = 0;
  RETURN_IF_FAILED(findWorldId(entrance.caller, request.worldNumber, &worldId));
  LocalUsers others = kNoLocalUsers;
  if (entrance.allLocalUsers) {
    RETURN_IF_FAILED(acquireContextsOfAll(entrance.caller.serviceLabel, others));
  }

  MatchingRoom& room = entrance.room;
  auto undo = undoUnlessDismissed(entrance);
  RETURN_IF_FAILED(openRoom(request, worldId, name, entrance));
  table().sessionHeader = unboundHeaderOf(request);
  copyText(table().roomName, name);
  recordEntrance(entrance);
  RETURN_IF_FAILED(completeRoom(request, table(), room));
  RETURN_IF_FAILED(setUserInfo(room.serverId, room.contextId,
                               {.search = table().getRoomValues(Area::kWorking).search,
                                .listed = request.visibility != RoomVisibility::kHidden}));
  undo.dismiss();

  return bindNewSession(request, entrance, others);
}

int32_t MatchingService::openRoom(const Creation& request, uint32_t worldId, const RoomName& name,
                                  const Entrance& entrance) {
  const MemberBlock ownValue = stageAttributes(attributesOf(request));
  RoomValues values = table().getRoomValues(Area::kWorking);
  writeRoomName(values.external1, name);
  unboundHeaderOf(request).writeTo(values.internal1);

  PoolArray<uint64_t> blocked;
  if (!request.ignoreBlockedUsers) {
    RETURN_IF_FAILED(readBlockedUsers(entrance.caller, blocked));
  }

  const AttributeLists lists(values);
  const matching::BinaryAttribute ownAttributes[] = {{matching::kMemberInternal, ownValue}};
  const uint64_t mask = reservedSlotMaskOf(request);
  const matching::SignalingOption signaling{.type = signalingTypeOf(request.topology)};
  const matching::CreateJoinRoomRequest record{
      .maxMembers = saturated<uint16_t>(request.maxMembers),
      .flags = flagsOf(request),
      .worldId = worldId,
      .password = passwordOrNull(request.password),
      .reservedSlotMask = request.reservedSlots != 0 ? &mask : nullptr,
      .blockedAccountIds = blocked,
      .internalAttributes = lists.internal,
      .searchIntegers = lists.searchIntegers,
      .searchBinaries = lists.searchBinary,
      .externalAttributes = lists.external,
      .memberAttributes = ownAttributes,
      .signaling = &signaling};
  MatchingRoom& room = entrance.room;
  room.contextId = contextOf(entrance.caller.userId);
  return WaitContext("ZulToolkit2CreateRoom", room.contextId, entrance.caller.status())
      .issueAndWait(matching::createJoinRoom, record,
                    [&](const auto& joined) { return onCreateRoomReply(joined, room); });
}

int32_t MatchingService::onCreateRoomReply(const matching::JoinedRoom& joined, MatchingRoom& room) {
  const int32_t result = readJoinedRoom(joined, joined.ownMemberId, room);
  room.platformFlag29or30 = false;  // even a room that is full at once starts out findable
  return result;
}

int32_t MatchingService::bindNewSession(const Creation& request, const Entrance& entrance,
                                        const LocalUsers& others) {
  const SessionImage& image = request.sessionImage;
  if ((image.path[0] == '\0' && image.data == nullptr) || bound_session::requireService() < 0) {
    return kRoomHasNoSession;
  }
  const Caller& caller = entrance.caller;
  BoundSessionHeader header = table().sessionHeader;
  const InternalResult created =
      bound_session::create(caller, request, entrance.room, header.sessionId);
  if (created.code < 0) {
    return resultWithoutSession(created);
  }
  std::span<const int32_t> joined;
  const InternalResult allJoined = bound_session::joinOthers(
      caller, header.sessionId, {request.index, request.priority}, others, joined);
  if (allJoined.code < 0) {
    if (!allJoined.lostServerError) {
      bound_session::leaveAll(caller, header.sessionId, joined);
    }
    return resultWithoutSession(allJoined);
  }

  header.sessionJoinable = request.sessionJoinable;
  header.sessionPublic = request.sessionPublic;
  header.hasChangeableData = request.changeableData.size != 0;
  header.hasFixedData = request.fixedData.size != 0;
  table().sessionHeader = header;
  readSessionHeader(header, entrance.room);
  return publishSession(entrance);
}

int32_t MatchingService::publishSession(const Entrance& entrance) {
  const MatchingRoom& room = entrance.room;
  table().copyRoomValuesToWorking();
  const AttributeLists lists(table().valuesToWrite());
  const uint64_t mask = firstSlots(room.reservedSlots);
  const matching::SetRoomInternalRequest record{
      .roomId = room.roomId,
      .attributes = lists.internal,
      .reservedSlotMask = room.visibility == RoomVisibility::kReservedSlots ? &mask : nullptr};

  skipNextInternalUpdate = true;
  const int32_t result =
      WaitContext("ZulToolkit2SetRoomInternal", room.contextId, entrance.caller.status())
          .issueAndWait(matching::setRoomInternal, record);
  if (result < 0) {
    skipNextInternalUpdate = false;
  }
  return result;
}

}  // namespace qev::toolkit::zul
