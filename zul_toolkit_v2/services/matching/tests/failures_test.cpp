// Every allocation and platform call of every request fails in turn.
#include <optional>
#include <utility>

#include "services/matching/tests/matching_test.h"

namespace qev::toolkit::zul::test {
namespace {

using web_api::Method;

// --- Entering a room, which may succeed in part ---

class MatchingEntranceSweep : public MatchingTest, public ::testing::WithParamInterface<bool> {
 protected:
  // `prepare` runs undisturbed; `enter` answers into room_.
  void sweep(const std::function<void()>& prepare, const std::function<int32_t()>& enter) {
    // One full pass without faults comes before the baseline is taken, so that anything set up
    // once and then kept is not mistaken for a leak.
    prepare();
    ASSERT_EQ(enter(), kOk);
    expectAgreementAndLeave(kOk);
    const Usage baseline = startAfresh();
    // Moves the fault one call further each time, until a run ends without reaching it. By then
    // every call that the request makes has failed once.
    for (int nth = 1; !HasFailure(); ++nth) {
      prepare();
      std::optional<host::CallFault> fault(std::in_place, "*", kInjectedError, nth);
      const int32_t result = enter();
      if (!fault->fired()) {
        EXPECT_EQ(result, kOk);
        return;
      }
      SCOPED_TRACE("failing call " + std::to_string(nth) + ", " + fault->failedCall());
      // Lifted before the checks, which make platform calls of their own.
      fault.reset();
      expectAgreementAndLeave(result);
      EXPECT_EQ(startAfresh(), baseline);
    }
  }

  // Counts over all rooms, so a user left behind in some other room shows as well.
  static size_t timesAtServer(uint64_t accountId) {
    size_t times = 0;
    for (const host::Room& room : host::allRooms()) {
      times += std::ranges::count(room.members, accountId,
                                  [](const auto& member) { return member.account.accountId; });
    }
    return times;
  }

  // Compares what the caller was told with what the server holds. An error may still leave the
  // user in the room, for example without a session, but then the response has to name the room.
  // Success requires a session too.
  void expectAgreementAndLeave(int32_t result) {
    const bool isIn = room().roomId != 0;
    const bool secondIsIn = isIn && GetParam();
    EXPECT_TRUE(isIn || result < 0);
    EXPECT_TRUE(result != kOk || room().sessionId[0] != '\0');
    EXPECT_EQ(timesAtServer(1001), isIn ? 1U : 0U);
    EXPECT_EQ(timesAtServer(1002), secondIsIn ? 1U : 0U);
    // Without a room any ID will do, as the leaves below are then expected to answer kNotInRoom.
    roomId_ = isIn ? room().roomId : 1;
    // The second user leaves first, while the owner is still in the room.
    EXPECT_EQ(leave(kSecondUser), secondIsIn ? kOk : kNotInRoom);
    EXPECT_EQ(leave(), isIn ? kOk : kNotInRoom);

    // Whatever the table still held would show in a room that asks for nothing else.
    MatchingCreateRoomRequest plain = creation();
    // Asks for a single attribute and no session, so "map", "notes" and the session ID have to be
    // empty.
    plain.numAttributes = 1;
    plain.ignoreBlockedUsers = true;
    ASSERT_EQ(create(plain), kRoomHasNoSession);
    EXPECT_EQ(textOf(room(), "map") + textOf(room(), "notes") + room().sessionId, "");
    EXPECT_EQ(leave(), kOk);
  }

  // Brings services, server and responses back to the same state before usage is measured.
  // Requests still under way are settled first, and the response and the events are emptied
  // because their memory would count.
  Usage startAfresh() {
    settle();
    for (const auto type : {ServiceType::kMatching, ServiceType::kFriends, ServiceType::kSession}) {
      terminateService(type);
    }
    for (const host::Room& left : host::allRooms()) {
      host::destroyRoom(left.roomId);
    }
    room_.reset();
    events_.takeAll();
    EXPECT_EQ(configure(), kOk);
    return usage();
  }

  const host::PrintCapture silenceAllocationMessages_;
};

TEST_P(MatchingEntranceSweep, Creating) {
  MatchingCreateRoomRequest request = creationWithSession();
  request.joinAllLocalUsers = GetParam();
  request.platformFlag31 = 1;  // or the owner's leave would hide a missing second one
  request.fixedData = {"rules", 5};
  sweep([] {}, [&] { return create(request); });
}

TEST_P(MatchingEntranceSweep, JoiningBySessionId) {
  MatchingJoinRoomRequest request;
  request.identifyBy = MatchingJoinRoomRequest::IdentifyBy::kSessionId;
  request.joinAllLocalUsers = GetParam();
  request.ignoreBlockedUsers = false;
  request.attributes = &initialAttributes_.back();
  request.numAttributes = 1;
  // Runs before every pass, since startAfresh() destroys all rooms.
  const auto openRoom = [&] {
    const uint64_t roomId =
        host::peerCreateRoom(kPeer, {.binaries = {{85, Bytes(256, 'm')}, {88, {'n'}}}});
    std::string header(1024, '\0');
    // Room and session refer to each other: the header begins with the room's ID, and block 87
    // with the session's. So the room is made first, then the session, and then the room is
    // changed.
    std::memcpy(header.data(), &roomId, sizeof(roomId));
    const std::string sessionId = addPeerSession(header);
    host::peerChangeRoom(roomId, {.binaries = {{87, block(64, {{0, sessionId}})}}});
    // The request is captured by reference, so each pass joins the session just made.
    setField(request.sessionId, sessionId);
  };
  sweep(openRoom, [&] { return matchingJoinRoom(request, &room_); });
}

INSTANTIATE_TEST_SUITE_P(AllLocalUsers, MatchingEntranceSweep, ::testing::Bool());

// --- The rest ---

class MatchingSweep : public MatchingTest {
 protected:
  void SetUp() override {
    MatchingTest::SetUp();
    ASSERT_EQ(create(creationWithSession()), kOk);
    // A second member gives the requests below someone to write to, invite or kick.
    host::peerJoin(roomId_, {kPeer});
    catchUp();
  }

  template <class R, class T>
  static std::function<int32_t()> run(int32_t (*entry)(const R&, Response<T>*), const R& request) {
    // Holds its own copy of the request, but not of what the request points to; lists and buffers
    // have to outlive the sweep. The response is new for each run and gone before usage can be
    // compared.
    return [=] {
      Response<T> response;
      return entry(request, &response);
    };
  }

  // A failure may also hit the notification that the request raises, and then only loses that.
  Sweep withNotification(
      std::function<int32_t()> request, const std::function<void()>& restore = [] {}) {
    // Settles once so that the request's own notification is in, and again for those that
    // restoring raises. Then all of them are dropped, as queued events would count as memory in
    // use.
    const auto restoreAndForget = [=, this] {
      settle();
      restore();
      settle();
      events_.takeAll();
    };
    return {
        std::move(request),
        restoreAndForget,
        {kPoolAllocate, kGameAllocate, "kernel::createMutex", "kernel::createCondition",
         "matching::setUserInfo", "matching::setUserInfo/server", "online_manager::getAccountId"}};
  }
};

TEST_F(MatchingSweep, Configuration) {
  MatchingSetInitConfigurationRequest request;
  request.definitions = kDefinitions;
  request.numDefinitions = std::size(kDefinitions);
  const auto terminate = [] { terminateService(ServiceType::kMatching); };
  // The fixture has already configured the service, and a second configuration would be refused.
  // For the same reason the sweep terminates it again after each run.
  terminate();
  expectEveryFailureIsClean({run(matchingSetInitConfiguration, request), terminate});
}

TEST_F(MatchingSweep, Reads) {
  // Reads change nothing, so these sweeps need no step that restores the room.
  expectEveryFailureIsClean({run(matchingGetWorlds, MatchingGetWorldsRequest())});
  expectEveryFailureIsClean(
      {run(matchingGetRoomPingTime, about<MatchingGetRoomPingTimeRequest>())});
  expectEveryFailureIsClean({run(matchingGetData, about<MatchingGetDataRequest>())});
  auto read = about<MatchingGetAttributesRequest>();
  for (const auto& [scope, target] : {std::pair(1U, 1), {1, 2}, {2, 1}}) {
    read.scope = AttributeScope{scope};
    read.target = target;
    expectEveryFailureIsClean({run(matchingGetAttributes, read)});
  }
}

TEST_F(MatchingSweep, Searches) {
  host::peerSetUserInfo(kPeer, Bytes(128, 1));
  const MatchingCreateRoomRequest fallback = creation();
  const MatchingSearchClause clause{attribute("mode", 2), MatchingSearchClause::Operator::kGreater};
  MatchingSearchRoomsRequest request;
  request.clauses = &clause;
  request.numClauses = 1;
  // The clause and the fallback creation are there so that the calls made on their behalf are
  // swept too.
  request.createRequest = &fallback;
  expectEveryFailureIsClean({run(matchingSearchRooms, request)});
  request.scope = MatchingSearchRoomsRequest::Scope::kUsers;
  request.users = &kPeer.accountId;
  request.numUsers = 1;
  expectEveryFailureIsClean({run(matchingSearchRooms, request)});
}

TEST_F(MatchingSweep, MessagesInvitationsAndStories) {
  auto message = about<MatchingSendRoomMessageRequest>();
  message.size = 1;
  // Points into room_, which stays as it is during the sweep.
  message.members = &room().members[1].memberId;
  message.numMembers = 1;
  expectEveryFailureIsClean({run(matchingSendRoomMessage, message)});

  auto invitation = about<MatchingSendInvitationRequest>();
  invitation.recipients[0] = 2002;
  invitation.recipientCount = 1;
  invitation.attachment = "key";
  invitation.attachmentSize = 3;
  expectEveryFailureIsClean({run(matchingSendInvitation, invitation)});

  // The story is posted to the feed, which needs a route that answers.
  host::addRoute(Method::kPost, "/v1/users/me/feed", host::WebReply{.body = "{}"});
  auto met = about<MatchingSetMembersAsRecentlyMetRequest>();
  met.members = &room().members[1];
  met.numMembers = 1;
  met.playedWithDescription[0] = 'a';
  expectEveryFailureIsClean({run(matchingSetMembersAsRecentlyMet, met)});
}

TEST_F(MatchingSweep, Changes) {
  const uint32_t priority = 3;
  auto request = change({});
  // All parts are filled at once, and the type set in the loop picks the one that is used.
  request.memberInfo = {&initialAttributes_[5], 1, 1};
  request.externalInfo = {&initialAttributes_[2], 1, &initialAttributes_[0], 1};
  request.internalInfo = {
      .attributes = &initialAttributes_[3], .numAttributes = 1, .platformFlag30 = TriState::kYes};
  request.sessionInfo = {
      .sessionPublic = TriState::kNo, .changeableData = {"lap", 3}, .priority = &priority};
  request.topology = RoomTopology::kStar;
  for (uint32_t type = 1; type <= 5; ++type) {
    SCOPED_TRACE(type);
    request.roomInfoType = InfoType{type};
    expectEveryFailureIsClean(withNotification(run(matchingSetRoomInfo, request)));
  }
}

TEST_F(MatchingSweep, Kicking) {
  auto request = about<MatchingKickOutRoomMemberRequest>();
  const auto kick = [&] {
    // Looked up for each run, because the peer may come back under another ID after it was kicked.
    request.memberId = atServer().members.back().memberId;
    const int32_t result = matchingKickOutRoomMember(request, &empty_);
    // An error has to mean that nobody was removed, and success that the peer was.
    EXPECT_EQ(atServer().members.size(), result < 0 ? 2U : 1U);
    return result;
  };
  expectEveryFailureIsClean(withNotification(kick, [&] {
    // Only a run that did kick the peer needs it back.
    if (atServer().members.size() == 1) {
      host::peerJoin(roomId_, {kPeer});
    }
  }));
}

// The first call makes the request's copy. After that, a leave ends outside the room whatever
// fails.
TEST_F(MatchingSweep, Leaving) {
  const host::PrintCapture silenceAllocationMessages;
  const Usage inRoom = usage();
  for (int nth = 2;; ++nth) {
    std::optional<host::CallFault> fault(std::in_place, "*", kInjectedError, nth);
    leave();
    // The last run got through all its calls undisturbed, which ends the sweep.
    if (!fault->fired()) {
      break;
    }
    fault.reset();
    // Entering a new room shows that no trace of the old one stands in the way. Usage must then
    // match that of the first room, or the failed leave has lost memory.
    ASSERT_EQ(create(creationWithSession()), kOk) << "after failing call " << nth;
    host::peerJoin(roomId_, {kPeer});
    catchUp();
    ASSERT_EQ(usage(), inRoom);
  }
}

TEST_F(MatchingSweep, AFullQueueLosesEventsButNoMemory) {
  const Usage before = usage();
  // Keeps a request waiting in its platform call, so the events that follow pile up undelivered.
  host::CallHold hold("matching::getWorlds");
  const auto worlds = std::make_unique<Response<MatchingWorlds>>();
  matchingGetWorlds(asynchronous(MatchingGetWorldsRequest()), worlds.get());
  ASSERT_TRUE(hold.waitUntilReached());
  // 8 more than the queue's 512 places, so exactly that many are lost.
  for (int count = 0; count < 520; ++count) {
    host::peerSetMemberData(roomId_, 2, {1});
  }
  hold.release();
  EXPECT_EQ(take<RefreshRoom>().size(), 512U);
  // The response owns memory of its own, which would otherwise be counted against the events.
  worlds->reset();
  EXPECT_EQ(usage(), before);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
