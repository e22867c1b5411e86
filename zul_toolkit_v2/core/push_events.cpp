// From a push event of the Web API to a queued notification. All of this runs on a thread of the
// Web API library. An event whose data cannot be read is dropped.
#include <algorithm>
#include <span>
#include <string_view>

#include "core/base64.h"
#include "core/json_allocator.h"
#include "core/memory_manager.h"
#include "core/notification_manager.h"
#include "core/online_state.h"
#include "core/push_filters.h"
#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/friends.h"
#include "qev/toolkit/new_invitation.h"
#include "qev/toolkit/presence.h"

namespace qev::toolkit::zul {
namespace {

// One end of an event. The platform may leave out either half.
struct Party {
  const online::AccountAddress* address;
  const online::OnlineId* onlineId;

  bool isKnown() const { return address != nullptr && onlineId != nullptr; }

  UserIdentity identity() const {
    return isKnown() ? identityOf(address->accountId, *onlineId) : UserIdentity();
  }
};

struct PushEvent {
  Party to;
  Party from;
  std::string_view data;
  std::span<const web_api::ExtendedData> extendedData;
};

std::string_view viewOf(const char* data, size_t length) {
  return data != nullptr ? std::string_view(data, length) : std::string_view();
}

int32_t readFriendTrigger(const web_api::ExtendedData& item, UpdateFriendsList& record) {
  const std::string_view key = textOf(item.key.text);
  const std::string_view data = viewOf(item.data, item.dataLength);
  const bool isTrigger = key == push::kTrigger.text;
  if (data.empty() || (!isTrigger && key != push::kAdditionalTrigger.text)) {
    return kOk;
  }
  Json::Value json;
  RETURN_IF_FAILED(JsonAllocator::parse(data, &json));
  if (isTrigger) {
    copyText(record.friendUser.onlineId, json["friend"].getString().view());
  } else {
    record.friendUser.accountId = parseAccountId(json["friendAccountId"].getString().c_str());
  }
  const std::string_view change = json["event"].getString().view();
  if (change == "add") {
    record.kind = UpdateFriendsList::Kind::kFriendAdded;
  } else if (change == "remove") {
    record.kind = UpdateFriendsList::Kind::kFriendRemoved;
  }
  return kOk;
}

int32_t readFriendChange(const PushEvent& event, UpdateFriendsList& record) {
  for (const web_api::ExtendedData& item : event.extendedData) {
    RETURN_IF_FAILED(readFriendTrigger(item, record));
  }
  return kOk;
}

int32_t readOnlineStatus(const PushEvent& event, UpdateFriendsList& record) {
  record.friendUser = event.from.identity();
  record.kind = UpdateFriendsList::Kind::kOnlineStatusChanged;
  return kOk;
}

int32_t readBlockList(const PushEvent&, UpdateBlockedUsersList&) { return kOk; }

int32_t decodeGameData(std::string_view text, UpdateFriendPresence& record) {
  if (text.empty()) {
    return kOk;
  }
  uint8_t* bytes = nullptr;
  int32_t bufferSize = 0;
  const int32_t size =
      base64Decode(text.data(), static_cast<int32_t>(text.size()), &bytes, &bufferSize);
  RETURN_IF_FAILED(size);
  const PoolBlock<uint8_t> buffer(bytes);
  record.gameDataSize = std::min<uint64_t>(size, sizeof(record.gameData));
  std::copy_n(bytes, record.gameDataSize, record.gameData);
  return kOk;
}

using PresenceKind = UpdateFriendPresence::Kind;

template <PresenceKind kKind>
int32_t readPresence(const PushEvent& event, UpdateFriendPresence& record) {
  record.friendUser = event.from.identity();
  record.kind = kKind;
  record.platform = static_cast<Platform>(deviceOf(event.from.address));  // numbered alike
  if (kKind == PresenceKind::kTitleInfo || event.data.empty()) {
    return kOk;
  }
  Json::Value json;
  RETURN_IF_FAILED(JsonAllocator::parse(event.data, &json));
  if (kKind == PresenceKind::kGameData) {
    return decodeGameData(json["gameData"].getString().view(), record);
  }
  copyText(record.gameStatus, json["gameStatus"].getString().view());
  return kOk;
}

int32_t readInvitation(const PushEvent& event, NewInvitation& record) {
  record.fromUser = event.from.identity();
  const online::Device device = deviceOf(event.from.address);
  if (device == online::Device::kLumPad) {
    record.fromPlatform = NewInvitation::FromPlatform::kLumPad;
  } else if (device == online::Device::kLum4) {
    record.fromPlatform = NewInvitation::FromPlatform::kLum4;
  }
  return kOk;
}

template <class N>
void notify(const PushEvent& event, int32_t (*read)(const PushEvent&, N&)) {
  queueNotification<N>(Priority::kUrgent, [&](N& record) {
    if (event.to.isKnown()) {
      record.toUser = event.to.identity();
      record.localUserId = localUserOf(record.toUser.accountId);
    }
    return read(event, record);
  });
}

}  // namespace

void NotificationManager::onPushEvent(
    int32_t /*userContextId*/, int32_t /*callbackId*/, const char* /*serviceName*/,
    uint32_t /*serviceLabel*/, const online::AccountAddress* to, const online::OnlineId* toOnlineId,
    const online::AccountAddress* from, const online::OnlineId* fromOnlineId, const char* dataType,
    const char* data, size_t dataLength, const web_api::ExtendedData* extendedData,
    size_t numExtendedData, void* /*userArgument*/) {
  const PushEvent event = {
      .to = {to, toOnlineId},
      .from = {from, fromOnlineId},
      .data = viewOf(data, dataLength),
      .extendedData = {extendedData, extendedData != nullptr ? numExtendedData : 0}};
  const std::string_view type = dataType;
  if (type == push::kFriend.dataType) {
    notify(event, readFriendChange);
  } else if (type == push::kOnlineStatus.dataType) {
    notify(event, readOnlineStatus);
  } else if (type == push::kBlockList.dataType) {
    notify(event, readBlockList);
  } else if (type == push::kGameTitleInfo.dataType) {
    notify(event, readPresence<PresenceKind::kTitleInfo>);
  } else if (type == push::kGameStatus.dataType) {
    notify(event, readPresence<PresenceKind::kGameStatus>);
  } else if (type == push::kGameData.dataType) {
    notify(event, readPresence<PresenceKind::kGameData>);
  } else if (type == push::kInvitation.dataType) {
    notify(event, readInvitation);
  }
}

}  // namespace qev::toolkit::zul
