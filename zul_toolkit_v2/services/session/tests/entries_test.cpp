// What the entry functions accept and refuse.
#include <vector>

#include "services/session/tests/session_test.h"

namespace qev::toolkit::zul::test {
namespace {

enum class Outcome {
  kSent,
  kRefused,        // by the entry function
  kEndsWithError,  // accepted, and then nothing is sent
  kDoesNothing,    // accepted, and completed without sending anything
};
using enum Outcome;

// A change to a valid request.
template <class R>
struct Case {
  const char* name;
  Outcome outcome;
  void (*change)(R& r);
};

#define CASE(outcome, ...)                              \
  {                                                     \
#__VA_ARGS__, outcome, [](auto& r) { __VA_ARGS__; } \
  }

// Enough of them for any size that is accepted.
const void* bytes() {
  static const std::vector<char> block(1048576, 'b');
  return block.data();
}

class SessionEntriesTest : public SessionTest {
 protected:
  template <class R, class T>
  void expectOutcomes(int32_t (*entry)(const R&, Response<T>*), const R& valid,
                      const std::vector<Case<R>>& cases) {
    EXPECT_EQ(run(entry, valid), kOk);
    sent();
    for (const auto& [name, outcome, change] : cases) {
      SCOPED_TRACE(name);
      R request = valid;
      change(request);
      Response<T> response;
      const bool succeeds = outcome == kSent || outcome == kDoesNothing;
      EXPECT_EQ(entry(request, &response), succeeds ? kOk : kIncorrectArguments);
      EXPECT_EQ(response.getState() == ResponseState::kConstructed, outcome == kRefused);
      EXPECT_EQ(host::takeWebRequests().size(), outcome == kSent ? 1U : 0U);
    }
  }

  template <class R, class T>
  void expectSessionIdIsChecked(int32_t (*entry)(const R&, Response<T>*),
                                const R& valid = aboutSession<R>()) {
    expectOutcomes(
        entry, valid,
        {CASE(kRefused, r.sessionId[0] = '\0'), CASE(kRefused, leaveUnterminated(r.sessionId)),
         CASE(kEndsWithError, copyText(r.sessionId, ".."))});
  }

  template <class R, class T>
  void expectInvitationIdIsChecked(int32_t (*entry)(const R&, Response<T>*)) {
    expectOutcomes(entry, aboutInvitation<R>(),
                   {CASE(kRefused, r.invitationId[0] = '\0'),
                    CASE(kRefused, leaveUnterminated(r.invitationId)),
                    CASE(kEndsWithError, copyText(r.invitationId, "."))});
  }
};

TEST_F(SessionEntriesTest, Ids) {
  expectSessionIdIsChecked(sessionJoin);
  expectSessionIdIsChecked(sessionLeave);
  expectSessionIdIsChecked(sessionGetInfo);
  expectSessionIdIsChecked(sessionGetData);
  expectSessionIdIsChecked(sessionUpdate, updateOf(UpdateType::kInfo));
  expectSessionIdIsChecked(sessionSendInvitation, invitationTo(7));
  expectInvitationIdIsChecked(sessionGetReceivedInvitations);
  expectInvitationIdIsChecked(sessionGetInvitationData);
  expectInvitationIdIsChecked(sessionConsumeInvitation);
}

TEST_F(SessionEntriesTest, Creation) {
  SessionCreateRequest valid = creation();
  valid.numLocalizedSessionInfo = 1;
  expectOutcomes(
      sessionCreate, valid,
      {
          CASE(kRefused, r.sessionPrivacy = SessionPrivacy::kNone),
          CASE(kSent, r.sessionData = {bytes(), 1048576}),
          CASE(kRefused, r.sessionData = {bytes(), 1048577}),
          CASE(kRefused, r.sessionData = {bytes(), 0}),
          CASE(kRefused, r.sessionData = {nullptr, 1}),
          CASE(kRefused, r.sessionData = {}),
          CASE(kSent, r.sessionData = {}, r.changeableSessionData = {bytes(), 1024}),
          CASE(kRefused, r.changeableSessionData = {bytes(), 1025}),
          CASE(kRefused, r.changeableSessionData = {bytes(), 0}),
          CASE(kRefused, r.changeableSessionData = {nullptr, 1}),
          CASE(kSent, r.sessionImage = {"", bytes(), 163840}),
          CASE(kRefused, r.sessionImage = {"", bytes(), 163841}),
          CASE(kRefused, r.sessionImage = {"a.jpg", bytes(), 0}),
          CASE(kRefused, r.sessionImage = {"a.jpg", nullptr, 1}),
          CASE(kRefused, r.sessionImage = {}),
          CASE(kSent, leaveUnterminated(r.sessionImage.path)),
          CASE(kRefused, r.sessionImage = {}, leaveUnterminated(r.sessionImage.path)),
          CASE(kSent, r.sessionMaxUser = 1),
          CASE(kRefused, r.sessionMaxUser = 0),
          CASE(kSent, r.priority = 99, r.index = 63),
          CASE(kRefused, r.priority = 100),
          CASE(kRefused, r.index = 64),
          CASE(kSent, r.numLocalizedSessionInfo = 10),
          CASE(kRefused, r.numLocalizedSessionInfo = 11),
          CASE(kRefused, leaveUnterminated(r.sessionName)),
          CASE(kRefused, leaveUnterminated(r.sessionStatus)),
          CASE(kRefused, leaveUnterminated(r.localizedSessionInfo[0].sessionName)),
          CASE(kRefused, leaveUnterminated(r.localizedSessionInfo[0].sessionStatus)),
          CASE(kRefused, leaveUnterminated(r.localizedSessionInfo[0].languageCode)),
          CASE(kSent, leaveUnterminated(r.localizedSessionInfo[1].languageCode)),
          CASE(kEndsWithError, pointAt(r.sessionData, "\r\n--7341db8eb3e39bdb87a19a069106223c")),
      });
}

TEST_F(SessionEntriesTest, Updates) {
  SessionUpdateRequest rename = updateOf(UpdateType::kInfo);
  copyText(rename.info.sessionName, "name");
  rename.info.numLocalizedSessionInfo = 1;
  expectOutcomes(sessionUpdate, rename,
                 {
                     CASE(kRefused, r.updateType = UpdateType{0}),
                     CASE(kEndsWithError, r.updateType = UpdateType{5}),
                     CASE(kSent, r.info.numLocalizedSessionInfo = 10),
                     CASE(kRefused, r.info.numLocalizedSessionInfo = 11),
                     CASE(kRefused, leaveUnterminated(r.info.sessionStatus)),
                     CASE(kRefused, leaveUnterminated(r.info.localizedSessionInfo[0].sessionName)),
                     CASE(kSent, leaveUnterminated(r.info.localizedSessionInfo[0].sessionStatus)),
                 });
  expectOutcomes(sessionUpdate, updateOf(UpdateType::kChangeableSessionData),
                 {
                     CASE(kSent, r.changeableSessionData = {bytes(), 1024}),
                     CASE(kRefused, r.changeableSessionData = {bytes(), 1025}),
                     CASE(kRefused, r.changeableSessionData = {bytes(), 0}),
                     CASE(kRefused, r.changeableSessionData = {}),
                 });
  expectOutcomes(sessionUpdate, updateOf(UpdateType::kSessionImage),
                 {
                     CASE(kSent, r.sessionImage = {"", bytes(), 163840}),
                     CASE(kRefused, r.sessionImage = {"", bytes(), 163841}),
                     CASE(kRefused, r.sessionImage = {}),
                 });
  expectOutcomes(sessionUpdate, updateOf(UpdateType::kPriority),
                 {CASE(kSent, r.priority = 99), CASE(kRefused, r.priority = 100)});
}

TEST_F(SessionEntriesTest, JoiningReadingAndSearching) {
  expectOutcomes(sessionJoin, aboutSession<SessionJoinRequest>(),
                 {CASE(kSent, r.priority = 99, r.index = 63), CASE(kRefused, r.priority = 100),
                  CASE(kRefused, r.index = 64)});
  expectOutcomes(sessionGetData, aboutSession<SessionGetDataRequest>(),
                 {CASE(kEndsWithError, r.dataType = DataType{2})});
  expectOutcomes(sessionSearch, searchOf(SearchType::kFriends),
                 {
                     CASE(kRefused, r.searchType = SearchType{0}),
                     CASE(kDoesNothing, r.searchType = SearchType{3}),
                     CASE(kSent, r.numAccountIds = 51, r.limit = 0),
                     CASE(kRefused, r.index = 5),
                     CASE(kRefused, r.limit = 101),
                 });
  expectOutcomes(sessionSearch, searchOf(SearchType::kUsers),
                 {
                     CASE(kRefused, r.accountIds[0] = 0),
                     CASE(kRefused, r.numAccountIds = 0),
                     CASE(kSent, r.numAccountIds = 1),
                     CASE(kSent, r.numAccountIds = 50),
                     CASE(kRefused, r.numAccountIds = 51),
                     CASE(kRefused, r.index = -2),
                     CASE(kSent, r.index = 63),
                     CASE(kRefused, r.index = 64),
                     CASE(kRefused, r.limit = 101),
                 });
}

TEST_F(SessionEntriesTest, Invitations) {
  expectOutcomes(sessionSendInvitation, invitationTo(7),
                 {
                     CASE(kRefused, r.accountIds[0] = 0),
                     CASE(kRefused, r.numAccountIds = 0),
                     CASE(kSent, r.recipientsEditable = true, r.numAccountIds = 0),
                     CASE(kSent, r.numAccountIds = 16),
                     CASE(kRefused, r.numAccountIds = 17),
                     CASE(kRefused, r.recipientsEditable = true, r.numAccountIds = 17),
                     CASE(kRefused, r.attachmentSize = 1),
                     CASE(kRefused, leaveUnterminated(r.message)),
                 });
  expectOutcomes(sessionGetReceivedInvitations, allInvitations(),
                 {CASE(kSent, leaveUnterminated(r.invitationId)),
                  CASE(kEndsWithError, r.mode = InvitationsMode{2})});
}

TEST_F(SessionEntriesTest, AnUnknownKindOfSearchSucceedsAndLeavesThePayloadAlone) {
  Response<Sessions> found;
  ASSERT_EQ(found.get()->sessions.allocate(1), kOk);
  copyText(found.get()->sessions[0].sessionId, "kept");
  EXPECT_EQ(sessionSearch(searchOf(SearchType{3}), &found), kOk);
  ASSERT_EQ(found.get()->numSessions(), 1U);
  EXPECT_STREQ(found.get()->sessions[0].sessionId, "kept");
  EXPECT_THAT(host::takeWebRequests(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace qev::toolkit::zul::test
