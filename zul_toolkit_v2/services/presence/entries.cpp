#include <algorithm>

#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/presence.h"

namespace qev::toolkit::zul {
namespace {

int32_t checkSetPresence(const PresenceSetPresenceRequest& r) {
  const bool isLocalized = r.numLocalizedGameStatuses != 0;
  RETURN_IF_FAILED(require(r.gameStatus[0] != '\0' || (!isLocalized && r.gameDataSize != 0)));
  RETURN_IF_FAILED(require(isTerminated(r.gameStatus) && r.gameDataSize <= kMaxGameDataSize));
  return require(!isLocalized || r.localizedGameStatuses != nullptr);
}

bool hasTerminatedTexts(const LocalizedGameStatus& status) {
  return isTerminated(status.language) && isTerminated(status.gameStatus);
}

void copyLocalizedStatuses(PresenceSetPresenceRequest& copy, RequestBuffers& buffers) {
  // The texts are checked in the copy, so that an absurd count fails before anything is read.
  if (const auto* statuses =
          buffers.copy(copy.localizedGameStatuses, copy.numLocalizedGameStatuses)) {
    buffers.failIf(require(
        std::all_of(statuses, statuses + copy.numLocalizedGameStatuses, hasTerminatedTexts)));
  }
}

}  // namespace

int32_t presenceSetPresence(const PresenceSetPresenceRequest& request, Response<Empty>* response) {
  return submit(request, response,
                {.check = checkSetPresence, .copyBuffers = copyLocalizedStatuses});
}

int32_t presenceGetPresence(const PresenceGetPresenceRequest& request,
                            Response<Presence>* response) {
  return submit(request, response, [](const PresenceGetPresenceRequest& r) {
    return require(r.targetAccountId != 0);
  });
}

int32_t presenceDeletePresence(const PresenceDeletePresenceRequest& request,
                               Response<Empty>* response) {
  return submit(request, response, [](const PresenceDeletePresenceRequest& r) {
    return require(r.deleteGameData || r.deleteGameStatus);
  });
}

}  // namespace qev::toolkit::zul
