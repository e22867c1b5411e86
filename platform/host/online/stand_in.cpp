#include "stand_in.h"

#include <cstring>
#include <vector>

#include "qev/host/online.h"

namespace qev::host {
namespace {

struct ResetSteps {
  std::mutex mutex;
  std::vector<std::function<void()>> steps;
};

std::vector<std::function<void()>> resetSteps() {
  const std::lock_guard lock(immortal<ResetSteps>().mutex);
  return immortal<ResetSteps>().steps;
}

}  // namespace

void onOnlineReset(std::function<void()> reset) {
  const std::lock_guard lock(immortal<ResetSteps>().mutex);
  immortal<ResetSteps>().steps.push_back(std::move(reset));
}

void resetOnline() {
  for (const auto& reset : resetSteps()) {
    reset();
  }
}

online::OnlineId onlineIdOf(const Account& account) {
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
