#include "services/shared_media/shared_media_service.h"

#include <string_view>

#include "qev/platform/online_manager.h"
#include "qev/toolkit/shared_media.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kApiGroup = "sdk:sharedMedia";

// What sets each kind of media apart from the other two.

struct Screenshots {
  using Request = SharedMediaGetScreenshotsRequest;
  using Page = SharedMediaScreenshots;
  static constexpr auto kItems = &Page::screenshots;
  static constexpr const char* kPathWord = "screenshots";
  static constexpr const char* kDateKey = "publicationDate";

  static void readOwnFields(SharedMediaScreenshot& screenshot, const Json::Value& object) {
    readText(screenshot.photoId, object["photoId"]);
  }
};

struct Broadcasts {
  using Request = SharedMediaGetBroadcastsRequest;
  using Page = SharedMediaBroadcasts;
  static constexpr auto kItems = &Page::broadcasts;
  static constexpr const char* kPathWord = "broadcasts";
  static constexpr const char* kDateKey = "broadcastDate";

  static void readOwnFields(SharedMediaBroadcast& broadcast, const Json::Value& object) {
    readText(broadcast.channelId, object["channelId"]);
    broadcast.countOfViewers = static_cast<int32_t>(object["countOfViewers"].getInteger());
    readText(broadcast.titleSessionId, object["qevTitleSessionId"]);
  }
};

struct Videos {
  using Request = SharedMediaGetVideosRequest;
  using Page = SharedMediaVideos;
  static constexpr auto kItems = &Page::videos;
  static constexpr const char* kPathWord = "videos";
  static constexpr const char* kDateKey = "publicationDate";

  static void readOwnFields(SharedMediaVideo& video, const Json::Value& object) {
    readText(video.videoId, object["videoId"]);
  }
};

void readCommonFields(SharedMediaBase& item, const Json::Value& object, const char* dateKey) {
  item.date = object[dateKey].getInteger();
  readText(item.titleId, object["qevTitleId"]);
  item.user.accountId = accountIdOf(object["qevUserAccountId"]);
  readText(item.user.onlineId, object["qevUserOnlineId"]);
  readText(item.title, object["title"]);
  readText(item.description, object["description"]);
  readText(item.serviceType, object["serviceType"]);
  readText(item.titleName, object["qevTitleName"]);
}

template <class Kind>
int32_t getPage(const typename Kind::Request& request, typename Kind::Page& page,
                RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kApiGroup);
  call.path().append("/v1/%s/titles/title", Kind::kPathWord);  // "title" stands for the running one
  if (request.friendsOnly) {
    uint64_t accountId = 0;
    RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &accountId));
    call.path().append("/%lu/friends", accountId);
  }
  call.path().append("?limit=%d&offset=%d", request.limit, request.offset);

  const auto readItem = [](auto& item, const Json::Value& object) {
    readCommonFields(item, object, Kind::kDateKey);
    Kind::readOwnFields(item, object);
  };
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    return readList(page.*Kind::kItems, reply["ugcDocument"], readItem);
  });
}

}  // namespace

int32_t SharedMediaService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getPage<Screenshots>, getPage<Broadcasts>, getPage<Videos>);
}

int32_t SharedMediaService::abort(int64_t handle, RequestType) { return abortWebCall(handle); }

}  // namespace qev::toolkit::zul
