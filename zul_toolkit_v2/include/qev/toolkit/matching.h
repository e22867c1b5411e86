// Matching rooms: where players gather, share attributes and exchange messages.
//
//   matchingSetInitConfiguration                      once, before all others
//   matchingCreateRoom, or matchingSearchRooms and matchingJoinRoom
//   matchingSetRoomInfo, matchingSendRoomMessage...   and notifications (matching_room.h)
//   matchingLeaveRoom
//
// Up to four local users take part, and those who are in a room are all in the same one. A room may
// have a session bound to it (session.h), which its members join and leave along with it.
//
// request.h says what all entry functions have in common. These refuse a bad field with the code
// that errors.h has for it, and a list is either a pointer and a count, or null and 0. A request
// that has started cannot be aborted; each of its calls to the server gives up after 20 seconds.
// Besides the platform's codes, any of them can end with:
//   MATCHING_INIT_CONFIGURATION_NOT_SET
//   MAX_USERS_REACHED               four other users have made requests and are still signed in
//   MATCHING_USER_IS_NOT_IN_A_ROOM  for a request about the user's own room, and
//   INVALID_ROOM_ID                 when that is another one
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/matching_attributes.h"
#include "qev/toolkit/matching_room.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/session_records.h"

namespace qev::toolkit::zul {

// Results of creating and joining that are no errors: the user is in the room, but in no session.
// The response has the server's reply when one was to blame.
inline constexpr int32_t kRoomHasNoSession = 160;
inline constexpr int32_t kRoomSessionNotJoined = 176;

// --- Setting up ---

struct MatchingSetInitConfigurationRequest : Request<RequestType::kMatchingSetInitConfiguration> {
  const MatchingAttributeDefinition* definitions = nullptr;  // see matching_attributes.h
  uint64_t numDefinitions = 0;
};

// Holds until the service is terminated; a second one ends with
// MATCHING_INIT_CONFIGURATION_ALREADY_SET.
QEV_EXPORT int32_t matchingSetInitConfiguration(const MatchingSetInitConfigurationRequest& request,
                                                Response<Empty>* response);

struct MatchingGetWorldsRequest : Request<RequestType::kMatchingGetWorlds> {};

// A separate set of rooms.
struct MatchingWorld {
  uint32_t worldId = 0;
  uint32_t numRooms = 0;
  uint32_t numMembers = 0;
  uint16_t worldNumber = 0;  // what requests call it
};
static_assert(sizeof(MatchingWorld) == 16);

struct MatchingWorlds : Payload<MatchingWorlds> {
  OwnedArray<MatchingWorld> worlds;

  uint64_t numWorlds() const { return worlds.size(); }
};

QEV_EXPORT int32_t matchingGetWorlds(const MatchingGetWorldsRequest& request,
                                     Response<MatchingWorlds>* response);

// --- Creating, joining and leaving ---

struct MatchingCreateRoomRequest : Request<RequestType::kMatchingCreateRoom> {
  static constexpr uint64_t kMaxFixedDataSize = 0xffc00;

  // The room's and the creator's own. With none, the resulting room lists no attributes.
  const MatchingAttribute* attributes = nullptr;
  uint64_t numAttributes = 0;
  RoomName roomName = {};  // empty for the creator's online id
  RoomPassword password = {};
  RoomVisibility visibility = RoomVisibility::kOpen;
  uint32_t reservedSlots = 0;  // with kReservedSlots, 1..maxMembers; needs a password

  // A session is created and bound to the room exactly when there is an image. The localized infos
  // count up to the first with an empty status.
  SessionFixedData fixedData;  // at most kMaxFixedDataSize
  SessionChangeableData changeableData;
  SessionStatus sessionStatus = {};
  LocalizedSessionInfo localizedSessionInfos[kMaxLocalizedSessionInfo] = {};
  SessionImage sessionImage;                    // a path or data, not both
  uint32_t index = 0;                           // at most kMaxSessionIndex
  uint32_t priority = kDefaultSessionPriority;  // at most kMaxSessionPriority
  bool sessionPublic = true;
  bool sessionJoinable = true;

  bool joinAllLocalUsers = false;  // not with reserved slots
  bool platformFlag26 = false;
  uint32_t platformFlag31 = 0;  // with 1, the room and its session outlive their owner
  RoomTopology topology = RoomTopology::kNone;
  uint32_t maxMembers = 0;          // must be set; at most kMaxRoomMembers
  uint16_t worldNumber = 1;         // 0 is taken as 1
  uint8_t sessionFlag = 0;          // not 0: the session is available on LUMPAD too
  bool ignoreBlockedUsers = false;  // else those whom the creator has blocked are kept out
  bool platformFlag25Clear = true;
};

// The checks of the entry function.
QEV_EXPORT int32_t matchingValidateCreateRoomRequest(const MatchingCreateRoomRequest& request);

// Gives 0 with a session and kRoomHasNoSession without. MATCHING_USER_IS_ALREADY_IN_A_ROOM, while
// any local user is in one, and a bad attribute leave the payload as it was. After a later error it
// is empty, unless the room stands and only binding the session failed.
QEV_EXPORT int32_t matchingCreateRoom(const MatchingCreateRoomRequest& request,
                                      Response<MatchingRoom>* response);

struct MatchingJoinRoomRequest : Request<RequestType::kMatchingJoinRoom> {
  // Any other value acts as kRoomId.
  enum class IdentifyBy : uint32_t { kRoomId = 0, kSessionId = 1 };

  RoomPassword password = {};
  const MatchingAttribute* attributes = nullptr;  // the joining member's own
  uint64_t numAttributes = 0;
  RoomOptionData optionData = {};
  uint64_t optionDataLength = 0;
  uint64_t roomId = 0;
  SessionId sessionId = {};
  uint32_t index = 0;                           // in the session; at most kMaxSessionIndex
  uint32_t priority = kDefaultSessionPriority;  // at most kMaxSessionPriority
  IdentifyBy identifyBy = IdentifyBy::kRoomId;
  bool joinAllLocalUsers = false;  // only while none of them is in a room
  bool ignoreBlockedUsers = true;  // else the user's blocked users go to the server with the join
};

// Gives 0, kRoomHasNoSession or kRoomSessionNotJoined. After an error the user is not in the room.
// INVALID_ROOM_ID when a local user is in another one; MATCHING_NO_SESSION_BOUND_TO_ROOM for a
// session that belongs to none.
QEV_EXPORT int32_t matchingJoinRoom(const MatchingJoinRoomRequest& request,
                                    Response<MatchingRoom>* response);

struct MatchingLeaveRoomRequest : Request<RequestType::kMatchingLeaveRoom> {
  uint64_t roomId = 0;
  RoomOptionData optionData = {};
  uint64_t optionDataLength = 0;
};

// Leaves the session too. Whatever the server answers, the toolkit counts the user as out.
QEV_EXPORT int32_t matchingLeaveRoom(const MatchingLeaveRoomRequest& request,
                                     Response<Empty>* response);

// --- Searching ---

struct MatchingSearchRoomsRequest : Request<RequestType::kMatchingSearchRooms> {
  static constexpr uint64_t kMaxUsers = 20;
  static constexpr uint32_t kMaxPageSize = 20;

  // Any other value finds nothing.
  enum class Scope : uint32_t {
    kServer = 0,      // the rooms of a world, each with its owner as the only member
    kFriends = 1,     // the rest list as members the users who were found, and the owner
    kPlayedWith = 2,  // those of the oldest played-with story
    kUsers = 3,
  };

  // All must hold. The server takes eight integer clauses, and of the binary ones the last.
  const MatchingSearchClause* clauses = nullptr;
  uint64_t numClauses = 0;
  const uint64_t* users = nullptr;  // account ids, for kUsers only: 1..kMaxUsers
  uint64_t numUsers = 0;

  // A room to create, for the searching user, when none is found. It is copied with its attributes,
  // but its data and image are NOT: keep them until the search completes. Here a `worldNumber` of
  // 0 leaves the world to the server.
  const MatchingCreateRoomRequest* createRequest = nullptr;

  int32_t offset = 1;                // of the first result, from 1
  uint32_t pageSize = kMaxPageSize;  // 1..kMaxPageSize
  Scope scope = Scope::kServer;
  uint16_t worldNumber = 1;  // 0 is taken as 1
  bool searchWithoutOffset = false;
  bool joinFirstFound = false;
  bool searchOption08 = true;
};

// When it joins or creates a room, that is the only one in the payload and gives the result. The
// room stays in the payload, filled as far as it got, even when the join or the creation fails;
// neither is tried while a local user is in a room (MATCHING_USER_IS_ALREADY_IN_A_ROOM).
QEV_EXPORT int32_t matchingSearchRooms(const MatchingSearchRoomsRequest& request,
                                       Response<MatchingRooms>* response);

struct MatchingGetRoomPingTimeRequest : Request<RequestType::kMatchingGetRoomPingTime> {
  uint64_t roomId = 0;  // of any room
};

struct MatchingRoomPingTime : Payload<MatchingRoomPingTime> {
  uint32_t roundTripTime = 0;
};

QEV_EXPORT int32_t matchingGetRoomPingTime(const MatchingGetRoomPingTimeRequest& request,
                                           Response<MatchingRoomPingTime>* response);

// --- In the room ---

struct MatchingKickOutRoomMemberRequest : Request<RequestType::kMatchingKickOutRoomMember> {
  uint64_t roomId = 0;
  RoomOptionData optionData = {};
  uint64_t optionDataLength = 0;
  uint16_t memberId = 0;
  bool allowRejoin = false;
};

QEV_EXPORT int32_t matchingKickOutRoomMember(const MatchingKickOutRoomMemberRequest& request,
                                             Response<Empty>* response);

struct MatchingSendRoomMessageRequest : Request<RequestType::kMatchingSendRoomMessage> {
  uint64_t roomId = 0;
  // 1..kMaxRoomMessageSize; of a chat text without its terminator, so one less. The entry refuses
  // only 0: a size beyond that range is taken in, and the request ends with INVALID_DATA_SIZE
  // without anything being sent.
  uint64_t size = 0;

  // Member ids, or none for all. The list is NOT copied: keep it until the request completes.
  const uint16_t* members = nullptr;
  uint64_t numMembers = 0;

  uint8_t data[kMaxRoomMessageSize] = {};
  bool isChat = false;
};

QEV_EXPORT int32_t matchingSendRoomMessage(const MatchingSendRoomMessageRequest& request,
                                           Response<Empty>* response);

struct MatchingGetAttributesRequest : Request<RequestType::kMatchingGetAttributes> {
  uint64_t roomId = 0;
  AttributeScope scope = AttributeScope::kUnspecified;
  uint32_t target = 0;  // for kRoom an AttributeVisibility; for kMember the member's id
};

// Reads from the server. The payload has the cause of the notification that would report a change
// of those attributes; for a member who has none, it holds only the `roomId` and must not be
// applied to a room.
QEV_EXPORT int32_t matchingGetAttributes(const MatchingGetAttributesRequest& request,
                                         Response<RefreshRoom>* response);

// Fill in the one part that `roomInfoType` names. What is not given stays as it is.
struct MatchingSetRoomInfoRequest : Request<RequestType::kMatchingSetRoomInfo> {
  enum class RoomInfoType : uint32_t {
    kInvalid = 0,
    kMemberInfo = 1,
    kExternalInfo = 2,
    kInternalInfo = 3,
    kSessionInfo = 4,
    kTopology = 5,
  };

  struct MemberInfo {
    const MatchingAttribute* attributes = nullptr;
    uint64_t numAttributes = 0;
    uint16_t memberId = 0;
  };

  struct ExternalInfo {
    const MatchingAttribute* externalAttributes = nullptr;
    uint64_t numExternalAttributes = 0;
    const MatchingAttribute* searchAttributes = nullptr;
    uint64_t numSearchAttributes = 0;
  };

  struct InternalInfo {
    const MatchingAttribute* attributes = nullptr;
    uint64_t numAttributes = 0;
    TriState platformFlag25Clear = TriState::kUnchanged;
    TriState joinAllLocalUsers = TriState::kUnchanged;
    TriState platformFlag26 = TriState::kUnchanged;
    uint32_t reservedSlots = 0;  // with kReservedSlots, 1..kMaxRoomMembers; needs a password
    RoomVisibility visibility = RoomVisibility::kUnspecified;
    TriState platformFlag30 = TriState::kUnchanged;  // kYes closes the room and locks its session
  };

  struct SessionInfo {
    TriState sessionPublic = TriState::kUnchanged;
    TriState sessionJoinable = TriState::kUnchanged;
    SessionChangeableData changeableData{};
    SessionStatus sessionStatus = {};
    const LocalizedSessionInfo* localizedSessionInfos = nullptr;
    uint64_t numLocalizedSessionInfos = 0;  // at most kMaxLocalizedSessionInfo
    const SessionImage* sessionImage = nullptr;
    const uint32_t* priority = nullptr;
  };

  uint64_t roomId = 0;
  MemberInfo memberInfo;
  ExternalInfo externalInfo;
  InternalInfo internalInfo;
  SessionInfo sessionInfo;  // MATCHING_NO_SESSION_BOUND_TO_ROOM without one
  RoomTopology topology = RoomTopology::kUnspecified;
  RoomInfoType roomInfoType = RoomInfoType::kInvalid;
};

// The members, the writer too, hear of the change through a RefreshRoom. A change that takes
// several writes ends at the first that fails, and those before it stand.
QEV_EXPORT int32_t matchingSetRoomInfo(const MatchingSetRoomInfoRequest& request,
                                       Response<Empty>* response);

struct MatchingSetMembersAsRecentlyMetRequest
    : Request<RequestType::kMatchingSetMembersAsRecentlyMet> {
  static constexpr uint64_t kMaxMembers = 19;

  const MatchingMember* members = nullptr;  // 1..kMaxMembers, each with its user and `memberId`
  uint64_t numMembers = 0;
  uint64_t roomId = 0;
  char playedWithDescription[2083] = {};  // must be set
};

// Posts a played-with story to the user's activity feed.
QEV_EXPORT int32_t matchingSetMembersAsRecentlyMet(
    const MatchingSetMembersAsRecentlyMetRequest& request, Response<Empty>* response);

// --- The bound session; MATCHING_NO_SESSION_BOUND_TO_ROOM without one ---

// Sent as by sessionSendInvitation.
struct MatchingSendInvitationRequest : Request<RequestType::kMatchingSendInvitation> {
  static constexpr size_t kMaxRecipients = 16;

  uint64_t roomId = 0;
  uint64_t recipients[kMaxRecipients] = {};  // account ids, then zeros
  uint64_t recipientCount = 0;
  char message[512] = {};
  const void* attachment = nullptr;
  uint64_t attachmentSize = 0;
  int32_t recipientsToAdd = 0;      // above 0 exactly with `recipientsEditable`
  bool recipientsEditable = false;  // only with `enableDialog`
  bool enableDialog = false;
};

QEV_EXPORT int32_t matchingSendInvitation(const MatchingSendInvitationRequest& request,
                                          Response<Empty>* response);

// Any other value acts as kFixed.
enum class MatchingDataKind : uint32_t { kFixed = 0, kChangeable = 1 };

struct MatchingGetDataRequest : Request<RequestType::kMatchingGetData> {
  uint64_t roomId = 0;
  MatchingDataKind dataKind = MatchingDataKind::kFixed;
};

struct MatchingData : Payload<MatchingData> {
  OwnedArray<uint8_t> data;
  MatchingDataKind dataKind = MatchingDataKind::kFixed;

  uint64_t size() const { return data.size(); }
};

QEV_EXPORT int32_t matchingGetData(const MatchingGetDataRequest& request,
                                   Response<MatchingData>* response);

}  // namespace qev::toolkit::zul
