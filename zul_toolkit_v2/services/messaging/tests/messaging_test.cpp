#include "qev/toolkit/messaging.h"

#include <numeric>
#include <span>
#include <vector>

#include "qev/platform/online_manager.h"
#include "qev/toolkit/zul_utils.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using online::Device;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FieldsAre;

constexpr uint64_t kRemotePlayer = 77;

MessagingSendInGameMessageRequest messageTo(uint64_t accountId, uint64_t dataSize = 3,
                                            Device platform = Device::kLumPad) {
  MessagingSendInGameMessageRequest request;
  std::iota(std::begin(request.data), std::end(request.data), 1);
  request.dataSize = dataSize;
  request.recipientAccountId = accountId;
  request.recipientPlatform = platform;
  return request;
}

class MessagingTest : public ToolkitTest {
 protected:
  int32_t send(const MessagingSendInGameMessageRequest& request) {
    return messagingSendInGameMessage(request, &response_);
  }

  Response<Empty> response_;
  Response<Empty> checks_[2];
};

TEST_F(MessagingTest, SendsTheBlockFromThisConsole) {
  ASSERT_EQ(send(messageTo(kRemotePlayer)), 0);
  ASSERT_EQ(send(messageTo(kRemotePlayer, 1, Device{7})), 0);
  EXPECT_THAT(host::takeSentInGameMessages(),
              ElementsAre(FieldsAre(FieldsAre(kRemotePlayer, Device{2}), FieldsAre(1001, Device{3}),
                                    ElementsAre(1, 2, 3)),
                          FieldsAre(FieldsAre(kRemotePlayer, Device{0}), FieldsAre(1001, Device{3}),
                                    ElementsAre(1))));
}

TEST_F(MessagingTest, AFullMessageToALocalUserComesBackAsANotification) {
  host::addSignedInUser(200, {.accountId = 2002, .onlineId = "bob"});
  const MessagingSendInGameMessageRequest request = messageTo(2002, 512);
  ASSERT_EQ(send(request), 0);

  const Event event = events_.waitFor(RequestType::kNotificationNewInGameMessage);
  const auto& message = event.payload<NewInGameMessage>();
  EXPECT_THAT(std::span(message.data, message.dataSize), ElementsAreArray(request.data));
  EXPECT_STREQ(message.sender.onlineId, "alice");
  EXPECT_EQ(message.recipientUserId, 200);
}

TEST_F(MessagingTest, RefusesWhatIsMissingOrTooLarge) {
  EXPECT_EQ(send(messageTo(kRemotePlayer, 0)), kIncorrectArguments);
  EXPECT_EQ(send(messageTo(kRemotePlayer, 513)), kIncorrectArguments);
  EXPECT_EQ(send(messageTo(0)), kIncorrectArguments);
  EXPECT_EQ(send(messageTo(kRemotePlayer, 3, Device::kNone)), kIncorrectArguments);
}

TEST_F(MessagingTest, SendsOnlyOnceTheNetworkHasComeUp) {
  stop();
  host::disconnectNetwork();
  start();
  events_.waitFor(RequestType::kNotificationNetStateChange);
  EXPECT_EQ(send(messageTo(kRemotePlayer)), online_manager::kErrorInvalidId);

  host::connectNetwork();
  events_.waitFor(RequestType::kNotificationNetStateChange);
  EXPECT_EQ(send(messageTo(kRemotePlayer)), 0);
}

TEST_F(MessagingTest, OvertakesWaitingRequests) {
  host::CallHold hold("online_manager::checkAvailability");
  zulUtilsCheckAvailability(asynchronous(ZulUtilsCheckAvailabilityRequest()), &checks_[0]);
  ASSERT_TRUE(hold.waitUntilReached());
  zulUtilsCheckAvailability(asynchronous(ZulUtilsCheckAvailabilityRequest()), &checks_[1]);
  send(asynchronous(messageTo(kRemotePlayer)));
  hold.release();
  settle();
  EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kZulUtilsCheckAvailability,
                                               RequestType::kMessagingSendInGameMessage,
                                               RequestType::kZulUtilsCheckAvailability));
}

TEST_F(MessagingTest, EveryFailureIsClean) {
  expectEveryFailureIsClean(messagingSendInGameMessage, messageTo(kRemotePlayer));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
