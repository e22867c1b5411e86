// What tests see of the room server, and what players on other consoles do to it.
#include <stdexcept>

#include "library.h"
#include "online/stand_in.h"
#include "qev/host/room_server.h"
#include "server.h"

namespace qev::host {
namespace {

using rooms::Server;

// Changes the server under its lock, then returns once the resulting callbacks have run, so that a
// test can check their effects straight away. An unknown room throws std::out_of_range from at()
// before `action` runs. Not for use inside a callback, where the wait would never end.
template <class Action>
void actIn(uint64_t roomId, Action action) {
  {
    // The inner scope drops the lock before the wait, since a callback may make a request that
    // needs it.
    const auto server = lockState<Server>();
    action(*server, server->rooms.at(roomId));
  }
  rooms::waitForCallbacks();
}

// Several callers below take the id back from the returned member, which turns an unknown id into
// an exception before the room is changed.
RoomMember& memberOf(Room& room, uint16_t memberId) {
  RoomMember* member = rooms::findMember(room, memberId);
  if (member == nullptr) {
    throw std::out_of_range("the room has no such member");
  }
  return *member;
}

}  // namespace

// Replaces only the list; rooms that are already open keep their worldId.
void setWorlds(std::vector<uint32_t> worldIds) {
  lockState<Server>()->worldIds = std::move(worldIds);
}

// The rooms are copied under the lock, so the caller can read them without it and sees no later
// change.
std::vector<Room> allRooms() {
  const auto server = lockState<Server>();
  std::vector<Room> all;
  for (const auto& [roomId, room] : server->rooms) {
    all.push_back(room);
  }
  return all;
}

std::optional<Room> findRoom(uint64_t roomId) {
  const auto server = lockState<Server>();
  return server->rooms.contains(roomId) ? std::optional(server->rooms.at(roomId)) : std::nullopt;
}

// Empty both for an unknown account and for one without kUserInfo.
AttributeValue userInfoOf(uint64_t accountId) {
  const auto server = lockState<Server>();
  const auto user = server->users.find(accountId);
  if (user == server->users.end() || !user->second.attributes.contains(matching::kUserInfo)) {
    return {};
  }
  return user->second.attributes.at(matching::kUserInfo);
}

matching::SearchRoomsRequest lastRoomSearch() { return lockState<Server>()->lastSearch; }

// Takes and empties the list in one step under the lock, so a second call returns only what was
// sent since.
std::vector<SentRoomMessage> takeSentRoomMessages() {
  return std::exchange(lockState<Server>()->sentMessages, {});
}

// Unlike the functions that go through actIn(), this does not wait for callbacks. The lock lasts
// until roomId has been read from the new room.
uint64_t peerCreateRoom(const Account& owner, Room room) {
  return lockState<Server>()->open(std::move(room), {{.account = owner}}).roomId;
}

uint16_t peerJoin(uint64_t roomId, RoomMember member, matching::OptionData option) {
  uint16_t memberId = 0;
  actIn(roomId,
        [&](Server& server, Room& room) { memberId = server.admit(room, {member}, option); });
  return memberId;
}

void peerLeave(uint64_t roomId, uint16_t memberId, matching::OptionData option) {
  actIn(roomId, [&](Server& server, Room& room) {
    server.remove(room, memberOf(room, memberId).memberId, {matching::kCauseLeave, option});
  });
}

void peerKick(uint64_t roomId, uint16_t memberId) {
  actIn(roomId, [&](Server& server, Room& room) {
    server.kick(room, memberOf(room, memberId).memberId, {});
  });
}

void peerGrantOwnership(uint64_t roomId, uint16_t memberId) {
  actIn(roomId, [&](Server&, Room& room) {
    rooms::changeOwner(room, memberOf(room, memberId).memberId,
                       {.cause = matching::kCauseOwnerAction});
  });
}

void peerChangeRoom(uint64_t roomId, const RoomChange& change) {
  actIn(roomId, [&](Server&, Room& room) { rooms::changeRoom(room, change); });
}

void peerSetMemberData(uint64_t roomId, uint16_t memberId, AttributeValue value) {
  actIn(roomId, [&](Server&, Room& room) {
    rooms::changeMember(room, memberOf(room, memberId), {{matching::kMemberInternal, value}});
  });
}

void peerSetSignalingType(uint64_t roomId, matching::SignalingType type) {
  actIn(roomId, [&](Server&, Room& room) { rooms::changeSignalingType(room, type); });
}

// Replaces the whole entry, so other attributes stored for the account are lost.
void peerSetUserInfo(const Account& account, AttributeValue value) {
  lockState<Server>()->users[account.accountId] = {account,
                                                   {{matching::kUserInfo, std::move(value)}}};
}

void peerSendMessage(uint64_t roomId, uint16_t senderId, std::vector<uint8_t> data, bool isChat) {
  actIn(roomId, [&](Server&, Room& room) {
    rooms::deliver(room, {.senderId = senderId, .isChat = isChat, .data = std::move(data)});
  });
}

void destroyRoom(uint64_t roomId, int32_t error) {
  actIn(roomId, [&](Server& server, Room& room) {
    server.destroy(room, {error, {.cause = matching::kCauseServerAction}});
  });
}

}  // namespace qev::host
