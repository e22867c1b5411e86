#include "services/activity_feed/activity_feed_service.h"

#include <string_view>

#include "core/online_state.h"
#include "qev/platform/online_manager.h"
#include "qev/toolkit/activity_feed.h"
#include "services/activity_feed/story_reader.h"
#include "services/activity_feed/story_writer.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kApiGroup = "sdk:activityFeed";

template <class Story, class Read>
int32_t fetchFeed(WebCall& call, RequestMessage& message, OwnedArray<Story>& stories, Read read) {
  return call.sendAndRead(
      message, [&](const Json::Value& reply) { return readList(stories, reply["feed"], read); });
}

// The reply tells us nothing, but one that is no JSON is reported as the result.
int32_t post(WebCall& call, RequestMessage& message) {
  return call.sendAndRead(message, [](const Json::Value&) {});
}

int32_t postStory(const BodyWriter& story, RequestMessage& message) {
  WebCall call(HttpMethod::kPost, kApiGroup);
  call.path().append("/v1/users/me/feed");
  call.setBody(ContentType::kJson, story);
  return post(call, message);
}

int32_t getSharedVideos(const ActivityFeedGetSharedVideosRequest& request,
                        ActivityFeedSharedVideos& payload, RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kApiGroup);
  call.path().append("/v1/users/%lu/uploadedvideos", request.accountId);
  return fetchFeed(call, message, payload.videos, readSharedVideo);
}

int32_t getPlayedWith(const ActivityFeedGetPlayedWithRequest&,
                      ActivityFeedPlayedWithStories& payload, RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kApiGroup);
  call.path().append("/v1/users/me/recentlyplayed");
  return fetchFeed(call, message, payload.stories, readPlayedWithStory);
}

int32_t postPlayedWith(const ActivityFeedPostPlayedWithRequest& request, Empty&,
                       RequestMessage& message) {
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &accountId));

  BodyWriter story;
  writePlayedWithStory(story, request, accountId);
  return postStory(story, message);
}

int32_t getWhoLiked(const ActivityFeedGetWhoLikedRequest& request,
                    ActivityFeedUsersWhoLiked& payload, RequestMessage& message) {
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &accountId));

  WebCall call(HttpMethod::kGet, kApiGroup);
  call.path().append("/v1/users/%lu/stories/%s/likes?size=%d", accountId, request.storyId.id,
                     request.pageSize);
  if (request.lastAccountId != 0) {
    call.path().append("&last=%lu", request.lastAccountId);
  }
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    return readList(payload.users, reply, readUserWhoLiked);
  });
}

int32_t setLiked(const ActivityFeedSetLikedRequest& request, Empty&, RequestMessage& message) {
  WebCall call(HttpMethod::kPost, kApiGroup);
  call.path().append("/v1/users/me/set/%s/story/%s", request.like ? "like" : "dislike",
                     request.storyId.id);
  return post(call, message);
}

int32_t getFeed(const ActivityFeedGetFeedRequest& request, ActivityFeedStories& payload,
                RequestMessage& message) {
  using FeedType = ActivityFeedGetFeedRequest::FeedType;
  const bool isNews = request.feedType == FeedType::kTitleNews;
  RETURN_IF_FAILED(require(isNews || request.feedType == FeedType::kTitleFeed));

  WebCall call(HttpMethod::kGet, kApiGroup);
  call.path().append("/v1/titles/users/%lu/%s/%d?maxStories=%d", request.accountId,
                     isNews ? "news" : "feed", request.page, request.maxStories);
  return fetchFeed(call, message, payload.stories, readStory);
}

int32_t postInGameStory(const ActivityFeedPostInGameStoryRequest& request, Empty&,
                        RequestMessage& message) {
  uint64_t accountId = 0;
  online::OnlineId onlineId{};
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &accountId));
  RETURN_IF_FAILED(online_manager::getOnlineId(request.userId, &onlineId));

  BodyWriter story;
  writeInGameStory(story, request, identityOf(accountId, onlineId));
  return postStory(story, message);
}

}  // namespace

int32_t ActivityFeedService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getSharedVideos, getPlayedWith, postPlayedWith, getWhoLiked,
                  setLiked, getFeed, postInGameStory);
}

int32_t ActivityFeedService::abort(int64_t handle, RequestType type) {
  return serviceTypeOf(type) == kServiceType ? abortWebCall(handle) : kOk;
}

}  // namespace qev::toolkit::zul
