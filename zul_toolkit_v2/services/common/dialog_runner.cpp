#include "services/common/dialog_runner.h"

#include "core/main.h"
#include "core/scope_guard.h"
#include "core/thread.h"
#include "qev/toolkit/dialog_results.h"

namespace qev::toolkit::zul {
namespace {

using common_dialog::Status;

// A dialog has no handle of its own, but a request is abortable only with a positive one.
constexpr int64_t kDialogHandle = 1;
constexpr uint32_t kPollMicroseconds = 33000;

Status pollUntilClosed(const DialogLibrary& library) {
  for (;;) {
    const Status status = library.getStatus();
    if (status == Status::kNone || status == Status::kFinished) {
      return status;
    }
    if (status == Status::kRunning) {
      Thread::sleepMicroseconds(kPollMicroseconds);
    }
  }
}

}  // namespace

int32_t awaitDialog(const DialogLibrary& library, RequestMessage& message, int32_t opened) {
  ScopeGuard terminate(library.terminate);
  RETURN_IF_FAILED(opened);
  RETURN_IF_FAILED(Main::getInstance().notifyDialogOpened(&message));
  message.status.setHandle(kDialogHandle);
  const Status status = pollUntilClosed(library);
  RETURN_IF_FAILED(Main::getInstance().notifyDialogClosed(&message));

  if (status == Status::kFinished) {
    int32_t outcome = 0;
    const int32_t result = library.readOutcome(outcome);
    // An abort can still terminate the library between the last poll and this read.
    if (result != common_dialog::kErrorNotInitialized) {
      return result < 0 ? result : outcome;
    }
  }
  if (!library.terminatesAgain) {
    terminate.dismiss();
  }
  return kDialogTerminated;
}

}  // namespace qev::toolkit::zul
