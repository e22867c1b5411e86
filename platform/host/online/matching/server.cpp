/*
 * Holds the rooms and turns changes to them into events for the members that have a local client.
 * Server's methods open and end rooms and move members in and out, while the free functions change
 * a room or member in place or pass on a message. A change is usually stored first, then described
 * with Records, then posted through tell or tellAll. Events go to whoever is in room.members at
 * that moment, so the order of telling, inserting and erasing decides who hears what. A reference
 * to a room is dead once remove, kick, destroy or dropClient has ended that room.
 */
#include "server.h"

#include <algorithm>

#include "library.h"
#include "records.h"

namespace qev::host::rooms {
namespace {

using matching::RoomEvent;
using matching::SignalingEvent;

// A member whose contextId is 0 gets no event. The lambda copies both data and records, because
// data may point into blocks that records owns. Of the room it keeps only the id, so it still
// works after the room is erased.
template <class Data>
void tell(const Room& room, const RoomMember& member, RoomEvent event, const Data& data,
          const Records& records = {}) {
  if (member.contextId != 0) {
    post(member.contextId, [contextId = member.contextId, roomId = room.roomId, event, data,
                            records] { raiseRoomEvent(contextId, roomId, event, &data); });
  }
}

template <class Data>
void tellAll(const Room& room, RoomEvent event, const Data& data, const Records& records = {}) {
  for (const RoomMember& member : room.members) {
    tell(room, member, event, data, records);
  }
}

// Stays silent while the room's signaling type is kNone, whatever the members do.
void tellOfConnection(const Room& room, const RoomMember& member, uint16_t otherId,
                      SignalingEvent event) {
  if (member.contextId != 0 && room.signalingType != matching::SignalingType::kNone) {
    post(member.contextId, [contextId = member.contextId, roomId = room.roomId, otherId, event] {
      raiseSignalingEvent(contextId, roomId, otherId, event);
    });
  }
}

// Merges: an id that is missing from `changed` keeps its present value.
template <class Values>
void overwrite(Values& values, const Values& changed) {
  for (const auto& [id, value] : changed) {
    values[id] = value;
  }
}

}  // namespace

// The pointer leads into the room.members vector, so do not use it after members are added or
// removed.
RoomMember* findMember(Room& room, uint16_t memberId) {
  const auto found = std::ranges::find(room.members, memberId, &RoomMember::memberId);
  return found != room.members.end() ? &*found : nullptr;
}

RoomMember* findLocalMember(Room& room, uint16_t contextId) {
  const auto found = std::ranges::find(room.members, contextId, &RoomMember::contextId);
  return found != room.members.end() ? &*found : nullptr;
}

Room& Server::open(Room room, std::vector<RoomMember> founders) {
  // Counted up before use, so the first room gets 0x0007'0001'0000'0001.
  room.roomId = ++lastRoomId;
  Room& opened = rooms[room.roomId] = std::move(room);
  // The owner is known only once admit has numbered the founders. Records built inside admit still
  // see the earlier ownerId, which nobody hears of as long as the room comes in without members.
  opened.ownerId = admit(opened, std::move(founders), {});
  return opened;
}

// Needs at least one newcomer, because front() is read at the end.
uint16_t Server::admit(Room& room, std::vector<RoomMember> newcomers, matching::OptionData option) {
  for (RoomMember& newcomer : newcomers) {
    newcomer.memberId = ++room.lastMemberId;
    newcomer.stamp = ++lastStamp;
    // Writes the account alone, so attributes stored earlier by setUserInfo survive a join.
    users[newcomer.account.accountId].account = newcomer.account;
    Records records;
    const matching::MemberChange change{records.member(room, newcomer), {.option = option}};
    tellAll(room, RoomEvent::kMemberJoined, change, records);
    // Connections are reported both ways: each earlier member hears of the newcomer, and the
    // newcomer hears of each earlier member.
    for (const RoomMember& member : room.members) {
      tellOfConnection(room, member, newcomer.memberId, SignalingEvent::kConnected);
      tellOfConnection(room, newcomer, member.memberId, SignalingEvent::kConnected);
    }
  }
  // Inserting after the loop is what limits the events above to earlier members.
  room.members.insert(room.members.end(), newcomers.begin(), newcomers.end());
  return newcomers.front().memberId;
}

// The member must be in the room, as the result of findMember is not checked.
void Server::remove(Room& room, uint16_t memberId, matching::EventReason reason) {
  Records records;
  // Described before the erase, while the member can still be found and, if it was the owner,
  // still carries the owner flag.
  const matching::MemberChange change{records.member(room, *findMember(room, memberId)), reason};
  std::erase_if(room.members, [&](const RoomMember& each) { return each.memberId == memberId; });
  const bool wasOwner = memberId == room.ownerId;
  // Without kFlagOwnerMigration a room does not outlive its owner. destroy frees the room, so
  // nothing may touch it afterwards.
  if (room.members.empty() || (wasOwner && (room.flags & matching::kFlagOwnerMigration) == 0)) {
    destroy(room, {.reason = reason});
    return;
  }
  for (const RoomMember& member : room.members) {
    tellOfConnection(room, member, memberId, SignalingEvent::kDisconnected);
  }
  tellAll(room, RoomEvent::kMemberLeft, change, records);
  if (wasOwner) {
    // admit appends and erasing keeps the order, so the front is the member who has been in
    // longest: when 1 leaves 1, 2, 3, member 2 takes over.
    changeOwner(room, room.members.front().memberId, reason);
  }
}

void Server::kick(Room& room, uint16_t memberId, matching::OptionData option) {
  const matching::EventReason reason{matching::kCauseKick, option};
  // Has to come before remove, whose events no longer reach the member.
  tell(room, *findMember(room, memberId), RoomEvent::kKickedOut,
       matching::RoomLost{.reason = reason});
  remove(room, memberId, reason);
}

void Server::destroy(Room& room, matching::RoomLost why) {
  tellAll(room, RoomEvent::kRoomDestroyed, why);
  // The key is copied, so that erase does not work with a reference into the room it is freeing.
  rooms.erase(uint64_t{room.roomId});
}

void Server::dropClient(uint16_t contextId) {
  for (auto next = rooms.begin(); next != rooms.end();) {
    // Steps on before remove is called, since remove may erase this room. Erasing from a std::map
    // leaves iterators to other entries valid.
    Room& room = (next++)->second;
    if (const RoomMember* member = findLocalMember(room, contextId)) {
      remove(room, member->memberId, {.cause = matching::kCauseMemberVanished});
    }
  }
}

// Only the new owner is told the password.
void changeOwner(Room& room, uint16_t memberId, matching::EventReason reason) {
  const uint16_t oldOwnerId = std::exchange(room.ownerId, memberId);
  for (const RoomMember& member : room.members) {
    Records records;
    matching::OwnerChange change{
        .oldOwnerId = oldOwnerId, .newOwnerId = memberId, .reason = reason};
    if (room.password && member.memberId == memberId) {
      change.password = records.keep(*room.password)->data();
    }
    tell(room, member, RoomEvent::kOwnerChanged, change, records);
  }
}

void changeRoom(Room& room, const RoomChange& change) {
  overwrite(room.binaries, change.binaries);
  overwrite(room.integers, change.integers);
  // Only bits in the filter change: flags 0b0101 with filter 0b0011 and new flags 0b0010 become
  // 0b0110.
  room.flags = (room.flags & ~change.flagFilter) | (change.flags & change.flagFilter);
  room.reservedSlotMask = change.reservedSlotMask.value_or(room.reservedSlotMask);

  Records records;
  const matching::InternalDataChange event{
      .room = records.keep(dataOf(room)),
      .flags = records.keep(room.flags),
      .reportsRoomData = true,
      .attributes = records.attributes(change.binaries, kInternalIds)};
  // The attributes come from the change, not from the room, so only internal ids that were just
  // written count. A change without them, without a filter and without a mask is stored with no
  // event.
  if (event.attributes.count != 0 || change.flagFilter != 0 || change.reservedSlotMask) {
    tellAll(room, RoomEvent::kInternalDataChanged, event, records);
  }
}

void changeMember(Room& room, RoomMember& member, const AttributeValues& values) {
  overwrite(member.attributes, values);
  Records records;
  const matching::Member changed = records.member(room, member);
  tellAll(room, RoomEvent::kMemberDataChanged, changed, records);
}

void changeSignalingType(Room& room, matching::SignalingType type) {
  room.signalingType = type;
  tellAll(room, RoomEvent::kSignalingTypeChanged, type);
}

void deliver(const Room& room, const SentRoomMessage& sent) {
  const auto event = sent.isChat ? matching::MessageEvent::kChat : matching::MessageEvent::kBinary;
  for (const RoomMember& member : room.members) {
    // Counting ids means that a recipient listed twice still gets one message. With kAll the
    // sender gets it too.
    const bool isRecipient = sent.castType == matching::CastType::kAll ||
                             std::ranges::count(sent.recipientIds, member.memberId) != 0;
    if (isRecipient && member.contextId != 0) {
      post(member.contextId, [contextId = member.contextId, roomId = room.roomId, event, sent] {
        // Built inside the lambda, so that it refers to the lambda's own copy of the data.
        const matching::Message message{static_cast<uint8_t>(sent.castType), sent.data};
        raiseRoomMessage(contextId, roomId, sent.senderId, event, &message);
      });
    }
  }
}

}  // namespace qev::host::rooms
