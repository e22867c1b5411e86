#pragma once

#include <cstdint>

#include "core/request_message.h"
#include "qev/platform/profile_dialog.h"

namespace qev::toolkit::zul {

// Shows a page of the profile dialog to the request's user. kDialogUserNotSignedIn, or as
// runDialog.
int32_t runProfileDialog(RequestMessage& message, profile_dialog::Mode mode,
                         uint64_t targetAccountId, uint32_t reportItemMask = 0);

}  // namespace qev::toolkit::zul
