#include <string>
#include <utility>

#include "qev/toolkit/activity_feed.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

// Has the members of every kind of story, of which each kind has to pick its own.
constexpr const char* kOverlongFeed = R"({"feed":[{
  "storyId":<id>, "date":<date>, "storyComment":<comment>, "caption":<caption>,
  "captionLocale":<loc>, "likeCount":4294967307, "commentCount":-12, "subType":13,
  "isReshareable":true, "liked":false,
  "source":{"accountId":"18446744073709551615", "meta":<name>, "onlineId":"wrong",
            "imageUrl":<image>, "firstName":<first>, "middleName":<middle>, "lastName":<last>},
  "targets":[
    {"type":"VIDEO_URL", "meta":<replaced by the later one>},
    {"type":"ONLINE_ID", "accountId":"0x10", "meta":<name>, "onlineId":"wrong",
     "imageUrl":<image>, "firstName":<first>, "middleName":<middle>, "lastName":<last>},
    {"type":"SN_TYPE", "meta":<network>},
    {"type":"VIDEO_ID", "meta":<video>},
    {"type":"VIDEO_DURATION", "meta":<duration>},
    {"type":"LARGE_IMAGE_URL", "meta":<large>},
    {"type":"VIDEO_URL", "meta":<url>},
    {"type":"PLAYED_DESCRIPTION", "meta":<description>},
    {"type":"TITLE_ID", "meta":<titleId>},
    {"type":"TITLE_NAME", "meta":<titleName>},
    {"type":"video_url", "meta":"wrong"},
    {"type":"TITLE_ID2", "meta":"wrong"},
    {"type":"ONLINE_ID", "accountId":"010", "meta":"bob"}]
}, {
  "storyId":"second", "date":7, "likeCount":"3", "liked":true, "source":{"accountId":55},
  "targets":{"not an array":{"type":"ONLINE_ID"}, "either":{"type":"VIDEO_URL", "meta":"wrong"}}
}]})";

constexpr const char* kTwoPlayedWithStories = R"({"feed":[
  {"storyId":"one", "date":"Monday", "targets":[{"type":"ONLINE_ID", "accountId":"1"}]},
  {"storyId":"two", "date":"Friday", "targets":[{"type":"ONLINE_ID", "accountId":"2"}]}]})";

void expectOverlongUser(const ActivityFeedUser& user, uint64_t accountId) {
  EXPECT_EQ(user.user.accountId, accountId);
  EXPECT_EQ(user.user.onlineId, cut("name", 16));
  EXPECT_EQ(user.imageUrl, cut("image", 255));
  EXPECT_EQ(user.firstName, cut("first", 16));
  EXPECT_EQ(user.middleName, cut("middle", 16));
  EXPECT_EQ(user.lastName, cut("last", 16));
}

template <class Story>
void expectOverlongBasics(const Story& story) {
  EXPECT_EQ(story.storyId.id, cut("id", 63));
  EXPECT_EQ(story.caption.text, cut("caption", 511));
  EXPECT_EQ(story.caption.languageCode, cut("loc", 5));
  expectOverlongUser(story.user, UINT64_MAX);
}

class FeedReadingTest : public ToolkitTest {
 protected:
  static void serve(std::string reply) {
    host::addRoute(web_api::Method::kGet, "/",
                   host::WebReply{.body = withOverlongTexts(std::move(reply))});
  }

  int32_t readStories() {
    ActivityFeedGetFeedRequest request;
    request.accountId = 7;
    request.feedType = ActivityFeedGetFeedRequest::FeedType::kTitleFeed;
    return activityFeedGetFeed(request, &stories_);
  }

  int32_t readWhoLiked() {
    ActivityFeedGetWhoLikedRequest request;
    setField(request.storyId.id, "s");
    return activityFeedGetWhoLiked(request, &whoLiked_);
  }

  int32_t readPlayedWith() { return activityFeedGetPlayedWith({}, &playedWith_); }

  Response<ActivityFeedStories> stories_;
  Response<ActivityFeedSharedVideos> videos_;
  Response<ActivityFeedUsersWhoLiked> whoLiked_;
  Response<ActivityFeedPlayedWithStories> playedWith_;
};

TEST_F(FeedReadingTest, AStoryTakesEachFieldFromItsKey) {
  serve(kOverlongFeed);
  ASSERT_EQ(readStories(), kOk);
  ASSERT_EQ(stories_.get()->numStories(), 2U);

  const ActivityFeedStory& story = stories_.get()->stories[0];
  expectOverlongBasics(story);
  EXPECT_EQ(story.date, cut("date", 31));
  EXPECT_EQ(story.storyComment, cut("comment", 1023));
  EXPECT_EQ(story.media.largeImageUrl, cut("large", 255));
  EXPECT_EQ(story.media.videoUrl, cut("url", 255));
  EXPECT_EQ(story.likeCount, 11);
  EXPECT_EQ(story.commentCount, -12);
  EXPECT_EQ(story.subType, 13);
  EXPECT_TRUE(story.isReshareable);
  EXPECT_FALSE(story.liked);

  const ActivityFeedStory& mistyped = stories_.get()->stories[1];
  EXPECT_STREQ(mistyped.storyId.id, "second");
  EXPECT_STREQ(mistyped.date, "");
  EXPECT_STREQ(mistyped.media.videoUrl, "");
  EXPECT_EQ(mistyped.likeCount, 0);
  EXPECT_EQ(mistyped.user.user.accountId, 0U);
  EXPECT_FALSE(mistyped.isReshareable);
  EXPECT_TRUE(mistyped.liked);
}

TEST_F(FeedReadingTest, ASharedVideoTakesEachFieldFromItsKey) {
  serve(kOverlongFeed);
  ActivityFeedGetSharedVideosRequest request;
  request.accountId = 7;
  ASSERT_EQ(activityFeedGetSharedVideos(request, &videos_), kOk);
  ASSERT_EQ(videos_.get()->numVideos(), 2U);

  const ActivityFeedSharedVideo& video = videos_.get()->videos[0];
  expectOverlongBasics(video);
  EXPECT_EQ(video.date, cut("date", 32));
  EXPECT_EQ(video.storyComment, cut("comment", 1024));
  EXPECT_EQ(video.snType, cut("network", 16));
  EXPECT_EQ(video.videoId, cut("video", 32));
  EXPECT_EQ(video.videoDuration, cut("duration", 16));
}

TEST_F(FeedReadingTest, APlayedWithStoryTakesEachFieldFromItsKey) {
  serve(kOverlongFeed);
  ASSERT_EQ(readPlayedWith(), kOk);
  ASSERT_EQ(playedWith_.get()->numStories(), 2U);

  const ActivityFeedPlayedWithStory& story = playedWith_.get()->stories[0];
  EXPECT_EQ(story.storyId.id, cut("id", 63));
  EXPECT_EQ(story.date, cut("date", 31));
  EXPECT_EQ(story.description, cut("description", 2083));
  EXPECT_EQ(story.titleId, cut("titleId", 12));
  EXPECT_EQ(story.titleName, cut("titleName", 511));
  ASSERT_EQ(story.numUsers(), 2U);
  expectOverlongUser(story.users[0], 16);
  EXPECT_EQ(story.users[1].user.accountId, 8U);
  EXPECT_STREQ(story.users[1].user.onlineId, "bob");
  EXPECT_EQ(playedWith_.get()->stories[1].numUsers(), 0U);
}

TEST_F(FeedReadingTest, AUserWhoLikedTakesEachFieldFromItsKey) {
  serve(R"([{"accountId":"42", "onlineId":<name>, "meta":"wrong", "imageUrl":<image>,
             "firstName":<first>, "middleName":<middle>, "lastName":<last>},
            {"accountId":43, "onlineId":"bob"}])");
  ASSERT_EQ(readWhoLiked(), kOk);
  ASSERT_EQ(whoLiked_.get()->numUsers(), 2U);
  expectOverlongUser(whoLiked_.get()->users[0], 42);
  EXPECT_EQ(whoLiked_.get()->users[1].user.accountId, 0U);
  EXPECT_STREQ(whoLiked_.get()->users[1].user.onlineId, "bob");
}

TEST_F(FeedReadingTest, AReplyWithoutAListEmptiesThePayload) {
  const std::pair<std::string, int32_t> cases[] = {
      {"", kOk},
      {"[]", kOk},
      {R"({"feed":[]})", kOk},
      {R"({"feed":{"story":{}}})", kOk},
      {R"({"feed":[{}])", kJsonParseError},
  };
  for (const auto& [reply, result] : cases) {
    SCOPED_TRACE(reply);
    serve(kTwoPlayedWithStories);
    ASSERT_EQ(readStories(), kOk);
    serve(reply);
    EXPECT_EQ(readStories(), result);
    EXPECT_EQ(stories_.get()->numStories(), 0U);
    EXPECT_EQ(readWhoLiked(), result);
    EXPECT_EQ(whoLiked_.get()->numUsers(), 0U);
  }
}

TEST_F(FeedReadingTest, PlayedWithStoriesKeepWhatWasReadBeforeMemoryRanOut) {
  serve(kTwoPlayedWithStories);
  expectEveryFailureIsClean(
      {.run = [&] { return readPlayedWith(); }, .restore = [&] { playedWith_.reset(); }});

  // The error record, the stories and the first story's users come before.
  const host::CallFault fault(kGameAllocate, kInjectedError, /*nth=*/4);
  EXPECT_EQ(readPlayedWith(), kFailedToAllocate);
  const auto& stories = playedWith_.get()->stories;
  ASSERT_EQ(stories.size(), 2U);
  EXPECT_EQ(stories[0].numUsers(), 1U);
  EXPECT_STREQ(stories[1].date, "Friday");
  EXPECT_EQ(stories[1].users.data(), nullptr);
}

// Each story as "id date users", to compare a whole payload at once.
std::string summaryOf(const ActivityFeedPlayedWithStories& payload) {
  std::string summary;
  for (const ActivityFeedPlayedWithStory& story : payload.stories) {
    summary += std::string(story.storyId.id) + " " + story.date + " ";
    for (const ActivityFeedUser& user : story.users) {
      summary += std::to_string(user.user.accountId);
    }
    summary += ";";
  }
  return summary;
}

TEST_F(FeedReadingTest, ACopiedStoryIsWholeOrHasOnlyItsId) {
  serve(kTwoPlayedWithStories);
  ASSERT_EQ(readPlayedWith(), kOk);
  const ActivityFeedPlayedWithStories& source = *playedWith_.get();
  const size_t blocks = liveGameBlocks();

  const std::string whole = "one Monday 1;two Friday 2;";
  const std::pair<int, std::string> cases[] = {
      {1, ""}, {2, "one  ;two Friday 2;"}, {3, "one Monday 1;two  ;"}, {4, whole}};
  for (const auto& [failingAllocation, summary] : cases) {
    const host::CallFault fault(kGameAllocate, kInjectedError, failingAllocation);
    EXPECT_EQ(summaryOf(ActivityFeedPlayedWithStories(source)), summary);
    EXPECT_EQ(liveGameBlocks(), blocks);
  }

  ActivityFeedPlayedWithStories copy = source;
  copy.stories[1].copyFrom(copy.stories[1]);
  copy.stories[0].reset();
  EXPECT_EQ(summaryOf(copy), "one  ;two Friday 2;");
  const host::CallFault fault(kGameAllocate, kInjectedError);
  copy.stories[1] = source.stories[0];
  EXPECT_EQ(summaryOf(copy), "one  ;one  ;");
  EXPECT_EQ(summaryOf(source), whole);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
