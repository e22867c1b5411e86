#include "services/session/session_service.h"

#include "services/session/session_call.h"

namespace qev::toolkit::zul {

int32_t SessionService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, invite, displayReceivedInvitationsDialog, getReceivedInvitations,
                  getInvitationData, consumeInvitation, getData, leave, update, getInfo, join,
                  search, create);
}

// The hook cannot tell which way an invitation is being sent, so it cuts off both.
int32_t SessionService::abort(int64_t handle, RequestType type) {
  const bool onlyShowsDialog = type == RequestType::kSessionDisplayReceivedInvitationsDialog;
  if (serviceTypeOf(type) == kServiceType && !onlyShowsDialog) {
    abortWebCall(handle);
  }
  if (onlyShowsDialog || type == RequestType::kSessionSendInvitation) {
    invitation_dialog::terminate();
  }
  return kOk;
}

int32_t SessionService::join(const SessionJoinRequest& request, Empty&, RequestMessage& message) {
  SessionCall call(HttpMethod::kPost, request.sessionId);
  call.path().append("/members?index=%d&priority=%d", request.index, request.priority);
  return call.send(message);
}

int32_t SessionService::leave(const SessionLeaveRequest& request, Empty&, RequestMessage& message) {
  SessionCall call(HttpMethod::kDelete, request.sessionId);
  call.path().append("/members/me");
  return call.send(message);
}

int32_t SessionService::getData(const SessionGetDataRequest& request, SessionData& payload,
                                RequestMessage& message) {
  using DataType = SessionGetDataRequest::DataType;
  RETURN_IF_FAILED(require(request.dataType <= DataType::kChangeableSessionData));
  SessionCall call(HttpMethod::kGet, request.sessionId);
  call.path().append(
      "/%s", request.dataType == DataType::kSessionData ? "sessionData" : "changeableSessionData");
  return call.sendAndKeep(message, payload);
}

}  // namespace qev::toolkit::zul
