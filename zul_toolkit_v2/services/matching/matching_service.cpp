/*
 * Starts and stops the matching service, routes its requests and holds the checks that the
 * handlers share. processRequest acquires a context for the request's user before it dispatches,
 * so handlers can rely on that user's slot. The configuration is set once between initialize and
 * terminate, and checkRoom and checkJoin refuse requests without it. What is known of the shared
 * room lives in the attribute table, and who is in it in slots_.
 */
#include "services/matching/matching_service.h"

#include <algorithm>

namespace qev::toolkit::zul {
namespace {

constexpr const char* kContextWaitName = "MatchingContextCallback";

}  // namespace

int32_t MatchingService::initialize() {
  RETURN_IF_FAILED(contextMutex_.initialize(kContextWaitName));
  RETURN_IF_FAILED(contextAnswered_.initialize(kContextWaitName));
  ModuleService::initialize();  // the library says so if its module is missing
  const MemoryManager& memory = MemoryManager::getInstance();
  const matching::InitParams params{.poolSize = memory.getMatchingPoolSize(),
                                    .secondaryPoolSize = memory.getMatchingSecondarySize()};
  return matching::initialize(&params);
}

int32_t MatchingService::terminate() {
  table().clear();
  initConfigurationSet_ = false;
  // First, so that no user is told of another's going: the notification would start the service.
  for (Slot& slot : slots_) {
    slot.userId = kNoUser;
  }
  // The user IDs are gone by now, so the open contexts are found by their context ID. They must be
  // closed before the mutex and condition variable that context waits use are destroyed.
  for (Slot& slot : slots_) {
    if (slot.contextId != 0) {
      closeContext(slot);
    }
  }
  skipNextInternalUpdate = false;
  contextAnswered_.destroy();
  contextMutex_.destroy();
  contextCallbackRegistered_ = false;
  matching::terminate();
  return ModuleService::terminate();
}

int32_t MatchingService::processRequest(RequestMessage* message) {
  const RequestBase& request = *message->request;
  RETURN_IF_FAILED(require(request.getServiceType() == kServiceType));
  // The configuration belongs to the whole service and to no user, so it needs no context.
  if (request.getFunctionType() != RequestType::kMatchingSetInitConfiguration) {
    RETURN_IF_FAILED(acquireContext(request.userId, request.serviceLabel));
  }
  using Self = MatchingService;
  return dispatch(*this, *message, &Self::setInitConfiguration, &Self::getWorlds, &Self::createRoom,
                  &Self::leaveRoom, &Self::searchRooms, &Self::joinRoom, &Self::getRoomPingTime,
                  &Self::kickOutRoomMember, &Self::sendRoomMessage, &Self::getAttributes,
                  &Self::setRoomInfo, &Self::sendInvitation, &Self::getData,
                  &Self::setMembersAsRecentlyMet);
}

int32_t MatchingService::onUserRemoved(int32_t userId, bool /*loggedOut*/) {
  if (Slot* slot = findSlot(userId)) {
    // Leaving needs the user's context, so it comes before the context is closed. A user without a
    // slot has nothing to undo.
    leaveUnasked(*slot);
    closeContext(*slot);
  }
  return kOk;
}

int32_t MatchingService::setInitConfiguration(const MatchingSetInitConfigurationRequest& request,
                                              Empty& /*payload*/, RequestMessage& message) {
  RETURN_IF_FAILED(require(!initConfigurationSet_,
                           QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INIT_CONFIGURATION_ALREADY_SET));
  message.status.setHandle(1);  // there is no platform request; any handle lets an abort pass
  RETURN_IF_FAILED(table().build({request.definitions, request.numDefinitions}));
  // Set only after the table is built, so a refused configuration can be corrected and sent again.
  initConfigurationSet_ = true;
  return kOk;
}

int32_t MatchingService::requireConfiguration() const {
  return require(initConfigurationSet_,
                 QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INIT_CONFIGURATION_NOT_SET);
}

int32_t MatchingService::checkRoom(int32_t userId, uint64_t roomId, Needs needs) {
  RETURN_IF_FAILED(requireConfiguration());
  // The order of the checks decides which error the game sees: a missing configuration first, then
  // nobody in a room, a missing session, this user not in a room, and last a different room. A
  // user in room 7 who asks for room 9 gets QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_ID.
  RETURN_IF_FAILED(
      require(isAnyoneInRoom(), QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_USER_IS_NOT_IN_A_ROOM));
  RETURN_IF_FAILED(require(needs == Needs::kRoom || table().sessionHeader.isBound(),
                           QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_NO_SESSION_BOUND_TO_ROOM));
  const Slot* slot = findSlot(userId);
  RETURN_IF_FAILED(require(slot != nullptr && slot->isInRoom(),
                           QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_USER_IS_NOT_IN_A_ROOM));
  return require(slot->roomId == roomId, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_ID);
}

int32_t MatchingService::requireNobodyInRoom() const {
  return require(!isAnyoneInRoom(), QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_USER_IS_ALREADY_IN_A_ROOM);
}

bool MatchingService::isAnyoneInRoom() const {
  return std::ranges::any_of(slots_, &Slot::isInRoom);
}

}  // namespace qev::toolkit::zul
