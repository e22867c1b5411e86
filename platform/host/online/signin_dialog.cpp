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

std::optional<Parameter> accept(const Parameter* parameter) {
  const bool isValid = parameter != nullptr && parameter->size == sizeof(Parameter) &&
                       host::isZero(parameter->reserved) && host::findUser(parameter->userId);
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
  QEV_HOST_RETURN_IF_FAILED(host::signinDialog().getResult(&result->result));
  if (const auto opened = host::signinDialog().lastOpened(); opened && result->result == 0) {
    host::signIn(opened->userId);
  }
  return 0;
}

int32_t terminate() { return host::signinDialog().terminate(); }

}  // namespace qev::inline platform::signin_dialog
