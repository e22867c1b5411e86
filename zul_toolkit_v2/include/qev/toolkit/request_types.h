// The two numberings that identify a request: the service that runs it and what it asks for.
#pragma once

#include <cstdint>

namespace qev::toolkit::zul {

enum class ServiceType : uint32_t {
  kInvalid = 0,
  kActivityFeed = 1,
  kAuth = 2,
  kCommerce = 3,
  kCore = 4,
  kEventsClient = 5,
  kFriends = 6,
  kMatching = 7,
  kMessaging = 8,
  kNetworkUtils = 9,
  kNotification = 10,
  kZulUtils = 11,
  kPresence = 12,
  kRanking = 13,
  kSession = 14,
  kSharedMedia = 15,
  kTournament = 16,
  kTrophy = 17,
  kVop = 18,
  kRix = 19,
  kUserProfile = 20,
  kWordfilter = 21,
  kSize = 22,  // the number of service types
};

// Each entry function bears the name of its request type. Notifications have no entry function.
enum class RequestType : uint32_t {
  kInvalid = 0,

  kActivityFeedGetSharedVideos = 1,
  kActivityFeedGetPlayedWith = 2,
  kActivityFeedPostPlayedWith = 3,
  kActivityFeedGetWhoLiked = 4,
  kActivityFeedSetLiked = 5,
  kActivityFeedGetFeed = 6,
  kActivityFeedPostInGameStory = 7,

  kAuthGetAuthCode = 8,
  kAuthGetIdToken = 9,

  kCommerceGetCategories = 10,
  kCommerceGetProducts = 11,
  kCommerceGetServiceEntitlements = 12,
  kCommerceConsumeServiceEntitlement = 13,
  kCommerceDisplayCategoryBrowseDialog = 14,
  kCommerceDisplayProductBrowseDialog = 15,
  kCommerceDisplayVoucherCodeInputDialog = 16,
  kCommerceDisplayCheckoutDialog = 17,
  kCommerceDisplayJoinVantorDialog = 18,
  kCommerceDisplayDownloadListDialog = 19,
  kCommerceSetLumStoreIconDisplayState = 20,
  kCommerceGetContainers = 21,

  kCoreTerminateService = 22,

  kEventsClientGetEvent = 23,

  kFriendsGetFriends = 24,
  kFriendsGetFriendsOfFriends = 25,
  kFriendsGetBlockedUsers = 26,
  kFriendsDisplayFriendRequestDialog = 27,
  kFriendsDisplayBlockUserDialog = 28,

  kMatchingSetInitConfiguration = 29,
  kMatchingGetWorlds = 30,
  kMatchingCreateRoom = 31,
  kMatchingLeaveRoom = 32,
  kMatchingSearchRooms = 33,
  kMatchingJoinRoom = 34,
  kMatchingGetRoomPingTime = 35,
  kMatchingKickOutRoomMember = 36,
  kMatchingSendRoomMessage = 37,
  kMatchingGetAttributes = 38,
  kMatchingSetRoomInfo = 39,
  kMatchingSendInvitation = 40,
  kMatchingGetData = 41,
  kMatchingSetMembersAsRecentlyMet = 42,

  kMessagingSendInGameMessage = 43,

  kNetworkUtilsGetBandwidthInfo = 44,
  kNetworkUtilsGetBasicNetworkInfo = 45,
  kNetworkUtilsGetDetailedNetworkInfo = 46,

  kNotificationRefreshRoom = 47,
  kNotificationNewRoomMessage = 48,
  kNotificationDialogOpened = 49,
  kNotificationDialogClosed = 50,
  kNotificationUserStateChange = 51,
  kNotificationNetStateChange = 52,
  kNotificationNewInGameMessage = 53,
  kNotificationUpdateFriendsList = 54,
  kNotificationNewInvitation = 55,
  kNotificationUpdateFriendPresence = 56,
  kNotificationUpdateBlockedUsersList = 57,
  kNotificationAborted = 58,

  kZulUtilsDisplaySigninDialog = 59,
  kZulUtilsSetTitleIdForDevelopment = 60,
  kZulUtilsCheckAvailability = 61,
  kZulUtilsCheckLumVantorAccess = 62,
  kZulUtilsGetAccountIdByOnlineId = 63,
  kZulUtilsGetOnlineIdByAccountId = 64,

  kPresenceSetPresence = 65,
  kPresenceGetPresence = 66,
  kPresenceDeletePresence = 67,

  kRankingSetScore = 68,
  kRankingGetRangeOfRanks = 69,
  kRankingGetFriendsRanks = 70,
  kRankingGetUsersRanks = 71,
  kRankingSetGameData = 72,
  kRankingGetGameData = 73,

  kSessionSendInvitation = 74,
  kSessionDisplayReceivedInvitationsDialog = 75,
  kSessionGetReceivedInvitations = 76,
  kSessionGetInvitationData = 77,
  kSessionConsumeInvitation = 78,
  kSessionGetData = 79,
  kSessionLeave = 80,
  kSessionUpdate = 81,
  kSessionGetInfo = 82,
  kSessionJoin = 83,
  kSessionSearch = 84,
  kSessionCreate = 85,

  kSharedMediaGetScreenshots = 86,
  kSharedMediaGetBroadcasts = 87,
  kSharedMediaGetVideos = 88,

  kTournamentSearchEvents = 89,
  kTournamentGetEvent = 90,
  kTournamentGetRegisteredUsers = 91,
  kTournamentGetRegisteredTeams = 92,
  kTournamentGetRegisteredRoster = 93,
  kTournamentGetBracket = 94,
  kTournamentSendUserMatchReport = 95,
  kTournamentSendTeamMatchReport = 96,

  kTrophyRegisterTrophyPack = 97,
  kTrophyUnlock = 98,
  kTrophySetScreenshot = 99,
  kTrophyGetUnlockedTrophies = 100,
  kTrophyDisplayTrophyListDialog = 101,
  kTrophyGetTrophyPackSummary = 102,
  kTrophyGetTrophyPackGroup = 103,
  kTrophyGetTrophyPackTrophy = 104,

  kVopGetData = 105,

  kRixGetVariables = 106,
  kRixSetVariables = 107,
  kRixGetFriendsVariable = 108,
  kRixAddToAndGetVariable = 109,
  kRixTryAndSetVariable = 110,
  kRixGetData = 111,
  kRixSetData = 112,
  kRixDeleteData = 113,
  kRixGetUsersVariable = 114,
  kRixGetUsersDataStatus = 115,
  kRixGetFriendsDataStatus = 116,

  kUserProfileGetZulProfiles = 117,
  kUserProfileGetVerifiedAccountsForTitle = 118,
  kUserProfileDisplayUserProfileDialog = 119,
  kUserProfileDisplayGriefReportingDialog = 120,

  kWordfilterFilterComment = 121,

  // These two have no printable name.
  kCommerceGetServiceEntitlementsLongLabel = 122,
  kCommerceDisplayCheckoutDialogLongSku = 123,
};

// The service that runs a request type, or kInvalid for a number that is no request type.
constexpr ServiceType serviceTypeOf(RequestType type) {
  struct Run {
    RequestType last;
    ServiceType service;
  };
  constexpr Run kRuns[] = {
      {RequestType::kInvalid, ServiceType::kInvalid},
      {RequestType::kActivityFeedPostInGameStory, ServiceType::kActivityFeed},
      {RequestType::kAuthGetIdToken, ServiceType::kAuth},
      {RequestType::kCommerceGetContainers, ServiceType::kCommerce},
      {RequestType::kCoreTerminateService, ServiceType::kCore},
      {RequestType::kEventsClientGetEvent, ServiceType::kEventsClient},
      {RequestType::kFriendsDisplayBlockUserDialog, ServiceType::kFriends},
      {RequestType::kMatchingSetMembersAsRecentlyMet, ServiceType::kMatching},
      {RequestType::kMessagingSendInGameMessage, ServiceType::kMessaging},
      {RequestType::kNetworkUtilsGetDetailedNetworkInfo, ServiceType::kNetworkUtils},
      {RequestType::kNotificationAborted, ServiceType::kNotification},
      {RequestType::kZulUtilsGetOnlineIdByAccountId, ServiceType::kZulUtils},
      {RequestType::kPresenceDeletePresence, ServiceType::kPresence},
      {RequestType::kRankingGetGameData, ServiceType::kRanking},
      {RequestType::kSessionCreate, ServiceType::kSession},
      {RequestType::kSharedMediaGetVideos, ServiceType::kSharedMedia},
      {RequestType::kTournamentSendTeamMatchReport, ServiceType::kTournament},
      {RequestType::kTrophyGetTrophyPackTrophy, ServiceType::kTrophy},
      {RequestType::kVopGetData, ServiceType::kVop},
      {RequestType::kRixGetFriendsDataStatus, ServiceType::kRix},
      {RequestType::kUserProfileDisplayGriefReportingDialog, ServiceType::kUserProfile},
      {RequestType::kWordfilterFilterComment, ServiceType::kWordfilter},
      {RequestType::kCommerceDisplayCheckoutDialogLongSku, ServiceType::kCommerce},
  };
  for (const Run& run : kRuns) {
    if (type <= run.last) {
      return run.service;
    }
  }
  return ServiceType::kInvalid;
}

}  // namespace qev::toolkit::zul
