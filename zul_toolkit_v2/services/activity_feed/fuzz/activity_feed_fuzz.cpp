#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/activity_feed.h"

namespace qev::toolkit::zul::fuzz {
namespace {

constexpr ActivityFeedStoryId kStoryId = {"story"};
constexpr ActivityFeedCaption kCaption = {"en", "text"};

[[maybe_unused]] const bool added[] = {
    addRequest(activityFeedGetSharedVideos, [](auto& request) { request.accountId = 7; }),
    addRequest(activityFeedGetPlayedWith),
    addRequest(activityFeedPostPlayedWith, [](auto& request) { request.description[0] = 'd'; }),
    addRequest(activityFeedGetWhoLiked, [](auto& request) { request.storyId = kStoryId; }),
    addRequest(activityFeedSetLiked, [](auto& request) { request.storyId = kStoryId; }),
    addRequest(activityFeedGetFeed,
               [](auto& request) {
                 request.accountId = 7;
                 request.feedType = ActivityFeedGetFeedRequest::FeedType::kTitleFeed;
               }),
    addRequest(activityFeedPostInGameStory,
               [](auto& request) {
                 request.captions = request.condensedCaptions = &kCaption;
                 request.numCaptions = request.numCondensedCaptions = 1;
               }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz
