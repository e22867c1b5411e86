// The printable names of service types, request types and error codes.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>

#include "core/result.h"
#include "core/text.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul {
namespace {

// By service type. Shared media has no name.
constexpr const char* kServiceNames[] = {
    "invalid",  "activityFeed", "auth",        "commerce",     "core",         "eventsClient",
    "friends",  "matching",     "messaging",   "networkUtils", "notification", "zulUtils",
    "presence", "ranking",      "session",     nullptr,        "tournament",   "trophy",
    "vop",      "rix",          "userProfile", "wordfilter",   "size",
};
static_assert(std::size(kServiceNames) == static_cast<size_t>(ServiceType::kSize) + 1);

// By request type.
constexpr const char* kRequestNames[] = {
    "invalid",
    "activityFeedGetSharedVideos",
    "activityFeedGetPlayedWith",
    "activityFeedPostPlayedWith",
    "activityFeedGetWhoLiked",
    "activityFeedSetLiked",
    "activityFeedGetFeed",
    "activityFeedPostInGameStory",
    "authGetAuthCode",
    "authGetIdToken",
    "commerceGetCategories",
    "commerceGetProducts",
    "commerceGetServiceEntitlements",
    "commerceConsumeServiceEntitlement",
    "commerceDisplayCategoryBrowseDialog",
    "commerceDisplayProductBrowseDialog",
    "commerceDisplayVoucherCodeInputDialog",
    "commerceDisplayCheckoutDialog",
    "commerceDisplayJoinVantorDialog",
    "commerceDisplayDownloadListDialog",
    "commerceSetLumStoreIconDisplayState",
    "commerceGetContainers",
    "coreTerminateService",
    "eventsClientGetEvent",
    "friendsGetFriends",
    "friendsGetFriendsOfFriends",
    "friendsGetBlockedUsers",
    "friendsDisplayFriendRequestDialog",
    "friendsDisplayBlockUserDialog",
    "matchingSetInitConfiguration",
    "matchingGetWorlds",
    "matchingCreateRoom",
    "matchingLeaveRoom",
    "matchingSearchRooms",
    "matchingJoinRoom",
    "matchingGetRoomPingTime",
    "matchingKickOutRoomMember",
    "matchingSendRoomMessage",
    "matchingGetAttributes",
    "matchingSetRoomInfo",
    "matchingSendInvitation",
    "matchingGetData",
    "matchingSetMembersAsRecentlyMet",
    "messagingSendInGameMessage",
    "networkUtilsGetBandwidthInfo",
    "networkUtilsGetBasicNetworkInfo",
    "networkUtilsGetDetailedNetworkInfo",
    "notificationRefreshRoom",
    "notificationNewRoomMessage",
    "notificationDialogOpened",
    "notificationDialogClosed",
    "notificationUserStateChange",
    "notificationNetStateChange",
    "notificationNewInGameMessage",
    "notificationUpdateFriendsList",
    "notificationNewInvitation",
    "notificationUpdateFriendPresence",
    "notificationUpdateBlockedUsersList",
    "notificationAborted",
    "zulUtilsDisplaySigninDialog",
    "zulUtilsSetTitleIdForDevelopment",
    "zulUtilsCheckAvailability",
    "zulUtilsCheckLumVantorAccess",
    "zulUtilsGetAccountIdByOnlineId",
    "zulUtilsGetOnlineIdByAccountId",
    "presenceSetPresence",
    "presenceGetPresence",
    "presenceDeletePresence",
    "rankingSetScore",
    "rankingGetRangeOfRanks",
    "rankingGetFriendsRanks",
    "rankingGetUsersRanks",
    "rankingSetGameData",
    "rankingGetGameData",
    "sessionSendInvitation",
    "sessionDisplayReceivedInvitationsDialog",
    "sessionGetReceivedInvitations",
    "sessionGetInvitationData",
    "sessionConsumeInvitation",
    "sessionGetData",
    "sessionLeave",
    "sessionUpdate",
    "sessionGetInfo",
    "sessionJoin",
    "sessionSearch",
    "sessionCreate",
    "sharedMediaGetScreenshots",
    "sharedMediaGetBroadcasts",
    "sharedMediaGetVideos",
    "tournamentSearchEvents",
    "tournamentGetEvent",
    "tournamentGetRegisteredUsers",
    "tournamentGetRegisteredTeams",
    "tournamentGetRegisteredRoster",
    "tournamentGetBracket",
    "tournamentSendUserMatchReport",
    "tournamentSendTeamMatchReport",
    "trophyRegisterTrophyPack",
    "trophyUnlock",
    "trophySetScreenshot",
    "trophyGetUnlockedTrophies",
    "trophyDisplayTrophyListDialog",
    "trophyGetTrophyPackSummary",
    "trophyGetTrophyPackGroup",
    "trophyGetTrophyPackTrophy",
    "vopGetData",
    "rixGetVariables",
    "rixSetVariables",
    "rixGetFriendsVariable",
    "rixAddToAndGetVariable",
    "rixTryAndSetVariable",
    "rixGetData",
    "rixSetData",
    "rixDeleteData",
    "rixGetUsersVariable",
    "rixGetUsersDataStatus",
    "rixGetFriendsDataStatus",
    "userProfileGetZulProfiles",
    "userProfileGetVerifiedAccountsForTitle",
    "userProfileDisplayUserProfileDialog",
    "userProfileDisplayGriefReportingDialog",
    "wordfilterFilterComment",
};
static_assert(std::size(kRequestNames) ==
              static_cast<size_t>(RequestType::kWordfilterFilterComment) + 1);

struct NamedError {
  int32_t code;
  const char* name;
};

#define NAMED(suffix) \
  { QEV_TOOLKIT_ZUL_V2_ERROR_##suffix, "QEV_TOOLKIT_ZUL_V2_ERROR_" #suffix }
constexpr NamedError kNamedErrors[] = {
    NAMED(FAILED_TO_ALLOCATE),
    NAMED(TOO_MANY_REQUESTS),
    NAMED(LOCKED_RESPONSE),
    NAMED(ALREADY_INITIALIZED),
    NAMED(NOT_INITIALIZED),
    NAMED(INCORRECT_ARGUMENTS),
    NAMED(MODIFICATION_NOT_ALLOWED),
    NAMED(MAX_USERS_REACHED),
    NAMED(INVALID_IMAGE),
    NAMED(MEM_POOLS_INCORRECT),
    NAMED(EXT_ALLOCATOR_INCORRECT),
    NAMED(MAX_NUM_CALLBACKS_REACHED),
    NAMED(CALLBACK_NOT_REGISTERED),
    NAMED(EMPTY_STRING_NOT_ALLOWED),
    NAMED(INVALID_IMAGE_TOO_LARGE),
    NAMED(STRING_NOT_NULL_TERMINATED),
    NAMED(INVALID_EVENTS_LIST),
    NAMED(NO_FILTERS_PROVIDED),
    NAMED(INVALID_EVENT_ID),
    NAMED(INVALID_TEAM),
    NAMED(INVALID_USER),
    NAMED(INVALID_SCREENSHOT),
    NAMED(INVALID_FREE_TEXT),
    NAMED(CLOSED_EVENTS_MISMATCH_REGISTERED_IDS),
    NAMED(TROPHY_HOME_DIRECTORY_NOT_CONFIGURED),
    NAMED(MATCHING_ROOM_DESTROYED),
    NAMED(MATCHING_INVALID_ATTRIBUTE_SCOPE),
    NAMED(MATCHING_INVALID_ATTRIBUTE_TYPE),
    NAMED(MATCHING_INVALID_ROOM_ATTRIBUTE_VISIBILITY),
    NAMED(MATCHING_SUM_OF_MEMBER_ATTRIBUTES_SIZES_IS_MORE_THAN_64),
    NAMED(MATCHING_MORE_THAN_1_BINARY_SEARCH_ATTRIBUTE_PROVIDED),
    NAMED(MATCHING_SEARCH_BINARY_ATTRIBUTE_SIZE_IS_MORE_THAN_64),
    NAMED(MATCHING_MORE_THAN_8_INTEGER_SEARCH_ATTRIBUTES_PROVIDED),
    NAMED(MATCHING_SUM_OF_EXTERNAL_ROOM_ATTRIBUTES_SIZES_IS_MORE_THAN_512),
    NAMED(MATCHING_SUM_OF_INTERNAL_ROOM_ATTRIBUTES_SIZES_IS_MORE_THAN_512),
    NAMED(MATCHING_NAMES_OF_ATTRIBUTES_MUST_BE_UNIQUE),
    NAMED(MATCHING_INTERNAL_ATTRIBUTES_DONT_FIT_IN_256_ARRAYS),
    NAMED(MATCHING_EXTERNAL_ATTRIBUTES_DONT_FIT_IN_256_ARRAYS),
    NAMED(MATCHING_BIN_ATTRIBUTE_CANNOT_BE_SIZE_0),
    NAMED(MATCHING_INIT_CONFIGURATION_ALREADY_SET),
    NAMED(MATCHING_INIT_CONFIGURATION_NOT_SET),
    NAMED(MATCHING_USER_IS_ALREADY_IN_A_ROOM),
    NAMED(MATCHING_USER_IS_NOT_IN_A_ROOM),
    NAMED(MATCHING_NO_SESSION_BOUND_TO_ROOM),
    NAMED(MATCHING_INVALID_WORLD_NUMBER),
    NAMED(MATCHING_ATTRIBUTE_IS_NOT_SEARCHABLE_TYPE),
    NAMED(MATCHING_INVALID_ATTRIBUTE),
    NAMED(MATCHING_INVALID_MEMBER_ID),
    NAMED(MATCHING_ROOM_VISIBILITY_SET_ON_MEMBER_ATTRIBUTE),
    NAMED(INVALID_MEMBERS_LIST),
    NAMED(NO_MEMBER_INFO_PROVIDED),
    NAMED(INVALID_ROOM_ID),
    NAMED(INVALID_RECENTLY_MET_MEMBER_INFO),
    NAMED(TOO_MANY_RECENTLY_MET_MEMBERS_PROVIDED),
    NAMED(INVALID_ATTRIBUTES_LIST),
    NAMED(INVALID_ATTRIBUTE_NAME),
    NAMED(NUM_RESERVED_SLOTS_MISMATCH_ROOM_VISIBILITY),
    NAMED(NUM_RESERVED_SLOTS_MISMATCH_PASSWORD),
    NAMED(INVALID_ROOM_VISIBILITY),
    NAMED(PASSWORD_MISMATCH_ROOM_VISIBILITY),
    NAMED(INVALID_IMAGE_DATA_AND_SIZE),
    NAMED(INVALID_MAX_NUM_MEMBERS),
    NAMED(INVALID_TOPOLOGY),
    NAMED(JOINABLE_SESSION_MUST_BE_DISPLAYED),
    NAMED(INVALID_FIXED_DATA_SIZE),
    NAMED(INVALID_CHANGEABLE_DATA_SIZE),
    NAMED(NUM_RESERVED_SLOTS_MISMATCH_JOIN_ALL_LOCAL_USERS),
    NAMED(NUM_RESERVED_SLOTS_IS_GREATER_THAN_MAX_NUM_MEMBERS),
    NAMED(SEARCH_SCOPE_MISMATCH_CUSTOM_USERS_LIST),
    NAMED(INVALID_PAGE_SIZE),
    NAMED(INVALID_OFFSET),
    NAMED(INVALID_SEARCH_CLAUSE_OPERATOR_TYPE),
    NAMED(IDENTIFY_ROOM_BY_MISMATCH_ROOM_AND_SESSION_IDS),
    NAMED(INVALID_MEMBER_ID),
    NAMED(INVALID_DATA_SIZE),
    NAMED(SCOPE_MISMATCH_MEMBER_ID),
    NAMED(SCOPE_MISMATCH_ROOM_VISIBILITY),
    NAMED(INVALID_ROOM_INFO_TYPE),
    NAMED(INVALID_MEMBER_ATTRIBUTES_LIST),
    NAMED(NO_SESSION_INFO_PROVIDED),
    NAMED(INVALID_LOCALIZATIONS_LIST),
    NAMED(LOCALIZATIONS_MISMATCH_STATUS),
    NAMED(NO_ROOM_EXTERNAL_INFO_PROVIDED),
    NAMED(INVALID_EXTERNAL_ATTRIBUTES_LIST),
    NAMED(INVALID_SEARCH_ATTRIBUTES_LIST),
    NAMED(NO_ROOM_INTERNAL_INFO_PROVIDED),
    NAMED(INVALID_INTERNAL_ATTRIBUTES_LIST),
    NAMED(NO_ROOM_PROVIDED),
    NAMED(NO_NOTIFICATION_PROVIDED),
    NAMED(RECIPIENTS_EDITABLE_MISMATCH_ENABLE_DIALOG),
    NAMED(RECIPIENTS_EDITABLE_MISMATCH_RECIPIENTS_TO_ADD),
    NAMED(INVALID_ATTACHMENT_AND_SIZE),
    NAMED(INVALID_RECIPIENTS_LIST),
    NAMED(INVALID_OWNERS),
    NAMED(MATCHING_INVALID_ATTRIBUTE_SIZE),
    NAMED(INVALID_INDEX),
    NAMED(INVALID_PRIORITY),
};
#undef NAMED

template <class... Arguments>
int32_t format(TextBuffer* out, const char* pattern, Arguments... arguments) {
  RETURN_IF_FAILED(require(out != nullptr));
  *out = TextBuffer();
  std::snprintf(out->text, sizeof(out->text), pattern, arguments...);
  out->length = textOf(out->text).size();
  return kOk;
}

template <class Number>
int32_t lookUpName(std::span<const char* const> names, Number number, TextBuffer* out) {
  const auto index = static_cast<size_t>(number);
  const char* name = index < names.size() ? names[index] : nullptr;
  RETURN_IF_FAILED(format(out, "%s", name != nullptr ? name : ""));
  return require(name != nullptr);
}

}  // namespace

int32_t Core::getRequestTypeName(RequestType type, TextBuffer* out) {
  return lookUpName(kRequestNames, type, out);
}

int32_t Core::getServiceTypeName(ServiceType type, TextBuffer* out) {
  return lookUpName(kServiceNames, type, out);
}

int32_t Core::getErrorText(int32_t code, TextBuffer* out) {
  constexpr uint32_t kServerErrorTopByte = 0x82;
  const auto bits = static_cast<uint32_t>(code);
  if (code >= 0) {
    return format(out, "The code provided is not an error. (0x%x)\n", bits);
  }
  if (bits >> 24 == kServerErrorTopByte) {
    return format(out,
                  "Server error. You can find more information using getServerError() on the "
                  "response object. (0x%x)\n",
                  bits);
  }
  if (code >= kFirstInternalError && code <= kLastInternalError) {
    return format(
        out, "Internal ToolkitZul2 error. Please contact support for more details. (0x%x)\n", bits);
  }
  const auto* named = std::ranges::find(kNamedErrors, code, &NamedError::code);
  if (named != std::end(kNamedErrors)) {
    return format(out, "%s (0x%08x)", named->name, bits);
  }
  return format(out,
                "The error code does not proceed directly from ToolkitZul2 (it may be returned "
                "from one of the internal libraries). Please go to the SDK documentation to find "
                "more information. (0x%x)\n",
                bits);
}

}  // namespace qev::toolkit::zul
