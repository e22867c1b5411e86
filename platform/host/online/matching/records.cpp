/*
 * Builds the plain records that replies and events carry from the server's rooms and members. A
 * Records object copies each list into a block that it owns and puts only a view of it into the
 * record, so a record's pointers hold for as long as that object, or a copy of it, lives.
 * joinedRoom and listedRoom both build on dataOf and attributes; joinedRoom also calls member once
 * for each member of the room.
 */
#include "records.h"

#include <algorithm>

namespace qev::host::rooms {

matching::User userOf(const Account& account) {
  return {account.accountId, onlineIdOf(account), account.platform};
}

matching::RoomData dataOf(const Room& room) {
  // The record holds a count where the room holds a mask: 0b1010 gives 2.
  return {.reservedSlots = static_cast<uint16_t>(std::popcount(room.reservedSlotMask)),
          .maxMembers = room.maxMembers,
          .serverId = kRoomServerId,
          .worldId = room.worldId,
          .roomId = room.roomId,
          .flags = room.flags};
}

matching::List<matching::BinaryAttribute> Records::attributes(const AttributeValues& values,
                                                              matching::List<uint16_t> ids) {
  std::vector<matching::BinaryAttribute> found;
  for (const uint16_t id : ids) {
    if (values.contains(id)) {
      found.push_back({id, keepList(values.at(id))});
    }
  }
  return keepList(found);
}

// The owner flag follows room.ownerId at the time of the call, so a record built before a change
// of owner keeps the old standing.
matching::Member Records::member(const Room& room, const RoomMember& member) {
  return {.stamp = member.stamp,
          .user = userOf(member.account),
          .kind = member.kind,
          .memberId = member.memberId,
          .category = member.category,
          .flags = member.memberId == room.ownerId ? matching::kMemberFlagOwner : 0,
          .attributes = attributes(member.attributes, {&matching::kMemberInternal, 1})};
}

matching::JoinedRoom Records::joinedRoom(const Room& room, uint16_t ownMemberId) {
  std::vector<matching::Member> members;
  for (const RoomMember& each : room.members) {
    members.push_back(member(room, each));
  }
  return {.room = dataOf(room),
          .internalAttributes = attributes(room.binaries, kInternalIds),
          .members = keepList(members),
          .ownMemberId = ownMemberId,
          .ownerMemberId = room.ownerId};
}

matching::ListedRoom Records::listedRoom(const Room& room, matching::List<uint16_t> ids) {
  std::vector<matching::IntegerAttribute> integers;
  for (const uint16_t id : ids) {
    if (room.integers.contains(id)) {
      integers.push_back({id, room.integers.at(id)});
    }
  }
  // The result is dereferenced without a check, so ownerId has to name a current member.
  // Server::open and Server::remove keep it so.
  const auto owner = std::ranges::find(room.members, room.ownerId, &RoomMember::memberId);
  return {.room = dataOf(room),
          .owner = userOf(owner->account),
          .integerAttributes = keepList(integers),
          .binaryAttributes = attributes(room.binaries, ids)};
}

}  // namespace qev::host::rooms
