#include <algorithm>
#include <span>

#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/activity_feed.h"
#include "services/activity_feed/story_writer.h"

namespace qev::toolkit::zul {
namespace {

bool isSet(std::span<const char> field) { return field[0] != '\0' && isTerminated(field); }

template <class Caption>
bool areTerminated(std::span<const Caption> captions) {
  return std::ranges::all_of(captions, [](const Caption& caption) {
    return isTerminated(caption.languageCode) && isTerminated(caption.text);
  });
}

int32_t checkPlayedWithStory(const ActivityFeedPostPlayedWithRequest& r) {
  RETURN_IF_FAILED(require(r.numAccountIds <= ActivityFeedPostPlayedWithRequest::kMaxAccountIds));
  RETURN_IF_FAILED(require(std::ranges::count(accountIdsOf(r), uint64_t{0}) == 0));
  return require(isSet(r.description));
}

bool isValid(const ActivityFeedAction& action) {
  const bool hasValidButton =
      isTerminated(action.imageUrl) && areTerminated(buttonCaptionsOf(action));
  switch (action.type) {
    case ActivityFeedAction::Type::kUrl:
      return hasValidButton && isSet(action.uri);
    case ActivityFeedAction::Type::kStore:
      return hasValidButton && isSet(action.productCategoryLabel);
    case ActivityFeedAction::Type::kStartGame:
      return hasValidButton &&
             (action.startArguments == nullptr) == (action.startArgumentsSize == 0);
    default:
      return true;  // it is not sent
  }
}

int32_t checkInGameStory(const ActivityFeedPostInGameStoryRequest& r) {
  RETURN_IF_FAILED(require(std::ranges::all_of(r.actions, isValid)));
  RETURN_IF_FAILED(require(r.captions != nullptr && r.numCaptions != 0));
  RETURN_IF_FAILED(require(r.condensedCaptions != nullptr && r.numCondensedCaptions != 0));
  return require(isTerminated(r.media.largeImageUrl) && isTerminated(r.media.videoUrl) &&
                 isTerminated(r.storyComment));
}

// The texts are checked in the copy, so that an absurd count fails before anything is read.
void copyCaptions(const ActivityFeedCaption*& captions, uint64_t count, RequestBuffers& buffers) {
  if (buffers.copy(captions, count) != nullptr) {
    buffers.failIf(require(areTerminated(std::span(captions, count))));
  }
}

void copyInGameStory(ActivityFeedPostInGameStoryRequest& copy, RequestBuffers& buffers) {
  copyCaptions(copy.captions, copy.numCaptions, buffers);
  copyCaptions(copy.condensedCaptions, copy.numCondensedCaptions, buffers);
  for (ActivityFeedAction& action : copy.actions) {
    if (action.type != ActivityFeedAction::Type::kStartGame) {
      action.startArgumentsSize = 0;  // the pointer was not checked, and may lead anywhere
    }
    buffers.copyBytes(action.startArguments, action.startArgumentsSize);
  }
}

}  // namespace

int32_t activityFeedGetSharedVideos(const ActivityFeedGetSharedVideosRequest& request,
                                    Response<ActivityFeedSharedVideos>* response) {
  return submit(request, response, [](const ActivityFeedGetSharedVideosRequest& r) {
    return require(r.accountId != 0);
  });
}

int32_t activityFeedGetPlayedWith(const ActivityFeedGetPlayedWithRequest& request,
                                  Response<ActivityFeedPlayedWithStories>* response) {
  return submit(request, response);
}

int32_t activityFeedPostPlayedWith(const ActivityFeedPostPlayedWithRequest& request,
                                   Response<Empty>* response) {
  return submit(request, response, checkPlayedWithStory);
}

int32_t activityFeedGetWhoLiked(const ActivityFeedGetWhoLikedRequest& request,
                                Response<ActivityFeedUsersWhoLiked>* response) {
  return submit(request, response, [](const ActivityFeedGetWhoLikedRequest& r) {
    return require(isSet(r.storyId.id) && r.pageSize >= 1 && r.pageSize <= r.kMaxPageSize);
  });
}

int32_t activityFeedSetLiked(const ActivityFeedSetLikedRequest& request,
                             Response<Empty>* response) {
  return submit(request, response,
                [](const ActivityFeedSetLikedRequest& r) { return require(isSet(r.storyId.id)); });
}

int32_t activityFeedGetFeed(const ActivityFeedGetFeedRequest& request,
                            Response<ActivityFeedStories>* response) {
  return submit(request, response, [](const ActivityFeedGetFeedRequest& r) {
    return require(r.accountId != 0 &&
                   r.feedType != ActivityFeedGetFeedRequest::FeedType::kInvalid &&
                   r.maxStories >= 1 && r.maxStories <= r.kMaxStories);
  });
}

int32_t activityFeedPostInGameStory(const ActivityFeedPostInGameStoryRequest& request,
                                    Response<Empty>* response) {
  return submit(request, response, {.check = checkInGameStory, .copyBuffers = copyInGameStory});
}

}  // namespace qev::toolkit::zul
