#include "core/submit.h"
#include "qev/toolkit/shared_media.h"

namespace qev::toolkit::zul {

int32_t sharedMediaGetScreenshots(const SharedMediaGetScreenshotsRequest& request,
                                  Response<SharedMediaScreenshots>* response) {
  return submit(request, response);
}

int32_t sharedMediaGetBroadcasts(const SharedMediaGetBroadcastsRequest& request,
                                 Response<SharedMediaBroadcasts>* response) {
  return submit(request, response);
}

int32_t sharedMediaGetVideos(const SharedMediaGetVideosRequest& request,
                             Response<SharedMediaVideos>* response) {
  return submit(request, response);
}

}  // namespace qev::toolkit::zul
