#include "qev/platform/signin_dialog.h"

#include "local_users.h"
#include "qev/host/accounts.h"
#include "stand_in.h"

namespace qev::host {

RecordingDialog<signin_dialog::Parameter>& signinDialog() {
  static auto* const dialog = newDialog<signin_dialog::Parameter>("signin_dialog");
  return *dialog;
}

}  // namespace qev::host

namespace qev::inline platform::signin_dialog {
namespace {

// The dialog is shown to a user who is at the console.
bool isLoggedIn(int32_t userId) {
  const std::optional<host::LocalUser> user = host::findUser(userId);
  return user && user->loggedIn;
}

std::optional<Parameter> accept(const Parameter* parameter) {
  const bool isValid = parameter != nullptr && parameter->size == sizeof(Parameter) &&
                       host::isZero(parameter->reserved) && isLoggedIn(parameter->userId);
  return isValid ? std::optional(*parameter) : std::nullopt;
}

}  // namespace

int32_t initialize() { return host::signinDialog().initialize(); }

int32_t open(const Parameter* parameter) { return host::signinDialog().open(accept(parameter)); }

common_dialog::Status getStatus() { return host::signinDialog().getStatus(); }

int32_t getResult(Result* result) {
  if (result == nullptr) {
    return common_dialog::kErrorInvalidParameter;
  }
  *result = {};
  QEV_HOST_RETURN_IF_FAILED(host::signinDialog().getResult(&result->result));
  // Only the first reading signs the user in, and not one who has logged out meanwhile.
  if (const auto opened = host::signinDialog().lastOpened(); opened && result->result == 0) {
    host::signInLoggedInUser(opened->userId);
  }
  return 0;
}

int32_t terminate() { return host::signinDialog().terminate(); }

}  // namespace qev::inline platform::signin_dialog
