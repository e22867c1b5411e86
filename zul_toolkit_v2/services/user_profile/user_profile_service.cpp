/*
 * Reads user profiles through web calls and shows the platform's profile dialogs. The two reads
 * build a path, send it and turn the JSON reply into the same list of profiles, each with its own
 * parser because the replies are laid out differently. The two dialog requests only choose a mode
 * and pass the target account to the shared runner. Arguments are expected to have been checked by
 * the entry points.
 */
#include "services/user_profile/user_profile_service.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "services/common/profile_dialog_runner.h"
#include "services/common/user_reader.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kTitlePlayerInfoGroup = "sdk:titlePlayerInfo";

// Finds the last step that doesn't sort after the text. An exact match gives that step's relation,
// and anything between two steps gives the lower step's `after`: "friends" is past "friend" but
// not "me", so it becomes kOtherAfterFriend. Texts below "blocked", the empty one included, give
// kNone.
Relation relationOf(std::string_view text) {
  struct Step {
    std::string_view text;
    Relation at;
    Relation after;
  };
  // Must stay in descending order, because the first step that is not greater than the text
  // decides.
  constexpr Step kFromLastToFirst[] = {
      {"requested friend", Relation::kRequestedFriend, Relation::kOtherAfterRequestedFriend},
      {"me", Relation::kMe, Relation::kOtherAfterMe},
      {"friend", Relation::kFriend, Relation::kOtherAfterFriend},
      {"blocked", Relation::kBlocked, Relation::kNone},
  };
  for (const Step& step : kFromLastToFirst) {
    if (text >= step.text) {
      return text == step.text ? step.at : step.after;
    }
  }
  return Relation::kNone;
}

// One id goes into the path itself, several into a query parameter. Either branch ends in "?" or
// "&", so that the common fields can follow: ids 5 and 6 give "accountIds=5,6&fields=...".
void appendProfilesPath(PathBuilder& path, const UserProfileGetZulProfilesRequest& request) {
  if (request.numAccountIds == 1) {
    path.append("/v1/users/%lu/profile?", request.accountIds[0]);
  } else {
    path.append("/v1/profiles?accountIds=");
    path.appendAccountIds({request.accountIds, request.numAccountIds});
    path.append("&");
  }
  path.append(
      "fields=region,user,avatarUrl,aboutMe,languagesUsed,personalDetail,"
      "personalDetail.displayName,isOfficiallyVerified,relation"
      "&aboutMeType=1&languagesUsedLanguageSet=set3&profilePictureSizes=%s&avatarSize=%s",
      sizeCodeOf(request.profilePictureSize), sizeCodeOf(request.avatarSize));
}

}  // namespace

int32_t UserProfileService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getZulProfiles, getVerifiedAccountsForTitle,
                  displayProfileDialog, displayGriefReportingDialog);
}

int32_t UserProfileService::abort(int64_t handle, RequestType type) {
  // What there is to abort depends on the type: the two reads have a web call behind the handle,
  // while the dialogs are ended without using it.
  const bool isWebCall = type == RequestType::kUserProfileGetZulProfiles ||
                         type == RequestType::kUserProfileGetVerifiedAccountsForTitle;
  return isWebCall ? abortWebCall(handle) : profile_dialog::terminate();
}

int32_t UserProfileService::getZulProfiles(const UserProfileGetZulProfilesRequest& request,
                                           UserProfiles& payload, RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kUserProfileGroup);
  appendProfilesPath(call.path(), request);
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    // The reply about one user is that profile itself, which has no "size".
    const uint64_t size = reply["size"].getUInteger();
    // Several ids always mean a list, so a size of 0 is then an empty result. One id with a
    // nonzero size is read as a list too.
    if (size != 0 || request.numAccountIds != 1) {
      return readList(payload.profiles, size, reply["profiles"], parseProfile);
    }
    RETURN_IF_FAILED(payload.profiles.allocate(1));
    parseProfile(payload.profiles[0], reply);
    return kOk;
  });
}

int32_t UserProfileService::getVerifiedAccountsForTitle(
    const UserProfileGetVerifiedAccountsForTitleRequest& request, UserProfiles& payload,
    RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kTitlePlayerInfoGroup);
  call.path().append(
      "/v1/users/me/verifiedAccountsByTitle?limit=%lu&fields=accountId,personalDetail,"
      "personalDetail.displayName,isOfficiallyVerified,onlineId,avatarUrls"
      "&profilePictureSizes=%s&avatarSizes=%s",
      request.limit, sizeCodeOf(request.profilePictureSize), sizeCodeOf(request.avatarSize));
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    const Json::Value& users = reply["verifiedUsers"];
    // totalResults may be larger than the array, so the smaller number is used: 900 with two
    // accounts gives 2.
    const uint64_t count =
        std::min<uint64_t>(reply["totalResults"].getUInteger(), users.getArray().size());
    return readList(payload.profiles, count, users, parseVerifiedAccount);
  });
}

int32_t UserProfileService::displayProfileDialog(
    const UserProfileDisplayUserProfileDialogRequest& request, Empty&, RequestMessage& message) {
  return runProfileDialog(message, profile_dialog::Mode::kUserProfile, request.targetAccountId);
}

int32_t UserProfileService::displayGriefReportingDialog(
    const UserProfileDisplayGriefReportingDialogRequest& request, Empty&, RequestMessage& message) {
  // Item n becomes bit n, so items 0 and 2 give 1 + 4 = 5. The order of reportItems therefore
  // fixes the meaning of the mask.
  uint32_t mask = 0;
  for (size_t item = 0; item < request.kNumReportItems; ++item) {
    mask |= uint32_t{request.reportItems[item]} << item;
  }
  return runProfileDialog(message, profile_dialog::Mode::kGriefReport, request.targetAccountId,
                          mask);
}

void UserProfileService::parseProfile(UserProfile& profile, const Json::Value& object) {
  // Has to come before the account id below, which replaces the one read here when it isn't zero.
  // A missing id reads as 0 and changes nothing.
  readProfileSummary(profile, object);
  // Here the server may also give the account id as a number.
  if (const uint64_t accountId = object["user"]["accountId"].getUInteger(); accountId != 0) {
    profile.user.accountId = accountId;
  }
  readText(profile.aboutMe, object["aboutMe"]);
  profile.relation = relationOf(stringOf(object["relation"]));

  ElementCursor languages(object["languagesUsed"]);
  // The loop runs over the fields, not the elements, so languages beyond the last field are
  // dropped.
  for (auto& language : profile.languagesUsed) {
    // The span leaves room for kMaxLanguageLength characters and the terminator, which may be less
    // than the whole field.
    readText(std::span(language).first(UserProfile::kMaxLanguageLength + 1), languages.next());
  }
}

// Here the identity lies in the account object itself rather than under "user", and the pictures
// come as arrays of which the first entry is used. No relation, region or languages are read.
void UserProfileService::parseVerifiedAccount(UserProfile& profile, const Json::Value& object) {
  readIdentity(profile.user, object);
  profile.isOfficiallyVerified = object["isOfficiallyVerified"].getBoolean();
  const Json::Value& personalDetail = object["personalDetail"];
  readNames(profile, personalDetail);
  readFirstProfilePicture(profile, personalDetail);
  readText(profile.avatarUrl, ElementCursor(object["avatarUrls"]).next()["avatarUrl"]);
}

}  // namespace qev::toolkit::zul
