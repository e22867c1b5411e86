/*
 * Declares the service behind the profile reads and the profile dialogs. The reads fill a list of
 * profiles from web replies, while the dialogs return nothing but a result code and need the
 * module named in the constructor. Handlers and parsers are static, so requests share no state
 * through the service object.
 */
#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/json/json.h"
#include "qev/platform/profile_dialog.h"
#include "qev/toolkit/user_profile.h"

namespace qev::toolkit::zul {

class UserProfileService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kUserProfile;

  UserProfileService() : ModuleService(profile_dialog::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  // Needs the type as well as the handle, because reads and dialogs are ended in different ways.
  static int32_t abort(int64_t handle, RequestType type);

 private:
  static int32_t getZulProfiles(const UserProfileGetZulProfilesRequest& request,
                                UserProfiles& payload, RequestMessage& message);
  static int32_t getVerifiedAccountsForTitle(
      const UserProfileGetVerifiedAccountsForTitleRequest& request, UserProfiles& payload,
      RequestMessage& message);
  static int32_t displayProfileDialog(const UserProfileDisplayUserProfileDialogRequest& request,
                                      Empty& payload, RequestMessage& message);
  static int32_t displayGriefReportingDialog(
      const UserProfileDisplayGriefReportingDialogRequest& request, Empty& payload,
      RequestMessage& message);

  // Serves both as the parser for list elements and for a reply that is a single profile.
  static void parseProfile(UserProfile& profile, const Json::Value& object);
  static void parseVerifiedAccount(UserProfile& profile, const Json::Value& object);
};

}  // namespace qev::toolkit::zul
