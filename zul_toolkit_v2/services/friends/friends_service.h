#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/service.h"
#include "qev/platform/profile_dialog.h"
#include "qev/toolkit/friends.h"
#include "qev/toolkit/presence.h"
#include "services/friends/cached_list.h"

namespace qev::toolkit::zul {

// What is cached for one local user. A slot becomes a user's when one of its lists is reserved.
struct FriendsCacheSlot {
  static constexpr int32_t kFree = 0;

  CachedList<Friend, CachedFriend> friends;
  CachedList<UserIdentity> blockedUsers;
  int32_t userId = kFree;
};

class FriendsService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kFriends;

  FriendsService() : ModuleService(profile_dialog::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  int32_t terminate() override;
  int32_t onUserRemoved(int32_t userId, bool loggedOut) override;
  static int32_t abort(int64_t handle, RequestType type);

  // The steps before the delivery of the three notifications that concern the cache. A failure
  // drops the notification.
  static int32_t beforeFriendsListUpdate(RequestMessage& message);
  static int32_t beforeBlockedUsersListUpdate(RequestMessage& message);
  static int32_t beforeFriendPresenceUpdate(RequestMessage& message);

 private:
  static constexpr size_t kMaxUsers = 4;

  // friends_requests.cpp
  int32_t getFriends(const FriendsGetFriendsRequest& request, FriendList& payload,
                     RequestMessage& message);
  static int32_t getFriendsOfFriends(const FriendsGetFriendsOfFriendsRequest& request,
                                     FriendOnlineIdLists& payload, RequestMessage& message);
  int32_t getBlockedUsers(const FriendsGetBlockedUsersRequest& request, BlockedUsers& payload,
                          RequestMessage& message);
  static int32_t displayFriendRequestDialog(const FriendsDisplayFriendRequestDialogRequest& request,
                                            Empty& payload, RequestMessage& message);
  static int32_t displayBlockUserDialog(const FriendsDisplayBlockUserDialogRequest& request,
                                        Empty& payload, RequestMessage& message);

  template <class Source>
  int32_t readCachedList(Source source, OwnedArray<typename Source::Entry>& list,
                         RequestMessage& message);

  // friends_service.cpp
  int32_t onFriendAddedOrRemoved(const UpdateFriendsList& update);
  int32_t onFriendsListChanged(const UpdateFriendsList& update);
  int32_t onBlockedUsersListChanged(const UpdateBlockedUsersList& update);
  int32_t onFriendPresenceChanged(const UpdateFriendPresence& update);

  // The user's slot or else the first free one, which stays free; kErrorNoFreeUserSlot without.
  int32_t findSlot(int32_t userId, FriendsCacheSlot*& slot);

  std::array<FriendsCacheSlot, kMaxUsers> slots_;
};

}  // namespace qev::toolkit::zul
