#include "services/activity_feed/story_reader.h"

#include <span>
#include <string_view>

#include "services/common/reply_reader.h"

namespace qev::toolkit::zul {
namespace {

// The key under which a user inside a story has its online id.
constexpr const char* kStoryOnlineIdKey = "meta";
constexpr std::string_view kUserTarget = "ONLINE_ID";

void readUser(ActivityFeedUser& user, const Json::Value& object, const char* onlineIdKey) {
  user.user.accountId = accountIdOf(object["accountId"]);
  readText(user.user.onlineId, object[onlineIdKey]);
  readText(user.imageUrl, object["imageUrl"]);
  readText(user.firstName, object["firstName"]);
  readText(user.middleName, object["middleName"]);
  readText(user.lastName, object["lastName"]);
}

// What a shared video has in common with any other story.
template <class Story>
void readStoryBasics(Story& story, const Json::Value& object) {
  readText(story.storyId.id, object["storyId"]);
  readText(story.date, object["date"]);
  readText(story.storyComment, object["storyComment"]);
  readText(story.caption.text, object["caption"]);
  readText({story.caption.languageCode, ActivityFeedCaption::kMaxLanguageCodeLength + 1},
           object["captionLocale"]);
  readUser(story.user, object["source"], kStoryOnlineIdKey);
}

// A story's targets are the things that it is about: each has a type, and its value in "meta".
template <class Visit>
void forEachTarget(const Json::Value& story, std::string_view type, Visit visit) {
  for (const Json::Value& target : story["targets"].getArray()) {
    if (stringOf(target["type"]) == type) {
      visit(target);
    }
  }
}

// Of several targets of the type, the last one counts.
void readTarget(std::span<char> field, const Json::Value& story, std::string_view type) {
  forEachTarget(story, type, [&](const Json::Value& target) { readText(field, target["meta"]); });
}

}  // namespace

void readStory(ActivityFeedStory& story, const Json::Value& object) {
  readStoryBasics(story, object);
  story.likeCount = static_cast<int32_t>(object["likeCount"].getInteger());
  story.commentCount = static_cast<int32_t>(object["commentCount"].getInteger());
  story.isReshareable = object["isReshareable"].getBoolean();
  story.liked = object["liked"].getBoolean();
  story.subType = static_cast<int32_t>(object["subType"].getInteger());
  readTarget(story.media.largeImageUrl, object, "LARGE_IMAGE_URL");
  readTarget(story.media.videoUrl, object, "VIDEO_URL");
}

void readSharedVideo(ActivityFeedSharedVideo& video, const Json::Value& object) {
  readStoryBasics(video, object);
  readTarget(video.snType, object, "SN_TYPE");
  readTarget(video.videoId, object, "VIDEO_ID");
  readTarget(video.videoDuration, object, "VIDEO_DURATION");
}

void readUserWhoLiked(ActivityFeedUser& user, const Json::Value& object) {
  readUser(user, object, "onlineId");
}

int32_t readPlayedWithStory(ActivityFeedPlayedWithStory& story, const Json::Value& object) {
  readText(story.storyId.id, object["storyId"]);
  readText(story.date, object["date"]);
  readTarget(story.description, object, "PLAYED_DESCRIPTION");
  readTarget(story.titleId, object, "TITLE_ID");
  readTarget(story.titleName, object, "TITLE_NAME");

  uint64_t numUsers = 0;
  forEachTarget(object, kUserTarget, [&](const Json::Value&) { ++numUsers; });
  RETURN_IF_FAILED(story.users.allocate(numUsers));

  ActivityFeedUser* nextUser = story.users.begin();
  forEachTarget(object, kUserTarget, [&](const Json::Value& target) {
    readUser(*nextUser++, target, kStoryOnlineIdKey);
  });
  return kOk;
}

}  // namespace qev::toolkit::zul
