// The service's life and the upkeep of its cache.
#include "services/friends/friends_service.h"

#include <algorithm>

#include "core/main.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

// Hands a notification to a member of the service, which is started for it if need be.
template <class Update>
int32_t notify(int32_t (FriendsService::*handler)(const Update&), RequestMessage& message) {
  FriendsService* service = nullptr;
  RETURN_IF_FAILED(Main::getInstance().getService(&service));
  return (service->*handler)(message.requestAs<Update>());
}

// Writes a new game status or new game data into the friend's entry for that platform.
void patchPresence(CachedFriend& cached, const UpdateFriendPresence& update) {
  PresenceInfo* info =
      std::ranges::find(cached.presenceInfos, update.platform, &PresenceInfo::platform);
  if (info == cached.presenceInfos.end()) {
    return;
  }
  if (update.kind == UpdateFriendPresence::Kind::kGameStatus) {
    copyText(info->gameStatus, textOf(update.gameStatus));
    return;
  }
  info->gameDataSize = std::min<uint64_t>(update.gameDataSize, kMaxGameDataSize);
  std::ranges::fill(info->gameData, 0);
  std::copy_n(update.gameData, info->gameDataSize, info->gameData);
}

}  // namespace

int32_t FriendsService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, &FriendsService::getFriends, getFriendsOfFriends,
                  &FriendsService::getBlockedUsers, displayFriendRequestDialog,
                  displayBlockUserDialog);
}

int32_t FriendsService::terminate() {
  slots_ = {};
  return ModuleService::terminate();
}

int32_t FriendsService::onUserRemoved(int32_t userId, bool /*loggedOut*/) {
  const auto slot = std::ranges::find(slots_, userId, &FriendsCacheSlot::userId);
  if (slot != slots_.end()) {
    *slot = {};
  }
  return kOk;
}

int32_t FriendsService::abort(int64_t handle, RequestType type) {
  switch (type) {
    case RequestType::kFriendsGetFriends:
    case RequestType::kFriendsGetFriendsOfFriends:
    case RequestType::kFriendsGetBlockedUsers:
      return abortWebCall(handle);
    case RequestType::kFriendsDisplayFriendRequestDialog:
    case RequestType::kFriendsDisplayBlockUserDialog:
      return profile_dialog::terminate();
    default:
      return kOk;
  }
}

int32_t FriendsService::beforeFriendsListUpdate(RequestMessage& message) {
  switch (message.requestAs<UpdateFriendsList>().kind) {
    case UpdateFriendsList::Kind::kFriendAdded:
    case UpdateFriendsList::Kind::kFriendRemoved:
      return notify(&FriendsService::onFriendAddedOrRemoved, message);
    case UpdateFriendsList::Kind::kOnlineStatusChanged:
      return notify(&FriendsService::onFriendsListChanged, message);
    default:
      return kOk;
  }
}

int32_t FriendsService::beforeBlockedUsersListUpdate(RequestMessage& message) {
  return notify(&FriendsService::onBlockedUsersListChanged, message);
}

int32_t FriendsService::beforeFriendPresenceUpdate(RequestMessage& message) {
  return notify(&FriendsService::onFriendPresenceChanged, message);
}

int32_t FriendsService::onFriendAddedOrRemoved(const UpdateFriendsList& update) {
  return onFriendsListChanged(update);
}

int32_t FriendsService::onFriendsListChanged(const UpdateFriendsList& update) {
  FriendsCacheSlot* slot = nullptr;
  RETURN_IF_FAILED(findSlot(update.localUserId, slot));
  slot->friends.markDirty();
  return kOk;
}

int32_t FriendsService::onBlockedUsersListChanged(const UpdateBlockedUsersList& update) {
  FriendsCacheSlot* slot = nullptr;
  RETURN_IF_FAILED(findSlot(update.localUserId, slot));
  slot->blockedUsers.markDirty();
  return kOk;
}

int32_t FriendsService::onFriendPresenceChanged(const UpdateFriendPresence& update) {
  FriendsCacheSlot* slot = nullptr;
  RETURN_IF_FAILED(findSlot(update.localUserId, slot));
  if (update.kind != UpdateFriendPresence::Kind::kGameStatus &&
      update.kind != UpdateFriendPresence::Kind::kGameData) {
    slot->friends.markDirty();
    return kOk;
  }

  const std::span<CachedFriend> friends = slot->friends.entries();
  const auto cached = std::ranges::find_if(friends, [&](const CachedFriend& entry) {
    return entry.profile.user.accountId == update.friendUser.accountId;
  });
  if (cached == friends.end()) {
    return kOk;
  }
  if (cached->presenceInfos.empty()) {
    slot->friends.markDirty();
  } else {
    patchPresence(*cached, update);
  }
  return kOk;
}

int32_t FriendsService::findSlot(int32_t userId, FriendsCacheSlot*& slot) {
  for (const int32_t owner : {userId, FriendsCacheSlot::kFree}) {
    const auto found = std::ranges::find(slots_, owner, &FriendsCacheSlot::userId);
    if (found != slots_.end()) {
      slot = &*found;
      return kOk;
    }
  }
  return kErrorNoFreeUserSlot;
}

}  // namespace qev::toolkit::zul
