#include "core/text.h"
#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/session.h"

namespace qev::toolkit::zul::fuzz {
namespace {

constexpr auto kNameSession = [](auto& request) { copyText(request.sessionId, "session"); };
constexpr auto kNameInvitation = [](auto& request) {
  copyText(request.invitationId, "invitation");
};

void describeSession(SessionCreateRequest& request) {
  request.sessionPrivacy = SessionPrivacy::kPublic;
  request.sessionMaxUser = 2;
  request.sessionData = {.data = "d", .size = 1};
  request.sessionImage = {.data = "i", .size = 1};
}

bool addSearch(SessionSearchRequest::SearchType type) {
  return addRequest(sessionSearch, [type](auto& request) {
    request.searchType = type;
    request.accountIds[0] = 7;
    request.numAccountIds = 1;
  });
}

[[maybe_unused]] const bool added[] = {
    addRequest(sessionCreate, describeSession),
    addRequest(sessionGetInfo, kNameSession),
    addRequest(sessionGetData, kNameSession),
    addSearch(SessionSearchRequest::SearchType::kFriends),
    addSearch(SessionSearchRequest::SearchType::kUsers),
    addRequest(sessionGetInvitationData, kNameInvitation),
    addRequest(sessionGetReceivedInvitations, kNameInvitation),
    addRequest(
        sessionGetReceivedInvitations,
        [](auto& request) { request.mode = SessionGetReceivedInvitationsRequest::Mode::kAll; }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz
