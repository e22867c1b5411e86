// The three requests that read ranks.
#include <algorithm>
#include <span>

#include "services/common/optional_values.h"
#include "services/ranking/ranking_service.h"

namespace qev::toolkit::zul {
namespace {

template <class Array>
size_t bytesOf(const Array& array) {
  return array.size() * sizeof(array[0]);
}

// A failure leaves the payload reset.
template <class Ranks>
int32_t allocateLists(Ranks& payload, uint64_t arraySize) {
  // The first failure skips the remaining allocations, and the reset drops the lists that were
  // already made, so no payload is left with lists of unequal length.
  if (payload.comments.allocate(arraySize) < 0 || payload.gameInfos.allocate(arraySize) < 0 ||
      payload.rankData.allocate(arraySize) < 0) {
    payload.reset();
    return QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE;
  }
  return kOk;
}

// Has the library fill the payload, and records the query in it whatever its result. The queries
// differ in `subject`, their arguments after the board, and in `option`, their last one.
template <class R, class Ranks, class Query, class Option, class... Subject>
int32_t runQuery(const R& request, Ranks& payload, Query* query, int32_t handle, Option option,
                 Subject... subject) {
  // The byte sizes let the library check each array against its element type, and arraySize()
  // gives the entries common to all three.
  const int32_t result =
      query(handle, request.boardId, subject..., payload.rankData.data(), bytesOf(payload.rankData),
            payload.comments.data(), bytesOf(payload.comments), payload.gameInfos.data(),
            bytesOf(payload.gameInfos), payload.arraySize(), &payload.queryStamp,
            &payload.queryTotal, option);
  payload.boardId = request.boardId;
  payload.alternateQuery = request.alternateQuery;
  payload.queryResult = result;
  // A positive result is kept in queryResult but must not leave as a return code: 25 is stored as
  // 25 and returned as kOk, while a negative error is both stored and returned.
  return std::min(result, kOk);
}

int32_t queryAccounts(const RankingGetUsersRanksRequest& request, RankingUsersRanks& payload,
                      int32_t handle) {
  // The library reads the IDs from one contiguous array, so they are picked out of the user
  // entries. The array is local and is released on return, which works because the query has
  // finished by then.
  PoolArray<uint64_t> accountIds;
  if (const int32_t result = accountIds.allocate(request.numUsers); result < 0) {
    // The caller has already allocated the rank lists, so they are dropped here to leave the same
    // reset payload as a failure there.
    payload.reset();
    return result;
  }
  std::ranges::transform(std::span(request.users, request.numUsers), accountIds.begin(),
                         &RankingUserEntry::accountId);
  const auto query = request.alternateQuery ? score::getAccountsAlternate : score::getAccounts;
  return runQuery(request, payload, query, handle, nullptr, accountIds.data(), bytesOf(accountIds));
}

int32_t queryCharacters(const RankingGetUsersRanksRequest& request, RankingUsersRanks& payload,
                        int32_t handle) {
  const std::span users(request.users, request.numUsers);
  const auto query = request.alternateQuery ? score::getCharactersAlternate : score::getCharacters;
  // Here the entries go to the library unchanged, character IDs included. This is the path that
  // relies on the reserved words having been cleared when the request was copied.
  return runQuery(request, payload, query, handle, nullptr, users.data(), users.size_bytes());
}

}  // namespace

int32_t RankingService::getRangeOfRanks(const RankingGetRangeOfRanksRequest& request,
                                        RankingRangeOfRanks& payload, RequestMessage& message) {
  return runScoreRequest(message, kNoCharacter, [&](int32_t handle) {
    RETURN_IF_FAILED(allocateLists(payload, request.range));
    // Stored before the query, so the payload names its start rank even when the query fails.
    payload.startRank = request.startRank;
    const auto query = request.alternateQuery ? score::getRangeAlternate : score::getRange;
    return runQuery(request, payload, query, handle, nullptr, request.startRank);
  });
}

int32_t RankingService::getFriendsRanks(const RankingGetFriendsRanksRequest& request,
                                        RankingFriendsRanks& payload, RequestMessage& message) {
  return runScoreRequest(message, request.characterId, [&](int32_t handle) {
    // This request has no count of its own, so the lists take the fixed size kNumRanks.
    RETURN_IF_FAILED(allocateLists(payload, RankingGetFriendsRanksRequest::kNumRanks));
    payload.characterId = request.characterId;
    const online::FriendsOption option = friendsOptionOf(request, payload);
    const auto query = request.alternateQuery ? score::getFriendsAlternate : score::getFriends;
    // The option is passed by address and lives in this lambda, so it is valid only until the
    // query returns.
    return runQuery(request, payload, query, handle, &option, request.queryFlag);
  });
}

int32_t RankingService::getUsersRanks(const RankingGetUsersRanksRequest& request,
                                      RankingUsersRanks& payload, RequestMessage& message) {
  return runScoreRequest(message, kNoCharacter, [&](int32_t handle) {
    RETURN_IF_FAILED(allocateLists(payload, request.numUsers));
    // Both paths fill the same lists, sized by numUsers. They differ in whether the library gets
    // bare account IDs or entries with characters.
    return request.idsOnly ? queryAccounts(request, payload, handle)
                           : queryCharacters(request, payload, handle);
  });
}

}  // namespace qev::toolkit::zul
