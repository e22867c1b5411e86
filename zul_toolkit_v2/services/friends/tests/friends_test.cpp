// What the friends requests send and what they make of the replies.
#include "qev/toolkit/new_invitation.h"
#include "qev/toolkit/presence.h"
#include "services/friends/tests/friends_fixture.h"
#include "testing/texts.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

class FriendsTest : public FriendsFixture {
 protected:
  // The count is separate from the ids, so that a test can pass one that does not match them.
  int32_t readFriendsOfFriends(std::vector<uint64_t> accountIds, uint64_t count) {
    FriendsGetFriendsOfFriendsRequest request;
    std::ranges::copy(accountIds, request.accountIds);
    request.numAccountIds = count;
    return friendsGetFriendsOfFriends(request, &lists_);
  }

  Response<FriendOnlineIdLists> lists_;
};

// Covers the forms of an id: decimal, hexadecimal, octal and no number at all. The last user also
// lacks a friend list.
constexpr const char* kFriendsOfFriendsReply = R"({"friendOnlineIdLists":[
  {"user":{"accountId":"5","onlineId":"five"},"friendOnlineIdList":[
    {"accountId":"0x10","onlineId":"hex"},{"accountId":"010","onlineId":"octal"}]},
  {"user":{"accountId":"none"}}]})";

TEST_F(FriendsTest, EntriesRefuseBadArguments) {
  replyWith("{}");
  EXPECT_EQ(readFriends(FriendsMode::kInvalid), kIncorrectArguments);
  // A page of friends is limited to 500 entries. The blocked users have no such limit, as the call
  // with 501 below shows.
  EXPECT_EQ(readFriends(FriendsMode::kAll, {.limit = 501}), kIncorrectArguments);
  EXPECT_EQ(readFriends(FriendsMode::kAll, {.limit = 0x80000000}), kIncorrectArguments);
  EXPECT_EQ(readBlocked(BlockedMode::kInvalid), kIncorrectArguments);
  EXPECT_EQ(readFriendsOfFriends({0, 7}, 2), kIncorrectArguments);
  EXPECT_EQ(readFriendsOfFriends({7}, 0), kIncorrectArguments);
  EXPECT_EQ(readFriendsOfFriends({7}, 11), kIncorrectArguments);
  // The refusals come before anything is sent.
  EXPECT_EQ(numWebCalls(), 0U);

  // Of the modes only kInvalid is refused. Unknown values such as 7 and 9 pass.
  EXPECT_EQ(readFriends(FriendsMode{7}, {.limit = 500}), kOk);
  EXPECT_EQ(readBlocked(BlockedMode{9}, {.limit = 501}), kOk);
  EXPECT_EQ(readFriendsOfFriends({7}, 10), kOk);
}

// Each case gives the end of the path, from the value of the limit on. In the first, a limit of 0
// becomes a page of 500 and the offset of 30 is ignored. Only modes 2 and 3 add a filter. Size
// values past the known ones fall back to the default: picture size 4 gives xl like 0, and avatar
// size 3 gives l like 0.
TEST_F(FriendsTest, ThePathCarriesTheWindowTheSizesAndTheFilter) {
  struct Case {
    uint32_t mode;
    Read read;
    uint32_t pictureSize;
    uint32_t avatarSize;
    std::string tail;
  };
  const Case cases[] = {
      {1, {0, 30}, 0, 0, "500&offset=0&profilePictureSizes=xl&avatarSize=l"},
      {2, {20, 40}, 1, 1, "20&offset=40&profilePictureSizes=l&avatarSize=m&filter=online"},
      {3, {20, 0}, 2, 2, "20&offset=0&profilePictureSizes=m&avatarSize=s&filter=incontext"},
      {4, {1, 2}, 3, 3, "1&offset=2&profilePictureSizes=s&avatarSize=l"},
      {7, {1, 2}, 4, 0, "1&offset=2&profilePictureSizes=xl&avatarSize=l"},
  };
  // An empty body counts as an empty list, so even the read without a limit ends after one
  // request. It also leaves nothing that could answer the case with mode 4 from the cache.
  replyWith("");
  for (const Case& c : cases) {
    auto request = listRequest<FriendsGetFriendsRequest>(FriendsMode{c.mode}, c.read);
    request.profilePictureSize = ProfilePictureSize{c.pictureSize};
    request.avatarSize = AvatarSize{c.avatarSize};
    ASSERT_EQ(friendsGetFriends(request, &friends_), kOk);
    // Taking the requests also clears them, so the next case finds its own at index 0.
    const host::WebRequest sent = host::takeWebRequests().at(0);
    EXPECT_EQ(sent.apiGroup, "sdk:userProfile");
    EXPECT_EQ(sent.path,
              "/v1/users/1001/friendList?friendStatus=friend&fields=onlineId,region,avatarUrl,"
              "personalDetail,personalDetail.displayName,isOfficiallyVerified"
              "&presenceType=incontext&presenceDetail=true&limit=" +
                  c.tail);
  }

  ASSERT_EQ(readBlocked(BlockedMode::kAll, {.limit = 20, .offset = 40}), kOk);
  EXPECT_EQ(host::takeWebRequests().at(0).path, "/v1/users/1001/blockingUsers?limit=20&offset=40");
}

TEST_F(FriendsTest, AFriendIsReadWithProfileAndPresence) {
  serveFriends({fullFriendJson(7)});
  const auto request = listRequest<FriendsGetFriendsRequest>(FriendsMode::kAll, {});
  // The response is filled in the background and may be read only after the end event.
  const Event done = events_.waitForEnd(friendsGetFriends(asynchronous(request), &friends_));
  EXPECT_EQ(done.functionType, RequestType::kFriendsGetFriends);
  ASSERT_EQ(friends_.get()->numFriends(), 1U);

  const auto& [profile, presence] = friends()[0];
  EXPECT_EQ(profile.user.accountId, 7U);
  EXPECT_STREQ(profile.user.onlineId, "user7");
  EXPECT_EQ(profile.relation, Relation::kFriend);
  EXPECT_STREQ(profile.region, "gb");
  EXPECT_TRUE(profile.isOfficiallyVerified);
  EXPECT_STREQ(profile.realName.lastName, "Quill");
  EXPECT_THAT(profile.avatarUrl, EndsWith("avatars/large/0123456789.png"));
  EXPECT_THAT(profile.profilePictureUrl, EndsWith("profiles/xl/0123456789.png"));
  // The friend's id is in the profile alone. The user within the presence stays blank.
  EXPECT_EQ(presence.user.accountId, 0U);
  EXPECT_EQ(presence.onlineStatus, OnlineStatus::kOnline);
  EXPECT_EQ(presence.platform, Platform::kLum4);
  ASSERT_EQ(presence.numPresenceInfos(), 1U);

  const PresenceInfo& info = presence.presenceInfos[0];
  // Status and platform differ from those of the presence around it, so a mix-up of the two levels
  // would show.
  EXPECT_EQ(info.onlineStatus, OnlineStatus::kStandby);
  EXPECT_EQ(info.platform, Platform::kLumPad);
  EXPECT_STREQ(info.titleId, "TITLE0001_00");
  EXPECT_STREQ(info.titleName, "Harbour Racer");
  EXPECT_STREQ(info.gameStatus, "In the lobby");
  EXPECT_THAT(std::span(info.gameData, info.gameDataSize), ElementsAre(1, 2, 3));
}

// A text that is not known, even one close to a known platform, gives kNone and does not fail the
// read.
TEST_F(FriendsTest, UnknownStatusAndPlatformTextsAreNone) {
  serveFriends({R"({"presence":{"onlineStatus":"zzz","platform":"LUM5"}})",
                R"({"presence":{"onlineStatus":"offline","platform":"LUM3"}})"});
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  EXPECT_EQ(friends()[0].presence.onlineStatus, OnlineStatus::kNone);
  EXPECT_EQ(friends()[0].presence.platform, Platform::kNone);
  EXPECT_EQ(friends()[1].presence.onlineStatus, OnlineStatus::kOffline);
  EXPECT_EQ(friends()[1].presence.platform, Platform::kLum3);
}

TEST_F(FriendsTest, FullPagesFitTheDefaultPools) {
  // 1001 friends make two full pages and a third with a single entry.
  serveFriends(elementsFor(1001, fullFriendJson));
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  EXPECT_EQ(numWebCalls(), 3U);
  ASSERT_EQ(friends().size(), 1001U);
  for (uint64_t index = 0; index < 1001; ++index) {
    ASSERT_EQ(friends()[index].profile.user.accountId, index + 1);
  }
}

// The length comes from totalResults, or from size when there is a limit. What is filled is
// bounded by size, by that length and by the elements present.
TEST_F(FriendsTest, TheCountsOfAReplyNeverLeadOutOfBounds) {
  const std::string three = R"("friendList":[{"user":{"accountId":"1"}},{"user":{"accountId":"2"}},
                                             {"user":{"accountId":"3"}}]})";
  struct Case {
    std::string counts;
    uint32_t limit;
    std::vector<uint64_t> accountIds;
  };
  // With a total of 2 and a size of 3, the third element is dropped. With 3 and 2, the third entry
  // stays blank. A size far too large stops at the list's end, and the fourth entry, which has no
  // element, is blank. Negative numbers count as 0. The total 4294967297 is 2^32 + 1 and is cut to
  // 1 for friends. With a limit of 5, the size of 2 gives the length and the 900 is ignored.
  const Case cases[] = {
      {R"({"totalResults":2,"size":3,)", 0, {1, 2}},
      {R"({"totalResults":3,"size":2,)", 0, {1, 2, 0}},
      {R"({"totalResults":4,"size":2147483647,)", 0, {1, 2, 3, 0}},
      {R"({"totalResults":2,"size":-1,)", 0, {0, 0}},
      {R"({"totalResults":-1,"size":3,)", 0, {}},
      {R"({"totalResults":4294967297,"size":3,)", 0, {1}},
      {R"({"totalResults":900,"size":2,)", 5, {1, 2}},
  };
  for (const auto& [counts, limit, accountIds] : cases) {
    replyWith(counts + three);
    ASSERT_EQ(readFriends(FriendsMode::kOnline, {.limit = limit}), kOk);
    std::vector<uint64_t> read;
    for (const Friend& entry : friends()) {
      read.push_back(entry.profile.user.accountId);
    }
    EXPECT_EQ(read, accountIds) << counts;
  }

  // 2^59 + 1 entries of 32 bytes would wrap to a block of one.
  replyWith(R"({"totalResults":576460752303423489,"size":2,"blockingUsers":[{},{}]})");
  // The count of blocked users is not cut to 32 bits. If it were, this total would become 1 and
  // the read would succeed.
  EXPECT_EQ(readBlocked(BlockedMode::kAll), kFailedToAllocate);
}

TEST_F(FriendsTest, AFailedPageKeepsTheEarlierOnesAndCachesNothing) {
  const std::vector<std::string> users = elementsFor(501, blockedUserJson);
  // The first failure is an HTTP error, the second a successful reply whose body is not valid
  // JSON.
  const std::pair<host::WebReply, int32_t> failures[] = {
      {{.status = 503, .body = "busy"}, web_api::serverError(503)},
      {{.body = "{"}, kJsonParseError},
  };
  for (const auto& failure : failures) {
    host::addRoute(web_api::Method::kGet, "/", [&](const host::WebRequest& request) {
      return request.query("offset") == "0" ? pageFor(request, "blockingUsers", users)
                                            : failure.first;
    });
    // Reading in cached mode makes the second round a check on the first: had the failed read been
    // cached, no calls would follow.
    EXPECT_EQ(readBlocked(BlockedMode::kCached), failure.second);
    // Only the HTTP error leaves a server error in the response.
    EXPECT_EQ(blocked_.getServerError() != nullptr, failure.first.status == 503);
    // The first page has already set the length to 501, so the entry of the failed page exists but
    // is blank.
    ASSERT_EQ(blocked_.get()->numUsers(), 501U);
    EXPECT_STREQ(blocked()[499].onlineId, "user500");
    EXPECT_EQ(numWebCalls(), 2U);
  }
}

TEST_F(FriendsTest, FriendsOfFriendsComeAsOneListForEachUser) {
  replyWith(kFriendsOfFriendsReply);
  // The count of 2 leaves out the third id, and the largest 64-bit id has to be written without a
  // sign.
  ASSERT_EQ(readFriendsOfFriends({5, ~uint64_t{0}, 9}, 2), kOk);
  EXPECT_EQ(host::takeWebRequests().at(0).path,
            "/v1/friendOnlineIdLists?accountIds=5,18446744073709551615");

  // The original is reset before the copy is examined, so the copy must own its nested lists.
  const FriendOnlineIdLists copy = *lists_.get();
  lists_.reset();
  ASSERT_EQ(copy.numLists(), 2U);
  EXPECT_EQ(copy.lists[0].user.accountId, 5U);
  ASSERT_EQ(copy.lists[0].numFriends(), 2U);
  // The prefix decides the base: 0x10 is 16, and 010 is octal for 8.
  EXPECT_EQ(copy.lists[0].friends[0].accountId, 16U);
  EXPECT_EQ(copy.lists[0].friends[1].accountId, 8U);
  EXPECT_STREQ(copy.lists[0].friends[1].onlineId, "octal");
  // Text that is no number gives the id 0, and a missing friend list leaves no allocation behind.
  EXPECT_EQ(copy.lists[1].user.accountId, 0U);
  EXPECT_EQ(copy.lists[1].friends.data(), nullptr);
}

TEST_F(FriendsTest, EveryFailureOfFriendsOfFriendsIsClean) {
  replyWith(kFriendsOfFriendsReply);
  expectEveryFailureIsClean(
      {.run = [&] { return readFriendsOfFriends({5}, 1); }, .restore = [&] { lists_.reset(); }});
}

TEST_F(FriendsTest, AnAbortEndsEachOfTheThreeReads) {
  FriendsGetFriendsOfFriendsRequest ofFriends;
  ofFriends.accountIds[0] = 5;
  ofFriends.numAccountIds = 1;
  const auto ofUser = listRequest<FriendsGetFriendsRequest>(FriendsMode::kAll, {});
  const auto ofBlocked = listRequest<FriendsGetBlockedUsersRequest>(BlockedMode::kAll, {});

  // Each request is aborted while its web call is being sent and has to end with the abort error.
  EXPECT_EQ(abortDuringSend(friendsGetFriends, ofUser, friends_), web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(friendsGetFriendsOfFriends, ofFriends, lists_), web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(friendsGetBlockedUsers, ofBlocked, blocked_), web_api::kErrorAborted);
}

TEST_F(FriendsTest, ACopiedListOwnsItsPresenceLists) {
  serveFriends({fullFriendJson(7)});
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  FriendList copy = *friends_.get();
  // Changes the original only. If the presence list were shared, the copy would show the X.
  friends_.get()->friends[0].presence.presenceInfos[0].gameStatus[0] = 'X';
  EXPECT_STREQ(copy.friends[0].presence.presenceInfos[0].gameStatus, "In the lobby");

  // The first allocation is for the list of friends, the second for the presence list of its only
  // entry. With that one failing, the friend keeps the profile while the whole presence is blank,
  // including the online status.
  const host::CallFault fault(kGameAllocate, kInjectedError, /*nth=*/2);
  copy.copyFrom(*friends_.get());
  EXPECT_EQ(copy.friends[0].profile.user.accountId, 7U);
  EXPECT_EQ(copy.friends[0].presence.numPresenceInfos(), 0U);
  EXPECT_EQ(copy.friends[0].presence.onlineStatus, OnlineStatus::kNone);
}

// Sets both recipient fields to values that no reset gives them, so what is returned shows which
// of them were cleared.
template <class Notification>
std::pair<uint64_t, int32_t> recipientAfterReset() {
  Notification notification;
  notification.toUser.accountId = 5;
  notification.localUserId = 6;
  notification.reset();
  return {notification.toUser.accountId, notification.localUserId};
}

TEST_F(FriendsTest, EachNotificationHasItsOwnReset) {
  using ::testing::Pair;
  EXPECT_THAT(recipientAfterReset<UpdateFriendsList>(), Pair(0, 0));
  // Here the reset leaves the receiving account alone, so a reused notification keeps its 5.
  EXPECT_THAT(recipientAfterReset<UpdateBlockedUsersList>(), Pair(5, 0));
  EXPECT_THAT(recipientAfterReset<UpdateFriendPresence>(), Pair(0, 0));
  // The local user is reset to -1 for an invitation, where the others use 0.
  EXPECT_THAT(recipientAfterReset<NewInvitation>(), Pair(0, -1));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
