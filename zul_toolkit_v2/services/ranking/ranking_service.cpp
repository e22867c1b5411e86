/*
 * Routes ranking messages to their handlers and owns what outlives a message: the title contexts
 * and the cached best scores. Each message first acquires the slot for its request, and the
 * handlers then work through slot_, so dispatch must not come before it.
 */
#include "services/ranking/ranking_service.h"

namespace qev::toolkit::zul {

int32_t RankingTitleContextSlot::open() {
  // The context doubles as the result, negative when the creation failed.
  context = score::createTitleContext(serviceLabel, userId);
  return context;
}

int32_t RankingService::processRequest(RequestMessage* message) {
  RETURN_IF_FAILED(require(message->request->getServiceType() == kServiceType));
  RETURN_IF_FAILED(contexts_.acquire(*message->request, slot_));
  return dispatch(*this, *message, &RankingService::setScore, &RankingService::getRangeOfRanks,
                  &RankingService::getFriendsRanks, &RankingService::getUsersRanks,
                  &RankingService::setGameData, &RankingService::getGameData);
}

int32_t RankingService::terminate() {
  contexts_.releaseAll();
  bestScores_.clear();
  return ModuleService::terminate();
}

int32_t RankingService::onUserRemoved(int32_t userId, bool loggedOut) {
  contexts_.onUserRemoved(userId, loggedOut);
  return kOk;
}

int32_t RankingService::abort(int64_t handle, RequestType) {
  return score::abortRequest(static_cast<int32_t>(handle));
}

int32_t RankingService::setCharacterIfGiven(int32_t handle, uint32_t characterId) {
  return characterId != kNoCharacter ? score::setCharacter(handle, characterId) : kOk;
}

int32_t RankingService::setScore(const RankingSetScoreRequest& request,
                                 RankingSetScoreResult& payload, RequestMessage& message) {
  RankingBoardRecord* board = nullptr;
  RETURN_IF_FAILED(bestScores_.findBoard(request, slot_->context, board));
  // A score that cannot win is refused here, before a library request is created.
  RETURN_IF_FAILED(require(board->admits(request), score::kErrorNotBestScore));

  const int32_t result = runScoreRequest(message, request.characterId, [&](int32_t handle) {
    return score::recordScore(handle, request.boardId, request.score, &request.comment,
                              &request.gameInfo, &payload.recordResult, nullptr, nullptr);
  });
  // Only a recorded score is remembered, as a failed one would block later scores that are worse
  // than it. The board pointer is still good, because list elements do not move.
  if (result >= 0) {
    board->remember(request);
  }
  return result;
}

}  // namespace qev::toolkit::zul
