// The best scores that the service has recorded, by which it spares the server a worse one.
#pragma once

#include <cstdint>

#include "qev/toolkit/ranking.h"
#include "services/ranking/pool_list.h"

namespace qev::toolkit::zul {

struct RankingBestScore {
  int32_t userId;
  uint32_t characterId;
  int64_t score;
};

// Each service label has boards of its own.
struct RankingBoardRecord {
  score::BoardInfo boardInfo = {};
  PoolList<RankingBestScore> bestScores;
  uint32_t serviceLabel = 0;
  uint32_t boardId = kNoBoard;  // until `boardInfo` has been fetched

  // Whether the request's score may go to the server.
  bool admits(const RankingSetScoreRequest& request);

  // Takes note of a recorded score. Without memory it does not, and the server decides next time.
  void remember(const RankingSetScoreRequest& request);

 private:
  RankingBestScore* bestOf(const RankingSetScoreRequest& request);
};

class BestScoreCache {
 public:
  // The request's board. Its information is fetched through the title context on first use.
  int32_t findBoard(const RankingSetScoreRequest& request, int32_t titleContext,
                    RankingBoardRecord*& board);

  void clear() { boards_.clear(); }

 private:
  PoolList<RankingBoardRecord> boards_;
};

}  // namespace qev::toolkit::zul
