// The stories that players see about a title and about each other: read them, like them, post them.
//
//   ActivityFeedGetFeedRequest read;
//   read.accountId = accountId;
//   read.feedType = ActivityFeedGetFeedRequest::FeedType::kTitleFeed;
//   activityFeedGetFeed(read, &feed);
//   ... once it has completed ...
//   ActivityFeedSetLikedRequest like;
//   like.storyId = feed.get()->stories[0].storyId;
//   like.like = true;
//   activityFeedSetLiked(like, &response);
//
// Texts are UTF-8 and their limits count bytes. A text that is sent needs its terminator inside its
// field, or the request is refused; one from the server is cut to fit.
//
// A request that posts or likes fails with a JSON error when the server's reply is malformed,
// although the server has then accepted it. request.h says what all entry functions have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// --- What stories are made of ---

struct ActivityFeedStoryId {
  char id[64] = {};
};

struct ActivityFeedCaption {
  static constexpr size_t kMaxLanguageCodeLength = 5;  // of a caption from the server

  char languageCode[16] = {};
  char text[512] = {};
};

// Either may be empty.
struct ActivityFeedMedia {
  char largeImageUrl[256] = {};
  char videoUrl[256] = {};
};

struct ActivityFeedUser {
  UserIdentity user;
  char imageUrl[256] = {};
  char firstName[17] = {};
  char middleName[17] = {};
  char lastName[17] = {};
};
static_assert(sizeof(ActivityFeedUser) == 344);

// --- The title's feed and news ---

struct ActivityFeedGetFeedRequest : Request<RequestType::kActivityFeedGetFeed> {
  static constexpr int32_t kMaxStories = 100;

  // Any other value is queued, and then ends with INCORRECT_ARGUMENTS.
  enum class FeedType : int32_t { kInvalid = 0, kTitleFeed = 3, kTitleNews = 4 };

  uint64_t accountId = 0;                  // must be set
  FeedType feedType = FeedType::kInvalid;  // must be set
  int32_t page = 0;
  int32_t maxStories = 20;  // 1 to kMaxStories
};

struct ActivityFeedStory {
  char date[32] = {};
  char storyComment[1024] = {};
  ActivityFeedMedia media;
  ActivityFeedStoryId storyId;
  ActivityFeedCaption caption;
  int32_t subType = 0;
  ActivityFeedUser user;  // the story's source
  int32_t likeCount = 0;
  int32_t commentCount = 0;
  bool isReshareable = false;
  bool liked = false;
};

struct ActivityFeedStories : Payload<ActivityFeedStories> {
  OwnedArray<ActivityFeedStory> stories;

  uint64_t numStories() const { return stories.size(); }
};

QEV_EXPORT int32_t activityFeedGetFeed(const ActivityFeedGetFeedRequest& request,
                                       Response<ActivityFeedStories>* response);

// --- The videos that a user has uploaded ---

struct ActivityFeedGetSharedVideosRequest : Request<RequestType::kActivityFeedGetSharedVideos> {
  uint64_t accountId = 0;  // must be set
};

struct ActivityFeedSharedVideo {
  ActivityFeedStoryId storyId;
  ActivityFeedCaption caption;
  ActivityFeedUser user;  // the story's source
  char snType[17] = {};   // the social network that has the video
  char videoId[33] = {};
  char date[33] = {};
  char videoDuration[17] = {};
  char storyComment[1025] = {};
};

struct ActivityFeedSharedVideos : Payload<ActivityFeedSharedVideos> {
  OwnedArray<ActivityFeedSharedVideo> videos;

  uint64_t numVideos() const { return videos.size(); }
};

QEV_EXPORT int32_t activityFeedGetSharedVideos(const ActivityFeedGetSharedVideosRequest& request,
                                               Response<ActivityFeedSharedVideos>* response);

// --- Whom the user has played with ---

struct ActivityFeedGetPlayedWithRequest : Request<RequestType::kActivityFeedGetPlayedWith> {};

struct ActivityFeedPlayedWithStoryFields {
  ActivityFeedStoryId storyId;
  OwnedArray<ActivityFeedUser> users;
  char titleName[512] = {};
  char date[32] = {};
  char titleId[13] = {};
  char description[2084] = {};

  uint64_t numUsers() const { return users.size(); }

  // Clears everything but `storyId`.
  void reset() { *this = {.storyId = storyId, .users = {}}; }

  bool isWholeCopyOf(const ActivityFeedPlayedWithStoryFields& source) const {
    return numUsers() == source.numUsers();
  }
};

// A copy whose users cannot be allocated has only the `storyId`.
struct ActivityFeedPlayedWithStory : AllOrNothing<ActivityFeedPlayedWithStoryFields> {};
static_assert(sizeof(ActivityFeedPlayedWithStory) == 2728);

struct ActivityFeedPlayedWithStories : Payload<ActivityFeedPlayedWithStories> {
  OwnedArray<ActivityFeedPlayedWithStory> stories;

  uint64_t numStories() const { return stories.size(); }
};

// When a story's users cannot be allocated, the payload keeps what had been read until then.
QEV_EXPORT int32_t activityFeedGetPlayedWith(const ActivityFeedGetPlayedWithRequest& request,
                                             Response<ActivityFeedPlayedWithStories>* response);

struct ActivityFeedPostPlayedWithRequest : Request<RequestType::kActivityFeedPostPlayedWith> {
  static constexpr size_t kMaxAccountIds = 19;

  uint64_t accountIds[kMaxAccountIds] = {};  // the other players; none of those in use may be 0
  uint64_t numAccountIds = 0;                // 0 to kMaxAccountIds
  char description[2084] = {};               // must be set
};

QEV_EXPORT int32_t activityFeedPostPlayedWith(const ActivityFeedPostPlayedWithRequest& request,
                                              Response<Empty>* response);

// --- Likes ---

struct ActivityFeedGetWhoLikedRequest : Request<RequestType::kActivityFeedGetWhoLiked> {
  static constexpr int32_t kMaxPageSize = 100;

  uint64_t lastAccountId = 0;   // of the previous page's last user; 0 for the first page
  ActivityFeedStoryId storyId;  // must be set
  int32_t pageSize = 20;        // 1 to kMaxPageSize
};

struct ActivityFeedUsersWhoLiked : Payload<ActivityFeedUsersWhoLiked> {
  OwnedArray<ActivityFeedUser> users;

  uint64_t numUsers() const { return users.size(); }
};

QEV_EXPORT int32_t activityFeedGetWhoLiked(const ActivityFeedGetWhoLikedRequest& request,
                                           Response<ActivityFeedUsersWhoLiked>* response);

struct ActivityFeedSetLikedRequest : Request<RequestType::kActivityFeedSetLiked> {
  ActivityFeedStoryId storyId;  // must be set
  bool like = false;            // false dislikes the story
};

QEV_EXPORT int32_t activityFeedSetLiked(const ActivityFeedSetLikedRequest& request,
                                        Response<Empty>* response);

// --- In-game stories ---

struct ActivityFeedButtonCaption {
  char languageCode[16] = {};
  char text[21] = {};
};

// A button under a story. The fields that its type does not use are ignored.
struct ActivityFeedAction {
  static constexpr size_t kMaxButtonCaptions = 32;

  // Any other value counts as kNone.
  enum class Type : int32_t { kNone = 0, kUrl = 1, kStore = 2, kStartGame = 3 };

  char imageUrl[256] = {};             // optional
  char uri[256] = {};                  // kUrl needs it
  char productCategoryLabel[32] = {};  // kStore needs it

  // kStartGame takes both or neither. They are sent as a text, which a zero byte ends early.
  const void* startArguments = nullptr;
  uint64_t startArgumentsSize = 0;

  ActivityFeedButtonCaption buttonCaptions[kMaxButtonCaptions];  // up to the first without a text
  int32_t serviceLabel = 0;                                      // of the store, for kStore
  Type type = Type::kNone;
};

struct ActivityFeedPostInGameStoryRequest : Request<RequestType::kActivityFeedPostInGameStory> {
  static constexpr size_t kMaxActions = 3;

  ActivityFeedAction actions[kMaxActions];
  ActivityFeedMedia media;
  const ActivityFeedCaption* captions = nullptr;  // one for each language, and at least one
  uint64_t numCaptions = 0;
  const ActivityFeedCaption* condensedCaptions = nullptr;  // likewise
  uint64_t numCondensedCaptions = 0;
  int32_t subType = 0;
  char storyComment[1001] = {};  // optional
};

// The game may free its captions and start arguments as soon as this returns.
QEV_EXPORT int32_t activityFeedPostInGameStory(const ActivityFeedPostInGameStoryRequest& request,
                                               Response<Empty>* response);

}  // namespace qev::toolkit::zul
