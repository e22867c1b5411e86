// Rooms and their members, and the two notifications that arrive while a local user is in one.
//
// The game keeps the MatchingRoom that it got by creating or joining, and keeps it current:
//
//   case RequestType::kNotificationRefreshRoom:
//     matchingApplyRoomRefresh(static_cast<Response<RefreshRoom>*>(event->response)->get(), &room);
//
// Each local user in the room gets every notification. Names, values and messages are written by
// other consoles: they always fit their fields, but may hold anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/matching_attributes.h"
#include "qev/toolkit/payload.h"
#include "qev/toolkit/session_records.h"

namespace qev::toolkit::zul {

inline constexpr size_t kMaxRoomMembers = 64;
inline constexpr size_t kMaxRoomMessageSize = 1024;

using RoomName = char[64];

// Eight bytes, which need no terminator. There is no password when the first is 0.
using RoomPassword = char[8];

// Bytes of the game's own that travel with a join, a leave or a kick.
using RoomOptionData = uint8_t[16];

enum class RoomVisibility : uint32_t {
  kUnspecified = 0,
  kOpen = 1,
  kHidden = 2,         // no search finds it
  kReservedSlots = 3,  // some of its slots are only for those who give the password
};

// Which members the platform connects to one another.
enum class RoomTopology : uint32_t { kUnspecified = 0, kNone = 1, kMesh = 2, kStar = 3 };

// kUnchanged in a request; in a notification, not reported.
enum class TriState : uint32_t { kUnchanged = 0, kYes = 1, kNo = 2 };

// --- Members ---

enum class ConnectionStatus : uint32_t {
  kUnknown = 0,
  kConnected = 1,
  // The time, or the address and port, could not be read. Whichever could is given all the same.
  kConnectedWithoutInfo = 2,
  kNotConnected = 3,
};

struct MatchingMemberFields {
  UserIdentity user;
  OwnedArray<MatchingAttribute> attributes;
  uint64_t memberStamp = 0;
  uint32_t memberCategory = 0;  // the platform's 1..3, else 0
  ConnectionStatus connectionStatus = ConnectionStatus::kUnknown;
  uint32_t roundTripTime = 0;
  uint32_t address = 0;
  uint16_t port = 0;
  uint32_t memberKind = 0;  // the platform's; in a created or joined room 1..3, else 0
  uint16_t memberId = 0;    // 0 is nobody's
  bool isOwner = false;
  bool isMe = false;  // the local user for whom the record was made

  uint64_t numAttributes() const { return attributes.size(); }

  // Null when there is none of that name.
  const MatchingAttribute* getAttribute(const char* name) const {
    return findAttribute(attributes, name);
  }

  // Keeps the user, the category and the connection.
  void reset() {
    attributes.reset();
    memberStamp = 0;
    memberKind = 0;
    memberId = 0;
    isOwner = false;
    isMe = false;
  }
};

// A copy whose attributes cannot be allocated has none, and a `memberId` of 0.
struct MatchingMember : MatchingMemberFields {
  MatchingMember() = default;
  MatchingMember(const MatchingMember& other) : MatchingMemberFields(other) {
    markUnlessWhole(other);
  }
  MatchingMember(MatchingMember&&) noexcept = default;
  MatchingMember& operator=(MatchingMember&&) noexcept = default;

  MatchingMember& operator=(const MatchingMember& other) {
    copyFrom(other);
    return *this;
  }

  void copyFrom(const MatchingMember& other) {
    MatchingMemberFields::operator=(other);
    markUnlessWhole(other);
  }

 private:
  void markUnlessWhole(const MatchingMember& source) {
    if (numAttributes() != source.numAttributes()) {
      memberId = 0;
    }
  }
};
static_assert(sizeof(MatchingMember) == 88);

// --- Rooms ---

struct MatchingRoomFields : Payload<MatchingRoomFields> {
  uint16_t contextId = 0;  // the platform's, through which the local user reached the room
  uint16_t serverId = 0;
  uint32_t worldId = 0;
  uint64_t roomId = 0;
  OwnedArray<MatchingAttribute> attributes;
  RoomName roomName = {};
  OwnedArray<MatchingMember> members;
  uint64_t maxMembers = 0;
  RoomTopology topology = RoomTopology::kUnspecified;
  uint32_t reservedSlots = 0;
  bool platformFlag26 = false;
  bool ignoreBlockedUsers = false;  // known to the creator only
  bool platformFlag25Clear = false;
  bool joinAllLocalUsers = false;
  uint32_t platformFlag31 = 1;  // 1 when the room outlives its owner, else 0
  RoomVisibility visibility = RoomVisibility::kOpen;
  RoomPassword password = {};  // of a room that is not kOpen, once the platform has revealed it
  SessionId sessionId = {};    // of the bound session; empty when there is none
  bool sessionJoinable = false;
  bool sessionPublic = false;
  bool hasChangeableData = false;
  bool hasFixedData = false;
  uint8_t sessionFlag = 0;
  bool platformFlag29or30 = false;  // the room is full or closed

  uint64_t numAttributes() const { return attributes.size(); }
  uint64_t numMembers() const { return members.size(); }

  // Null when there is none of that name.
  const MatchingAttribute* getAttribute(const char* name) const {
    return findAttribute(attributes, name);
  }

  bool isWholeCopyOf(const MatchingRoomFields& source) const {
    return numAttributes() == source.numAttributes() && numMembers() == source.numMembers();
  }
};

// A copy whose attributes or members cannot be allocated is left reset.
struct MatchingRoom : AllOrNothing<MatchingRoomFields> {};
static_assert(sizeof(MatchingRoom) == 216);

struct MatchingRooms : Payload<MatchingRooms> {
  OwnedArray<MatchingRoom> rooms;

  uint64_t numRooms() const { return rooms.size(); }
};

// Part of the interface, but no operation reads or writes it.
struct MatchingReservedRecord {
  uint64_t words[3] = {};
};

// --- Notifications ---

enum class RefreshRoomCause : uint32_t {
  kMemberJoined = 0,
  kMemberLeft = 1,
  kMemberConnectionChanged = 2,
  kMemberAttributesChanged = 3,
  kOwnerChanged = 4,
  kRoomDestroyed = 5,  // with this and the next, the toolkit has already left for the local user
  kKickedOut = 6,
  kExternalInfoChanged = 7,
  kInternalInfoChanged = 8,
  kTopologyChanged = 9,
  kSessionInfoChanged = 10,  // a session that has just been bound is already joined
};

struct RefreshRoomFields : Notification<RefreshRoomFields, RequestType::kNotificationRefreshRoom> {
  uint64_t roomId = 0;

  // With a join, a leave, a new owner and the loss of the room.
  RoomOptionData optionData = {};
  uint64_t optionDataLength = 0;

  // The four causes about a member. Except on a join, it holds `memberId` and what has changed.
  OwnedRecord<MatchingMember> member;

  // kOwnerChanged. Only the new owner is given the password.
  RoomPassword password = {};
  uint16_t oldOwnerId = 0;
  uint16_t newOwnerId = 0;

  // kRoomDestroyed and kKickedOut.
  int64_t platformError = 0;
  uint16_t contextId = 0;  // kKickedOut: that of a local user who is still in the room, or 0

  // kExternalInfoChanged: the search attributes, then the external ones.
  // kInternalInfoChanged: the internal attributes, and the six fields after them.
  OwnedArray<MatchingAttribute> attributes;
  TriState platformFlag25Clear = TriState::kUnchanged;
  TriState joinAllLocalUsers = TriState::kUnchanged;
  TriState platformFlag26 = TriState::kUnchanged;
  uint32_t reservedSlots = 0;
  RoomVisibility visibility = RoomVisibility::kUnspecified;
  TriState platformFlag29or30 = TriState::kUnchanged;

  // kTopologyChanged.
  RoomTopology topology = RoomTopology::kUnspecified;

  // kSessionInfoChanged. The id is given only when this change bound the session.
  TriState sessionPublic = TriState::kUnchanged;
  TriState sessionJoinable = TriState::kUnchanged;
  TriState hasChangeableData = TriState::kUnchanged;
  SessionId sessionId = {};

  RefreshRoomCause cause = RefreshRoomCause::kRoomDestroyed;
  int32_t userId = kNoUser;  // the local user who is being told
  uint8_t eventCause = 0;    // the platform's

  uint64_t numAttributes() const { return attributes.size(); }

  bool isWholeCopyOf(const RefreshRoomFields& source) const {
    const bool hasMember = member && member->memberId != 0;
    return (hasMember || !source.member) && numAttributes() == source.numAttributes();
  }
};

// Something changed in the room. A copy that cannot be allocated in full is left reset. Its
// header's service label is that of the user's latest request to this service.
struct RefreshRoom : AllOrNothing<RefreshRoomFields> {};

// A member's message; one that was sent to all comes back to its sender too. Its header's service
// label is that of the request defaults.
struct NewRoomMessage : Notification<NewRoomMessage, RequestType::kNotificationNewRoomMessage> {
  uint64_t roomId = 0;
  uint64_t size = 0;  // of a chat message, with the terminator that its sender should have sent
  uint8_t data[kMaxRoomMessageSize] = {};
  uint16_t senderMemberId = 0;
  bool isChat = false;
  uint8_t messageKind = 0;   // the platform's
  int32_t userId = kNoUser;  // the local user who received it
};

// Brings the game's copy of a room up to date with a notification, or with the result of
// matchingGetAttributes. Any thread may call it; it touches only the two objects and the platform.
// A member or attribute that the room does not have is passed over. On every error the room stays
// as it was:
//   NO_ROOM_PROVIDED, NO_NOTIFICATION_PROVIDED   a null argument
//   INVALID_ROOM_ID                              the notification is about another room
//   NO_MEMBER_INFO_PROVIDED, INVALID_OWNERS,     it lacks what its cause calls for
//   NO_ROOM_EXTERNAL_INFO_PROVIDED, NO_ROOM_INTERNAL_INFO_PROVIDED
//   FAILED_TO_ALLOCATE                           no memory, or no member would be left
QEV_EXPORT int32_t matchingApplyRoomRefresh(const RefreshRoom* notification, MatchingRoom* room);

}  // namespace qev::toolkit::zul
