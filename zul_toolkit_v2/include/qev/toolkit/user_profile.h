// Users' profiles, the verified accounts that play this title, and the dialogs about a user.
//
//   UserProfileGetZulProfilesRequest request;
//   request.accountIds[0] = accountId;
//   request.numAccountIds = 1;
//   userProfileGetZulProfiles(request, &response);
//
// request.h says what all entry functions have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/dialog_results.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/user_records.h"

namespace qev::toolkit::zul {

struct UserProfiles : Payload<UserProfiles> {
  OwnedArray<UserProfile> profiles;

  uint64_t numProfiles() const { return profiles.size(); }
};

struct UserProfileGetZulProfilesRequest : Request<RequestType::kUserProfileGetZulProfiles> {
  static constexpr size_t kMaxAccountIds = 50;

  uint64_t accountIds[kMaxAccountIds] = {};
  uint64_t numAccountIds = 0;  // at least 1, and exactly the entries before the first 0
  ProfilePictureSize profilePictureSize = ProfilePictureSize::kExtraLarge;
  AvatarSize avatarSize = AvatarSize::kLarge;
};

// Of several users, the payload holds those whom the server knows, which may be none.
QEV_EXPORT int32_t userProfileGetZulProfiles(const UserProfileGetZulProfilesRequest& request,
                                             Response<UserProfiles>* response);

struct UserProfileGetVerifiedAccountsForTitleRequest
    : Request<RequestType::kUserProfileGetVerifiedAccountsForTitle> {
  uint64_t limit = 10;  // not 0
  ProfilePictureSize profilePictureSize = ProfilePictureSize::kExtraLarge;
  AvatarSize avatarSize = AvatarSize::kLarge;
};

// The profiles come without `relation`, `region`, `aboutMe` and `languagesUsed`.
QEV_EXPORT int32_t userProfileGetVerifiedAccountsForTitle(
    const UserProfileGetVerifiedAccountsForTitleRequest& request, Response<UserProfiles>* response);

// --- Dialogs; see dialog_results.h ---

struct UserProfileDisplayUserProfileDialogRequest
    : Request<RequestType::kUserProfileDisplayUserProfileDialog> {
  uint64_t targetAccountId = 0;  // must be set
};

QEV_EXPORT int32_t userProfileDisplayUserProfileDialog(
    const UserProfileDisplayUserProfileDialogRequest& request, Response<Empty>* response);

struct UserProfileDisplayGriefReportingDialogRequest
    : Request<RequestType::kUserProfileDisplayGriefReportingDialog> {
  static constexpr size_t kNumReportItems = 4;

  uint64_t targetAccountId = 0;            // must be set
  bool reportItems[kNumReportItems] = {};  // the profile's items on offer; at least one
};

QEV_EXPORT int32_t userProfileDisplayGriefReportingDialog(
    const UserProfileDisplayGriefReportingDialogRequest& request, Response<Empty>* response);

}  // namespace qev::toolkit::zul
