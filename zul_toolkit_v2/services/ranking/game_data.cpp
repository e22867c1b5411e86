// Game data in chunks. The library does not say when a transfer is over, so the service counts the
// bytes of each.
#include <algorithm>

#include "core/scope_guard.h"
#include "services/ranking/ranking_service.h"

namespace qev::toolkit::zul {
namespace {

struct Chunk {
  int32_t result;
  uint64_t size;       // counts only on success
  uint64_t totalSize;  // of the transfer
};

GameDataTransfer* findTransfer(PoolList<GameDataTransfer>& transfers, int32_t handle) {
  return transfers.find([&](const GameDataTransfer& open) { return open.handle == handle; });
}

}  // namespace

// A transfer belongs to the slot that began it, whichever user sends its next chunk.
PoolList<GameDataTransfer>& RankingService::transfersFor(int32_t handle) {
  for (RankingTitleContextSlot& slot : contexts_.slots()) {
    if (findTransfer(slot.transfers, handle) != nullptr) {
      return slot.transfers;
    }
  }
  return slot_->transfers;
}

// Begins or continues the request's transfer, and ends it unless more is to come. `move` takes the
// library request and returns a Chunk.
template <class R, class Move>
int32_t RankingService::moveChunk(const R& request, uint32_t& nextHandle, RequestMessage& message,
                                  Move move) {
  const bool isFirst = request.transferHandle == 0;
  const int32_t handle =
      isFirst ? score::createRequest(slot_->context) : static_cast<int32_t>(request.transferHandle);
  RETURN_IF_FAILED(handle);
  ScopeGuard deleteRequest([&] { score::deleteRequest(handle); });
  message.status.setHandle(handle);
  if (isFirst) {
    RETURN_IF_FAILED(setCharacterIfGiven(handle, request.characterId));
  }

  PoolList<GameDataTransfer>& transfers = transfersFor(handle);
  GameDataTransfer* transfer = findTransfer(transfers, handle);
  if (transfer == nullptr) {
    transfer = transfers.append({.handle = handle, .bytesMoved = 0});
    RETURN_IF_FAILED(requireAllocated(transfer));
  }

  const Chunk chunk = move(handle);
  transfer->bytesMoved += chunk.size;
  if (chunk.result >= 0 && transfer->bytesMoved < chunk.totalSize) {
    deleteRequest.dismiss();
    nextHandle = static_cast<uint32_t>(handle);
  } else {
    transfers.remove(transfer);
  }
  return chunk.result;
}

int32_t RankingService::setGameData(const RankingSetGameDataRequest& request,
                                    RankingSetGameDataResult& payload, RequestMessage& message) {
  return moveChunk(request, payload.transferHandle, message, [&](int32_t handle) {
    const int32_t result =
        score::setGameData(handle, request.boardId, request.score, request.totalSize,
                           request.chunkSize, request.data, nullptr);
    return Chunk{result, request.chunkSize, request.totalSize};
  });
}

int32_t RankingService::getGameData(const RankingGetGameDataRequest& request,
                                    RankingGetGameDataResult& payload, RequestMessage& message) {
  const int32_t result = moveChunk(request, payload.transferHandle, message, [&](int32_t handle) {
    const int32_t received =
        score::getGameData(handle, request.boardId, request.accountId, &payload.totalSize,
                           request.bufferSize, request.buffer, nullptr);
    payload.buffer = request.buffer;
    payload.bufferSize = request.bufferSize;
    payload.receivedSize = received;
    return Chunk{received, static_cast<uint64_t>(received), payload.totalSize};
  });
  return std::min(result, kOk);
}

}  // namespace qev::toolkit::zul
