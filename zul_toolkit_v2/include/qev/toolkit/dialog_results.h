// How a request that shows a system dialog ends.
//
// The callbacks get kNotificationDialogOpened and kNotificationDialogClosed around the dialog, also
// for a synchronous request, and no other request runs in between. The return code is the dialog's
// own result, a negative error, or one of these positive outcomes.
#pragma once

#include <cstdint>

namespace qev::toolkit::zul {

// The sign-in dialog was not opened, because the request's user is signed in already.
inline constexpr int32_t kDialogUserAlreadySignedIn = 3;

// The profile dialog was not opened, because the request's user is not signed in.
inline constexpr int32_t kDialogUserNotSignedIn = 4;

// The dialog was closed without a result, as Core::abortRequest does.
inline constexpr int32_t kDialogTerminated = 10;

}  // namespace qev::toolkit::zul
