#include "qev/toolkit/wordfilter.h"

#include <string>

#include "qev/toolkit/network_utils.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

constexpr int32_t kMaxUsersReached = 0x80552e07;

WordfilterFilterCommentRequest requestFor(const std::string& comment, int32_t userId = kUser) {
  WordfilterFilterCommentRequest request;
  request.userId = userId;
  setField(request.comment, comment);
  return request;
}

int liveContexts() { return host::liveHandles()["online_utility::wordFilterContext"]; }

class WordfilterTest : public ToolkitTest {
 protected:
  WordfilterTest() { host::setFilteredWords({"darn"}); }

  int32_t filter(const std::string& comment, int32_t userId = kUser) {
    return wordfilterFilterComment(requestFor(comment, userId), &response_);
  }

  Response<WordfilterSanitizedComment> response_;
};

TEST_F(WordfilterTest, SaysWhetherTheCommentChanged) {
  const WordfilterSanitizedComment& payload = *response_.get();
  const std::string longest(1024, 'x');
  ASSERT_EQ(filter(longest), 0);
  EXPECT_EQ(payload.sanitizedComment, longest);
  EXPECT_EQ(payload.sanitizedLength, 1024U);
  EXPECT_FALSE(payload.changed);

  ASSERT_EQ(filter("darn it, darn"), 0);
  EXPECT_STREQ(payload.sanitizedComment, "**** it, ****");
  EXPECT_EQ(payload.sanitizedLength, 13U);
  EXPECT_TRUE(payload.changed);

  EXPECT_EQ(filter(""), kIncorrectArguments);
  EXPECT_EQ(filter(longest + "x"), kIncorrectArguments);
}

TEST_F(WordfilterTest, AUserKeepsOneContextUnderEveryServiceLabel) {
  const host::CallLog created("online_utility::createWordFilterContext");
  WordfilterFilterCommentRequest request = requestFor("hello");
  for (request.serviceLabel = 0; request.serviceLabel < 3; ++request.serviceLabel) {
    EXPECT_EQ(wordfilterFilterComment(request, &response_), 0);
  }
  EXPECT_EQ(created.calls().size(), 1U);
}

TEST_F(WordfilterTest, AFifthUserGetsTheSlotOfOneWhoLeaves) {
  for (int32_t userId = 1; userId <= 4; ++userId) {
    host::addSignedInUser(userId, {.accountId = 2000U + userId});
    ASSERT_EQ(filter("hello", userId), 0);
  }
  EXPECT_EQ(filter("hello"), kMaxUsersReached);
  EXPECT_EQ(filter("hello", 4), 0);

  host::signOut(2);
  events_.waitFor(RequestType::kNotificationUserStateChange);
  EXPECT_EQ(liveContexts(), 3);
  EXPECT_EQ(filter("hello"), 0);
  EXPECT_EQ(filter("hello", 2), kMaxUsersReached);

  EXPECT_EQ(terminateService(ServiceType::kWordfilter), 0);
  EXPECT_EQ(liveContexts(), 0);
}

TEST_F(WordfilterTest, AContextOfZeroIsAFailureAndTakesNoSlot) {
  host::setWordFilterOutOfContexts(true);
  EXPECT_EQ(filter("darn"), kFailedToAllocate);
  EXPECT_EQ(filter("darn", /*userId=*/999), online_utility::kErrorUserNotFound);

  host::setWordFilterOutOfContexts(false);
  EXPECT_EQ(filter("darn"), 0);
}

TEST_F(WordfilterTest, SharesItsModuleWithTheNetworkUtilities) {
  Response<NetworkUtilsBasicNetworkInfo> network;
  ASSERT_EQ(networkUtilsGetBasicNetworkInfo({}, &network), 0);
  ASSERT_EQ(filter("hello"), 0);
  terminateService(ServiceType::kNetworkUtils);
  EXPECT_TRUE(sysmodule::isModuleLoaded(25));
  terminateService(ServiceType::kWordfilter);
  EXPECT_FALSE(sysmodule::isModuleLoaded(25));
}

TEST_F(WordfilterTest, AnAbortedCallDescribesTheEmptyBuffer) {
  ASSERT_EQ(filter("hello"), 0);
  EXPECT_EQ(abortDuring("online_utility::sanitizeComment", wordfilterFilterComment,
                        requestFor("hello"), response_),
            online_utility::kErrorAborted);
  EXPECT_EQ(response_.get()->sanitizedLength, 0U);
  EXPECT_TRUE(response_.get()->changed);
}

TEST_F(WordfilterTest, EveryFailureIsClean) {
  expectEveryFailureIsClean(wordfilterFilterComment, requestFor("darn"));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
