#include "services/common/profile_dialog_runner.h"

#include "qev/platform/online_manager.h"
#include "qev/toolkit/dialog_results.h"
#include "services/common/dialog_runner.h"

namespace qev::toolkit::zul {
namespace {

constexpr DialogLibrary kProfileDialog = {
    profile_dialog::initialize, profile_dialog::getStatus,
    readOutcomeWith<profile_dialog::Result, profile_dialog::getResult>, profile_dialog::terminate};

}  // namespace

int32_t runProfileDialog(RequestMessage& message, profile_dialog::Mode mode,
                         uint64_t targetAccountId, uint32_t reportItemMask) {
  const int32_t userId = message.request->userId;
  auto state = online_manager::SignInState::kUnknown;
  RETURN_IF_FAILED(online_manager::getSignInState(userId, &state));
  if (state != online_manager::SignInState::kSignedIn) {
    return kDialogUserNotSignedIn;
  }

  profile_dialog::Parameter parameter{};
  common_dialog::stamp(parameter.header);
  parameter.size = sizeof(parameter);
  parameter.mode = mode;
  parameter.userId = userId;
  parameter.targetAccountId = targetAccountId;
  parameter.reportItemMask = reportItemMask;
  return runDialog(kProfileDialog, message, [&] { return profile_dialog::open(&parameter); });
}

}  // namespace qev::toolkit::zul
