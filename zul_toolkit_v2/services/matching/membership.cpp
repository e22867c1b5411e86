// What creating and joining a room have in common, and leaving, which also undoes them.
#include <algorithm>

#include "qev/toolkit/friends.h"
#include "services/matching/bound_session.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"
#include "services/matching/wait_context.h"

namespace qev::toolkit::zul {
namespace {

// A newcomer has no member id yet.
constexpr uint16_t kStagingMemberId = 1;

// Kinds 0 to 3 are kept as they come; readJoinedRoom turns a higher one into 0.
constexpr uint32_t kLastMemberKind = 3;

}  // namespace

// --- Entering ---

// Starts from zeros, or whatever an earlier request staged would be published too.
MemberBlock MatchingService::stageAttributes(std::span<const MatchingAttribute> attributes) {
  table().removeMember(Area::kWorking, kNoMember);
  // Stored and read back under the same staging id, because a value is looked up by area and
  // member id together.
  table().applyAttributes(attributes, Area::kWorking, kStagingMemberId);
  MemberBlock ownValue{};
  table().getValue(matching::kMemberInternal, ownValue, Area::kWorking, kStagingMemberId);
  return ownValue;
}

// Runs a friends request on behalf of the caller and keeps just the account ids of the answer. A
// failed request or allocation returns its code before any id is written.
int32_t MatchingService::readBlockedUsers(const Caller& caller, PoolArray<uint64_t>& accountIds) {
  FriendsGetBlockedUsersRequest request;
  request.mode = FriendsGetBlockedUsersRequest::Mode::kCached;
  Response<BlockedUsers> response;
  RETURN_IF_FAILED(runInternalRequest(caller, request, response).code);
  const OwnedArray<UserIdentity>& users = response.get()->users;
  // The array must have its full size first, since the transform writes one id per user and does
  // not grow its destination.
  RETURN_IF_FAILED(accountIds.allocate(users.size()));
  std::ranges::transform(users, accountIds.begin(), &UserIdentity::accountId);
  return kOk;
}

// Fills the room from the library's answer to a join, and also stores the members' internal values
// in the table's room area, so it changes shared state as well as `room`. If it fails midway, the
// room stays partly filled.
int32_t MatchingService::readJoinedRoom(const matching::JoinedRoom& joined, uint16_t ownerId,
                                        MatchingRoom& room) {
  readRoomData(joined.room, room);
  const RoomFlags flags(joined.room.flags, joined.room.reservedSlots);
  room.platformFlag26 = flags.platformFlag26;
  room.joinAllLocalUsers = flags.joinAllLocalUsers;
  room.platformFlag25Clear = flags.platformFlag25Clear;
  room.platformFlag29or30 = flags.platformFlag29or30;
  // Must follow readRoomData, which sets the visibility from the reserved slots alone. A hidden
  // room with no reserved slots is kOpen until this line makes it kHidden.
  room.visibility = flags.visibility;

  RETURN_IF_FAILED(room.members.allocate(joined.members.count));
  MatchingMember* next = room.members.data();
  for (const matching::Member& listed : joined.members) {
    MatchingMember& member = *next++ = memberOf(listed);
    member.memberKind = listed.kind <= kLastMemberKind ? listed.kind : 0;
    // The owner is decided by id here, replacing the answer that memberOf took from the member's
    // flags.
    member.isOwner = listed.memberId == ownerId;
    member.isMe = listed.memberId == joined.ownMemberId;
    if (const ByteView value = valueOf(listed.attributes, matching::kMemberInternal);
        !value.empty()) {
      // The raw block has to be in the table under this member's id before collectAttributes can
      // turn it into named attributes. A member without the block skips both steps.
      table().setValue(matching::kMemberInternal, value, Area::kRoom, member.memberId);
      RETURN_IF_FAILED(table().collectAttributes({member.memberId}, member.attributes));
    }
  }
  return kOk;
}

void MatchingService::recordEntrance(const Entrance& entrance) {
  const MatchingRoom& room = entrance.room;
  for (Slot& slot : slots_) {
    if (entrance.includes(slot)) {
      slot.roomId = room.roomId;
      slot.listedInUserInfo = isFindable(room.visibility, room.platformFlag29or30);
    }
  }
}

// Takes each included slot out of the room again. The results of exitRoom are dropped, so a
// failure for one user does not keep the others in.
void MatchingService::undoEntrance(const Entrance& entrance) {
  MatchingRoom& room = entrance.room;
  for (Slot& slot : slots_) {
    if (room.roomId != 0 && entrance.includes(slot)) {
      exitRoom(entrance.caller.as(slot.userId).unreported(), slot, {room.roomId}, room.serverId);
    }
  }
  // Comes last, because the loop still reads the room id and server id from this same object.
  room.reset();
}

int32_t MatchingService::setUserInfo(uint16_t serverId, uint16_t contextId,
                                     const MatchingUserInfo& info) {
  const matching::BinaryAttribute attributes[] = {{matching::kUserInfo, bytesOf(info)}};
  return WaitContext("ZulToolkit2SetUserInfo", contextId, nullptr)
      .issueAndWait(matching::setUserInfo, {serverId, attributes});
}

// --- Leaving ---

int32_t MatchingService::leaveRoom(const MatchingLeaveRoomRequest& request, Empty& /*payload*/,
                                   RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId));
  // Dereferenced without a test, so it depends on checkRoom having accepted this user and room
  // first.
  Slot& slot = *findSlot(request.userId);
  return exitRoom(Caller::of(message), slot, {request.roomId, optionOf(request)}, slot.serverId);
}

// Leaves without a request: the caller is built from the slot itself, no option data is sent, and
// the result goes nowhere.
void MatchingService::leaveUnasked(Slot& slot) {
  if (slot.isInRoom()) {
    const Caller user{slot.userId, static_cast<uint32_t>(slot.serviceLabel)};
    exitRoom(user, slot, {slot.roomId}, slot.serverId);
  }
}

int32_t MatchingService::exitRoom(const Caller& caller, Slot& slot,
                                  const matching::LeaveRoomRequest& record, uint16_t serverId) {
  // A copy, taken early: clearRoomOf below may make the table forget the room before the session
  // is left.
  const BoundSessionHeader session = table().sessionHeader;
  WaitContext leave("ZulToolkit2LeaveRoom", slot.contextId, caller.status());
  const int32_t result = leave.issueAndWait(matching::leaveRoom, record);
  // Done whatever the library answered, so a failed leave does not keep the slot tied to the room.
  clearRoomOf(slot);

  if (session.isBound()) {
    const InternalResult left = bound_session::leave(caller, session.sessionId);
    if (left.lostServerError) {
      return left.code;  // nothing else would tell the game of it
    }
  }
  // Publishes default user information in place of the room's. Its result is ignored, so the
  // caller gets the outcome of the leave itself.
  setUserInfo(serverId, slot.contextId, MatchingUserInfo());
  return leave.wasRefused() ? kOk : result;
}

// The slots share one table, so the room is forgotten when the last of them is out. The id is
// zeroed before the test, or this slot would still count as being in the room.
void MatchingService::clearRoomOf(Slot& slot) {
  slot.roomId = 0;
  slot.listedInUserInfo = true;
  if (!isAnyoneInRoom()) {
    table().forgetRoom();
  }
}

}  // namespace qev::toolkit::zul
