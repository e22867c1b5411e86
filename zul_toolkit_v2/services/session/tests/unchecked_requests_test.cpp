// Requests that reach the jobs without the entry functions' checks, as the matching service's do.
#include "core/submit.h"
#include "services/session/session_service.h"
#include "services/session/tests/session_test.h"
#include "testing/session_responder.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

template <class T = Empty, class R>
int32_t runUnchecked(const R& request) {
  Response<T> response;
  return submit(request, &response);
}

template <class R>
R withEndlessId(R request) {
  leaveUnterminated(request.sessionId);
  return request;
}

class UncheckedRequestsTest : public SessionTest {
 protected:
  void TearDown() override {
    EXPECT_THAT(host::takeWebRequests(), IsEmpty());
    EXPECT_FALSE(host::invitationDialog().lastOpened());
    SessionTest::TearDown();
  }
};

TEST_F(UncheckedRequestsTest, ASessionIdNeedsItsTerminator) {
  EXPECT_EQ(runUnchecked(withEndlessId(SessionJoinRequest())), kIncorrectArguments);
  EXPECT_EQ(runUnchecked(withEndlessId(SessionLeaveRequest())), kIncorrectArguments);
  EXPECT_EQ(runUnchecked(withEndlessId(updateOf(UpdateType::kPriority))), kIncorrectArguments);
  EXPECT_EQ(runUnchecked<SessionData>(withEndlessId(SessionGetDataRequest())), kIncorrectArguments);
  SessionSendInvitationRequest invite = withEndlessId(invitationTo(7));
  EXPECT_EQ(runUnchecked(invite), kIncorrectArguments);
  invite.enableDialog = true;
  EXPECT_EQ(runUnchecked(invite), kIncorrectArguments);
}

TEST_F(UncheckedRequestsTest, CountsAndSizesAreBounded) {
  SessionCreateRequest create = creation();
  create.numLocalizedSessionInfo = 11;
  EXPECT_EQ(runUnchecked<SessionCreateResult>(create), kIncorrectArguments);
  create = creation();
  create.sessionData.size = UINT64_MAX;
  EXPECT_EQ(runUnchecked<SessionCreateResult>(create), kFailedToAllocate);

  SessionUpdateRequest update = updateOf(UpdateType::kInfo);
  update.info.numLocalizedSessionInfo = 11;
  EXPECT_EQ(runUnchecked(update), kIncorrectArguments);

  SessionSendInvitationRequest invite = invitationTo(7);
  invite.numAccountIds = 17;
  EXPECT_EQ(runUnchecked(invite), kIncorrectArguments);
  invite.enableDialog = true;
  EXPECT_EQ(runUnchecked(invite), kIncorrectArguments);
}

TEST_F(UncheckedRequestsTest, AnEmptySessionIdIsLeftToTheServer) {
  const SessionResponder server({{kUser, kAccount}});
  EXPECT_EQ(runUnchecked(SessionJoinRequest()), web_api::serverError(404));
  EXPECT_EQ(sent().path, "/v1/sessions//members?index=0&priority=49");
}

TEST(SessionAbortHookTest, CutsOffWhatItsRequestTypeMayBeWaitingFor) {
  const auto callsFor = [](RequestType type) {
    const host::CallLog log;
    EXPECT_EQ(SessionService::abort(/*handle=*/1, type), kOk);
    return log.calls();
  };
  EXPECT_THAT(callsFor(RequestType{73}), IsEmpty());
  EXPECT_THAT(callsFor(RequestType{74}),
              ElementsAre("web_api::abortRequest", "invitation_dialog::terminate"));
  EXPECT_THAT(callsFor(RequestType{75}), ElementsAre("invitation_dialog::terminate"));
  EXPECT_THAT(callsFor(RequestType{76}), ElementsAre("web_api::abortRequest"));
  EXPECT_THAT(callsFor(RequestType{86}), IsEmpty());
}

}  // namespace
}  // namespace qev::toolkit::zul::test
