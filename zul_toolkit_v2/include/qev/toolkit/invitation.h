// Invitations to a session. session.h says what these entry functions refuse.
//
//   the sender:    sessionSendInvitation
//   the recipient: a NewInvitation arrives, sessionGetReceivedInvitations,
//                  sessionGetInvitationData, sessionConsumeInvitation, sessionJoin
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/dialog_results.h"
#include "qev/toolkit/new_invitation.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/session_records.h"

namespace qev::toolkit::zul {

// --- Sending ---

struct SessionSendInvitationRequest : Request<RequestType::kSessionSendInvitation> {
  static constexpr size_t kMaxAccountIds = 16;

  SessionId sessionId = {};
  uint64_t accountIds[kMaxAccountIds] = {};  // the first is not 0, unless `recipientsEditable`
  uint64_t numAccountIds = 0;                // at most kMaxAccountIds; not 0, with that exception
  char message[512] = {};                    // optional
  const void* attachment = nullptr;          // optional; the dialog does not send it
  uint64_t attachmentSize = 0;               // 0 without an attachment
  uint32_t recipientsToAdd = 0;              // how many the user may pick
  bool recipientsEditable = false;           // the user picks the recipients in the dialog
  bool enableDialog = false;                 // the invitation dialog sends; see dialog_results.h
};

QEV_EXPORT int32_t sessionSendInvitation(const SessionSendInvitationRequest& request,
                                         Response<Empty>* response);

// --- Receiving ---

struct SessionDisplayReceivedInvitationsDialogRequest
    : Request<RequestType::kSessionDisplayReceivedInvitationsDialog> {};

// See dialog_results.h.
QEV_EXPORT int32_t sessionDisplayReceivedInvitationsDialog(
    const SessionDisplayReceivedInvitationsDialogRequest& request, Response<Empty>* response);

struct SessionGetReceivedInvitationsRequest : Request<RequestType::kSessionGetReceivedInvitations> {
  enum class Mode : uint32_t { kOne = 0, kAll = 1 };

  InvitationId invitationId = {};  // must be set for kOne
  Mode mode = Mode::kOne;
};

QEV_EXPORT int32_t sessionGetReceivedInvitations(
    const SessionGetReceivedInvitationsRequest& request, Response<ReceivedInvitations>* response);

struct SessionGetInvitationDataRequest : Request<RequestType::kSessionGetInvitationData> {
  InvitationId invitationId = {};  // must be set
};

// Reads what the sender attached.
QEV_EXPORT int32_t sessionGetInvitationData(const SessionGetInvitationDataRequest& request,
                                            Response<InvitationData>* response);

struct SessionConsumeInvitationRequest : Request<RequestType::kSessionConsumeInvitation> {
  InvitationId invitationId = {};  // must be set
};

// Marks the invitation as used. It does not join the session.
QEV_EXPORT int32_t sessionConsumeInvitation(const SessionConsumeInvitationRequest& request,
                                            Response<Empty>* response);

}  // namespace qev::toolkit::zul
