/*
 * Keeps the best score per user and character for each board, so that a score which cannot beat it
 * is turned away locally. A caller finds the board first, asks whether the score is admitted, and
 * notes it once it has been recorded. A board's ranking order and update mode are fetched once and
 * then kept with it.
 */
#include "services/ranking/best_score_cache.h"

#include "core/result.h"
#include "core/scope_guard.h"

namespace qev::toolkit::zul {
namespace {

int32_t fetchBoardInfo(int32_t titleContext, uint32_t boardId, score::BoardInfo& info) {
  const int32_t handle = score::createRequest(titleContext);
  RETURN_IF_FAILED(handle);
  const ScopeGuard deleteRequest([&] { score::deleteRequest(handle); });
  return score::getBoardInfo(handle, boardId, &info, nullptr);
}

}  // namespace

RankingBestScore* RankingBoardRecord::bestOf(const RankingSetScoreRequest& request) {
  return bestScores.find([&](const RankingBestScore& best) {
    return best.userId == request.userId && best.characterId == request.characterId;
  });
}

// A board of latest scores never has a best one, so it admits all.
bool RankingBoardRecord::admits(const RankingSetScoreRequest& request) {
  const RankingBestScore* const best = bestOf(request);
  if (best == nullptr) {
    return true;
  }
  // The comparisons are strict, so a tie is turned away: with a best of 100 on a highest-first
  // board, 101 is admitted and 100 is not.
  switch (boardInfo.order) {
    case score::Order::kHighestFirst:
      return request.score > best->score;
    case score::Order::kLowestFirst:
      return request.score < best->score;
  }
  return true;
}

void RankingBoardRecord::remember(const RankingSetScoreRequest& request) {
  if (boardInfo.updateMode == score::UpdateMode::kLatestScore) {
    return;
  }
  if (RankingBestScore* const best = bestOf(request)) {
    best->score = request.score;
  } else {
    bestScores.append({request.userId, request.characterId, request.score});
  }
}

int32_t BestScoreCache::findBoard(const RankingSetScoreRequest& request, int32_t titleContext,
                                  RankingBoardRecord*& board) {
  board = boards_.find([&](const RankingBoardRecord& known) {
    return known.serviceLabel == request.serviceLabel && known.boardId == request.boardId;
  });
  if (board != nullptr) {
    return kOk;
  }
  // The record joins the list before the fetch and takes its label and board ID only afterwards. A
  // failed fetch removes it again, so the next request for this board retries instead of finding
  // an empty one.
  RankingBoardRecord* const added = boards_.append({});
  RETURN_IF_FAILED(requireAllocated(added));
  ScopeGuard forget([&] { boards_.remove(added); });
  RETURN_IF_FAILED(fetchBoardInfo(titleContext, request.boardId, added->boardInfo));
  forget.dismiss();
  added->serviceLabel = request.serviceLabel;
  added->boardId = request.boardId;
  board = added;
  return kOk;
}

}  // namespace qev::toolkit::zul
