// Steers the score library, which has no boards until they are added.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/score.h"

namespace qev::host {

struct ScoreBoard {
  uint32_t serviceLabel = 0;
  uint32_t boardId = 0;
  score::Order order = score::Order::kHighestFirst;
  score::UpdateMode updateMode = score::UpdateMode::kBestScore;
};

// An empty board, also in the place of one that exists.
QEV_EXPORT void addScoreBoard(const ScoreBoard& board);

}  // namespace qev::host
