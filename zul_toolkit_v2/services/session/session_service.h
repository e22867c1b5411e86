#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/platform/invitation_dialog.h"
#include "qev/toolkit/session.h"

namespace qev::toolkit::zul {

// Sessions and invitations. It keeps nothing between requests.
//
// The matching service hands it requests that no entry function has seen, with session ids that
// other players wrote. So each job checks again whatever could make it read out of bounds.
class SessionService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kSession;

  SessionService() : ModuleService(invitation_dialog::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  // session_service.cpp
  static int32_t join(const SessionJoinRequest& request, Empty& payload, RequestMessage& message);
  static int32_t leave(const SessionLeaveRequest& request, Empty& payload, RequestMessage& message);
  static int32_t getData(const SessionGetDataRequest& request, SessionData& payload,
                         RequestMessage& message);

  // create_and_update.cpp
  static int32_t create(const SessionCreateRequest& request, SessionCreateResult& payload,
                        RequestMessage& message);
  static int32_t update(const SessionUpdateRequest& request, Empty& payload,
                        RequestMessage& message);

  // info_and_search.cpp
  static int32_t getInfo(const SessionGetInfoRequest& request, SessionInfo& payload,
                         RequestMessage& message);
  static int32_t search(const SessionSearchRequest& request, Response<Sessions>& response,
                        RequestMessage& message);
  static int32_t searchFriendsSessions(const SessionSearchRequest& request, Sessions& payload,
                                       RequestMessage& message);
  static int32_t searchUsersSessions(const SessionSearchRequest& request, Sessions& payload,
                                     RequestMessage& message);

  // invitations.cpp
  static int32_t invite(const SessionSendInvitationRequest& request, Empty& payload,
                        RequestMessage& message);
  static int32_t sendInvitation(const SessionSendInvitationRequest& request,
                                RequestMessage& message);
  static int32_t sendInvitationWithDialog(const SessionSendInvitationRequest& request,
                                          RequestMessage& message);
  static int32_t displayReceivedInvitationsDialog(
      const SessionDisplayReceivedInvitationsDialogRequest& request, Empty& payload,
      RequestMessage& message);
  static int32_t getReceivedInvitations(const SessionGetReceivedInvitationsRequest& request,
                                        ReceivedInvitations& payload, RequestMessage& message);
  static int32_t getInvitationData(const SessionGetInvitationDataRequest& request,
                                   InvitationData& payload, RequestMessage& message);
  static int32_t consumeInvitation(const SessionConsumeInvitationRequest& request, Empty& payload,
                                   RequestMessage& message);
};

}  // namespace qev::toolkit::zul
