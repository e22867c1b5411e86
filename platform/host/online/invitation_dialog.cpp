#include "qev/host/invitation_dialog.h"

#include "stand_in.h"

namespace qev::host {

RecordingDialog<InvitationPage>& invitationDialog() {
  static auto* const dialog = newDialog<InvitationPage>("invitation_dialog");
  return *dialog;
}

}  // namespace qev::host

namespace qev::inline platform::invitation_dialog {
namespace {

bool readSendData(const SendData& data, host::InvitationPage& page) {
  if (data.message == nullptr || data.sessionId == nullptr || !host::isZero(data.reserved1)) {
    return false;
  }
  page.message = data.message;
  page.sessionId = data.sessionId;
  page.recipientsMode = data.recipientsMode;
  if (data.recipientsMode == RecipientsMode::kEditable) {
    page.recipientsToAdd = data.recipientsToAdd;
    return data.numAccountIds == 0;
  }
  if (data.recipientsMode != RecipientsMode::kFixed || data.accountIds == nullptr) {
    return false;
  }
  page.accountIds.assign(data.accountIds, data.accountIds + data.numAccountIds);
  return true;
}

std::optional<host::InvitationPage> accept(const Parameter* parameter) {
  if (parameter == nullptr || !host::isStamped(parameter->header) ||
      parameter->size != sizeof(Parameter) || parameter->data == nullptr ||
      !host::isZero(parameter->reserved0) || !host::isZero(parameter->reserved1)) {
    return std::nullopt;
  }
  host::InvitationPage page = {.mode = parameter->mode, .userId = parameter->userId};
  bool isValid = false;
  if (page.mode == Mode::kSend) {
    isValid = readSendData(*static_cast<const SendData*>(parameter->data), page);
  } else if (page.mode == Mode::kReceived) {
    isValid = host::isZero(static_cast<const ReceivedData*>(parameter->data)->reserved);
  }
  return isValid ? std::optional(page) : std::nullopt;
}

}  // namespace

int32_t initialize() { return host::invitationDialog().initialize(); }

int32_t open(const Parameter* parameter) {
  return host::invitationDialog().open(accept(parameter));
}

common_dialog::Status getStatus() { return host::invitationDialog().getStatus(); }

int32_t getResult(Result* result) {
  return result != nullptr ? host::invitationDialog().getResult(&result->result)
                           : common_dialog::kErrorInvalidParameter;
}

int32_t terminate() { return host::invitationDialog().terminate(); }

}  // namespace qev::inline platform::invitation_dialog
