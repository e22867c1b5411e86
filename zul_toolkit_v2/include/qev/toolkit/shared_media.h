// The screenshots, broadcasts and videos that players have shared from this title, by the page.
//
//   SharedMediaGetVideosRequest request;
//   request.friendsOnly = true;
//   sharedMediaGetVideos(request, &response);
//   ... once it has completed ...
//   for (const SharedMediaVideo& video : response.get()->videos) { ... }
//
// Texts from the server are cut to fit. request.h says what all entry functions have in common.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// What the three requests share. It is the server that judges `offset` and `limit`.
template <RequestType kType>
struct SharedMediaRequest : Request<kType> {
  int32_t offset = 0;
  int32_t limit = 10;
  bool friendsOnly = false;  // only what the requesting user's friends have shared
};

// What every item begins with.
struct SharedMediaBase {
  int64_t date = 0;  // of the publication or the broadcast, as the server gives it
  char titleId[13] = {};
  UserIdentity user;  // who shared it
  char title[128] = {};
  char description[512] = {};
  char serviceType[64] = {};
  char titleName[128] = {};
};

// --- Screenshots ---

struct SharedMediaGetScreenshotsRequest
    : SharedMediaRequest<RequestType::kSharedMediaGetScreenshots> {};

struct SharedMediaScreenshot : SharedMediaBase {
  char photoId[256] = {};
};

struct SharedMediaScreenshots : Payload<SharedMediaScreenshots> {
  OwnedArray<SharedMediaScreenshot> screenshots;

  uint64_t numScreenshots() const { return screenshots.size(); }
};

QEV_EXPORT int32_t sharedMediaGetScreenshots(const SharedMediaGetScreenshotsRequest& request,
                                             Response<SharedMediaScreenshots>* response);

// --- Broadcasts ---

struct SharedMediaGetBroadcastsRequest
    : SharedMediaRequest<RequestType::kSharedMediaGetBroadcasts> {};

struct SharedMediaBroadcast : SharedMediaBase {
  char channelId[256] = {};
  int32_t countOfViewers = 0;
  char titleSessionId[46] = {};
};

struct SharedMediaBroadcasts : Payload<SharedMediaBroadcasts> {
  OwnedArray<SharedMediaBroadcast> broadcasts;

  uint64_t numBroadcasts() const { return broadcasts.size(); }
};

QEV_EXPORT int32_t sharedMediaGetBroadcasts(const SharedMediaGetBroadcastsRequest& request,
                                            Response<SharedMediaBroadcasts>* response);

// --- Videos ---

struct SharedMediaGetVideosRequest : SharedMediaRequest<RequestType::kSharedMediaGetVideos> {};

struct SharedMediaVideo : SharedMediaBase {
  char videoId[256] = {};
};

struct SharedMediaVideos : Payload<SharedMediaVideos> {
  OwnedArray<SharedMediaVideo> videos;

  uint64_t numVideos() const { return videos.size(); }
};

QEV_EXPORT int32_t sharedMediaGetVideos(const SharedMediaGetVideosRequest& request,
                                        Response<SharedMediaVideos>* response);

}  // namespace qev::toolkit::zul
