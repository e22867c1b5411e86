// The matching library (libQevZulMatching2): rooms in which players meet.
//
// Each local user reaches the server through a started context. All callbacks come on a thread of
// the library, never inside a call, and none follows the destruction of its context.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/matching_records.h"
#include "qev/platform/online_types.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::matching {

inline constexpr sysmodule::ModuleId kModuleId = 28;

inline constexpr int32_t kErrorAlreadyInitialized = 0x80550c02;
inline constexpr int32_t kErrorNotInitialized = 0x80550c03;
inline constexpr int32_t kErrorInvalidArgument = 0x80550c04;
inline constexpr int32_t kErrorInvalidContext = 0x80550c05;
inline constexpr int32_t kErrorContextNotStarted = 0x80550c06;
inline constexpr int32_t kErrorAlreadyRegistered = 0x80550c07;
inline constexpr int32_t kErrorNotSignedIn = 0x80550c08;
inline constexpr int32_t kErrorTimedOut = 0x80550c09;

// The server's.
inline constexpr int32_t kErrorNoSuchWorld = 0x80550d01;
inline constexpr int32_t kErrorNoSuchRoom = 0x80550d02;
inline constexpr int32_t kErrorNoSuchMember = 0x80550d03;
inline constexpr int32_t kErrorNotInRoom = 0x80550d04;
inline constexpr int32_t kErrorAlreadyInRoom = 0x80550d05;
inline constexpr int32_t kErrorRoomFull = 0x80550d06;
inline constexpr int32_t kErrorRoomClosed = 0x80550d07;
inline constexpr int32_t kErrorWrongPassword = 0x80550d08;
inline constexpr int32_t kErrorBlocked = 0x80550d09;
inline constexpr int32_t kErrorNotOwner = 0x80550d0a;

// --- The library ---

struct InitParams {
  uint64_t poolSize = 0;
  uint64_t reserved[3] = {};
  uint64_t size = sizeof(InitParams);
  uint64_t secondaryPoolSize = 0;
};
static_assert(sizeof(InitParams) == 48);

QEV_EXPORT int32_t initialize(const InitParams* params);
QEV_EXPORT int32_t terminate();
QEV_EXPORT int32_t getPoolStats(online::PoolStats* stats);
QEV_EXPORT int32_t getSecondaryPoolStats(online::PoolStats* stats);

// --- Contexts ---

struct ContextParams {
  int32_t userId = 0;
  int32_t serviceLabel = 0;
  uint64_t size = sizeof(ContextParams);
};
static_assert(sizeof(ContextParams) == 16);

using ContextCallback = void (*)(uint16_t contextId, ContextEvent event, uint8_t cause,
                                 int32_t error, void* userArgument);
using RoomEventCallback = void (*)(uint16_t contextId, uint64_t roomId, RoomEvent event,
                                   const void* data, void* userArgument);
using SignalingCallback = void (*)(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                                   SignalingEvent event, int32_t error, void* userArgument);
using RoomMessageCallback = void (*)(uint16_t contextId, uint64_t roomId, uint16_t senderMemberId,
                                     MessageEvent event, const Message* message,
                                     void* userArgument);

// Once between initialize and terminate, for all contexts.
QEV_EXPORT int32_t registerContextCallback(ContextCallback callback, void* userArgument);

// A context's id is never 0. Destroying one waits for a callback that is running.
QEV_EXPORT int32_t createContext(const ContextParams* params, uint16_t* contextId);
QEV_EXPORT int32_t destroyContext(uint16_t contextId);

// A context event answers each of these that is accepted. A timeout of 0 is the library's own.
// Stopping takes the user out of any room.
QEV_EXPORT int32_t startContext(uint16_t contextId, uint64_t timeoutMicroseconds);
QEV_EXPORT int32_t stopContext(uint16_t contextId);

QEV_EXPORT int32_t getServerId(uint16_t contextId, uint16_t* serverId);
QEV_EXPORT int32_t registerRoomEventCallback(uint16_t contextId, RoomEventCallback callback,
                                             void* userArgument);
QEV_EXPORT int32_t registerSignalingCallback(uint16_t contextId, SignalingCallback callback,
                                             void* userArgument);
QEV_EXPORT int32_t registerRoomMessageCallback(uint16_t contextId, RoomMessageCallback callback,
                                               void* userArgument);

// --- Requests ---

using Completion = void (*)(uint16_t contextId, uint32_t requestId, uint16_t event, int32_t error,
                            const void* reply, void* userArgument);

struct RequestOption {
  Completion completion = nullptr;
  void* userArgument = nullptr;
  uint64_t timeoutMicroseconds = 0;  // below 2^32
};

// A negative result refuses the request. Otherwise the completion comes exactly once, also when the
// request fails or times out; its reply is the record's `Reply`, or null after an error.
template <class Record>
using Operation = int32_t(uint16_t contextId, const Record* request, const RequestOption* option,
                          uint32_t* requestId);

QEV_EXPORT Operation<GetWorldsRequest> getWorlds;
QEV_EXPORT Operation<CreateJoinRoomRequest> createJoinRoom;
QEV_EXPORT Operation<JoinRoomRequest> joinRoom;
QEV_EXPORT Operation<LeaveRoomRequest> leaveRoom;
QEV_EXPORT Operation<KickMemberRequest> kickMember;
QEV_EXPORT Operation<SendMessageRequest> sendRoomMessage;
QEV_EXPORT Operation<SendMessageRequest> sendChatMessage;
QEV_EXPORT Operation<SetRoomInternalRequest> setRoomInternal;
QEV_EXPORT Operation<SetRoomExternalRequest> setRoomExternal;
QEV_EXPORT Operation<SetMemberDataRequest> setMemberData;
QEV_EXPORT Operation<SetSignalingOptionRequest> setSignalingOption;
QEV_EXPORT Operation<SetUserInfoRequest> setUserInfo;
QEV_EXPORT Operation<SearchRoomsRequest> searchRooms;
QEV_EXPORT Operation<GetRoomsExternalRequest> getRoomsExternal;
QEV_EXPORT Operation<GetRoomInternalRequest> getRoomInternal;
QEV_EXPORT Operation<GetMemberDataRequest> getMemberData;
QEV_EXPORT Operation<GetPingTimeRequest> getPingTime;
QEV_EXPORT Operation<GetUserInfoListRequest> getUserInfoList;

// --- Immediate queries about a room that the context's user is in; for any thread ---

// Writes at most `capacity` ids and leaves the rest of the array alone.
QEV_EXPORT int32_t getMemberIds(uint16_t contextId, uint64_t roomId, uint16_t* memberIds,
                                uint64_t capacity);

// Writes kPasswordSize bytes when the room has a password.
QEV_EXPORT int32_t getPassword(uint16_t contextId, uint64_t roomId, bool* present, char* password);

QEV_EXPORT int32_t getSignalingType(uint16_t contextId, uint64_t roomId, SignalingType* type);
QEV_EXPORT int32_t getConnectionInfo(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                                     ConnectionInfoCode code, ConnectionInfo* info);

}  // namespace qev::inline platform::matching
