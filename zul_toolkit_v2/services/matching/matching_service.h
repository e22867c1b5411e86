// The matching service. It holds one context of the matching library for each local user, and runs
// every request to its end on the main thread, which waits for each of the library's completions.
// The room that the local users share is in the MatchingAttributeTable.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "core/mutex.h"
#include "core/request_copy.h"
#include "core/scope_guard.h"
#include "core/service.h"
#include "qev/platform/matching.h"
#include "qev/toolkit/matching.h"
#include "services/matching/attribute_table.h"
#include "services/matching/internal_request.h"

namespace qev::toolkit::zul {

// Only the main thread writes a slot, except for `restartRequired`. The library's callbacks read
// the atomic fields.
struct MatchingContextSlot {
  static constexpr int32_t kNoLabel = -1;

  bool isInUse() const { return userId != kNoUser; }
  bool isInRoom() const { return roomId != 0; }

  std::atomic<int32_t> userId = kNoUser;
  std::atomic<int32_t> serviceLabel = kNoLabel;
  uint64_t roomId = 0;
  std::atomic<uint16_t> contextId = 0;
  uint16_t serverId = 0;
  std::atomic<bool> restartRequired = false;
  bool listedInUserInfo = true;
};

class MatchingService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kMatching;

  MatchingService() : ModuleService(matching::kModuleId) {}

  int32_t initialize() override;
  int32_t processRequest(RequestMessage* message) override;
  int32_t terminate() override;
  int32_t onUserRemoved(int32_t userId, bool loggedOut) override;

  // A request that is running is never cancelled.
  static int32_t abort(int64_t /*handle*/, RequestType /*type*/) { return kOk; }

  // The steps of the notification table.
  static int32_t beforeRefreshRoom(RequestMessage& message);
  static int32_t beforeNewRoomMessage(RequestMessage& message);

 private:
  using Slot = MatchingContextSlot;
  using Area = MatchingAttributeTable::Area;
  using Clauses = std::span<const MatchingSearchClause>;
  using ListedRooms = matching::List<matching::ListedRoom>;

  static constexpr size_t kMaxUsers = 4;

  // kNoUser marks an unused place.
  using LocalUsers = std::array<int32_t, kMaxUsers>;
  static constexpr LocalUsers kNoLocalUsers = {kNoUser, kNoUser, kNoUser, kNoUser};

  // A user whom a search has found in a room.
  struct LocationEntry {
    uint64_t roomId = 0;
    UserIdentity user{};
    uint32_t worldId = 0;
    uint16_t serverId = 0;
  };

  static MatchingAttributeTable& table() { return MatchingAttributeTable::getInstance(); }

  // --- matching_service.cpp: what the handlers share ---

  int32_t setInitConfiguration(const MatchingSetInitConfigurationRequest& request, Empty& payload,
                               RequestMessage& message);
  int32_t requireConfiguration() const;

  // Whether the request's user is in the request's room.
  enum class Needs { kRoom, kRoomWithSession };
  int32_t checkRoom(int32_t userId, uint64_t roomId, Needs needs = Needs::kRoom);
  int32_t requireNobodyInRoom() const;
  bool isAnyoneInRoom() const;

  // --- contexts.cpp ---

  // Afterwards the user has a slot with a started context, though maybe not the same as before.
  int32_t acquireContext(int32_t userId, uint32_t serviceLabel);
  int32_t acquireContextsOfAll(uint32_t serviceLabel, LocalUsers& users);
  int32_t openContext(Slot& slot, int32_t userId, uint32_t serviceLabel);
  void closeContext(Slot& slot);
  void releaseContext(Slot& slot);

  template <class Call>
  int32_t awaitContextEvent(uint16_t contextId, Call call);
  static void onContextEvent(uint16_t contextId, matching::ContextEvent event, uint8_t cause,
                             int32_t error, void* self);

  // Null when there is none.
  Slot* findSlot(int32_t userId);
  Slot* findSlotOfContext(uint16_t contextId);

  // Of a user whose context has been acquired.
  uint16_t contextOf(int32_t userId) { return findSlot(userId)->contextId; }
  uint16_t serverOf(int32_t userId) { return findSlot(userId)->serverId; }

  // --- membership.cpp: the steps that creating, joining and leaving share ---

  // The room that a user, or with `allLocalUsers` everyone who has a slot, is entering.
  struct Entrance {
    Caller caller;
    bool allLocalUsers;
    MatchingRoom& room;

    bool includes(const Slot& slot) const {
      return allLocalUsers ? slot.isInUse() : slot.userId == caller.userId;
    }
  };

  // Unless dismissed, takes the users out again if the platform has let them in.
  auto undoUnlessDismissed(const Entrance& entrance) {
    return ScopeGuard([this, entrance] { undoEntrance(entrance); });
  }

  void undoEntrance(const Entrance& entrance);
  void recordEntrance(const Entrance& entrance);
  static int32_t readJoinedRoom(const matching::JoinedRoom& joined, uint16_t ownerId,
                                MatchingRoom& room);
  static int32_t readBlockedUsers(const Caller& caller, PoolArray<uint64_t>& accountIds);
  static MemberBlock stageAttributes(std::span<const MatchingAttribute> attributes);
  static int32_t setUserInfo(uint16_t serverId, uint16_t contextId, const MatchingUserInfo& info);

  int32_t leaveRoom(const MatchingLeaveRoomRequest& request, Empty& payload,
                    RequestMessage& message);
  void leaveUnasked(Slot& slot);
  int32_t exitRoom(const Caller& caller, Slot& slot, const matching::LeaveRoomRequest& record,
                   uint16_t serverId);
  void clearRoomOf(Slot& slot);

  // --- create_room.cpp ---

  int32_t createRoom(const MatchingCreateRoomRequest& request, Response<MatchingRoom>& response,
                     RequestMessage& message);
  int32_t checkCreation(const MatchingCreateRoomRequest& request, const Caller& caller,
                        RoomName& name);
  int32_t createCheckedRoom(const MatchingCreateRoomRequest& request, const RoomName& name,
                            const Entrance& entrance);
  int32_t openRoom(const MatchingCreateRoomRequest& request, uint32_t worldId, const RoomName& name,
                   const Entrance& entrance);
  static int32_t onCreateRoomReply(const matching::JoinedRoom& joined, MatchingRoom& room);
  static int32_t bindNewSession(const MatchingCreateRoomRequest& request, const Entrance& entrance,
                                const LocalUsers& others);
  static int32_t publishSession(const Entrance& entrance);

  // --- join_room.cpp ---

  int32_t joinRoom(const MatchingJoinRoomRequest& request, Response<MatchingRoom>& response,
                   RequestMessage& message);
  int32_t checkJoin(const MatchingJoinRoomRequest& request, const Caller& caller);
  int32_t joinCheckedRoom(const MatchingJoinRoomRequest& request, const Entrance& entrance);
  int32_t enterRoom(const MatchingJoinRoomRequest& request, uint64_t roomId,
                    const Entrance& entrance);
  static int32_t completeJoinedRoom(const Entrance& entrance);
  static int32_t joinBoundSession(const MatchingJoinRoomRequest& request, const Entrance& entrance,
                                  const LocalUsers& others);
  static int32_t onJoinRoomReply(const matching::JoinedRoom& joined, MatchingRoom& room);
  static int32_t onGetExtAttrsReply(ListedRooms listed, MatchingRoom& room);

  // --- search_rooms.cpp ---

  int32_t searchRooms(const MatchingSearchRoomsRequest& request, MatchingRooms& found,
                      RequestMessage& message);
  int32_t searchServer(const MatchingSearchRoomsRequest& request, const Caller& caller,
                       MatchingRooms& found);
  static int32_t onSearchReply(ListedRooms listed, uint16_t contextId, MatchingRooms& found);
  int32_t searchRoomsOfUsers(const MatchingSearchRoomsRequest& request, const Caller& caller,
                             MatchingRooms& found);
  int32_t getUserInfoList(int32_t userId, std::span<const uint64_t> accountIds, Clauses clauses,
                          PoolArray<LocationEntry>& entries);
  static int32_t onGetUserInfoListReply(matching::List<matching::UserInfo> users, Clauses clauses,
                                        PoolArray<LocationEntry>& entries);
  static bool matchesSearchClauses(Clauses clauses, const MatchingUserInfo& info);
  static int32_t groupByRoom(std::span<const LocationEntry> entries, uint16_t contextId,
                             MatchingRooms& found);
  static int32_t onGetExtAttrsOfUsersReply(ListedRooms listed, MatchingRooms& found);
  int32_t joinFirstRoom(const Caller& caller, MatchingRooms& found);
  int32_t createInstead(const MatchingCreateRoomRequest& request, const Caller& caller,
                        MatchingRooms& found);

  // --- room_operations.cpp ---

  int32_t getWorlds(const MatchingGetWorldsRequest& request, MatchingWorlds& worlds,
                    RequestMessage& message);
  int32_t readWorlds(const Caller& caller, MatchingWorlds& worlds);
  static int32_t onGetWorldsReply(matching::List<matching::World> listed, MatchingWorlds& worlds);
  int32_t findWorldId(const Caller& caller, uint16_t worldNumber, uint32_t* worldId);
  int32_t getRoomPingTime(const MatchingGetRoomPingTimeRequest& request, MatchingRoomPingTime& time,
                          RequestMessage& message);
  int32_t kickOutRoomMember(const MatchingKickOutRoomMemberRequest& request, Empty& payload,
                            RequestMessage& message);
  int32_t sendRoomMessage(const MatchingSendRoomMessageRequest& request, Empty& payload,
                          RequestMessage& message);
  int32_t getAttributes(const MatchingGetAttributesRequest& request, RefreshRoom& refresh,
                        RequestMessage& message);
  int32_t readAttributes(const MatchingGetAttributesRequest& request, RefreshRoom& refresh,
                         RequestMessage& message);
  static int32_t onGetAttrsReply(const matching::Member& member, RefreshRoom& refresh);
  static int32_t onGetAttrsReply(matching::List<matching::BinaryAttribute> internal,
                                 RefreshRoom& refresh);
  static int32_t onGetAttrsReply(ListedRooms listed, AttributeVisibility kind,
                                 RefreshRoom& refresh);
  int32_t getData(const MatchingGetDataRequest& request, Response<MatchingData>& response,
                  RequestMessage& message);
  int32_t sendInvitation(const MatchingSendInvitationRequest& request, Empty& payload,
                         RequestMessage& message);
  int32_t setMembersAsRecentlyMet(const MatchingSetMembersAsRecentlyMetRequest& request,
                                  Empty& payload, RequestMessage& message);

  // --- room_info.cpp ---

  int32_t setRoomInfo(const MatchingSetRoomInfoRequest& request, Empty& payload,
                      RequestMessage& message);
  int32_t broadcastExternalValues(uint64_t roomId, RequestMessage& message);

  // --- room_events.cpp: on the library's thread. These only queue notifications. ---

  static void onRoomEvent(uint16_t contextId, uint64_t roomId, matching::RoomEvent event,
                          const void* data, void* self);
  static void onSignalingEvent(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                               matching::SignalingEvent event, int32_t error, void* self);
  static void onRoomMessage(uint16_t contextId, uint64_t roomId, uint16_t senderMemberId,
                            matching::MessageEvent event, const matching::Message* message,
                            void* self);

  template <class N, class Fill>
  void notify(uint16_t contextId, uint64_t roomId, Fill fill);

  // --- room_refresh.cpp: before delivery. A negative result drops the notification. ---

  int32_t applyRoomUpdateMessage(RequestPtr<NewRoomMessage> message,
                                 RequestPtr<RefreshRoom>& refresh);
  int32_t processRefreshRoom(RefreshRoom& refresh);
  int32_t processLostRoom(RefreshRoom& refresh);
  int32_t processInternalChange(RefreshRoom& refresh);
  static void republishUserInfo(const Slot& slot);

  // The creator's own write of the session header is no news to it.
  static inline std::atomic<bool> skipNextInternalUpdate = false;

  std::array<Slot, kMaxUsers> slots_;

  // The main thread's wait for a context to start or stop.
  Mutex contextMutex_;
  CV contextAnswered_;
  uint16_t awaitedContextId_ = 0;
  int32_t lastContextError_ = kOk;

  bool contextCallbackRegistered_ = false;
  bool initConfigurationSet_ = false;
};

}  // namespace qev::toolkit::zul
