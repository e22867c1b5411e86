/*
 * Declares the service that answers the game's requests on title storage, both variables and data
 * slots. Messages come in through processRequest, which picks one of the private handlers. The
 * handlers are static and so keep nothing in the service between calls: each reads the request,
 * fills the payload and runs its library call on behalf of the message.
 */
#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/toolkit/rix.h"

namespace qev::toolkit::zul {

// The title's storage for each user.
class RixService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kRix;

  RixService() : ModuleService(title_storage::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  // Static, so an abort needs only the handle and no service object.
  static int32_t abort(int64_t handle, RequestType type);

 private:
  // variables.cpp
  static int32_t getVariables(const RixGetVariablesRequest& request, RixVariables& payload,
                              RequestMessage& message);
  static int32_t setVariables(const RixSetVariablesRequest& request, Empty& payload,
                              RequestMessage& message);
  static int32_t getFriendsVariable(const RixGetFriendsVariableRequest& request,
                                    RixFriendsVariables& payload, RequestMessage& message);
  static int32_t addToAndGetVariable(const RixAddToAndGetVariableRequest& request,
                                     RixVariables& payload, RequestMessage& message);
  // A comparison that does not hold is no error: the result is kOk and the payload shows the
  // variable without the new value.
  static int32_t tryAndSetVariable(const RixTryAndSetVariableRequest& request,
                                   RixVariables& payload, RequestMessage& message);
  // Reads one slot of several users, where getVariables reads several slots of one user.
  static int32_t getUsersVariable(const RixGetUsersVariableRequest& request, RixVariables& payload,
                                  RequestMessage& message);

  // data.cpp
  static int32_t getData(const RixGetDataRequest& request, RixData& payload,
                         RequestMessage& message);
  static int32_t setData(const RixSetDataRequest& request, Empty& payload, RequestMessage& message);
  static int32_t deleteData(const RixDeleteDataRequest& request, Empty& payload,
                            RequestMessage& message);
  static int32_t getUsersDataStatus(const RixGetUsersDataStatusRequest& request,
                                    RixDataStatuses& payload, RequestMessage& message);
  static int32_t getFriendsDataStatus(const RixGetFriendsDataStatusRequest& request,
                                      RixFriendsDataStatuses& payload, RequestMessage& message);
};

}  // namespace qev::toolkit::zul
