// What the online stand-ins share: state that resetOnline() restores, and their callbacks.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "qev/host/dialog.h"
#include "qev/host/users.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev::host {

// Adds a step to resetOnline().
void onOnlineReset(std::function<void()> reset);

// The one `State`, locked for as long as this object lives. resetOnline() makes it `State()` again.
template <typename State>
class LockedState {
 public:
  State* operator->() const { return &guarded_.state; }
  State& operator*() const { return guarded_.state; }

 private:
  struct Guarded {
    Guarded() {
      onOnlineReset([] { *LockedState() = State(); });
    }

    std::mutex mutex;
    State state;
  };

  Guarded& guarded_ = immortal<Guarded>();
  const std::lock_guard<std::mutex> lock_{guarded_.mutex};
};

template <typename State>
LockedState<State> lockState() {
  return {};
}

// A library's dialog, for a function-local static. It lives for ever and resetOnline() resets it.
template <typename Opened>
RecordingDialog<Opened>* newDialog(std::string_view library) {
  auto* const dialog = new RecordingDialog<Opened>(library);
  onOnlineReset([dialog] { dialog->reset(); });
  return dialog;
}

inline bool isStamped(const common_dialog::Header& header) {
  return header.size == sizeof(header) && header.checkWord == common_dialog::checkWordOf(header);
}

inline bool isZero(std::span<const uint8_t> reserved) {
  return std::ranges::all_of(reserved, [](uint8_t byte) { return byte == 0; });
}

// Counts as a running callback while it lives; see callbacksBegunOnceIdle().
class RunningCallback {
 public:
  RunningCallback();
  ~RunningCallback();
  RunningCallback(const RunningCallback&) = delete;
  RunningCallback& operator=(const RunningCallback&) = delete;
};

// A registered function and its argument. Clearing it waits for a call on another thread.
template <typename Function>
class CallbackSlot {
 public:
  // False when a function is registered already.
  bool set(Function function, void* userArgument) {
    const std::lock_guard lock(mutex_);
    if (function_ != nullptr) {
      return false;
    }
    function_ = function;
    userArgument_ = userArgument;
    return true;
  }

  // False when none was registered.
  bool clear() {
    const std::lock_guard lock(mutex_);
    return std::exchange(function_, nullptr) != nullptr;
  }

  // False when none is registered.
  template <typename... Arguments>
  bool call(Arguments... arguments) {
    const std::lock_guard lock(mutex_);
    if (function_ == nullptr) {
      return false;
    }
    const RunningCallback running;
    function_(arguments..., userArgument_);
    return true;
  }

 private:
  std::recursive_mutex mutex_;  // a callback may unregister itself
  Function function_ = nullptr;
  void* userArgument_ = nullptr;
};

// Events that wait for a pump.
template <typename Event>
void postToPump(Event event) {
  lockState<std::deque<Event>>()->push_back(std::move(event));
}

template <typename Event>
std::deque<Event> takePumpedEvents() {
  return std::exchange(*lockState<std::deque<Event>>(), {});
}

// Stands in for a system library's own thread.
template <typename Work>
void runOnAnotherThread(Work work) {
  std::thread(std::move(work)).join();
}

online::OnlineId onlineIdOf(const Account& account);

// A stand-in for the real encoding: a text of 1 to 16 bytes is the online id itself.
std::optional<online::OnlineId> decodeZulId(const char* text);

inline online::AccountAddress addressOf(const Account& account) {
  return {account.accountId, account.platform};
}

}  // namespace qev::host
