// Steers the system dialogs, which run until the program finishes them or they are terminated.
//
//   host::profileDialog().finishWhenOpened(0);
//   ... run a request ...
//   EXPECT_EQ(host::profileDialog().lastOpened()->targetAccountId, ...);
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "qev/platform/common_dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/profile_dialog.h"

namespace qev::host {

// The states that all dialog libraries share. An initialised library counts as a live handle.
class QEV_EXPORT Dialog {
 public:
  explicit Dialog(std::string_view library) : library_(library) {}

  [[nodiscard]] bool waitUntilRunning(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // The user closes the running dialog. False when none is running.
  bool finish(int32_t result);

  // From now on the user closes each dialog at once; with nullopt they stay open again.
  void finishWhenOpened(std::optional<int32_t> result);

  // ---- The stand-ins' side. Each enters the call "<library>::<its name>" (faults.h). ----

  int32_t initialize();
  common_dialog::Status getStatus();
  int32_t getResult(int32_t* result);
  int32_t terminate();  // harmless when the library is not initialised

 protected:
  int32_t enterOpen() const;
  int32_t startRunning();  // with `mutex_` held

  std::mutex mutex_;

 private:
  const std::string_view library_;
  std::condition_variable statusChanged_;
  common_dialog::Status status_ = common_dialog::Status::kNone;
  int32_t result_ = 0;
  std::optional<int32_t> resultWhenOpened_;
};

// A dialog that remembers what it was last opened with. `Opened` holds no pointer of the caller.
template <typename Opened>
class RecordingDialog : public Dialog {
 public:
  using Dialog::Dialog;

  std::optional<Opened> lastOpened() {
    const std::lock_guard lock(mutex_);
    return lastOpened_;
  }

  // ---- The stand-ins' side. ----

  // `opened` is nullopt for a parameter record that the library refuses.
  int32_t open(std::optional<Opened> opened) {
    if (const int32_t fault = enterOpen(); fault != 0) {
      return fault;
    }
    if (!opened) {
      return common_dialog::kErrorInvalidParameter;
    }
    const std::lock_guard lock(mutex_);
    const int32_t result = startRunning();
    if (result == 0) {
      lastOpened_ = std::move(opened);
    }
    return result;
  }

  void reset() {
    finishWhenOpened(std::nullopt);
    const std::lock_guard lock(mutex_);
    lastOpened_.reset();
  }

 private:
  std::optional<Opened> lastOpened_;
};

QEV_EXPORT RecordingDialog<profile_dialog::Parameter>& profileDialog();

}  // namespace qev::host
