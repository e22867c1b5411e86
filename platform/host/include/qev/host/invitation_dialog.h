// Steers the invitation dialog as dialog.h does the others. It sends no invitation itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qev/host/dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/invitation_dialog.h"

namespace qev::host {

// What the dialog has read through the pointers of its parameter record.
struct InvitationPage {
  invitation_dialog::Mode mode{};
  int32_t userId = 0;

  // Mode::kSend only.
  std::string message{};
  std::string sessionId{};
  invitation_dialog::RecipientsMode recipientsMode{};
  std::vector<uint64_t> accountIds{};
  uint32_t recipientsToAdd = 0;

  bool operator==(const InvitationPage&) const = default;
};

QEV_EXPORT RecordingDialog<InvitationPage>& invitationDialog();

}  // namespace qev::host
