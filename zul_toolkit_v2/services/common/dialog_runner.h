// Shows a system dialog for a request and waits for its end. See qev/toolkit/dialog_results.h for
// what the game sees of it.
#pragma once

#include <cstdint>

#include "core/request_message.h"
#include "core/result.h"
#include "qev/platform/common_dialog.h"

namespace qev::toolkit::zul {

// The calls in which the dialog libraries are alike.
struct DialogLibrary {
  int32_t (*initialize)();
  common_dialog::Status (*getStatus)();
  int32_t (*readOutcome)(int32_t& outcome);  // the finished dialog's own result
  int32_t (*terminate)();                    // also the service's abort hook

  // Whether to terminate once more after finding the dialog terminated.
  bool terminatesAgain = false;
};

// The `readOutcome` of a library whose result record has it in a field `result`.
template <class Result, int32_t (*kGetResult)(Result*)>
int32_t readOutcomeWith(int32_t& outcome) {
  Result record{};
  RETURN_IF_FAILED(kGetResult(&record));
  outcome = record.result;
  return kOk;
}

// The second half of runDialog, given the result of opening the dialog.
int32_t awaitDialog(const DialogLibrary& library, RequestMessage& message, int32_t opened);

// Returns the dialog's own result, kDialogTerminated or the first failure, and leaves the library
// terminated. `open` runs once the library is initialised, and returns a result; whatever its
// parameter record points to has to outlive runDialog.
template <class Open>
int32_t runDialog(const DialogLibrary& library, RequestMessage& message, Open open) {
  RETURN_IF_FAILED(library.initialize());
  return awaitDialog(library, message, open());
}

}  // namespace qev::toolkit::zul
