// The notifications whose records belong to a service, and what each needs before it is delivered.
#include "core/tables.h"
#include "qev/toolkit/new_invitation.h"
#include "services/friends/friends_service.h"
#include "services/matching/matching_service.h"

namespace qev::toolkit::zul {
namespace {

constexpr NotificationTraits kNotifications[] = {
    notificationRow<RefreshRoom, &RefreshRoom::userId>(MatchingService::beforeRefreshRoom),
    notificationRow<NewRoomMessage, &NewRoomMessage::userId>(MatchingService::beforeNewRoomMessage),
    notificationRow<UpdateFriendsList, &UpdateFriendsList::localUserId>(
        FriendsService::beforeFriendsListUpdate),
    notificationRow<NewInvitation, &NewInvitation::localUserId>(),
    notificationRow<UpdateFriendPresence, &UpdateFriendPresence::localUserId>(
        FriendsService::beforeFriendPresenceUpdate),
    notificationRow<UpdateBlockedUsersList, &UpdateBlockedUsersList::localUserId>(
        FriendsService::beforeBlockedUsersListUpdate),
};

}  // namespace

std::span<const NotificationTraits> notificationTable() { return kNotifications; }

}  // namespace qev::toolkit::zul
