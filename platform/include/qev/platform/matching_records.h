// The records of the matching library (matching.h): requests, their replies and events.
//
// A request is read before its call returns. A reply or an event, and all that it points to, lasts
// as long as the callback. Other consoles write the attribute values and messages, so those can
// have any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qev/platform/online_types.h"

namespace qev::inline platform::matching {

inline constexpr uint32_t kFirstWorld = 0xffffffff;  // in place of a world id
inline constexpr size_t kMaxMembers = 64;
inline constexpr size_t kPasswordSize = 8;
inline constexpr size_t kMaxOptionDataSize = 16;
inline constexpr size_t kMaxMessageSize = 1024;

// Room flags. The server gives a meaning to those with a name, and only keeps the other two.
inline constexpr uint32_t kFlagAllLocalUsers = 1U << 24;
inline constexpr uint32_t kFlag25 = 1U << 25;
inline constexpr uint32_t kFlag26 = 1U << 26;
inline constexpr uint32_t kFlagHidden = 1U << 28;
inline constexpr uint32_t kFlagFull = 1U << 29;
inline constexpr uint32_t kFlagClosed = 1U << 30;
inline constexpr uint32_t kFlagOwnerMigration = 1U << 31;  // else the room ends with its owner

inline constexpr uint32_t kMemberFlagOwner = 1U << 31;

// Attribute ids.
inline constexpr uint16_t kFirstSearchInteger = 76;
inline constexpr size_t kNumSearchIntegers = 8;
inline constexpr uint16_t kSearchBinary = 84;  // 64 bytes
inline constexpr uint16_t kExternal1 = 85;     // these four hold 256 bytes each
inline constexpr uint16_t kExternal2 = 86;
inline constexpr uint16_t kInternal1 = 87;
inline constexpr uint16_t kInternal2 = 88;
inline constexpr uint16_t kMemberInternal = 89;  // 64 bytes
inline constexpr uint16_t kUserInfo = 95;        // 128 bytes

// A pointer and a count.
template <class T>
struct List {
  List() = default;
  List(const T* first, uint64_t number) : items(first), count(number) {}

  template <class Range>
  requires requires(const Range& range) { std::span<const T>(range); }
  List(const Range& range) : List(std::data(range), std::size(range)) {}

  const T* begin() const { return items; }
  const T* end() const { return items + count; }

  const T* items = nullptr;
  uint64_t count = 0;
};

struct BinaryAttribute {
  uint16_t id = 0;
  List<uint8_t> value{};
};
static_assert(sizeof(BinaryAttribute) == 24);

struct IntegerAttribute {
  uint16_t id = 0;
  uint32_t value = 0;
};
static_assert(sizeof(IntegerAttribute) == 8);

// Bytes of the game's own that travel with a join, a leave or a kick.
struct OptionData {
  uint8_t data[kMaxOptionDataSize] = {};
  uint64_t length = 0;
};

enum class SignalingType : uint8_t { kNone = 0, kMesh = 1, kStar = 2 };

struct SignalingOption {
  SignalingType type = SignalingType::kNone;
  uint8_t flags = 0;
  uint16_t hubMemberId = 0;
};
static_assert(sizeof(SignalingOption) == 4);

// --- Replies ---

struct User {
  uint64_t accountId = 0;
  online::OnlineId onlineId{};
  online::Device device = online::Device::kNone;
};

struct World {
  uint32_t worldId = 0;
  uint32_t numRooms = 0;
  uint32_t numMembers = 0;
};

struct RoomData {
  uint16_t reservedSlots = 0;
  uint16_t maxMembers = 0;
  uint16_t serverId = 0;
  uint32_t worldId = 0;
  uint64_t roomId = 0;
  uint32_t flags = 0;
};

struct Member {
  uint64_t stamp = 0;
  User user{};
  uint32_t kind = 0;
  uint16_t memberId = 0;
  uint8_t category = 0;
  uint32_t flags = 0;
  List<BinaryAttribute> attributes{};
};

// A room as its members see it.
struct JoinedRoom {
  RoomData room{};
  List<BinaryAttribute> internalAttributes{};
  List<Member> members{};
  uint16_t ownMemberId = 0;
  uint16_t ownerMemberId = 0;
};

// A room as anyone sees it, with those of the requested attributes that it has.
struct ListedRoom {
  RoomData room{};
  User owner{};
  List<IntegerAttribute> integerAttributes{};
  List<BinaryAttribute> binaryAttributes{};
};

enum class LocationKind : uint8_t { kNone = 0, kRoom = 2 };

struct Location {
  uint16_t serverId = 0;
  uint32_t worldId = 0;
  uint64_t roomId = 0;
};

struct UserInfo {
  User user{};
  List<BinaryAttribute> attributes{};
  LocationKind locationKind = LocationKind::kNone;
  List<Location> locations{};
};

// --- Requests. One without a `Reply` completes with a null reply. ---

struct GetWorldsRequest {
  using Reply = List<World>;

  uint16_t serverId = 0;
};

struct CreateJoinRoomRequest {
  using Reply = JoinedRoom;

  uint16_t maxMembers = 0;
  uint16_t reserved2[3] = {};
  uint32_t flags = 0;
  uint32_t worldId = 0;
  uint64_t reserved16 = 0;
  const char* password = nullptr;              // kPasswordSize bytes
  const uint64_t* reservedSlotMask = nullptr;  // slot n is bit 64 - n
  uint64_t reserved40[5] = {};
  List<uint64_t> blockedAccountIds{};
  List<BinaryAttribute> internalAttributes{};
  List<IntegerAttribute> searchIntegers{};
  List<BinaryAttribute> searchBinaries{};
  List<BinaryAttribute> externalAttributes{};
  List<BinaryAttribute> memberAttributes{};
  const SignalingOption* signaling = nullptr;
};
static_assert(sizeof(CreateJoinRoomRequest) == 184);
static_assert(offsetof(CreateJoinRoomRequest, blockedAccountIds) == 80);

struct JoinRoomRequest {
  using Reply = JoinedRoom;

  uint64_t roomId = 0;
  const char* password = nullptr;
  uint64_t reserved16 = 0;
  List<BinaryAttribute> memberAttributes{};
  OptionData option{};
  uint32_t reserved64 = 0;
  uint32_t flags = 0;  // kFlagAllLocalUsers or 0
  List<uint64_t> blockedAccountIds{};
};
static_assert(offsetof(JoinRoomRequest, blockedAccountIds) == 72);

struct LeaveRoomRequest {
  uint64_t roomId = 0;
  OptionData option{};
};

struct KickMemberRequest {
  uint64_t roomId = 0;
  uint16_t memberId = 0;
  bool block = false;  // from joining again
  OptionData option{};
};
static_assert(sizeof(KickMemberRequest) == 40);

enum class CastType : uint8_t { kAll = 1, kOne = 2, kList = 3 };

struct SendMessageRequest {
  union Target {
    List<uint16_t> memberIds{};
    uint16_t memberId;
  };

  uint64_t roomId = 0;
  CastType castType = CastType::kAll;
  Target target{};
  List<uint8_t> data{};
};
static_assert(sizeof(SendMessageRequest) == 48);

struct SetRoomInternalRequest {
  uint64_t roomId = 0;
  uint32_t flagFilter = 0;  // the flags that take their value from `flags`
  uint32_t flags = 0;
  List<BinaryAttribute> attributes{};
  const uint64_t* reservedSlotMask = nullptr;
};

struct SetRoomExternalRequest {
  uint64_t roomId = 0;
  List<IntegerAttribute> searchIntegers{};
  List<BinaryAttribute> searchBinaries{};
  List<BinaryAttribute> externalAttributes{};
};

struct SetMemberDataRequest {
  uint64_t roomId = 0;
  uint16_t memberId = 0;
  List<BinaryAttribute> attributes{};
};

struct SetSignalingOptionRequest {
  uint64_t roomId = 0;
  SignalingOption option{};
};

struct SetUserInfoRequest {
  uint16_t serverId = 0;
  List<BinaryAttribute> attributes{};
};

enum class Operator : uint8_t {
  kEqual = 1,
  kNotEqual = 2,
  kLess = 3,  // this and the rest for integers only
  kLessOrEqual = 4,
  kGreater = 5,
  kGreaterOrEqual = 6,
};

template <class Attribute>
struct Condition {
  Operator comparison{};
  alignas(8) Attribute attribute{};
};
static_assert(sizeof(Condition<IntegerAttribute>) == 16);

inline constexpr uint32_t kSearchOption08 = 0x08;
inline constexpr uint32_t kSearchWithoutOffset = 0x10;

struct SearchRoomsRequest {
  using Reply = List<ListedRoom>;

  uint32_t options = 0;
  uint32_t worldId = 0;
  uint64_t reserved8 = 0;
  uint32_t firstResult = 0;  // from 1; 0 with kSearchWithoutOffset
  uint32_t maxResults = 0;
  uint32_t flagFilter = 0;  // the flags in which a room has to agree with `flags`
  uint32_t flags = 0;
  List<Condition<IntegerAttribute>> integerConditions{};
  List<Condition<BinaryAttribute>> binaryConditions{};
  List<uint16_t> attributeIds{};
};
static_assert(offsetof(SearchRoomsRequest, attributeIds) == 64);

struct GetRoomsExternalRequest {
  using Reply = List<ListedRoom>;  // those that exist

  List<uint64_t> roomIds{};
  List<uint16_t> attributeIds{};
};

struct GetRoomInternalRequest {
  using Reply = List<BinaryAttribute>;

  uint64_t roomId = 0;
  List<uint16_t> attributeIds{};
};

struct GetMemberDataRequest {
  using Reply = Member;

  uint64_t roomId = 0;
  uint16_t memberId = 0;
  List<uint16_t> attributeIds{};
};

struct GetPingTimeRequest {
  using Reply = uint32_t;  // the round-trip time

  uint64_t roomId = 0;
  uint8_t reserved8[16] = {};
};

struct GetUserInfoListRequest {
  using Reply = List<UserInfo>;  // of the users whom the server knows

  uint16_t serverId = 0;
  List<uint64_t> accountIds{};
  List<uint16_t> attributeIds{};
};

// --- Events ---

enum class ContextEvent : uint16_t { kInterrupted = 0x6f01, kStarted = 0x6f02, kStopped = 0x6f03 };

// With this cause, kInterrupted answers a start or a stop that failed. With any other, the context
// is lost and has to be created anew.
inline constexpr uint8_t kCauseContextError = 10;

// Causes of room events.
inline constexpr uint8_t kCauseLeave = 1;
inline constexpr uint8_t kCauseKick = 2;
inline constexpr uint8_t kCauseOwnerAction = 3;
inline constexpr uint8_t kCauseServerAction = 4;
inline constexpr uint8_t kCauseMemberVanished = 5;

// Each names the record that comes with it. The three brief ones come without.
enum class RoomEvent : uint16_t {
  kBriefMemberJoined = 0x1101,
  kBriefMemberLeft = 0x1102,
  kKickedOut = 0x1103,            // RoomLost
  kRoomDestroyed = 0x1104,        // RoomLost
  kOwnerChanged = 0x1105,         // OwnerChange
  kInternalDataChanged = 0x1106,  // InternalDataChange
  kBriefMemberDataChanged = 0x1107,
  kSignalingTypeChanged = 0x1108,  // SignalingType
  kMemberJoined = 0x8101,          // MemberChange
  kMemberLeft = 0x8102,            // MemberChange
  kMemberDataChanged = 0x8107,     // Member
};

struct EventReason {
  uint8_t cause = 0;
  OptionData option{};
};

struct MemberChange {
  Member member{};
  EventReason reason{};
};

struct OwnerChange {
  uint16_t oldOwnerId = 0;
  uint16_t newOwnerId = 0;
  const char* password = nullptr;  // kPasswordSize bytes, or null
  EventReason reason{};
};

struct RoomLost {
  int32_t error = 0;
  EventReason reason{};
};

struct InternalDataChange {
  const RoomData* room = nullptr;   // always given
  const uint32_t* flags = nullptr;  // null when they are not reported
  bool reportsRoomData = false;
  List<BinaryAttribute> attributes{};  // those that were written, in any order
};

enum class SignalingEvent : uint16_t { kDisconnected = 0x5101, kConnected = 0x5102 };

enum class MessageEvent : uint16_t { kChat = 0x9101, kBinary = 0x9102 };

struct Message {
  uint8_t kind = 0;  // the CastType with which it was sent
  List<uint8_t> data{};
};

// --- Immediate queries ---

enum class ConnectionInfoCode : int32_t { kRoundTripTime = 1, kAddress = 4 };

struct ConnectionInfo {
  uint32_t value = 0;  // the time or the address
  uint16_t port = 0;
};

}  // namespace qev::inline platform::matching
