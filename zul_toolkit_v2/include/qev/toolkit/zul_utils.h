// A user's account: signing in, what it has access to, and the way between account ids and online
// ids. Signing in and out arrives as a UserStateChange (notifications.h).
//
//   zulUtilsDisplaySigninDialog(signIn, &response);  // does nothing for a user who is signed in
//   zulUtilsCheckAvailability(check, &response);     // before going online
//
// request.h says what all entry functions have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"
#include "qev/toolkit/dialog_results.h"
#include "qev/toolkit/notifications.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

struct ZulUtilsDisplaySigninDialogRequest : Request<RequestType::kZulUtilsDisplaySigninDialog> {};

// Ends as dialog_results.h says, or without a dialog and with kDialogUserAlreadySignedIn.
QEV_EXPORT int32_t zulUtilsDisplaySigninDialog(const ZulUtilsDisplaySigninDialogRequest& request,
                                               Response<Empty>* response);

struct ZulUtilsSetTitleIdForDevelopmentRequest
    : Request<RequestType::kZulUtilsSetTitleIdForDevelopment> {
  static constexpr size_t kMaxTitleSecretLength = 512;

  char titleId[16] = {};  // terminated and not empty

  // Hexadecimal digits, up to a terminator or the end of the field; not empty. They are not
  // checked, and only the first 256 count.
  char titleSecret[kMaxTitleSecretLength] = {};
  uint64_t titleSecretLength = 0;  // 1 to kMaxTitleSecretLength
};

QEV_EXPORT int32_t zulUtilsSetTitleIdForDevelopment(
    const ZulUtilsSetTitleIdForDevelopmentRequest& request, Response<Empty>* response);

struct ZulUtilsCheckAvailabilityRequest : Request<RequestType::kZulUtilsCheckAvailability> {};

// Succeeds when the user may use the online services.
QEV_EXPORT int32_t zulUtilsCheckAvailability(const ZulUtilsCheckAvailabilityRequest& request,
                                             Response<Empty>* response);

struct ZulUtilsCheckLumVantorAccessRequest : Request<RequestType::kZulUtilsCheckLumVantorAccess> {};

inline constexpr int32_t kNoLumVantorAccess = 161;

// Ends with 0 for a premium member, and with kNoLumVantorAccess, which is no error, for others.
QEV_EXPORT int32_t zulUtilsCheckLumVantorAccess(const ZulUtilsCheckLumVantorAccessRequest& request,
                                                Response<Empty>* response);

// An account id lasts for ever, but an online id can be given up and pass to someone else.
struct ZulUtilsIdMapping : Payload<ZulUtilsIdMapping> {
  enum class RecycledState : int32_t { kUnknown = 0, kRecycled = 1, kNotRecycled = 2 };

  UserIdentity user;
  RecycledState recycledState = RecycledState::kUnknown;  // known only when asking by online id
  online::PlayerId zulId = {};
  uint64_t maxAge = 0;    // seconds for which the answer may be kept
  bool isCurrent = true;  // the account still has this online id
};

struct ZulUtilsGetAccountIdByOnlineIdRequest
    : Request<RequestType::kZulUtilsGetAccountIdByOnlineId> {
  char onlineId[20] = {};  // at most 16 characters; EMPTY_STRING_NOT_ALLOWED when there are none

  // Empty for now, or the moment to ask about: 2020-01-01T00:00:00Z, 2020-01-01T09:00:00.000+0900.
  // STRING_NOT_NULL_TERMINATED when there is a text and the field's last byte is not 0.
  char asOf[29] = {};
};

QEV_EXPORT int32_t zulUtilsGetAccountIdByOnlineId(
    const ZulUtilsGetAccountIdByOnlineIdRequest& request, Response<ZulUtilsIdMapping>* response);

struct ZulUtilsGetOnlineIdByAccountIdRequest
    : Request<RequestType::kZulUtilsGetOnlineIdByAccountId> {
  uint64_t accountId = 0;  // must be set
};

QEV_EXPORT int32_t zulUtilsGetOnlineIdByAccountId(
    const ZulUtilsGetOnlineIdByAccountIdRequest& request, Response<ZulUtilsIdMapping>* response);

}  // namespace qev::toolkit::zul
