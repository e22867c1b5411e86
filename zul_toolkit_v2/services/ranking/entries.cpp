/*
 * The public ranking entries: each hands its request to submit together with a check of the
 * arguments. Two requests also bring a copy step, because they point at input in the caller's
 * memory, the user list and the upload chunk. The checks build on one another, from the board ID
 * up to the whole transfer.
 */
#include <span>

#include "core/submit.h"
#include "qev/toolkit/ranking.h"

namespace qev::toolkit::zul {
namespace {

template <class R>
int32_t checkBoard(const R& r) {
  return require(r.boardId <= kMaxBoardId);
}

template <class R>
int32_t checkTransfer(const R& r) {
  // The field is unsigned, but the library's handles are signed and negative when they are errors,
  // so values from 0x80000000 up are refused. Zero passes, because it begins a new transfer.
  RETURN_IF_FAILED(require(static_cast<int32_t>(r.transferHandle) >= 0));
  RETURN_IF_FAILED(checkBoard(r));
  return require(r.characterId <= kMaxGameDataCharacterId);
}

int32_t checkUsers(const RankingGetUsersRanksRequest& r) {
  RETURN_IF_FAILED(require(r.numUsers != 0 && r.numUsers <= r.kMaxUsers && r.users != nullptr));
  return checkBoard(r);
}

// The copy goes to the library as it is, and that wants the reserved words clear.
void copyUsers(RankingGetUsersRanksRequest& copy, RequestBuffers& buffers) {
  // The copy can come back null, and then there are no entries to clear.
  if (RankingUserEntry* const users = buffers.copy(copy.users, copy.numUsers)) {
    for (RankingUserEntry& user : std::span(users, copy.numUsers)) {
      user.reserved = 0;
    }
  }
}

int32_t checkUpload(const RankingSetGameDataRequest& r) {
  RETURN_IF_FAILED(require(r.chunkSize != 0 && r.data != nullptr && r.totalSize != 0));
  return checkTransfer(r);
}

void copyChunk(RankingSetGameDataRequest& copy, RequestBuffers& buffers) {
  buffers.copyBytes(copy.data, copy.chunkSize);
}

}  // namespace

int32_t rankingSetScore(const RankingSetScoreRequest& request,
                        Response<RankingSetScoreResult>* response) {
  return submit(request, response, {.check = checkBoard});
}

int32_t rankingGetRangeOfRanks(const RankingGetRangeOfRanksRequest& request,
                               Response<RankingRangeOfRanks>* response) {
  return submit(request, response, [](const RankingGetRangeOfRanksRequest& r) {
    // Ranks count from 1, so a start rank of zero is refused like an empty range.
    RETURN_IF_FAILED(require(r.range != 0 && r.range <= r.kMaxRange && r.startRank != 0));
    return checkBoard(r);
  });
}

int32_t rankingGetFriendsRanks(const RankingGetFriendsRanksRequest& request,
                               Response<RankingFriendsRanks>* response) {
  return submit(request, response, {.check = checkBoard});
}

int32_t rankingGetUsersRanks(const RankingGetUsersRanksRequest& request,
                             Response<RankingUsersRanks>* response) {
  return submit(request, response, {.check = checkUsers, .copyBuffers = copyUsers});
}

int32_t rankingSetGameData(const RankingSetGameDataRequest& request,
                           Response<RankingSetGameDataResult>* response) {
  return submit(request, response, {.check = checkUpload, .copyBuffers = copyChunk});
}

int32_t rankingGetGameData(const RankingGetGameDataRequest& request,
                           Response<RankingGetGameDataResult>* response) {
  return submit(request, response, [](const RankingGetGameDataRequest& r) {
    // The buffer gets no copy step, because the library writes the received data straight into it.
    // The caller must keep it alive until the request has ended.
    RETURN_IF_FAILED(require(r.bufferSize != 0 && r.buffer != nullptr));
    return checkTransfer(r);
  });
}

}  // namespace qev::toolkit::zul
