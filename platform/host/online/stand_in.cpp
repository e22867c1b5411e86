#include "stand_in.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "qev/host/online.h"

namespace qev::host {
namespace {

struct ResetSteps {
  std::mutex mutex;
  std::vector<std::function<void()>> steps;
};

// Returns a copy, so the steps run without the mutex and one of them may itself call
// onOnlineReset().
std::vector<std::function<void()>> resetSteps() {
  const std::lock_guard lock(immortal<ResetSteps>().mutex);
  return immortal<ResetSteps>().steps;
}

struct CallbackActivity {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
  uint64_t begun = 0;
};

CallbackActivity& callbackActivity() { return immortal<CallbackActivity>(); }

}  // namespace

void onOnlineReset(std::function<void()> reset) {
  const std::lock_guard lock(immortal<ResetSteps>().mutex);
  immortal<ResetSteps>().steps.push_back(std::move(reset));
}

RunningCallback::RunningCallback() {
  CallbackActivity& activity = callbackActivity();
  const std::lock_guard lock(activity.mutex);
  ++activity.running;
  ++activity.begun;
}

RunningCallback::~RunningCallback() {
  CallbackActivity& activity = callbackActivity();
  const std::lock_guard lock(activity.mutex);
  if (--activity.running == 0) {
    activity.idle.notify_all();
  }
}

// Two equal results mean that no callback began between them; a timeout gives none.
std::optional<uint64_t> callbacksBegunOnceIdle(std::chrono::milliseconds timeout) {
  CallbackActivity& activity = callbackActivity();
  std::unique_lock lock(activity.mutex);
  if (!activity.idle.wait_for(lock, timeout, [&] { return activity.running == 0; })) {
    return std::nullopt;
  }
  return activity.begun;
}

void resetOnline() {
  for (const auto& reset : resetSteps()) {
    reset();
  }
}

online::OnlineId onlineIdOf(const Account& account) {
  // Zeroed first, so a short text is padded; copy() adds no terminator and cuts at the limit.
  online::OnlineId onlineId{};
  account.onlineId.copy(onlineId.text, online::kMaxOnlineIdLength);
  return onlineId;
}

std::optional<online::OnlineId> decodeZulId(const char* text) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > online::kMaxOnlineIdLength) {
    return std::nullopt;
  }
  return onlineIdOf({.onlineId = text});
}

}  // namespace qev::host
