// Keeps the game's own copy of a room current. This runs on the game's thread and knows nothing of
// the service.
#include <algorithm>
#include <array>

#include "core/result.h"
#include "core/text.h"
#include "qev/platform/matching.h"
#include "qev/toolkit/matching_room.h"

namespace qev::toolkit::zul {
namespace {

using Cause = RefreshRoomCause;

constexpr int32_t kNoMemberWouldBeLeft = QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE;

// Null when the room has none.
MatchingMember* findMember(MatchingRoom& room, uint16_t memberId) {
  MatchingMember* member = std::ranges::find(room.members, memberId, &MatchingMember::memberId);
  return member != room.members.end() ? member : nullptr;
}

void takeValues(const OwnedArray<MatchingAttribute>& changed, OwnedArray<MatchingAttribute>& kept) {
  const auto nameOf = [](const MatchingAttribute& attribute) { return textOf(attribute.name); };
  for (const MatchingAttribute& source : changed) {
    MatchingAttribute* target = std::ranges::find(kept, nameOf(source), nameOf);
    if (target == kept.end()) {
      continue;
    }
    if (source.type == AttributeType::kInteger) {
      target->setInteger(source.getInteger());
    } else if (source.type == AttributeType::kBinary) {
      std::ranges::copy(source.value, target->value);
    }
  }
}

void takeIfReported(TriState reported, bool& flag) {
  if (reported != TriState::kUnchanged) {
    flag = reported == TriState::kYes;
  }
}

int32_t addMember(const MatchingMember& newcomer, MatchingRoom& room) {
  MatchingMember copy = newcomer;
  RETURN_IF_FAILED(require(copy.numAttributes() == newcomer.numAttributes(),
                           QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
  OwnedArray<MatchingMember> grown;
  RETURN_IF_FAILED(grown.allocate(room.numMembers() + 1));
  *std::ranges::move(room.members, grown.begin()).out = std::move(copy);
  room.members = std::move(grown);
  return kOk;
}

template <class IsGone>
int32_t removeMembers(MatchingRoom& room, IsGone isGone) {
  RETURN_IF_FAILED(require(!std::ranges::all_of(room.members, isGone), kNoMemberWouldBeLeft));
  const MatchingMember* end = std::remove_if(room.members.begin(), room.members.end(), isGone);
  room.members.truncate(end - room.members.begin());
  return kOk;
}

int32_t applyToMember(const RefreshRoom& refresh, MatchingRoom& room) {
  RETURN_IF_FAILED(
      require(refresh.member.get() != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_NO_MEMBER_INFO_PROVIDED));
  const MatchingMember& changed = *refresh.member;
  MatchingMember* member = findMember(room, changed.memberId);
  if (member == nullptr) {
    return refresh.cause == Cause::kMemberJoined ? addMember(changed, room) : kOk;
  }
  switch (refresh.cause) {
    case Cause::kMemberLeft:
      return removeMembers(
          room, [&](const MatchingMember& each) { return each.memberId == changed.memberId; });
    case Cause::kMemberConnectionChanged:
      member->connectionStatus = changed.connectionStatus;
      member->roundTripTime = changed.roundTripTime;
      member->address = changed.address;
      member->port = changed.port;
      return kOk;
    case Cause::kMemberAttributesChanged:
      takeValues(changed.attributes, member->attributes);
      return kOk;
    default:
      return kOk;
  }
}

int32_t applyNewOwner(const RefreshRoom& refresh, MatchingRoom& room) {
  RETURN_IF_FAILED(require(refresh.oldOwnerId != 0 && refresh.newOwnerId != 0,
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_OWNERS));
  if (MatchingMember* oldOwner = findMember(room, refresh.oldOwnerId)) {
    oldOwner->isOwner = false;
  }
  if (MatchingMember* newOwner = findMember(room, refresh.newOwnerId)) {
    newOwner->isOwner = true;
  }
  if (room.visibility != RoomVisibility::kOpen && refresh.password[0] != '\0') {
    std::ranges::copy(refresh.password, room.password);
  }
  return kOk;
}

// The copy lives on as that of a local user who is still in the room.
int32_t applyKick(const RefreshRoom& refresh, MatchingRoom& room) {
  if (refresh.contextId == 0) {
    room.reset();
    return kOk;
  }
  std::array<uint16_t, kMaxRoomMembers> memberIds{};
  RETURN_IF_FAILED(
      matching::getMemberIds(refresh.contextId, room.roomId, memberIds.data(), memberIds.size()));
  RETURN_IF_FAILED(removeMembers(room, [&](const MatchingMember& member) {
    return member.memberId == 0 || std::ranges::count(memberIds, member.memberId) == 0;
  }));
  room.contextId = refresh.contextId;
  return kOk;
}

void applyVisibility(const RefreshRoom& refresh, MatchingRoom& room) {
  room.visibility = refresh.visibility;
  room.reservedSlots = refresh.reservedSlots;
  if (room.visibility == RoomVisibility::kOpen) {
    std::ranges::fill(room.password, '\0');
    return;
  }
  bool present = false;
  RoomPassword password = {};
  if (matching::getPassword(room.contextId, room.roomId, &present, password) >= 0 && present) {
    std::ranges::copy(password, room.password);
  }
}

int32_t applyInternalInfo(const RefreshRoom& refresh, MatchingRoom& room) {
  const auto isReported = [](TriState flag) { return flag != TriState::kUnchanged; };
  const bool reportsVisibility = refresh.visibility != RoomVisibility::kUnspecified;
  const bool reportsFlags =
      isReported(refresh.platformFlag25Clear) || isReported(refresh.joinAllLocalUsers) ||
      isReported(refresh.platformFlag26) || isReported(refresh.platformFlag29or30);
  RETURN_IF_FAILED(require(!refresh.attributes.empty() || reportsFlags || reportsVisibility ||
                               refresh.reservedSlots != 0,
                           QEV_TOOLKIT_ZUL_V2_ERROR_NO_ROOM_INTERNAL_INFO_PROVIDED));

  takeValues(refresh.attributes, room.attributes);
  takeIfReported(refresh.platformFlag25Clear, room.platformFlag25Clear);
  takeIfReported(refresh.joinAllLocalUsers, room.joinAllLocalUsers);
  takeIfReported(refresh.platformFlag26, room.platformFlag26);
  takeIfReported(refresh.platformFlag29or30, room.platformFlag29or30);
  if (refresh.platformFlag29or30 == TriState::kYes) {
    room.sessionJoinable = false;
  }
  if (reportsVisibility) {
    applyVisibility(refresh, room);
  }
  return kOk;
}

void applySessionInfo(const RefreshRoom& refresh, MatchingRoom& room) {
  if (room.sessionId[0] == '\0') {
    copyText(room.sessionId, textOf(refresh.sessionId));
  }
  room.sessionPublic = refresh.sessionPublic == TriState::kYes;
  room.sessionJoinable = refresh.sessionJoinable == TriState::kYes;
  room.hasChangeableData = refresh.hasChangeableData == TriState::kYes;
}

int32_t apply(const RefreshRoom& refresh, MatchingRoom& room) {
  switch (refresh.cause) {
    case Cause::kMemberJoined:
    case Cause::kMemberLeft:
    case Cause::kMemberConnectionChanged:
    case Cause::kMemberAttributesChanged:
      return applyToMember(refresh, room);
    case Cause::kOwnerChanged:
      return applyNewOwner(refresh, room);
    case Cause::kRoomDestroyed:
      room.reset();
      break;
    case Cause::kKickedOut:
      return applyKick(refresh, room);
    case Cause::kExternalInfoChanged:
      takeValues(refresh.attributes, room.attributes);
      return require(!refresh.attributes.empty(),
                     QEV_TOOLKIT_ZUL_V2_ERROR_NO_ROOM_EXTERNAL_INFO_PROVIDED);
    case Cause::kInternalInfoChanged:
      return applyInternalInfo(refresh, room);
    case Cause::kTopologyChanged:
      room.topology = refresh.topology;
      break;
    case Cause::kSessionInfoChanged:
      applySessionInfo(refresh, room);
      break;
  }
  return kOk;
}

}  // namespace

int32_t matchingApplyRoomRefresh(const RefreshRoom* notification, MatchingRoom* room) {
  RETURN_IF_FAILED(require(room != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_NO_ROOM_PROVIDED));
  RETURN_IF_FAILED(
      require(notification != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_NO_NOTIFICATION_PROVIDED));
  RETURN_IF_FAILED(
      require(notification->roomId == room->roomId, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_ID));
  return apply(*notification, *room);
}

}  // namespace qev::toolkit::zul
