// The in-memory server behind the matching library, and the players on other consoles.
//
//   const uint64_t roomId = host::peerCreateRoom(bob, {.maxMembers = 4});
//   ... a local user joins ...
//   host::peerSendMessage(roomId, host::kCreatorId, {1, 2, 3});
//
// A peer obeys no rule: it may write any bytes and join any room. When one of its actions returns,
// the library's callbacks for it have run. Naming a room or a member that does not exist throws.
//
// Room flags are only what was written: this server does not set kFlagFull when a room fills up.
//
// A fault (faults.h) on "matching::joinRoom" refuses that call. One on "matching::joinRoom/server"
// lets the call through and completes it with the fault's code, which is how to get a timeout. The
// same holds for every other request and for "matching::startContext".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "qev/host/users.h"
#include "qev/platform/export.h"
#include "qev/platform/matching.h"

namespace qev::host {

using AttributeValue = std::vector<uint8_t>;
using AttributeValues = std::map<uint16_t, AttributeValue>;  // by attribute id
using RoomPassword = std::array<char, matching::kPasswordSize>;

inline constexpr uint16_t kRoomServerId = 7;
inline constexpr uint16_t kCreatorId = 1;  // later members count on from here

// A fresh server has worlds 1 and 2.
constexpr uint32_t worldIdOf(uint16_t worldNumber) { return kRoomServerId << 16 | worldNumber; }

// What the queries report about every connection; the port is kFirstPeerPort plus the member's id.
inline constexpr uint32_t kRoundTripTime = 25'000;
inline constexpr uint32_t kPeerAddress = 0xc0000201;
inline constexpr uint16_t kFirstPeerPort = 9000;

struct RoomMember {
  Account account{};
  AttributeValues attributes{};
  uint32_t kind = 1;
  uint8_t category = 2;

  // The server fills these in.
  uint16_t memberId = 0;
  uint64_t stamp = 0;
  uint16_t contextId = 0;  // 0 for a peer
  bool inReservedSlot = false;
};

struct Room {
  uint32_t worldId = worldIdOf(1);
  uint16_t maxMembers = matching::kMaxMembers;
  uint32_t flags = 0;
  uint64_t reservedSlotMask = 0;
  std::optional<RoomPassword> password{};
  matching::SignalingType signalingType = matching::SignalingType::kNone;
  std::set<uint64_t> blockedAccountIds{};
  AttributeValues binaries{};
  std::map<uint16_t, uint32_t> integers{};

  // The server fills these in.
  uint64_t roomId = 0;
  std::vector<RoomMember> members{};  // oldest first
  uint16_t ownerId = 0;
  uint16_t lastMemberId = 0;
};

// A write to a room. Members hear of it when it touches the flags, the slots or an internal value.
struct RoomChange {
  AttributeValues binaries{};
  std::map<uint16_t, uint32_t> integers{};
  uint32_t flagFilter = 0;
  uint32_t flags = 0;
  std::optional<uint64_t> reservedSlotMask{};
};

// --- What the server holds ---

QEV_EXPORT void setWorlds(std::vector<uint32_t> worldIds);
QEV_EXPORT std::vector<Room> allRooms();
QEV_EXPORT std::optional<Room> findRoom(uint64_t roomId);
QEV_EXPORT AttributeValue userInfoOf(uint64_t accountId);

// The last search that reached the server, without its lists.
QEV_EXPORT matching::SearchRoomsRequest lastRoomSearch();

struct SentRoomMessage {
  uint16_t senderId = 0;
  bool isChat = false;
  matching::CastType castType = matching::CastType::kAll;
  std::vector<uint16_t> recipientIds{};  // empty for kAll
  std::vector<uint8_t> data{};
};

// The messages that local users have sent since the last call, oldest first.
QEV_EXPORT std::vector<SentRoomMessage> takeSentRoomMessages();

// --- Peers ---

QEV_EXPORT uint64_t peerCreateRoom(const Account& owner, Room room = {});
QEV_EXPORT uint16_t peerJoin(uint64_t roomId, RoomMember member, matching::OptionData option = {});
QEV_EXPORT void peerLeave(uint64_t roomId, uint16_t memberId, matching::OptionData option = {});
QEV_EXPORT void peerKick(uint64_t roomId, uint16_t memberId);
QEV_EXPORT void peerGrantOwnership(uint64_t roomId, uint16_t memberId);
QEV_EXPORT void peerChangeRoom(uint64_t roomId, const RoomChange& change);
QEV_EXPORT void peerSetMemberData(uint64_t roomId, uint16_t memberId, AttributeValue value);
QEV_EXPORT void peerSetSignalingType(uint64_t roomId, matching::SignalingType type);
QEV_EXPORT void peerSetUserInfo(const Account& account, AttributeValue value);
QEV_EXPORT void peerSendMessage(uint64_t roomId, uint16_t senderId, std::vector<uint8_t> data,
                                bool isChat = false);

// The server's own doing; members get `error` with the event.
QEV_EXPORT void destroyRoom(uint64_t roomId, int32_t error = 0);

// --- Single callbacks, which run on the calling thread and change nothing at the server ---

// 0 when the user has none.
QEV_EXPORT uint16_t matchingContextOf(int32_t userId);

QEV_EXPORT void raiseContextEvent(uint16_t contextId, matching::ContextEvent event, uint8_t cause,
                                  int32_t error = 0);
QEV_EXPORT void raiseRoomEvent(uint16_t contextId, uint64_t roomId, matching::RoomEvent event,
                               const void* data);
QEV_EXPORT void raiseSignalingEvent(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                                    matching::SignalingEvent event, int32_t error = 0);
QEV_EXPORT void raiseRoomMessage(uint16_t contextId, uint64_t roomId, uint16_t senderId,
                                 matching::MessageEvent event, const matching::Message* message);

}  // namespace qev::host
