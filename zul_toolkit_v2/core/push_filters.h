// The push events of the Web API, and the filters through which the toolkit subscribes to them.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "qev/platform/web_api.h"
#include "qev/toolkit/init_params.h"

namespace qev::toolkit::zul {

namespace push {

// Event keeps a pointer to its keys and a count, so the keys need static storage; constants at
// namespace scope have it.
inline constexpr web_api::ExtendedDataKey kTrigger = {"trigger"};
inline constexpr web_api::ExtendedDataKey kAdditionalTrigger = {"additionalTrigger"};
inline constexpr web_api::ExtendedDataKey kFriendKeys[] = {kTrigger, kAdditionalTrigger};

using Event = web_api::PushFilterParameter;
inline constexpr Event kOnlineStatus = {"zul:service:presence:onlineStatus", nullptr, 0};
// The count comes from the array, so a key added to kFriendKeys is passed along without a change
// here. It is 2 now.
inline constexpr Event kFriend = {"zul:service:friendlist:friend", kFriendKeys,
                                  std::size(kFriendKeys)};
inline constexpr Event kBlockList = {"zul:service:blocklist", nullptr, 0};
inline constexpr Event kGameTitleInfo = {"zul:service:presence:gameTitleInfo", nullptr, 0};
inline constexpr Event kGameStatus = {"zul:service:presence:gameStatus", nullptr, 0};
inline constexpr Event kGameData = {"zul:service:presence:gameData", nullptr, 0};
inline constexpr Event kInvitation = {"zul:service:invitation", nullptr, 0};

// The events of one array share a PushFilter, so a single notification option switches them
// together.
inline constexpr Event kFriendListEvents[] = {kOnlineStatus, kFriend};
inline constexpr Event kPresenceEvents[] = {kGameTitleInfo, kGameStatus, kGameData};

}  // namespace push

struct PushFilter {
  // Names a flag without an options object at hand; a reader applies it as options.*enabled.
  bool NotificationOptions::*enabled;
  const char* serviceName;  // may be null
  // Refers to the constants above and owns nothing.
  std::span<const push::Event> events;
};

// An option with a single event needs no array: its span is the address of that event with a
// length of 1. The four rows cover 2, 1, 3 and 1 events.
inline constexpr PushFilter kPushFilters[] = {
    {&NotificationOptions::friendListEvents, nullptr, push::kFriendListEvents},
    {&NotificationOptions::blockListEvents, nullptr, {&push::kBlockList, 1}},
    {&NotificationOptions::inGamePresenceEvents, "inGamePresence", push::kPresenceEvents},
    {&NotificationOptions::invitationEvents, "sessionInvitation", {&push::kInvitation, 1}},
};
inline constexpr size_t kNumPushFilters = std::size(kPushFilters);

}  // namespace qev::toolkit::zul
