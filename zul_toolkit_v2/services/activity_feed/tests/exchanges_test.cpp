// What holds for every request of the activity feed and of its small sibling, shared media.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qev/toolkit/activity_feed.h"
#include "qev/toolkit/shared_media.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::IsEmpty;
using web_api::Method;
using FeedType = ActivityFeedGetFeedRequest::FeedType;

constexpr uint64_t kLargestId = 18446744073709551615U;
constexpr ActivityFeedCaption kCaption = {"en", "text"};

ActivityFeedGetSharedVideosRequest videosOf(uint64_t accountId) {
  ActivityFeedGetSharedVideosRequest request;
  request.accountId = accountId;
  return request;
}

ActivityFeedPostPlayedWithRequest playedWith() {
  ActivityFeedPostPlayedWithRequest request;
  setField(request.description, std::string(600, 'd'));  // so that the body has to grow
  return request;
}

ActivityFeedGetWhoLikedRequest whoLiked(std::string_view storyId, uint64_t lastAccountId = 0,
                                        std::optional<int32_t> pageSize = {}) {
  ActivityFeedGetWhoLikedRequest request;
  setField(request.storyId.id, storyId);
  request.lastAccountId = lastAccountId;
  request.pageSize = pageSize.value_or(request.pageSize);
  return request;
}

ActivityFeedSetLikedRequest setLiked(std::string_view storyId, bool like) {
  ActivityFeedSetLikedRequest request;
  setField(request.storyId.id, storyId);
  request.like = like;
  return request;
}

ActivityFeedGetFeedRequest feed(uint64_t accountId, FeedType type, int32_t page = 0,
                                std::optional<int32_t> maxStories = {}) {
  ActivityFeedGetFeedRequest request;
  request.accountId = accountId;
  request.feedType = type;
  request.page = page;
  request.maxStories = maxStories.value_or(request.maxStories);
  return request;
}

ActivityFeedPostInGameStoryRequest inGameStory() {
  ActivityFeedPostInGameStoryRequest request;
  request.captions = request.condensedCaptions = &kCaption;
  request.numCaptions = request.numCondensedCaptions = 1;
  request.actions[1].type = ActivityFeedAction::Type::kStartGame;
  request.actions[1].startArguments = "level";
  request.actions[1].startArgumentsSize = 5;
  return request;
}

template <class R>
R ofFriends(int32_t limit, int32_t offset) {
  R request;
  request.friendsOnly = true;
  request.limit = limit;
  request.offset = offset;
  return request;
}

class FeedAndMediaTest : public ToolkitTest {
 protected:
  // A request of any type, with a response of its own for each run.
  struct Call {
    std::function<int32_t()> run;
    std::function<int32_t()> runAndAbort;
  };

  enum class Lookups { kNone, kAccountId, kAccountIdAndOnlineId };

  struct Exchange {
    Call call;
    std::string apiGroup;
    Method method;
    std::string path;
    Lookups lookups = Lookups::kNone;
  };

  FeedAndMediaTest() {
    replyToAll({.body = R"({"feed":[{"targets":[{"type":"ONLINE_ID"}]}],"ugcDocument":[{}]})"});
    host::addRoute(Method::kGet, "/v1/users/1001/stories/", host::WebReply{.body = "[{}]"});
  }

  static void replyToAll(const host::WebReply& reply) {
    host::addRoute(Method::kGet, "/", reply);
    host::addRoute(Method::kPost, "/", reply);
  }

  template <class R, class T>
  Call call(int32_t (*entry)(const R&, Response<T>*), const R& request = {}) {
    return {
        [=] { return entry(request, std::make_unique<Response<T>>().get()); },
        [=, this] { return abortDuringSend(entry, request, *std::make_unique<Response<T>>()); }};
  }

  std::vector<Exchange> exchanges() {
    const std::string feedGroup = "sdk:activityFeed";
    const std::string mediaGroup = "sdk:sharedMedia";
    return {
        {call(activityFeedGetSharedVideos, videosOf(kLargestId)), feedGroup, Method::kGet,
         "/v1/users/18446744073709551615/uploadedvideos"},
        {call(activityFeedGetPlayedWith), feedGroup, Method::kGet, "/v1/users/me/recentlyplayed"},
        {call(activityFeedPostPlayedWith, playedWith()), feedGroup, Method::kPost,
         "/v1/users/me/feed", Lookups::kAccountId},
        {call(activityFeedGetWhoLiked, whoLiked("a-Z_0.~")), feedGroup, Method::kGet,
         "/v1/users/1001/stories/a-Z_0.~/likes?size=20", Lookups::kAccountId},
        {call(activityFeedGetWhoLiked, whoLiked("../x?y#", kLargestId, 100)), feedGroup,
         Method::kGet,
         "/v1/users/1001/stories/..%2Fx%3Fy%23/likes?size=100&last=18446744073709551615",
         Lookups::kAccountId},
        {call(activityFeedSetLiked, setLiked("%s \xc3\xa9", true)), feedGroup, Method::kPost,
         "/v1/users/me/set/like/story/%25s%20%C3%A9"},
        {call(activityFeedSetLiked, setLiked(std::string(63, 's'), false)), feedGroup,
         Method::kPost, "/v1/users/me/set/dislike/story/" + std::string(63, 's')},
        {call(activityFeedGetFeed, feed(7, FeedType{3})), feedGroup, Method::kGet,
         "/v1/titles/users/7/feed/0?maxStories=20"},
        {call(activityFeedGetFeed, feed(8, FeedType{4}, -2, 100)), feedGroup, Method::kGet,
         "/v1/titles/users/8/news/-2?maxStories=100"},
        {call(activityFeedPostInGameStory, inGameStory()), feedGroup, Method::kPost,
         "/v1/users/me/feed", Lookups::kAccountIdAndOnlineId},

        {call(sharedMediaGetScreenshots), mediaGroup, Method::kGet,
         "/v1/screenshots/titles/title?limit=10&offset=0"},
        {call(sharedMediaGetBroadcasts), mediaGroup, Method::kGet,
         "/v1/broadcasts/titles/title?limit=10&offset=0"},
        {call(sharedMediaGetVideos, ofFriends<SharedMediaGetVideosRequest>(0, -5)), mediaGroup,
         Method::kGet, "/v1/videos/titles/title/1001/friends?limit=0&offset=-5",
         Lookups::kAccountId},
    };
  }
};

TEST_F(FeedAndMediaTest, EachRequestHasItsGroupMethodAndPath) {
  for (const Exchange& exchange : exchanges()) {
    SCOPED_TRACE(exchange.path);
    ASSERT_EQ(exchange.call.run(), kOk);
    const std::vector<host::WebRequest> sent = host::takeWebRequests();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].apiGroup, exchange.apiGroup);
    EXPECT_EQ(sent[0].method, exchange.method);
    EXPECT_EQ(sent[0].path, exchange.path);

    const bool postsStory = exchange.path == "/v1/users/me/feed";
    EXPECT_EQ(sent[0].contentType, postsStory ? "application/json; charset=utf-8" : "");
    EXPECT_EQ(sent[0].body.empty(), !postsStory);
  }
}

TEST_F(FeedAndMediaTest, BadArgumentsSendNothing) {
  const Call refused[] = {
      call(activityFeedGetSharedVideos),
      call(activityFeedGetWhoLiked),
      call(activityFeedGetWhoLiked, whoLiked(std::string(64, 's'))),
      call(activityFeedGetWhoLiked, whoLiked("..")),
      call(activityFeedGetWhoLiked, whoLiked("s", 0, -1)),
      call(activityFeedGetWhoLiked, whoLiked("s", 0, 0)),
      call(activityFeedGetWhoLiked, whoLiked("s", 0, 101)),
      call(activityFeedSetLiked),
      call(activityFeedSetLiked, setLiked(std::string(64, 's'), false)),
      call(activityFeedSetLiked, setLiked(".", true)),
      call(activityFeedGetFeed, feed(0, FeedType::kTitleFeed)),
      call(activityFeedGetFeed, feed(7, FeedType::kTitleFeed, 0, -1)),
      call(activityFeedGetFeed, feed(7, FeedType::kTitleFeed, 0, 0)),
      call(activityFeedGetFeed, feed(7, FeedType::kTitleFeed, 0, 101)),
  };
  for (const Call& each : refused) {
    EXPECT_EQ(each.run(), kIncorrectArguments) << &each - refused;
  }
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());

  EXPECT_EQ(call(activityFeedGetWhoLiked, whoLiked("s", 0, 1)).run(), kOk);
  EXPECT_EQ(call(activityFeedGetFeed, feed(7, FeedType::kTitleFeed, 0, 1)).run(), kOk);
}

TEST_F(FeedAndMediaTest, AnUnknownFeedTypeIsQueuedAndThenFails) {
  const auto response = std::make_unique<Response<ActivityFeedStories>>();
  EXPECT_EQ(activityFeedGetFeed(asynchronous(feed(7, FeedType::kInvalid)), response.get()),
            kIncorrectArguments);

  const int32_t id = activityFeedGetFeed(asynchronous(feed(7, FeedType{1})), response.get());
  ASSERT_GT(id, 0);
  events_.waitForEnd(id);
  EXPECT_EQ(response->getReturnCode(), kIncorrectArguments);
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

TEST_F(FeedAndMediaTest, AFailedLookupEndsOnlyTheRequestsThatNeedIt) {
  const auto expectFailure = [](const Call& each, const char* lookup, bool isNeeded) {
    const host::CallFault fault(lookup, kInjectedError);
    EXPECT_EQ(each.run(), isNeeded ? kInjectedError : kOk) << lookup;
    EXPECT_EQ(host::takeWebRequests().empty(), isNeeded) << lookup;
  };
  for (const Exchange& exchange : exchanges()) {
    SCOPED_TRACE(exchange.path);
    expectFailure(exchange.call, "online_manager::getAccountId",
                  exchange.lookups != Lookups::kNone);
    expectFailure(exchange.call, "online_manager::getOnlineId",
                  exchange.lookups == Lookups::kAccountIdAndOnlineId);
  }
}

TEST_F(FeedAndMediaTest, TheReplyDecidesTheResultOfPostsToo) {
  const std::pair<host::WebReply, int32_t> cases[] = {
      {{.status = 204}, kOk},
      {{.body = "<html>"}, kJsonParseError},
      {{.status = 503}, web_api::serverError(503)},
  };
  for (const auto& [reply, result] : cases) {
    replyToAll(reply);
    for (const Exchange& exchange : exchanges()) {
      EXPECT_EQ(exchange.call.run(), result) << exchange.path;
    }
  }
}

TEST_F(FeedAndMediaTest, AnAbortEndsEachExchange) {
  for (const Exchange& exchange : exchanges()) {
    EXPECT_EQ(exchange.call.runAndAbort(), web_api::kErrorAborted) << exchange.path;
  }
}

TEST_F(FeedAndMediaTest, EveryFailureIsClean) {
  for (const Exchange& exchange : exchanges()) {
    SCOPED_TRACE(exchange.path);
    expectEveryFailureIsClean({.run = exchange.call.run});
  }
}

}  // namespace
}  // namespace qev::toolkit::zul::test
