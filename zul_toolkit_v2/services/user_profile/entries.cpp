/*
 * The public entry points for user profiles. Each hands its request and response to submit,
 * together with a check of the arguments that the service itself doesn't repeat.
 */
#include <algorithm>
#include <functional>

#include "core/submit.h"
#include "qev/toolkit/user_profile.h"

namespace qev::toolkit::zul {

int32_t userProfileGetZulProfiles(const UserProfileGetZulProfilesRequest& request,
                                  Response<UserProfiles>* response) {
  return submit(request, response, [](const UserProfileGetZulProfilesRequest& r) {
    // Counts the ids before the first zero, which must be exactly numAccountIds. {5, 0, 7} passes
    // with a count of 1, since nothing after the zero is looked at, but fails with 3; {5, 6} fails
    // with 1.
    const uint64_t numLeadingIds = std::ranges::find(r.accountIds, uint64_t{0}) - r.accountIds;
    return require(numLeadingIds != 0 && numLeadingIds == r.numAccountIds);
  });
}

int32_t userProfileGetVerifiedAccountsForTitle(
    const UserProfileGetVerifiedAccountsForTitleRequest& request,
    Response<UserProfiles>* response) {
  return submit(request, response, [](const UserProfileGetVerifiedAccountsForTitleRequest& r) {
    return require(r.limit != 0);
  });
}

int32_t userProfileDisplayUserProfileDialog(
    const UserProfileDisplayUserProfileDialogRequest& request, Response<Empty>* response) {
  return submit(request, response, [](const UserProfileDisplayUserProfileDialogRequest& r) {
    return require(r.targetAccountId != 0);
  });
}

int32_t userProfileDisplayGriefReportingDialog(
    const UserProfileDisplayGriefReportingDialogRequest& request, Response<Empty>* response) {
  return submit(request, response, [](const UserProfileDisplayGriefReportingDialogRequest& r) {
    // A report needs a target and at least one ticked item.
    return require(r.targetAccountId != 0 && std::ranges::any_of(r.reportItems, std::identity()));
  });
}

}  // namespace qev::toolkit::zul
