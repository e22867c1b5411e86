// Trophies: unlock them, read what the pack says about them, and show the system's trophy list.
//
//   trophyRegisterTrophyPack(TrophyRegisterTrophyPackRequest(), &response);  // once for each user
//   TrophyUnlockRequest request;
//   request.trophyId = 4;
//   trophyUnlock(request, &response);
//
// Without that registration every other request gives trophy::kErrorNotRegistered. It survives a
// sign-out, and ends when the user logs out or changes to another service label. Four users can use
// the service at once; a fifth gets MAX_USERS_REACHED.
//
// qev/platform/trophy.h has the records and the library's error codes, and request.h says what all
// entry functions have in common.
#pragma once

#include <array>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/trophy.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

struct TrophyRegisterTrophyPackRequest : Request<RequestType::kTrophyRegisterTrophyPack> {};

QEV_EXPORT int32_t trophyRegisterTrophyPack(const TrophyRegisterTrophyPackRequest& request,
                                            Response<Empty>* response);

struct TrophyUnlockRequest : Request<RequestType::kTrophyUnlock> {
  int32_t trophyId = trophy::kNoTrophy;  // 0 or more
};

inline constexpr int32_t kSecondTrophyUnlocked = 1;

// Completes with kSecondTrophyUnlocked when the unlock has earned the user another trophy.
QEV_EXPORT int32_t trophyUnlock(const TrophyUnlockRequest& request, Response<Empty>* response);

// Marks the trophies whose screenshot may be taken now.
struct TrophySetScreenshotRequest : Request<RequestType::kTrophySetScreenshot> {
  static constexpr uint64_t kMaxTrophyIds = 4;

  int32_t trophyIds[kMaxTrophyIds] = {trophy::kNoTrophy};  // those in use are 0 or more
  uint64_t numTrophyIds = 0;                               // 1..kMaxTrophyIds
  bool assignToAllUsers = true;  // for every registered user; the request's own need not be one
};

// It is urgent, so it overtakes the requests that are waiting.
QEV_EXPORT int32_t trophySetScreenshot(const TrophySetScreenshotRequest& request,
                                       Response<Empty>* response);

struct TrophyGetUnlockedTrophiesRequest : Request<RequestType::kTrophyGetUnlockedTrophies> {};

struct TrophyUnlockedTrophies : Payload<TrophyUnlockedTrophies> {
  TrophyUnlockedTrophies() { trophyIds.fill(trophy::kNoTrophy); }

  std::array<int32_t, trophy::kMaxTrophies> trophyIds;  // ascending, and then kNoTrophy
  uint64_t numTrophyIds = 0;
};

// Without a registration, this and the three requests about the pack leave the payload as it was.
QEV_EXPORT int32_t trophyGetUnlockedTrophies(const TrophyGetUnlockedTrophiesRequest& request,
                                             Response<TrophyUnlockedTrophies>* response);

struct TrophyDisplayTrophyListDialogRequest : Request<RequestType::kTrophyDisplayTrophyListDialog> {
};

inline constexpr int32_t kTrophyListClosed = 1;

// Completes with kTrophyListClosed when the user has closed the list, and after a second at the
// earliest. Every other request waits meanwhile, and an abort does not close the list.
QEV_EXPORT int32_t trophyDisplayTrophyListDialog(
    const TrophyDisplayTrophyListDialogRequest& request, Response<Empty>* response);

// --- The pack, one of its groups, one of its trophies ---
//
// With `retrieveIcon`, an icon of no bytes gives FAILED_TO_ALLOCATE. The records are filled even
// when the icon fails.

template <class Details, class Data>
struct TrophyPackFields : Payload<TrophyPackFields<Details, Data>> {
  OwnedArray<uint8_t> icon;
  Details details;
  Data data;

  uint64_t iconSize() const { return icon.size(); }
  bool isWholeCopyOf(const TrophyPackFields& source) const {
    return iconSize() == source.iconSize();
  }
};

struct TrophyGetTrophyPackSummaryRequest : Request<RequestType::kTrophyGetTrophyPackSummary> {
  bool retrieveIcon = false;
};

struct TrophyPackSummary : AllOrNothing<TrophyPackFields<trophy::PackDetails, trophy::PackData>> {};

QEV_EXPORT int32_t trophyGetTrophyPackSummary(const TrophyGetTrophyPackSummaryRequest& request,
                                              Response<TrophyPackSummary>* response);

struct TrophyGetTrophyPackGroupRequest : Request<RequestType::kTrophyGetTrophyPackGroup> {
  int32_t groupId = trophy::kBaseGroup;  // not trophy::kNoGroup
  bool retrieveIcon = false;
};

struct TrophyPackGroup : AllOrNothing<TrophyPackFields<trophy::GroupDetails, trophy::GroupData>> {};

QEV_EXPORT int32_t trophyGetTrophyPackGroup(const TrophyGetTrophyPackGroupRequest& request,
                                            Response<TrophyPackGroup>* response);

struct TrophyGetTrophyPackTrophyRequest : Request<RequestType::kTrophyGetTrophyPackTrophy> {
  int32_t trophyId = trophy::kNoTrophy;  // must be set
  bool retrieveIcon = false;
};

struct TrophyPackTrophy
    : AllOrNothing<TrophyPackFields<trophy::TrophyDetails, trophy::TrophyData>> {};

QEV_EXPORT int32_t trophyGetTrophyPackTrophy(const TrophyGetTrophyPackTrophyRequest& request,
                                             Response<TrophyPackTrophy>* response);

}  // namespace qev::toolkit::zul
