// The replies. Paths, aborts and failures are in the activity feed's exchanges_test.cpp.
#include "qev/toolkit/shared_media.h"

#include <string>

#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

// Has the members of every kind of item, of which each kind has to pick its own.
constexpr const char* kOverlongPage = R"({"ugcDocument":[{
  "publicationDate":1700000000123, "broadcastDate":-5000000000, "qevTitleId":<titleId>,
  "qevUserAccountId":"0xff", "qevUserOnlineId":<user>, "title":<title>,
  "description":<description>, "serviceType":<service>, "qevTitleName":<titleName>,
  "photoId":<photo>, "videoId":<video>, "channelId":<channel>, "countOfViewers":4294967305,
  "qevTitleSessionId":<session>
}, {
  "title":"second", "publicationDate":"12", "broadcastDate":1.5, "qevUserAccountId":7
}]})";

template <class Item>
void expectCommonFields(const OwnedArray<Item>& items, int64_t date) {
  EXPECT_EQ(items[0].date, date);
  EXPECT_EQ(items[0].titleId, cut("titleId", 12));
  EXPECT_EQ(items[0].user.accountId, 255U);
  EXPECT_EQ(items[0].user.onlineId, cut("user", 16));
  EXPECT_EQ(items[0].title, cut("title", 127));
  EXPECT_EQ(items[0].description, cut("description", 511));
  EXPECT_EQ(items[0].serviceType, cut("service", 63));
  EXPECT_EQ(items[0].titleName, cut("titleName", 127));

  EXPECT_STREQ(items[1].title, "second");
  EXPECT_EQ(items[1].date, 0);
  EXPECT_EQ(items[1].user.accountId, 0U);
  EXPECT_STREQ(items[1].user.onlineId, "");
}

class SharedMediaTest : public ToolkitTest {
 protected:
  SharedMediaTest() { serve(withOverlongTexts(kOverlongPage)); }

  static void serve(const std::string& reply) {
    host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = reply});
  }

  Response<SharedMediaScreenshots> screenshots_;
  Response<SharedMediaBroadcasts> broadcasts_;
  Response<SharedMediaVideos> videos_;
};

TEST_F(SharedMediaTest, AScreenshotTakesEachFieldFromItsKey) {
  ASSERT_EQ(sharedMediaGetScreenshots({}, &screenshots_), kOk);
  const SharedMediaScreenshots& page = *screenshots_.get();
  ASSERT_EQ(page.numScreenshots(), 2U);
  expectCommonFields(page.screenshots, 1700000000123);
  EXPECT_EQ(page.screenshots[0].photoId, cut("photo", 255));
}

TEST_F(SharedMediaTest, ABroadcastTakesEachFieldFromItsKey) {
  ASSERT_EQ(sharedMediaGetBroadcasts({}, &broadcasts_), kOk);
  const SharedMediaBroadcasts& page = *broadcasts_.get();
  ASSERT_EQ(page.numBroadcasts(), 2U);
  expectCommonFields(page.broadcasts, -5000000000);
  EXPECT_EQ(page.broadcasts[0].channelId, cut("channel", 255));
  EXPECT_EQ(page.broadcasts[0].countOfViewers, 9);
  EXPECT_EQ(page.broadcasts[0].titleSessionId, cut("session", 45));
}

TEST_F(SharedMediaTest, AVideoTakesEachFieldFromItsKey) {
  ASSERT_EQ(sharedMediaGetVideos({}, &videos_), kOk);
  const SharedMediaVideos& page = *videos_.get();
  ASSERT_EQ(page.numVideos(), 2U);
  expectCommonFields(page.videos, 1700000000123);
  EXPECT_EQ(page.videos[0].videoId, cut("video", 255));
}

TEST_F(SharedMediaTest, AReplyWithoutAListEmptiesThePayload) {
  ASSERT_EQ(sharedMediaGetVideos({}, &videos_), kOk);
  for (const char* reply : {R"({"ugcDocument":{"item":{}}})", R"({"ugcDocument":[]})", "{}", ""}) {
    serve(reply);
    EXPECT_EQ(sharedMediaGetVideos({}, &videos_), kOk) << reply;
    EXPECT_EQ(videos_.get()->numVideos(), 0U) << reply;
  }
}

}  // namespace
}  // namespace qev::toolkit::zul::test
