// A user's friends and blocked users, and the dialogs that change them.
//
//   FriendsGetFriendsRequest request;
//   request.mode = FriendsGetFriendsRequest::Mode::kCached;
//   friendsGetFriends(request, &response);
//   ... once it has completed ...
//   for (const Friend& entry : response.get()->friends) { ... }
//
// The toolkit caches both lists, of up to 2,000 entries, for four local users; a fifth user's reads
// fail until one of them signs out, and user 0 has no cache. A cached list stays valid until a
// notification says that it changed, so subscribe to those (NotificationOptions) when using it.
//
// request.h says what all entry functions have in common. A read that fails keeps in the payload
// what it had read until then.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/dialog_results.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/user_records.h"

namespace qev::toolkit::zul {

// --- Friends ---

struct FriendsGetFriendsRequest : Request<RequestType::kFriendsGetFriends> {
  static constexpr uint32_t kMaxLimit = 500;

  // Any other value reads all friends from the server and leaves the cache alone.
  enum class Mode : uint32_t {
    kInvalid = 0,
    kAll = 1,        // from the server; with `limit` 0 this refreshes the cache
    kOnline = 2,     // from the server, those who are online
    kInContext = 3,  // from the server, those in the same title context
    kCached = 4,     // the whole cached list, whatever the other fields say; without one, as kAll
  };

  Mode mode = Mode::kInvalid;  // must be set
  uint32_t limit = 0;          // at most kMaxLimit; 0 reads every friend, from the first
  uint32_t offset = 0;
  ProfilePictureSize profilePictureSize = ProfilePictureSize::kExtraLarge;
  AvatarSize avatarSize = AvatarSize::kLarge;
};

struct Friend {
  UserProfile profile;  // without `aboutMe` and `languagesUsed`
  Presence presence;    // in this title's context; without `user`
};
static_assert(sizeof(Friend) == 736);

struct FriendList : Payload<FriendList> {
  OwnedArray<Friend> friends;

  uint64_t numFriends() const { return friends.size(); }
};

QEV_EXPORT int32_t friendsGetFriends(const FriendsGetFriendsRequest& request,
                                     Response<FriendList>* response);

// --- Friends of friends ---

struct FriendsGetFriendsOfFriendsRequest : Request<RequestType::kFriendsGetFriendsOfFriends> {
  static constexpr size_t kMaxAccountIds = 10;

  uint64_t accountIds[kMaxAccountIds] = {};  // whose friends to read; the first is not 0
  uint64_t numAccountIds = 0;                // 1..kMaxAccountIds
};

struct FriendOnlineIdList : Record<FriendOnlineIdList> {
  UserIdentity user;
  OwnedArray<UserIdentity> friends;

  uint64_t numFriends() const { return friends.size(); }

  // Keeps `user`.
  void reset() { friends.reset(); }
};

struct FriendOnlineIdLists : Payload<FriendOnlineIdLists> {
  OwnedArray<FriendOnlineIdList> lists;

  uint64_t numLists() const { return lists.size(); }
};

QEV_EXPORT int32_t friendsGetFriendsOfFriends(const FriendsGetFriendsOfFriendsRequest& request,
                                              Response<FriendOnlineIdLists>* response);

// --- Blocked users ---

struct FriendsGetBlockedUsersRequest : Request<RequestType::kFriendsGetBlockedUsers> {
  // Any other value acts as kAll.
  enum class Mode : uint32_t {
    kInvalid = 0,
    kAll = 1,     // from the server; with `limit` 0 this refreshes the cache
    kCached = 2,  // the whole cached list, whatever the other fields say; without one, as kAll
  };

  Mode mode = Mode::kInvalid;  // must be set
  uint32_t limit = 0;          // 0 reads every blocked user, from the first
  uint32_t offset = 0;
};

struct BlockedUsers : Payload<BlockedUsers> {
  OwnedArray<UserIdentity> users;

  uint64_t numUsers() const { return users.size(); }
};

QEV_EXPORT int32_t friendsGetBlockedUsers(const FriendsGetBlockedUsersRequest& request,
                                          Response<BlockedUsers>* response);

// --- Dialogs; see dialog_results.h ---

struct FriendsDisplayFriendRequestDialogRequest
    : Request<RequestType::kFriendsDisplayFriendRequestDialog> {
  uint64_t targetAccountId = 0;  // must be set
};

QEV_EXPORT int32_t friendsDisplayFriendRequestDialog(
    const FriendsDisplayFriendRequestDialogRequest& request, Response<Empty>* response);

struct FriendsDisplayBlockUserDialogRequest : Request<RequestType::kFriendsDisplayBlockUserDialog> {
  uint64_t targetAccountId = 0;  // must be set
};

QEV_EXPORT int32_t friendsDisplayBlockUserDialog(
    const FriendsDisplayBlockUserDialogRequest& request, Response<Empty>* response);

// --- Notifications. The cache already reflects one when it arrives. ---

// Arrives with NotificationOptions::friendListEvents.
struct UpdateFriendsList
    : Notification<UpdateFriendsList, RequestType::kNotificationUpdateFriendsList> {
  enum class Kind : uint32_t {
    kUnknown = 0,
    kFriendAdded = 1,
    kFriendRemoved = 2,
    kOnlineStatusChanged = 3,
  };

  UserIdentity toUser;
  UserIdentity friendUser;
  int32_t localUserId = 0;  // of `toUser`; kNoUser when that is no local user
  Kind kind = Kind::kUnknown;
};

// Arrives with NotificationOptions::blockListEvents.
struct UpdateBlockedUsersList
    : Notification<UpdateBlockedUsersList, RequestType::kNotificationUpdateBlockedUsersList> {
  UserIdentity toUser;
  int32_t localUserId = 0;  // of `toUser`; kNoUser when that is no local user

  // Keeps `toUser`.
  void reset() { localUserId = 0; }
};

}  // namespace qev::toolkit::zul
