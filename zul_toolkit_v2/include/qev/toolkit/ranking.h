// Score boards: record a score, read ranks, and attach a block of game data to a score.
//
//   RankingSetScoreRequest request;
//   request.boardId = 3;
//   request.score = 12000;
//   rankingSetScore(request, &response);  // response.get()->recordResult is the new rank
//
// Four users can use the service at once; a fifth gets MAX_USERS_REACHED until one signs out.
// qev/platform/score.h has the records and the library's error codes, and request.h says what all
// entry functions have in common. `alternateQuery` selects the library's second form of a query.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/score.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// Every request has to name a board up to kMaxBoardId.
inline constexpr uint32_t kMaxBoardId = 1024;
inline constexpr uint32_t kNoBoard = 1025;

// --- Scores ---

struct RankingSetScoreRequest : Request<RequestType::kRankingSetScore> {
  int64_t score = 0;
  score::Comment comment = {};
  score::GameInfo gameInfo = {};
  uint32_t boardId = kNoBoard;
  uint32_t characterId = 0;  // 0 for none
};

struct RankingSetScoreResult : Payload<RankingSetScoreResult> {
  uint32_t recordResult = 0;  // the entry's rank
};

// On a board that keeps best scores, one that does not beat the last that the service recorded for
// the user and character gives score::kErrorNotBestScore, and is not sent. So does an equal one.
// The service remembers these scores until it is terminated, also when the user leaves.
QEV_EXPORT int32_t rankingSetScore(const RankingSetScoreRequest& request,
                                   Response<RankingSetScoreResult>* response);

// --- Ranks ---

// Three lists with one index. They have the size that the request asked for, even after a failed
// query, and what the query did not fill is zero. The payload's `queryResult` is the real number of
// entries found, or the query's error.
template <class Self, class RankRecord>
struct RankLists : Payload<Self> {
  OwnedArray<RankRecord> rankData;
  OwnedArray<score::Comment> comments;
  OwnedArray<score::GameInfo> gameInfos;

  uint64_t arraySize() const { return rankData.size(); }

  bool isWholeCopyOf(const RankLists& source) const {
    return rankData.size() == source.rankData.size() && comments.size() == source.comments.size() &&
           gameInfos.size() == source.gameInfos.size();
  }
};

struct RankingGetRangeOfRanksRequest : Request<RequestType::kRankingGetRangeOfRanks> {
  static constexpr uint64_t kMaxRange = 100;

  uint32_t boardId = kNoBoard;
  uint32_t startRank = 0;  // from 1
  uint64_t range = 0;      // 1..kMaxRange
  bool alternateQuery = false;
};

struct RankingRangeOfRanksFields : RankLists<RankingRangeOfRanksFields, score::Rank> {
  uint64_t queryStamp = 0;  // grows with every score that the board takes
  uint32_t queryTotal = 0;  // the entries on the whole board
  uint32_t boardId = kNoBoard;
  int64_t queryResult = 0;
  uint32_t startRank = 0;
  bool alternateQuery = false;
};
struct RankingRangeOfRanks : AllOrNothing<RankingRangeOfRanksFields> {};

QEV_EXPORT int32_t rankingGetRangeOfRanks(const RankingGetRangeOfRanksRequest& request,
                                          Response<RankingRangeOfRanks>* response);

struct RankingGetFriendsRanksRequest : Request<RequestType::kRankingGetFriendsRanks> {
  static constexpr uint64_t kNumRanks = 100;  // the size of the lists

  uint32_t boardId = kNoBoard;
  uint32_t optionValue = 0;  // how many entries to skip
  uint32_t characterId = 0;
  bool alternateQuery = false;
  uint8_t queryFlag = 1;  // with 0, the user's own entry is left out
};

struct RankingFriendsRanksFields : RankLists<RankingFriendsRanksFields, score::Rank> {
  int64_t queryResult = 0;
  uint64_t queryStamp = 0;
  uint32_t boardId = kNoBoard;
  uint32_t queryTotal = 0;
  uint32_t optionResult = 0;  // the friends' entries in all, also those skipped
  uint32_t characterId = 0;
  bool alternateQuery = false;
};
struct RankingFriendsRanks : AllOrNothing<RankingFriendsRanksFields> {};

QEV_EXPORT int32_t rankingGetFriendsRanks(const RankingGetFriendsRanksRequest& request,
                                          Response<RankingFriendsRanks>* response);

using RankingUserEntry = score::UserEntry;  // its `reserved` may hold anything

struct RankingGetUsersRanksRequest : Request<RequestType::kRankingGetUsersRanks> {
  static constexpr uint64_t kMaxUsers = 101;

  const RankingUserEntry* users = nullptr;
  uint64_t numUsers = 0;  // 1..kMaxUsers
  uint32_t boardId = kNoBoard;
  bool alternateQuery = false;
  bool idsOnly = true;  // ignores the entries' characters
};

// Element i is about user i, and says whether that user is ranked.
struct RankingUsersRanksFields : RankLists<RankingUsersRanksFields, score::UserRank> {
  int64_t queryResult = 0;
  uint64_t queryStamp = 0;
  uint32_t boardId = kNoBoard;
  uint32_t queryTotal = 0;
  bool alternateQuery = false;
};
struct RankingUsersRanks : AllOrNothing<RankingUsersRanksFields> {};

QEV_EXPORT int32_t rankingGetUsersRanks(const RankingGetUsersRanksRequest& request,
                                        Response<RankingUsersRanks>* response);

// --- Game data ---
//
// It moves in chunks, one request each. The first has `transferHandle` 0, and each later one the
// handle of the previous result; a result's handle is 0 after the last chunk and after a failure.
// Transfers may overlap, and other requests may come in between. One that is abandoned ends when
// its user leaves or changes to another service label.

inline constexpr uint32_t kMaxGameDataCharacterId = 9;

struct RankingSetGameDataRequest : Request<RequestType::kRankingSetGameData> {
  uint32_t boardId = kNoBoard;
  uint32_t transferHandle = 0;
  int64_t score = 0;       // the user's score on the board
  uint64_t totalSize = 0;  // of all chunks; not 0
  const void* data = nullptr;
  uint64_t chunkSize = 0;    // not 0
  uint32_t characterId = 0;  // at most kMaxGameDataCharacterId
};

struct RankingSetGameDataResult : Payload<RankingSetGameDataResult> {
  uint32_t transferHandle = 0;
};

QEV_EXPORT int32_t rankingSetGameData(const RankingSetGameDataRequest& request,
                                      Response<RankingSetGameDataResult>* response);

struct RankingGetGameDataRequest : Request<RequestType::kRankingGetGameData> {
  uint32_t boardId = kNoBoard;
  uint32_t transferHandle = 0;
  uint64_t accountId = 0;
  void* buffer = nullptr;
  uint64_t bufferSize = 0;   // not 0
  uint32_t characterId = 0;  // at most kMaxGameDataCharacterId
};

struct RankingGetGameDataResult : Payload<RankingGetGameDataResult> {
  uint64_t totalSize = 0;
  void* buffer = nullptr;  // the request's; not owned
  uint64_t bufferSize = 0;
  int64_t receivedSize = 0;  // of this chunk, or the library's error
  uint32_t transferHandle = 0;
};

// The chunk goes straight into `buffer`, also after an asynchronous call has returned: the buffer
// has to stay valid, and be left alone, until the request ends.
QEV_EXPORT int32_t rankingGetGameData(const RankingGetGameDataRequest& request,
                                      Response<RankingGetGameDataResult>* response);

}  // namespace qev::toolkit::zul
