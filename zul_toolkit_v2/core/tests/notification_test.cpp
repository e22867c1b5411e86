// From the platform's events to the callbacks.
#include "core/tests/scripted_service.h"
#include "core/web_api_context_manager.h"
#include "qev/platform/online_manager.h"
#include "qev/toolkit/friends.h"
#include "qev/toolkit/new_invitation.h"
#include "qev/toolkit/presence.h"

namespace qev::toolkit::zul::test {
namespace {

using online::Device;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

const host::Account kPeer = {
    .accountId = 2002, .onlineId = "sixteen_letters_", .platform = Device::kLumPad};

auto isUser(uint64_t accountId, const std::string& onlineId) {
  return FieldsAre(accountId, ::testing::StrEq(onlineId), ::testing::_);
}

auto isUser(const host::Account& account) { return isUser(account.accountId, account.onlineId); }

class NotificationTest : public CoreTest {
 protected:
  // The record of the next notification of that type, which has to be about `userId`.
  template <class N>
  N next(int32_t userId = kUser) {
    const Event event = events_.waitFor(N::kRequestType);
    EXPECT_EQ(event.serviceType, ServiceType::kNotification);
    EXPECT_EQ(event.userId, userId);
    EXPECT_EQ(event.response->getReturnCode(), kOk);
    return event.payload<N>();
  }
};

TEST_F(NotificationTest, AUserWhoLeavesIsRemovedFromEveryServiceThatExists) {
  using Change = UserStateChange;
  const auto nextChange = [&] {
    const auto change = next<Change>(7);
    return std::tuple(change.userId, change.state, change.loggedOut, change.source);
  };
  ASSERT_EQ(run(nullptr), kOk);
  ASSERT_EQ(submitScript(OtherScriptRequest(), &response_), kOk);

  host::logIn(7, kPeer);
  EXPECT_THAT(nextChange(), FieldsAre(7, Change::State::kSignedOut, Change::LoggedOut::kNo,
                                      Change::Source::kUserService));
  takeServiceCalls();

  host::signIn(7);
  EXPECT_THAT(nextChange(), FieldsAre(7, Change::State::kSignedIn, Change::LoggedOut::kNo,
                                      Change::Source::kSignInState));
  EXPECT_THAT(takeServiceCalls(), IsEmpty());

  host::signOut(7);
  EXPECT_THAT(nextChange(), FieldsAre(7, Change::State::kSignedOut, Change::LoggedOut::kNo,
                                      Change::Source::kSignInState));
  EXPECT_THAT(takeServiceCalls(),
              ElementsAre("auth remove 7 signed out", "ranking remove 7 signed out"));

  // The pump reports the sign-in only after the user has logged out.
  terminateService(ServiceType::kAuth);
  takeServiceCalls();
  host::CallHold pump("online_manager::pumpToolkitCallbacks");
  ASSERT_TRUE(pump.waitUntilReached());
  host::signIn(7);
  host::logOut(7);
  EXPECT_THAT(nextChange(), FieldsAre(7, Change::State::kSignedOut, Change::LoggedOut::kYes,
                                      Change::Source::kUserService));
  pump.release();
  EXPECT_THAT(nextChange(), FieldsAre(7, Change::State::kSignedIn, Change::LoggedOut::kYes,
                                      Change::Source::kSignInState));
  EXPECT_THAT(takeServiceCalls(),
              ElementsAre("ranking remove 7 logged out", "ranking remove 7 logged out"));
}

// A change that the platform's second answer cannot complete is dropped: the next one is the first
// to arrive.
TEST_F(NotificationTest, AUserEventWhoseQueryFailsIsDropped) {
  using Change = UserStateChange;
  const auto nextChange = [&] {
    const auto change = next<Change>(7);
    return std::tuple(change.state, change.source);
  };
  {
    const host::CallFault fault("online_manager::getSignInState", kInjectedError);
    const host::CallLog query("online_manager::getSignInState");
    host::logIn(7, kPeer);
    ASSERT_TRUE(query.waitForCalls(1));
    EXPECT_TRUE(fault.fired());
  }
  host::signIn(7);
  EXPECT_THAT(nextChange(), FieldsAre(Change::State::kSignedIn, Change::Source::kSignInState));
  {
    const host::CallFault fault("user_service::getLoginUserList", kInjectedError);
    const host::CallLog query("user_service::getLoginUserList");
    host::signOut(7);
    ASSERT_TRUE(query.waitForCalls(1));
    EXPECT_TRUE(fault.fired());
  }
  host::signIn(7);
  EXPECT_THAT(nextChange(), FieldsAre(Change::State::kSignedIn, Change::Source::kSignInState));
}

TEST_F(NotificationTest, NetworkEventsBecomeTwoStates) {
  for (const uint32_t event : {1, 4, 3, 0, 2}) {
    host::raiseNetworkEvent(net_ctl::Event{event});
  }
  EXPECT_EQ(next<NetStateChange>().state, NetStateChange::State::kDisconnected);
  EXPECT_EQ(next<NetStateChange>().state, NetStateChange::State::kConnected);
  EXPECT_EQ(next<NetStateChange>().state, NetStateChange::State::kDisconnected);
  settle();
  EXPECT_THAT(events_.takeAll(), IsEmpty());
}

TEST_F(NotificationTest, InGameMessagesComeUpWithTheNetwork) {
  stop();
  host::disconnectNetwork();
  params_.requestDefaults.userId = 55;
  start();
  host::connectNetwork();
  while (next<NetStateChange>(55).state != NetStateChange::State::kConnected) {
  }

  const uint8_t data[] = {1, 0, 3};
  host::Account sender = kPeer;
  sender.platform = Device{9};
  host::receiveInGameMessage(sender, kAccount, data);
  const auto message = next<NewInGameMessage>();
  EXPECT_THAT(std::vector(message.data, message.data + message.dataSize), ElementsAre(1, 0, 3));
  EXPECT_THAT(message.sender, isUser(kPeer));
  EXPECT_THAT(message.recipient, isUser(kAccount));
  EXPECT_EQ(message.senderPlatform, Device::kNone);
  EXPECT_EQ(message.recipientPlatform, Device::kLum4);
  EXPECT_EQ(message.recipientUserId, kUser);

  // The event falls back on the default user.
  host::receiveInGameMessage(kAccount, kPeer, data);
  EXPECT_EQ(next<NewInGameMessage>(55).recipientUserId, -1);
}

TEST_F(NotificationTest, TheGameMayKeepTheManagersPumpToItself) {
  stop();
  params_.managerPump.skipManagerPump = true;
  start();
  host::receiveInGameMessage(kPeer, kAccount, {});
  ASSERT_TRUE(host::CallLog("net_ctl::pumpToolkitCallbacks").waitForCalls(2));
  settle();
  EXPECT_THAT(events_.takeAll(), IsEmpty());

  online_manager::pumpCallbacks();
  EXPECT_EQ(next<NewInGameMessage>().dataSize, 0U);
}

TEST_F(NotificationTest, AStepMayDropOrReplaceANotification) {
  const auto post = [&](int32_t code) {
    EXPECT_EQ(queueNotification<RoomMessage>(Priority::kUrgent,
                                             [&](RoomMessage& message) {
                                               message.code = code;
                                               return kOk;
                                             }),
              kOk);
    settle();
  };
  post(kInjectedError);
  EXPECT_THAT(events_.takeAll(), IsEmpty());
  post(0);
  EXPECT_THAT(events_.takeTypes(), ElementsAre(RoomMessage::kRequestType));

  // The response takes over the members instead of copying them.
  const host::CallLog allocations(kGameAllocate);
  post(5);
  EXPECT_EQ(allocations.calls().size(), 1U);
  EXPECT_EQ(next<RoomChange>().members.size(), 5U);

  const host::CallFault fault(kGameAllocate, kInjectedError);
  post(5);
  EXPECT_THAT(events_.takeAll(), IsEmpty());
}

class PushTest : public NotificationTest {
 protected:
  void SetUp() override {
    start();
    run([](Numbers&, RequestMessage&) {
      return WebApiContextManager::getInstance().getUserContext(&kUser);
    });
  }

  static host::PushEvent event(const std::string& type, std::optional<std::string> data = {}) {
    return {
        .dataType = "zul:service:" + type, .to = kAccount, .from = kPeer, .data = std::move(data)};
  }

  template <class N>
  N push(const host::PushEvent& event) {
    EXPECT_EQ(host::sendPushEvent(kUser, event), 1U);
    return next<N>();
  }

  bool isDelivered(const host::PushEvent& event) {
    host::sendPushEvent(kUser, event);
    settle();
    return !events_.takeAll().empty();
  }
};

TEST_F(PushTest, FriendListChanges) {
  using Kind = UpdateFriendsList::Kind;
  using Items = std::vector<host::PushEvent::ExtendedData>;
  const host::PushEvent::ExtendedData added = {"trigger",
                                               R"({"friend":"seventeen_letters","event":"add"})"};
  const std::tuple<Items, Kind, uint64_t, std::string> cases[] = {
      {{}, Kind::kUnknown, 0, ""},
      {{{"trigger", ""}, {"other", "{broken"}}, Kind::kUnknown, 0, ""},
      {{added}, Kind::kFriendAdded, 0, "seventeen_letter"},
      {{added, {"additionalTrigger", R"({"friendAccountId":"0x10","event":"poke"})"}},
       Kind::kFriendAdded,
       16,
       "seventeen_letter"},
      {{added, {"additionalTrigger", R"({"friendAccountId":"010","event":"remove"})"}},
       Kind::kFriendRemoved,
       8,
       "seventeen_letter"},
  };
  for (const auto& [items, kind, accountId, onlineId] : cases) {
    host::PushEvent change = event("friendlist:friend");
    change.extendedData = items;
    const auto update = push<UpdateFriendsList>(change);
    EXPECT_EQ(update.kind, kind);
    EXPECT_THAT(update.friendUser, isUser(accountId, onlineId));
    EXPECT_THAT(update.toUser, isUser(kAccount));
    EXPECT_EQ(update.localUserId, kUser);
  }

  const auto status = push<UpdateFriendsList>(event("presence:onlineStatus"));
  EXPECT_EQ(status.kind, Kind::kOnlineStatusChanged);
  EXPECT_THAT(status.friendUser, isUser(kPeer));
}

TEST_F(PushTest, PresenceChanges) {
  using Kind = UpdateFriendPresence::Kind;
  const auto title = push<UpdateFriendPresence>(event("presence:gameTitleInfo", "{not read"));
  EXPECT_EQ(title.kind, Kind::kTitleInfo);
  EXPECT_EQ(title.platform, Platform::kLumPad);
  EXPECT_THAT(title.friendUser, isUser(kPeer));

  const auto status = push<UpdateFriendPresence>(
      event("presence:gameStatus", R"({"gameStatus":")" + std::string(200, 's') + R"("})"));
  EXPECT_EQ(status.kind, Kind::kGameStatus);
  EXPECT_EQ(status.gameStatus, std::string(191, 's'));

  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {R"({"gameData":"YWJj"})", "abc"},
      {R"({"gameData":")" + std::string(200, '/') + R"("})", std::string(128, '\xff')},
      {"{}", ""},
      {std::nullopt, ""},
  };
  for (const auto& [json, bytes] : cases) {
    const auto data = push<UpdateFriendPresence>(event("presence:gameData", json));
    EXPECT_EQ(data.kind, Kind::kGameData);
    EXPECT_EQ(std::string(data.gameData, data.gameData + data.gameDataSize), bytes);
  }
}

TEST_F(PushTest, InvitationsNumberThePlatformsTheirOwnWay) {
  host::PushEvent invitation = event("invitation");
  for (const auto& [device, fromPlatform] : {std::pair(1U, 0U), {2U, 1U}, {3U, 2U}, {4U, 0U}}) {
    invitation.from->platform = Device{device};
    const auto record = push<NewInvitation>(invitation);
    EXPECT_EQ(record.fromPlatform, NewInvitation::FromPlatform{fromPlatform});
    EXPECT_THAT(record.fromUser, isUser(kPeer));
  }

  invitation.to = kPeer;
  invitation.from.reset();
  const auto stray = push<NewInvitation>(invitation);
  EXPECT_EQ(stray.localUserId, -1);
  EXPECT_THAT(stray.fromUser, isUser(0, ""));
}

TEST_F(PushTest, AnEventThatCannotBeRecordedIsDropped) {
  host::PushEvent brokenTrigger = event("friendlist:friend");
  brokenTrigger.extendedData = {{"trigger", R"({"friend":"bob")"}};
  EXPECT_FALSE(isDelivered(brokenTrigger));
  EXPECT_FALSE(isDelivered(event("presence:gameStatus", R"({"gameStatus":"cut)")));

  const host::PushEvent data = event("presence:gameData", R"({"gameData":"YWJj"})");
  const host::PrintCapture silence;
  for (int nth = 1;; ++nth) {
    const host::CallFault fault(kPoolAllocate, kInjectedError, nth);
    host::sendPushEvent(kUser, data);
    if (!fault.fired()) {
      break;
    }
  }
  settle();
  EXPECT_THAT(events_.takeTypes(), ElementsAre(UpdateFriendPresence::kRequestType));  // the last

  blockMainThread();
  while (queueRoomChange(kUser, 0) == kOk) {
  }
  host::sendPushEvent(kUser, data);
  releaseMainThread();
  settle();
  EXPECT_THAT(events_.takeTypes(),
              ::testing::Not(::testing::Contains(UpdateFriendPresence::kRequestType)));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
