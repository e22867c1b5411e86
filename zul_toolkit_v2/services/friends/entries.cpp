#include "core/submit.h"
#include "qev/toolkit/friends.h"

namespace qev::toolkit::zul {

int32_t friendsGetFriends(const FriendsGetFriendsRequest& request, Response<FriendList>* response) {
  return submit(request, response, [](const FriendsGetFriendsRequest& r) {
    return require(r.mode != FriendsGetFriendsRequest::Mode::kInvalid && r.limit <= r.kMaxLimit);
  });
}

int32_t friendsGetFriendsOfFriends(const FriendsGetFriendsOfFriendsRequest& request,
                                   Response<FriendOnlineIdLists>* response) {
  return submit(request, response, [](const FriendsGetFriendsOfFriendsRequest& r) {
    return require(r.accountIds[0] != 0 && r.numAccountIds != 0 &&
                   r.numAccountIds <= r.kMaxAccountIds);
  });
}

int32_t friendsGetBlockedUsers(const FriendsGetBlockedUsersRequest& request,
                               Response<BlockedUsers>* response) {
  return submit(request, response, [](const FriendsGetBlockedUsersRequest& r) {
    return require(r.mode != FriendsGetBlockedUsersRequest::Mode::kInvalid);
  });
}

int32_t friendsDisplayFriendRequestDialog(const FriendsDisplayFriendRequestDialogRequest& request,
                                          Response<Empty>* response) {
  return submit(request, response, [](const FriendsDisplayFriendRequestDialogRequest& r) {
    return require(r.targetAccountId != 0);
  });
}

int32_t friendsDisplayBlockUserDialog(const FriendsDisplayBlockUserDialogRequest& request,
                                      Response<Empty>* response) {
  return submit(request, response, [](const FriendsDisplayBlockUserDialogRequest& r) {
    return require(r.targetAccountId != 0);
  });
}

}  // namespace qev::toolkit::zul
