#include <span>

#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/session.h"

namespace qev::toolkit::zul {
namespace {

using UpdateType = SessionUpdateRequest::UpdateType;

int32_t requireText(std::span<const char> field) {
  return require(field.front() != '\0' && isTerminated(field));
}

template <class R>
int32_t checkSessionId(const R& request) {
  return requireText(request.sessionId);
}

template <class R>
int32_t checkInvitationId(const R& request) {
  return requireText(request.invitationId);
}

template <class R>
int32_t checkMembership(const R& request) {
  return require(request.index <= kMaxSessionIndex && request.priority <= kMaxSessionPriority);
}

// An image or a data block has a pointer and a size, or neither.
template <class Block>
int32_t checkBlock(const Block& block) {
  return require((block.data != nullptr) == (block.size != 0) && block.size <= Block::kMaxSize);
}

void copyBlock(auto& block, RequestBuffers& buffers) { buffers.copyBytes(block.data, block.size); }

int32_t checkImage(const SessionImage& image) {
  RETURN_IF_FAILED(checkBlock(image));
  return image.data != nullptr ? kOk : requireText(image.path);
}

// Of a SessionCreateRequest or a SessionInfoUpdate. Translations that are not sent may be anything.
int32_t checkTexts(const auto& source, bool sendsName, bool sendsStatus) {
  RETURN_IF_FAILED(require(isTerminated(source.sessionName) && isTerminated(source.sessionStatus)));
  RETURN_IF_FAILED(require(source.numLocalizedSessionInfo <= kMaxLocalizedSessionInfo));
  for (const LocalizedSessionInfo& entry :
       std::span(source.localizedSessionInfo, source.numLocalizedSessionInfo)) {
    RETURN_IF_FAILED(require(!sendsName || isTerminated(entry.sessionName)));
    RETURN_IF_FAILED(require(!sendsStatus || isTerminated(entry.sessionStatus)));
    RETURN_IF_FAILED(require(!(sendsName || sendsStatus) || isTerminated(entry.languageCode)));
  }
  return kOk;
}

int32_t checkCreate(const SessionCreateRequest& r) {
  RETURN_IF_FAILED(require(r.sessionPrivacy != SessionPrivacy::kNone));
  RETURN_IF_FAILED(checkBlock(r.sessionData));
  RETURN_IF_FAILED(checkBlock(r.changeableSessionData));
  RETURN_IF_FAILED(require(r.sessionData.size != 0 || r.changeableSessionData.size != 0));
  RETURN_IF_FAILED(checkImage(r.sessionImage));
  RETURN_IF_FAILED(require(r.sessionMaxUser >= 1));
  RETURN_IF_FAILED(checkMembership(r));
  return checkTexts(r, /*sendsName=*/true, /*sendsStatus=*/true);
}

void copyCreateBuffers(SessionCreateRequest& copy, RequestBuffers& buffers) {
  copyBlock(copy.sessionData, buffers);
  copyBlock(copy.changeableSessionData, buffers);
  copyBlock(copy.sessionImage, buffers);
}

int32_t checkUpdate(const SessionUpdateRequest& r) {
  RETURN_IF_FAILED(checkSessionId(r));
  switch (r.updateType) {
    case UpdateType::kInfo:
      return checkTexts(r.info, r.info.sessionName[0] != '\0', r.info.sessionStatus[0] != '\0');
    case UpdateType::kChangeableSessionData:
      RETURN_IF_FAILED(require(r.changeableSessionData.data != nullptr));
      return checkBlock(r.changeableSessionData);
    case UpdateType::kSessionImage:
      return checkImage(r.sessionImage);
    case UpdateType::kPriority:
      return require(r.priority <= kMaxSessionPriority);
    default:
      return require(r.updateType != UpdateType::kInvalid);
  }
}

void copyUpdateBuffer(SessionUpdateRequest& copy, RequestBuffers& buffers) {
  if (copy.updateType == UpdateType::kChangeableSessionData) {
    copyBlock(copy.changeableSessionData, buffers);
  } else if (copy.updateType == UpdateType::kSessionImage) {
    copyBlock(copy.sessionImage, buffers);
  }
}

int32_t checkSearch(const SessionSearchRequest& r) {
  using R = SessionSearchRequest;
  RETURN_IF_FAILED(require(r.searchType != R::SearchType::kInvalid && r.limit <= R::kMaxLimit));
  if (r.searchType != R::SearchType::kUsers) {
    return require(r.index == R::kAnyIndex);
  }
  RETURN_IF_FAILED(require(r.accountIds[0] != 0));
  RETURN_IF_FAILED(require(r.numAccountIds != 0 && r.numAccountIds <= R::kMaxAccountIds));
  return require(r.index >= R::kAnyIndex && r.index <= int32_t{kMaxSessionIndex});
}

int32_t checkSendInvitation(const SessionSendInvitationRequest& r) {
  RETURN_IF_FAILED(checkSessionId(r));
  RETURN_IF_FAILED(require(r.recipientsEditable || (r.accountIds[0] != 0 && r.numAccountIds != 0)));
  RETURN_IF_FAILED(require(r.numAccountIds <= SessionSendInvitationRequest::kMaxAccountIds));
  return require(isTerminated(r.message) && (r.attachment != nullptr || r.attachmentSize == 0));
}

void copyAttachment(SessionSendInvitationRequest& copy, RequestBuffers& buffers) {
  buffers.copyBytes(copy.attachment, copy.attachmentSize);
}

}  // namespace

int32_t sessionCreate(const SessionCreateRequest& request,
                      Response<SessionCreateResult>* response) {
  return submit(request, response, {.check = checkCreate, .copyBuffers = copyCreateBuffers});
}

int32_t sessionJoin(const SessionJoinRequest& request, Response<Empty>* response) {
  return submit(request, response, [](const SessionJoinRequest& r) {
    RETURN_IF_FAILED(checkSessionId(r));
    return checkMembership(r);
  });
}

int32_t sessionLeave(const SessionLeaveRequest& request, Response<Empty>* response) {
  return submit(request, response, {.check = checkSessionId});
}

int32_t sessionUpdate(const SessionUpdateRequest& request, Response<Empty>* response) {
  return submit(request, response, {.check = checkUpdate, .copyBuffers = copyUpdateBuffer});
}

int32_t sessionGetInfo(const SessionGetInfoRequest& request, Response<SessionInfo>* response) {
  return submit(request, response, {.check = checkSessionId});
}

int32_t sessionGetData(const SessionGetDataRequest& request, Response<SessionData>* response) {
  return submit(request, response, {.check = checkSessionId});
}

int32_t sessionSearch(const SessionSearchRequest& request, Response<Sessions>* response) {
  return submit(request, response, checkSearch);
}

int32_t sessionSendInvitation(const SessionSendInvitationRequest& request,
                              Response<Empty>* response) {
  return submit(request, response, {.check = checkSendInvitation, .copyBuffers = copyAttachment});
}

int32_t sessionDisplayReceivedInvitationsDialog(
    const SessionDisplayReceivedInvitationsDialogRequest& request, Response<Empty>* response) {
  return submit(request, response);
}

int32_t sessionGetReceivedInvitations(const SessionGetReceivedInvitationsRequest& request,
                                      Response<ReceivedInvitations>* response) {
  return submit(request, response, [](const SessionGetReceivedInvitationsRequest& r) {
    return r.mode == SessionGetReceivedInvitationsRequest::Mode::kOne ? checkInvitationId(r) : kOk;
  });
}

int32_t sessionGetInvitationData(const SessionGetInvitationDataRequest& request,
                                 Response<InvitationData>* response) {
  return submit(request, response, {.check = checkInvitationId});
}

int32_t sessionConsumeInvitation(const SessionConsumeInvitationRequest& request,
                                 Response<Empty>* response) {
  return submit(request, response, {.check = checkInvitationId});
}

}  // namespace qev::toolkit::zul
