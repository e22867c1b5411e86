#include "qev/host/dialog.h"

#include <string>

#include "stand_in.h"

namespace qev::host {
namespace {

using common_dialog::Status;

std::string callName(std::string_view library, std::string_view function) {
  return std::string(library).append("::").append(function);
}

}  // namespace

bool Dialog::waitUntilRunning(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return statusChanged_.wait_for(lock, timeout, [&] { return status_ == Status::kRunning; });
}

bool Dialog::finish(int32_t result) {
  const std::lock_guard lock(mutex_);
  if (status_ != Status::kRunning) {
    return false;
  }
  status_ = Status::kFinished;
  result_ = result;
  return true;
}

void Dialog::finishWhenOpened(std::optional<int32_t> result) {
  const std::lock_guard lock(mutex_);
  resultWhenOpened_ = result;
}

int32_t Dialog::initialize() {
  QEV_HOST_ENTER(callName(library_, "initialize"));
  const std::lock_guard lock(mutex_);
  if (status_ != Status::kNone) {
    return common_dialog::kErrorAlreadyInitialized;
  }
  status_ = Status::kInitialized;
  countHandles(library_, +1);
  return 0;
}

int32_t Dialog::enterOpen() const { return enterCall(callName(library_, "open")); }

int32_t Dialog::startRunning() {
  if (status_ == Status::kNone) {
    return common_dialog::kErrorNotInitialized;
  }
  if (status_ == Status::kRunning) {
    return common_dialog::kErrorBusy;
  }
  status_ = resultWhenOpened_ ? Status::kFinished : Status::kRunning;
  result_ = resultWhenOpened_.value_or(0);
  statusChanged_.notify_all();
  return 0;
}

Status Dialog::getStatus() {
  // A status cannot fail, but the call can be held and logged.
  enterReliableCall(callName(library_, "getStatus"));
  const std::lock_guard lock(mutex_);
  return status_;
}

int32_t Dialog::getResult(int32_t* result) {
  QEV_HOST_ENTER(callName(library_, "getResult"));
  const std::lock_guard lock(mutex_);
  if (status_ != Status::kFinished) {
    return status_ == Status::kNone ? common_dialog::kErrorNotInitialized
                                    : common_dialog::kErrorNotFinished;
  }
  *result = result_;
  return 0;
}

int32_t Dialog::terminate() {
  QEV_HOST_ENTER_RELIABLE(callName(library_, "terminate"));
  const std::lock_guard lock(mutex_);
  if (std::exchange(status_, Status::kNone) == Status::kNone) {
    return common_dialog::kErrorNotInitialized;
  }
  countHandles(library_, -1);
  return 0;
}

}  // namespace qev::host
