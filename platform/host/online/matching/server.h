// The rooms, and the changes that local users and peers make to them alike. Each change posts its
// events to the local members. Whether the change is allowed is for the caller to check.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "qev/host/room_server.h"

namespace qev::host::rooms {

struct KnownUser {
  Account account;
  AttributeValues attributes;
};

// Reached through lockState<Server>().
struct Server {
  Room& open(Room room, std::vector<RoomMember> founders);

  // The newcomers hear nothing of one another. Returns the id of the first.
  uint16_t admit(Room& room, std::vector<RoomMember> newcomers, matching::OptionData option);

  // These may end the room.
  void remove(Room& room, uint16_t memberId, matching::EventReason reason);
  void kick(Room& room, uint16_t memberId, matching::OptionData option);
  void destroy(Room& room, matching::RoomLost why);
  void dropClient(uint16_t contextId);

  std::vector<uint32_t> worldIds = {worldIdOf(1), worldIdOf(2)};
  std::map<uint64_t, Room> rooms;
  std::map<uint64_t, KnownUser> users;  // by account id
  uint64_t lastRoomId = 0x0007'0001'0000'0000;
  uint64_t lastStamp = 0;
  matching::SearchRoomsRequest lastSearch;
  std::vector<SentRoomMessage> sentMessages;
};

// Null when there is none.
RoomMember* findMember(Room& room, uint16_t memberId);
RoomMember* findLocalMember(Room& room, uint16_t contextId);

void changeOwner(Room& room, uint16_t memberId, matching::EventReason reason);
void changeRoom(Room& room, const RoomChange& change);
void changeMember(Room& room, RoomMember& member, const AttributeValues& values);
void changeSignalingType(Room& room, matching::SignalingType type);
void deliver(const Room& room, const SentRoomMessage& sent);

}  // namespace qev::host::rooms
