/*
 * Sends each incoming message to the static handler for its request type, and passes an abort on
 * to the storage library.
 */
#include "services/rix/rix_service.h"

namespace qev::toolkit::zul {

int32_t RixService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getVariables, setVariables, getFriendsVariable,
                  addToAndGetVariable, tryAndSetVariable, getData, setData, deleteData,
                  getUsersVariable, getUsersDataStatus, getFriendsDataStatus);
}

// The library's own handle is 32 bits wide.
int32_t RixService::abort(int64_t handle, RequestType) {
  return title_storage::abortRequest(static_cast<int32_t>(handle));
}

}  // namespace qev::toolkit::zul
