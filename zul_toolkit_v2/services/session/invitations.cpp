// The jobs that send invitations and deal with received ones.
#include <string_view>

#include "services/common/dialog_runner.h"
#include "services/common/multipart_writer.h"
#include "services/session/session_call.h"
#include "services/session/session_service.h"

namespace qev::toolkit::zul {
namespace {

void writeInvitation(MultipartWriter& parts, const SessionSendInvitationRequest& request) {
  BodyWriter json;
  json.append(R"({"to":[)");
  json.appendAccountIds({request.accountIds, request.numAccountIds});
  json.append("]");
  if (request.message[0] != '\0') {
    json.append(R"(,"message":"%s")", request.message);
  }
  json.append("}");
  const std::string_view attachment =
      bytesOf(request.attachment, request.attachment != nullptr ? request.attachmentSize : 0);

  parts.reserveFor({json.bytes().size(), attachment.size()});
  parts.addJson("invitation-request", json);
  parts.addEmptyLine();  // unlike a creation's, this line break is not part of the JSON's length
  if (!attachment.empty()) {
    parts.addAttachment("application/octet-stream", "invitation-data", attachment);
  }
}

// --- The dialog ---

constexpr DialogLibrary kInvitationDialog = {
    invitation_dialog::initialize, invitation_dialog::getStatus,
    readOutcomeWith<invitation_dialog::Result, invitation_dialog::getResult>,
    invitation_dialog::terminate};

int32_t showPage(invitation_dialog::Mode mode, const void* data, RequestMessage& message) {
  invitation_dialog::Parameter parameter{};
  common_dialog::stamp(parameter.header);
  parameter.size = sizeof(parameter);
  parameter.mode = mode;
  parameter.userId = message.request->userId;
  parameter.data = data;
  return runDialog(kInvitationDialog, message, [&] { return invitation_dialog::open(&parameter); });
}

// --- Received invitations ---

// What a listed invitation and one that is read by its id have in common.
void readInvitationState(ReceivedInvitation& invitation, const Json::Value& object) {
  readText(invitation.receivedDate, object["receivedDate"]);
  readIdentity(invitation.fromUser, object["fromUser"]);
  invitation.usedFlag = object["usedFlag"].getBoolean();
  invitation.expired = object["expired"].getBoolean();
}

void readListedInvitation(ReceivedInvitation& invitation, const Json::Value& object) {
  copyText(invitation.invitationId,
           stringOf(object["invitationId"]).substr(0, kMaxInvitationIdLength));
  copyText(invitation.sessionId, sessionIdOf(object));
  readText(invitation.updateDate, object["updateDate"]);
  readInvitationState(invitation, object);
}

int32_t getAllInvitations(ReceivedInvitations& payload, RequestMessage& message) {
  SessionCall call(HttpMethod::kGet);
  call.path().append(
      "/v1/users/me/invitations"
      "?fields=@default,sessionId,receivedDate,expired,updateDate,fromUser");
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    return readList(payload.invitations, reply["size"].getUInteger(), reply["invitations"],
                    readListedInvitation);
  });
}

int32_t getOneInvitation(const InvitationId& invitationId, ReceivedInvitations& payload,
                         RequestMessage& message) {
  SessionCall call(HttpMethod::kGet);
  call.path().append(
      "/v1/users/me/invitations/%s?fields=@default,session,members,session.sessionLockFlag",
      invitationId);
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    RETURN_IF_FAILED(payload.invitations.allocate(1));
    ReceivedInvitation& invitation = payload.invitations[0];
    copyText(invitation.invitationId, textOf(invitationId));
    copyText(invitation.sessionId, sessionIdOf(reply["session"]));
    readInvitationState(invitation, reply);
    return kOk;
  });
}

}  // namespace

int32_t SessionService::invite(const SessionSendInvitationRequest& request, Empty&,
                               RequestMessage& message) {
  RETURN_IF_FAILED(require(request.numAccountIds <= SessionSendInvitationRequest::kMaxAccountIds));
  return request.enableDialog ? sendInvitationWithDialog(request, message)
                              : sendInvitation(request, message);
}

int32_t SessionService::sendInvitation(const SessionSendInvitationRequest& request,
                                       RequestMessage& message) {
  MultipartWriter parts;
  writeInvitation(parts, request);
  SessionCall call(HttpMethod::kPost, request.sessionId);
  call.path().append("/invitations");
  call.setBody(ContentType::kMultipartMixed, parts.finish());
  return call.send(message);
}

int32_t SessionService::sendInvitationWithDialog(const SessionSendInvitationRequest& request,
                                                 RequestMessage& message) {
  RETURN_IF_FAILED(require(isTerminated(request.sessionId) && isTerminated(request.message)));
  invitation_dialog::SendData data{};
  data.message = request.message;
  data.sessionId = request.sessionId;
  if (request.recipientsEditable) {
    data.recipientsMode = invitation_dialog::RecipientsMode::kEditable;
    data.recipientsToAdd = request.recipientsToAdd;
  } else {
    data.recipientsMode = invitation_dialog::RecipientsMode::kFixed;
    data.accountIds = request.accountIds;
    data.numAccountIds = static_cast<uint32_t>(request.numAccountIds);
  }
  return showPage(invitation_dialog::Mode::kSend, &data, message);
}

int32_t SessionService::displayReceivedInvitationsDialog(
    const SessionDisplayReceivedInvitationsDialogRequest&, Empty&, RequestMessage& message) {
  const invitation_dialog::ReceivedData data{};
  return showPage(invitation_dialog::Mode::kReceived, &data, message);
}

int32_t SessionService::getReceivedInvitations(const SessionGetReceivedInvitationsRequest& request,
                                               ReceivedInvitations& payload,
                                               RequestMessage& message) {
  switch (request.mode) {
    case SessionGetReceivedInvitationsRequest::Mode::kOne:
      return getOneInvitation(request.invitationId, payload, message);
    case SessionGetReceivedInvitationsRequest::Mode::kAll:
      return getAllInvitations(payload, message);
    default:
      return QEV_TOOLKIT_ZUL_V2_ERROR_INCORRECT_ARGUMENTS;
  }
}

int32_t SessionService::getInvitationData(const SessionGetInvitationDataRequest& request,
                                          InvitationData& payload, RequestMessage& message) {
  SessionCall call(HttpMethod::kGet);
  call.path().append("/v1/users/me/invitations/%s/invitationData", request.invitationId);
  return call.sendAndKeep(message, payload);
}

int32_t SessionService::consumeInvitation(const SessionConsumeInvitationRequest& request, Empty&,
                                          RequestMessage& message) {
  SessionCall call(HttpMethod::kPut);
  call.path().append("/v1/users/me/invitations/%s", request.invitationId);
  call.setBody(ContentType::kJson, R"({"usedFlag":true})");
  return call.send(message);
}

}  // namespace qev::toolkit::zul
