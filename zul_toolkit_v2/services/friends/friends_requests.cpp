// The service's five requests.
#include <algorithm>

#include "qev/platform/online_manager.h"
#include "services/common/profile_dialog_runner.h"
#include "services/friends/friends_service.h"
#include "services/friends/paged_read.h"

namespace qev::toolkit::zul {
namespace {

// The two lists, as PagedRead and readCachedList need them described.

struct FriendsSource {
  using Entry = Friend;
  using Mode = FriendsGetFriendsRequest::Mode;

  static constexpr const char* kArrayName = "friendList";
  static constexpr auto kCache = &FriendsCacheSlot::friends;

  bool fillsCache() const { return request.mode == Mode::kAll || request.mode == Mode::kCached; }
  bool prefersCache() const { return request.mode == Mode::kCached; }

  void appendPath(PathBuilder& path, uint32_t limit, uint32_t offset) const {
    path.append(
        "/v1/users/%lu/friendList?friendStatus=friend"
        "&fields=onlineId,region,avatarUrl,personalDetail,personalDetail.displayName,"
        "isOfficiallyVerified&presenceType=incontext&presenceDetail=true&limit=%d&offset=%d",
        accountId, limit, offset);
    path.append("&profilePictureSizes=%s&avatarSize=%s", sizeCodeOf(request.profilePictureSize),
                sizeCodeOf(request.avatarSize));
    if (request.mode == Mode::kOnline) {
      path.append("&filter=online");
    } else if (request.mode == Mode::kInContext) {
      path.append("&filter=incontext");
    }
  }

  static uint64_t countOf(const Json::Value& member) {
    return std::max(static_cast<int32_t>(member.getInteger()), 0);
  }

  static int32_t readEntry(Friend& entry, const Json::Value& element) {
    readProfileSummary(entry.profile, element);
    entry.profile.relation = Relation::kFriend;
    return readPresence(entry.presence, element["presence"], "incontextInfoList",
                        UnknownTexts::kNone);
  }

  const FriendsGetFriendsRequest& request;
  uint64_t accountId = 0;
};

struct BlockedUsersSource {
  using Entry = UserIdentity;

  static constexpr const char* kArrayName = "blockingUsers";
  static constexpr auto kCache = &FriendsCacheSlot::blockedUsers;

  static bool fillsCache() { return true; }
  bool prefersCache() const { return request.mode == FriendsGetBlockedUsersRequest::Mode::kCached; }

  void appendPath(PathBuilder& path, uint32_t limit, uint32_t offset) const {
    path.append("/v1/users/%lu/blockingUsers?limit=%d&offset=%d", accountId, limit, offset);
  }

  static uint64_t countOf(const Json::Value& member) { return member.getUInteger(); }

  static int32_t readEntry(UserIdentity& entry, const Json::Value& element) {
    readIdentity(entry, element["user"]);
    return kOk;
  }

  const FriendsGetBlockedUsersRequest& request;
  uint64_t accountId = 0;
};

int32_t readOnlineIdList(FriendOnlineIdList& list, const Json::Value& element) {
  readIdentity(list.user, element["user"]);
  return readList(list.friends, element["friendOnlineIdList"], readIdentity);
}

}  // namespace

template <class Source>
int32_t FriendsService::readCachedList(Source source, OwnedArray<typename Source::Entry>& list,
                                       RequestMessage& message) {
  const auto& request = source.request;
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &source.accountId));

  // The id that marks a free slot cannot own one: the slot's next user would be served its list.
  FriendsCacheSlot* slot = nullptr;
  if (request.userId != FriendsCacheSlot::kFree) {
    RETURN_IF_FAILED(findSlot(request.userId, slot));
  }
  PagedRead<Source> read(source, list);
  if (slot == nullptr || !source.fillsCache()) {
    return read.run(request.limit, request.offset, message);
  }

  auto& cache = slot->*Source::kCache;
  RETURN_IF_FAILED(cache.reserve());
  slot->userId = request.userId;
  if (source.prefersCache() && cache.canServe()) {
    return cache.copyTo(list);
  }
  RETURN_IF_FAILED(read.run(request.limit, request.offset, message));
  if (request.limit != 0) {
    return kOk;
  }
  if (read.isWhole()) {
    cache.refresh(list);
  } else {
    cache.discard();
  }
  return kOk;
}

int32_t FriendsService::getFriends(const FriendsGetFriendsRequest& request, FriendList& payload,
                                   RequestMessage& message) {
  return readCachedList(FriendsSource{request}, payload.friends, message);
}

int32_t FriendsService::getBlockedUsers(const FriendsGetBlockedUsersRequest& request,
                                        BlockedUsers& payload, RequestMessage& message) {
  return readCachedList(BlockedUsersSource{request}, payload.users, message);
}

int32_t FriendsService::getFriendsOfFriends(const FriendsGetFriendsOfFriendsRequest& request,
                                            FriendOnlineIdLists& payload, RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kUserProfileGroup);
  call.path().append("/v1/friendOnlineIdLists?accountIds=");
  call.path().appendAccountIds({request.accountIds, request.numAccountIds});
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    return readList(payload.lists, reply["friendOnlineIdLists"], readOnlineIdList);
  });
}

int32_t FriendsService::displayFriendRequestDialog(
    const FriendsDisplayFriendRequestDialogRequest& request, Empty&, RequestMessage& message) {
  return runProfileDialog(message, profile_dialog::Mode::kFriendRequest, request.targetAccountId);
}

int32_t FriendsService::displayBlockUserDialog(const FriendsDisplayBlockUserDialogRequest& request,
                                               Empty&, RequestMessage& message) {
  return runProfileDialog(message, profile_dialog::Mode::kBlockUser, request.targetAccountId);
}

}  // namespace qev::toolkit::zul
