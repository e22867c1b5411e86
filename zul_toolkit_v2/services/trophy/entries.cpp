#include <algorithm>
#include <span>

#include "core/submit.h"
#include "qev/toolkit/trophy.h"

namespace qev::toolkit::zul {
namespace {

int32_t checkScreenshot(const TrophySetScreenshotRequest& r) {
  RETURN_IF_FAILED(require(r.numTrophyIds != 0 && r.numTrophyIds <= r.kMaxTrophyIds));
  return require(std::ranges::min(std::span(r.trophyIds, r.numTrophyIds)) >= 0);
}

}  // namespace

int32_t trophyRegisterTrophyPack(const TrophyRegisterTrophyPackRequest& request,
                                 Response<Empty>* response) {
  return submit(request, response);
}

int32_t trophyUnlock(const TrophyUnlockRequest& request, Response<Empty>* response) {
  return submit(request, response,
                [](const TrophyUnlockRequest& r) { return require(r.trophyId >= 0); });
}

int32_t trophySetScreenshot(const TrophySetScreenshotRequest& request, Response<Empty>* response) {
  return submit(request, response, {.check = checkScreenshot, .priority = Priority::kUrgent});
}

int32_t trophyGetUnlockedTrophies(const TrophyGetUnlockedTrophiesRequest& request,
                                  Response<TrophyUnlockedTrophies>* response) {
  return submit(request, response);
}

int32_t trophyDisplayTrophyListDialog(const TrophyDisplayTrophyListDialogRequest& request,
                                      Response<Empty>* response) {
  return submit(request, response);
}

int32_t trophyGetTrophyPackSummary(const TrophyGetTrophyPackSummaryRequest& request,
                                   Response<TrophyPackSummary>* response) {
  return submit(request, response);
}

int32_t trophyGetTrophyPackGroup(const TrophyGetTrophyPackGroupRequest& request,
                                 Response<TrophyPackGroup>* response) {
  return submit(request, response, [](const TrophyGetTrophyPackGroupRequest& r) {
    return require(r.groupId != trophy::kNoGroup);
  });
}

int32_t trophyGetTrophyPackTrophy(const TrophyGetTrophyPackTrophyRequest& request,
                                  Response<TrophyPackTrophy>* response) {
  return submit(request, response, [](const TrophyGetTrophyPackTrophyRequest& r) {
    return require(r.trophyId != trophy::kNoTrophy);
  });
}

}  // namespace qev::toolkit::zul
