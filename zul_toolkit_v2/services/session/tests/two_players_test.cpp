// Whole conversations with the session responder, every request asynchronous as in a game.
#include "services/session/tests/session_test.h"
#include "testing/session_responder.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::IsEmpty;

constexpr int32_t kGuest = 200;
const host::Account kGuestAccount = {2002, "bob", online::Device::kLumPad};

class TwoPlayersTest : public SessionTest {
 protected:
  // Signing in subscribes the guest to push events.
  void SetUp() override {
    SessionTest::SetUp();
    host::addSignedInUser(kGuest, kGuestAccount);
    host::signIn(kGuest);
    events_.waitFor(RequestType::kNotificationUserStateChange);
  }

  // Runs a request to its callback. The payload lasts until the test ends.
  template <class R, class T>
  const T& play(int32_t userId, int32_t (*entry)(const R&, Response<T>*), R request,
                int32_t expectedResult = kOk) {
    const auto response = std::make_shared<Response<T>>();
    responses_.push_back(response);
    request.userId = userId;
    const Event event = events_.waitForEnd(entry(asynchronous(request), response.get()));
    EXPECT_EQ(event.serviceType, ServiceType::kSession);
    EXPECT_EQ(event.functionType, R::kRequestType);
    EXPECT_EQ(event.userId, userId);
    EXPECT_EQ(event.response, response.get());
    EXPECT_EQ(response->getReturnCode(), expectedResult)
        << "request type " << static_cast<int>(R::kRequestType);
    return *response->get();
  }

  void createAndInvite() {
    SessionCreateRequest create = creation();
    copyText(create.sessionName, "Alice's \"arena\"");
    EXPECT_STREQ(play(kUser, sessionCreate, create).sessionId, "session-1");

    SessionSendInvitationRequest invite = invitationTo(kGuestAccount.accountId);
    invite.attachment = kJpeg.data();
    invite.attachmentSize = kJpeg.size();
    play(kUser, sessionSendInvitation, invite);
  }

  void acceptInvitation() {
    const Event pushed = events_.waitFor(RequestType::kNotificationNewInvitation);
    EXPECT_EQ(pushed.payload<NewInvitation>().localUserId, kGuest);
    EXPECT_STREQ(pushed.payload<NewInvitation>().fromUser.onlineId, "alice");

    const auto& inbox = play(kGuest, sessionGetReceivedInvitations, allInvitations());
    ASSERT_EQ(inbox.numInvitations(), 1U);
    const ReceivedInvitation& invitation = inbox.invitations[0];
    EXPECT_FALSE(invitation.usedFlag);
    const std::string id = invitation.invitationId;
    EXPECT_EQ(contentsOf(play(kGuest, sessionGetInvitationData,
                              aboutInvitation<SessionGetInvitationDataRequest>(id))),
              kJpeg);
    play(kGuest, sessionConsumeInvitation, aboutInvitation<SessionConsumeInvitationRequest>(id));
    const auto& reread = play(kGuest, sessionGetReceivedInvitations,
                              aboutInvitation<SessionGetReceivedInvitationsRequest>(id));
    EXPECT_TRUE(reread.invitations[0].usedFlag);

    auto join = aboutSession<SessionJoinRequest>(invitation.sessionId);
    join.index = 3;
    play(kGuest, sessionJoin, join);
    EXPECT_EQ(contentsOf(play(kGuest, sessionGetData, aboutSession<SessionGetDataRequest>())),
              kBinary);
  }

  void changeTheSession() {
    SessionUpdateRequest status = updateOf(UpdateType::kInfo);
    copyText(status.info.sessionStatus, "Round 2");
    play(kUser, sessionUpdate, status);
    const auto& info = play(kGuest, sessionGetInfo, aboutSession<SessionGetInfoRequest>());
    EXPECT_STREQ(info.sessionName, "Alice's \"arena\"");
    EXPECT_STREQ(info.details.sessionStatus, "Round 2");
    EXPECT_EQ(info.numMembers(), 2U);

    play(kUser, sessionUpdate, updateOf(UpdateType::kChangeableSessionData));
    auto read = aboutSession<SessionGetDataRequest>();
    read.dataType = DataType::kChangeableSessionData;
    EXPECT_EQ(contentsOf(play(kGuest, sessionGetData, read)), kBinary);

    SessionUpdateRequest image = updateOf(UpdateType::kSessionImage);
    pointAt(image.sessionImage, "another picture");
    play(kUser, sessionUpdate, image);
    EXPECT_EQ(server_.sessions().at("session-1").image, "another picture");

    SessionUpdateRequest priority = updateOf(UpdateType::kPriority);
    priority.priority = 7;
    play(kGuest, sessionUpdate, priority);
  }

  void findEachOther() {
    const auto& ofFriends = play(kGuest, sessionSearch, searchOf(SearchType::kFriends));
    ASSERT_EQ(ofFriends.numSessions(), 1U);
    EXPECT_EQ(ofFriends.sessions[0].memberCount, 2U);
    ASSERT_EQ(ofFriends.sessions[0].numMembers(), 1U);
    EXPECT_STREQ(ofFriends.sessions[0].members[0].user.onlineId, "alice");

    SessionSearchRequest search = searchOf(SearchType::kUsers);
    search.accountIds[0] = kGuestAccount.accountId;
    search.accountIds[1] = kAccount.accountId;
    const auto& ofUsers = play(kUser, sessionSearch, search);
    ASSERT_EQ(ofUsers.numSessions(), 1U);
    ASSERT_EQ(ofUsers.sessions[0].numMembers(), 2U);
    const SessionMember& guest = ofUsers.sessions[0].members[0];
    EXPECT_STREQ(guest.user.onlineId, "bob");
    EXPECT_EQ(guest.platform, SessionMember::Platform::kLumPad);
    EXPECT_EQ(guest.index, 3);
    EXPECT_EQ(guest.priority, 7);
  }

  SessionResponder server_{{{kUser, kAccount}, {kGuest, kGuestAccount}}};
  std::vector<std::shared_ptr<ResponseBase>> responses_;
};

TEST_F(TwoPlayersTest, GoFromCreationToLeaving) {
  createAndInvite();
  ASSERT_NO_FATAL_FAILURE(acceptInvitation());
  changeTheSession();
  findEachOther();

  play(kUser, sessionLeave, aboutSession<SessionLeaveRequest>());
  EXPECT_EQ(server_.sessions().at("session-1").members.size(), 1U);
  play(kGuest, sessionLeave, aboutSession<SessionLeaveRequest>());
  EXPECT_THAT(server_.sessions(), IsEmpty());
}

TEST_F(TwoPlayersTest, TheServersRefusalReachesTheGame) {
  createAndInvite();
  play(kGuest, sessionLeave, aboutSession<SessionLeaveRequest>(), web_api::serverError(403));
  play(kGuest, sessionJoin, aboutSession<SessionJoinRequest>("gone"), web_api::serverError(404));
  ASSERT_NE(responses_.back()->getServerError(), nullptr);
  EXPECT_THAT(responses_.back()->getServerError()->body, ::testing::HasSubstr("No such session"));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
