/*
 * Passes the profile dialog's calls on to one recording dialog shared by the process. The code
 * here only checks the parameters before opening and adds the opened mode to the result.
 */
#include "qev/platform/profile_dialog.h"

#include "stand_in.h"

namespace qev::host {

RecordingDialog<profile_dialog::Parameter>& profileDialog() {
  static auto* const dialog = newDialog<profile_dialog::Parameter>("profile_dialog");
  return *dialog;
}

}  // namespace qev::host

namespace qev::inline platform::profile_dialog {
namespace {

// An empty optional still goes to the dialog's open(), so refusing bad parameters is left to that.
std::optional<Parameter> accept(const Parameter* parameter) {
  if (parameter == nullptr || !host::isStamped(parameter->header) ||
      parameter->size != sizeof(Parameter) || parameter->mode < Mode::kUserProfile ||
      parameter->mode > Mode::kGriefReport) {
    return std::nullopt;
  }
  return *parameter;
}

}  // namespace

int32_t initialize() { return host::profileDialog().initialize(); }

int32_t open(const Parameter* parameter) { return host::profileDialog().open(accept(parameter)); }

common_dialog::Status getStatus() { return host::profileDialog().getStatus(); }

int32_t getResult(Result* result) {
  if (result == nullptr) {
    return common_dialog::kErrorInvalidParameter;
  }
  QEV_HOST_RETURN_IF_FAILED(host::profileDialog().getResult(&result->result));
  // With no opening recorded, the mode is that of a default Parameter.
  result->mode = host::profileDialog().lastOpened().value_or(Parameter()).mode;
  return 0;
}

int32_t terminate() { return host::profileDialog().terminate(); }

}  // namespace qev::inline platform::profile_dialog
