// Aborts, and failures of allocations and platform calls.
#include "services/session/tests/session_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;

// Gives every reader something to allocate.
constexpr const char* kReplyToAll = R"({"sessionId":"S","size":2,"members":[{}],
    "sessions":[{"friends":[{}]},{"friends":[{}]}],
    "users":[{"accountId":"1","sessions":[{"sessionId":"S"},{"sessionId":"T"}]},
             {"accountId":"2","sessions":[{},{"sessionId":"S"}]}]})";

SessionSendInvitationRequest throughDialog() {
  SessionSendInvitationRequest request = invitationTo(7);
  request.enableDialog = true;
  return request;
}

class SessionFailuresTest : public SessionTest {
 protected:
  SessionFailuresTest() { replyWith(kReplyToAll); }

  // Calls `check(entry, request)` for each way of making a Web API exchange.
  void forEachWebRequest(auto check) {
    SessionCreateRequest create = creation();
    pointAt(create.changeableSessionData, kBinary);
    check(sessionCreate, create);
    create.sessionImage = imageAt(picture_.path());
    check(sessionCreate, create);
    check(sessionJoin, aboutSession<SessionJoinRequest>());
    check(sessionLeave, aboutSession<SessionLeaveRequest>());
    check(sessionGetInfo, aboutSession<SessionGetInfoRequest>());
    check(sessionGetData, aboutSession<SessionGetDataRequest>());
    for (const UpdateType type : {UpdateType::kInfo, UpdateType::kChangeableSessionData,
                                  UpdateType::kSessionImage, UpdateType::kPriority}) {
      check(sessionUpdate, updateOf(type));
    }
    check(sessionSearch, searchOf(SearchType::kFriends));
    check(sessionSearch, searchOf(SearchType::kUsers));

    SessionSendInvitationRequest invite = invitationTo(7);
    invite.attachment = kBinary.data();
    invite.attachmentSize = kBinary.size();
    check(sessionSendInvitation, invite);
    check(sessionGetReceivedInvitations, allInvitations());
    check(sessionGetReceivedInvitations, aboutInvitation<SessionGetReceivedInvitationsRequest>());
    check(sessionGetInvitationData, aboutInvitation<SessionGetInvitationDataRequest>());
    check(sessionConsumeInvitation, aboutInvitation<SessionConsumeInvitationRequest>());
  }

  static void forEachDialog(auto check) {
    check(sessionSendInvitation, throughDialog());
    check(sessionDisplayReceivedInvitationsDialog,
          SessionDisplayReceivedInvitationsDialogRequest());
  }

  const TemporaryFile picture_{kJpeg};
};

TEST_F(SessionFailuresTest, EveryFailureIsClean) {
  const auto sweep = [](auto entry, const auto& request) {
    SCOPED_TRACE(static_cast<int>(request.getFunctionType()));
    expectEveryFailureIsClean({.run = [&] { return run(entry, request); },
                               .restore = [] { terminateService(ServiceType::kSession); },
                               .tolerated = {"web_api::getResponseHeaderValueLength"}});
  };
  forEachWebRequest(sweep);
  host::invitationDialog().finishWhenOpened(0);
  forEachDialog(sweep);
}

TEST_F(SessionFailuresTest, AnAbortCancelsTheExchange) {
  forEachWebRequest(
      [&]<class R, class T>(int32_t (*entry)(const R&, Response<T>*), const R& request) {
        const auto response = std::make_unique<Response<T>>();
        EXPECT_EQ(abortDuringSend(entry, request, *response), web_api::kErrorAborted)
            << static_cast<int>(R::kRequestType);
      });
}

TEST_F(SessionFailuresTest, AnAbortClosesTheDialog) {
  forEachDialog([&](auto entry, const auto& request) {
    const int32_t id = entry(asynchronous(request), &done_);
    ASSERT_TRUE(host::invitationDialog().waitUntilRunning());
    ASSERT_EQ(Core::abortRequest(id), kOk);
    events_.waitForEnd(id);
    EXPECT_EQ(done_.getReturnCode(), 10);
    EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kNotificationDialogOpened,
                                                 RequestType::kNotificationDialogClosed));
  });
}

TEST_F(SessionFailuresTest, AnUpdateAbortedInTheQueueFreesItsBuffer) {
  ASSERT_EQ(run(sessionJoin, aboutSession<SessionJoinRequest>()), kOk);
  const Usage before = usage();
  const auto updated = std::make_unique<Response<Empty>>();
  for (const UpdateType type : {UpdateType::kChangeableSessionData, UpdateType::kSessionImage}) {
    // Aborts are served in order, so the update is out of the queue before the join ends.
    const host::CallHold hold("web_api::sendRequest");
    const int32_t joinId = sessionJoin(asynchronous(aboutSession<SessionJoinRequest>()), &done_);
    ASSERT_TRUE(hold.waitUntilReached());
    const int32_t updateId = sessionUpdate(asynchronous(updateOf(type)), updated.get());
    ASSERT_EQ(Core::abortRequest(updateId), kOk);
    ASSERT_EQ(Core::abortRequest(joinId), kOk);
    EXPECT_EQ(events_.waitForEnd(updateId).functionType, RequestType::kNotificationAborted);
    EXPECT_EQ(usage(), before);
  }
}

TEST_F(SessionFailuresTest, TheDialogsModuleIsLoadedWhileTheServiceExists) {
  ASSERT_EQ(run(sessionJoin, aboutSession<SessionJoinRequest>()), kOk);
  EXPECT_TRUE(sysmodule::isModuleLoaded(162));
  EXPECT_EQ(terminateService(ServiceType::kSession), kOk);
  EXPECT_FALSE(sysmodule::isModuleLoaded(162));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
