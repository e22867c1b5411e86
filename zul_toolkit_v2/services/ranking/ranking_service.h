/*
 * Declares the module service that records scores, queries ranks and moves game data in chunks.
 * Its handlers work on slot_, the title context slot of the current request. A call made through
 * runScoreRequest has a library request of its own that ends with the call, while game data keeps
 * its request in the slot's transfers, where a later chunk finds it by handle. Best scores are
 * kept beside the slots, not in them.
 */
#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/toolkit/ranking.h"
#include "services/common/context_table.h"
#include "services/common/platform_request.h"
#include "services/ranking/best_score_cache.h"
#include "services/ranking/pool_list.h"

namespace qev::toolkit::zul {

// A transfer of game data whose library request stays open from one chunk to the next.
struct GameDataTransfer {
  int32_t handle;
  // Running total over the chunks so far; each chunk arrives as a separate request, so the count
  // has to be kept here.
  uint64_t bytesMoved;
};

struct RankingTitleContextSlot : ContextSlot {
  // A request with another service label replaces the context, which also ends the transfers
  // below.
  static constexpr bool kIsPerServiceLabel = true;
  static constexpr bool kSurvivesSignOut = false;

  PoolList<GameDataTransfer> transfers;  // their requests end with the context

  int32_t open();
  void close() const { score::deleteTitleContext(context); }
};

class RankingService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kRanking;

  RankingService() : ModuleService(score::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  int32_t terminate() override;
  int32_t onUserRemoved(int32_t userId, bool loggedOut) override;
  // Static, so it has only the handle and the type to go by, not slot_ or other state of the
  // service.
  static int32_t abort(int64_t handle, RequestType type);

 private:
  int32_t setScore(const RankingSetScoreRequest& request, RankingSetScoreResult& payload,
                   RequestMessage& message);

  // queries.cpp
  int32_t getRangeOfRanks(const RankingGetRangeOfRanksRequest& request,
                          RankingRangeOfRanks& payload, RequestMessage& message);
  int32_t getFriendsRanks(const RankingGetFriendsRanksRequest& request,
                          RankingFriendsRanks& payload, RequestMessage& message);
  int32_t getUsersRanks(const RankingGetUsersRanksRequest& request, RankingUsersRanks& payload,
                        RequestMessage& message);

  // game_data.cpp
  int32_t setGameData(const RankingSetGameDataRequest& request, RankingSetGameDataResult& payload,
                      RequestMessage& message);
  int32_t getGameData(const RankingGetGameDataRequest& request, RankingGetGameDataResult& payload,
                      RequestMessage& message);
  template <class R, class Move>
  int32_t moveChunk(const R& request, uint32_t& nextHandle, RequestMessage& message, Move move);
  PoolList<GameDataTransfer>& transfersFor(int32_t handle);

  // An ID of 0 means that no character was given, and the library request is then left without
  // one.
  static constexpr uint32_t kNoCharacter = 0;
  static int32_t setCharacterIfGiven(int32_t handle, uint32_t characterId);

  // Runs `call` on a library request that lasts as long as the call.
  template <class Call>
  int32_t runScoreRequest(RequestMessage& message, uint32_t characterId, Call call) {
    return runPlatformRequest(message, score::createRequest(slot_->context), score::deleteRequest,
                              [&](int32_t handle) {
                                // The character has to be set before `call` uses the request; if
                                // that fails, `call` is skipped and the error is returned.
                                RETURN_IF_FAILED(setCharacterIfGiven(handle, characterId));
                                return call(handle);
                              });
  }

  ContextTable<RankingTitleContextSlot> contexts_;
  RankingTitleContextSlot* slot_ = nullptr;  // of the request being run
  // Outlasts the users' slots, even a logout, and is emptied when the service is terminated.
  BestScoreCache bestScores_;
};

}  // namespace qev::toolkit::zul
