// Contexts, and creating, joining and leaving rooms.
#include <thread>

#include "services/matching/tests/matching_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using web_api::Method;

// Checks how users get and lose their contexts, and how they enter and leave rooms together with
// the sessions bound to them. A test sets roomId_ or calls create(), runs its steps, and then
// compares the result code, the game's copy and both servers. Call faults make a chosen library
// call fail and call holds stop one midway, so that the states in between can be tested. Logs and
// lists of web requests show what was not called. Both local users share one room, so a step of
// one can change what the other is allowed.
class MatchingMembershipTest : public MatchingTest {
 protected:
  int32_t getWorlds(int32_t userId = kUser, uint32_t serviceLabel = 0) {
    auto request = by(userId, MatchingGetWorldsRequest());
    request.serviceLabel = serviceLabel;
    return matchingGetWorlds(request, &worlds_);
  }

  static void loseContext(int32_t userId) {
    // Acts on the context that the user has now, so a request must have made one before. The
    // user's next request makes a new one.
    host::raiseContextEvent(host::matchingContextOf(userId), matching::ContextEvent::kInterrupted,
                            1);
  }

  Response<MatchingWorlds> worlds_;
};

// --- Contexts ---

TEST_F(MatchingMembershipTest, AUserKeepsOneContextUntilTheLabelChangesOrItIsLost) {
  host::peerCreateRoom(kPeer, {.worldId = host::worldIdOf(2)});
  ASSERT_EQ(getWorlds(), kOk);
  // World number 2 stands at index 1, as the numbers count from 1.
  const MatchingWorld second = worlds_.get()->worlds[1];
  EXPECT_EQ(std::tuple(second.worldId, second.numRooms, second.worldNumber),
            std::tuple(0x70002U, 1U, 2));

  // Starts after the first request, so that request's own context is not counted.
  const host::CallLog log("matching::createContext");
  EXPECT_EQ(getWorlds(), kOk);
  EXPECT_THAT(log.calls(), IsEmpty());
  EXPECT_EQ(getWorlds(kUser, 5), kOk);
  loseContext(kUser);
  EXPECT_EQ(getWorlds(kUser, 5), kOk);
  // The repeated request with the old label made none; the new label made one and the loss
  // another.
  EXPECT_THAT(log.calls(), SizeIs(2));
  // Three contexts were created in all, so the two that were replaced must have been released.
  EXPECT_EQ(host::liveHandles()["matching::context"], 1);

  MemoryPoolStats stats;
  ASSERT_EQ(Core::getMemoryPoolStats(&stats), kOk);
  EXPECT_EQ(stats.matching.poolSize, 512U * 1024);
  EXPECT_EQ(stats.matchingSecondary.poolSize, 192U * 1024);
}

TEST_F(MatchingMembershipTest, AFifthUserWaitsForAFreeSlotAndAnUnconfiguredRequestTakesOne) {
  // Takes the configuration away. The four requests below then fail, yet each keeps a slot, which
  // makes kUser the fifth.
  terminateService(ServiceType::kMatching);
  for (int32_t userId = 1; userId <= 4; ++userId) {
    host::addSignedInUser(userId, {.accountId = static_cast<uint64_t>(userId)});
    EXPECT_EQ(getWorlds(userId), int32_t(0x80552f0f));
  }
  ASSERT_EQ(configure(), kOk);
  EXPECT_EQ(getWorlds(), int32_t(0x80552e07));
  host::logOut(2);
  // The slot is free only after the log-out has been handled, which this event shows.
  events_.waitFor(RequestType::kNotificationUserStateChange);
  EXPECT_EQ(getWorlds(), kOk);
}

TEST_F(MatchingMembershipTest, AStartEndsOnlyWithItsOwnAnswer) {
  roomId_ = host::peerCreateRoom(kPeer, {.signalingType = matching::SignalingType::kMesh});
  // Gives the second user a context in the room, so that the newcomer's arrival below makes the
  // library's thread ask for connection info and stop there.
  ASSERT_EQ(join(kSecondUser), kRoomHasNoSession);
  {
    const host::CallFault timeout("matching::startContext/server", matching::kErrorTimedOut);
    // The start that timed out must not decide the result of the next one, which runs below.
    EXPECT_EQ(getWorlds(), matching::kErrorTimedOut);
  }
  // The library's thread is kept in another callback, so the start's own answer has to wait.
  host::CallHold libraryThread("matching::getConnectionInfo");
  // Needs a thread of its own, as the join does not come back while the callback is held. The
  // thread is joined before the hold is destroyed, so a check that returned early before release()
  // would wait forever; hence the EXPECTs.
  const std::jthread newcomer([&] { host::peerJoin(roomId_, {kOtherPeer}); });
  EXPECT_TRUE(libraryThread.waitUntilReached());
  const host::CallLog starts("matching::startContext");
  const int32_t requestId = matchingGetWorlds(asynchronous(MatchingGetWorldsRequest()), &worlds_);
  // The event below has to arrive while the start is still waiting for its answer.
  EXPECT_TRUE(starts.waitForCalls(1));
  // This context is the second user's, whose join filled room(). Its error must not end the start
  // of kUser.
  host::raiseContextEvent(room().contextId, matching::ContextEvent::kInterrupted, 10,
                          kInjectedError);
  libraryThread.release();
  events_.waitForEnd(requestId);
  EXPECT_EQ(worlds_.getReturnCode(), kOk);
}

TEST_F(MatchingMembershipTest, TheRoomFollowsItsUserToANewSlotOrIsForgotten) {
  // Takes the first slot, so that kUser gets the second one.
  ASSERT_EQ(getWorlds(kSecondUser), kOk);
  ASSERT_EQ(create(creationWithSession()), kOk);
  host::logOut(kSecondUser);  // frees the first slot
  events_.waitFor(RequestType::kNotificationUserStateChange);
  loseContext(kUser);
  ASSERT_EQ(getWorlds(), kOk);
  host::addSignedInUser(kSecondUser, kSecondAccount);
  // The returning user gets a slot that kUser has used before, and must not inherit the room from
  // it.
  EXPECT_EQ(leave(kSecondUser), kNotInRoom);
  // The library lost the room with the old context, but the toolkit still knew it and so could
  // leave the session too.
  EXPECT_EQ(leave(), matching::kErrorNoSuchRoom);
  EXPECT_THAT(sessions_.sessions(), IsEmpty());

  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  loseContext(kUser);
  const host::CallFault fault("matching::createContext", kInjectedError);
  EXPECT_EQ(getWorlds(), kInjectedError);
  // Had the room been kept after the failed context, this would be kAlreadyInRoom. The fault hits
  // a single call, so this creation gets its context although the fault is still in scope.
  EXPECT_EQ(create(creation()), kRoomHasNoSession);
}

TEST_F(MatchingMembershipTest, AHiddenRoomStaysUnlistedInItsUsersNewSlot) {
  MatchingCreateRoomRequest request = creation();
  request.visibility = RoomVisibility::kHidden;
  ASSERT_EQ(create(request), kRoomHasNoSession);
  loseContext(kUser);
  ASSERT_EQ(getWorlds(), kOk);

  // A whole update of 708 bytes that sets the mode, at 676, to 4.
  const Bytes update = block(708, {{0, kMarker}, {676, "\4"}});
  const matching::Message message{.data = update};
  host::raiseRoomMessage(host::matchingContextOf(kUser), roomId_, 2,
                         matching::MessageEvent::kBinary, &message);
  settle();
  // The new mode is stored, but byte 96, which is 1 for a user in a listed room, stays 0.
  EXPECT_EQ(host::userInfoOf(1001), block(128, {{64, "\4"}}));
}

TEST_F(MatchingMembershipTest, ARunningRequestIsNotAborted) {
  const auto onAbortThread = host::CallFilter(kPoolAllocate).onThread("Toolkit::ZUL::AbortThread");
  for (const char* call : {"matching::createJoinRoom/server", "web_api::sendRequest"}) {
    terminateService(ServiceType::kFriends);
    host::CallHold hold(call);
    // Asynchronous, so that the test can go on while the request is held inside the call.
    const int32_t running = matchingCreateRoom(asynchronous(creation()), &room_);
    ASSERT_TRUE(hold.waitUntilReached());
    // Aborts are served in order, so the second one's notification shows that the first was.
    const int32_t queued = matchingGetWorlds(asynchronous(MatchingGetWorldsRequest()), &worlds_);
    const host::CallLog notifications(onAbortThread);
    EXPECT_EQ(Core::abortRequest(running), kOk);
    EXPECT_EQ(Core::abortRequest(queued), kOk);
    EXPECT_TRUE(notifications.waitForCalls(1));
    // Not before the aborts were served, or the running request might simply have ended ahead of
    // them.
    hold.release();
    events_.waitForEnd(running);
    events_.waitForEnd(queued);
    // The normal result of a creation without image, not that of an abort.
    EXPECT_EQ(room_.getReturnCode(), kRoomHasNoSession);
    roomId_ = room().roomId;
    // Shows that the room was really entered, and lets the next round create one.
    EXPECT_EQ(leave(), kOk);
  }
}

// --- Creating ---

TEST_F(MatchingMembershipTest, ARoomWithoutImageHasNoSessionAndItsCreatorsName) {
  MatchingCreateRoomRequest request = creation();
  request.visibility = RoomVisibility::kReservedSlots;
  request.reservedSlots = 2;
  // Fills the password's eight bytes without a terminator, so the checks below compare by length.
  std::ranges::copy(std::string_view("8 bytes!"), request.password);
  request.platformFlag25Clear = false;
  request.platformFlag26 = true;
  request.platformFlag31 = 1;
  request.topology = RoomTopology::kStar;
  request.worldNumber = 2;
  ASSERT_EQ(create(request), 160);

  // Two reserved slots out of eight set bits 57 and 56, the last two of the top eight.
  EXPECT_EQ(atServer().reservedSlotMask, 0x0300'0000'0000'0000U);
  // Bits 31, 26 and 25. The request names bit 25 by its being clear, so false sets it.
  EXPECT_EQ(atServer().flags, 0x8600'0000U);
  EXPECT_EQ(atServer().signalingType, matching::SignalingType{2});
  EXPECT_EQ(std::string(atServer().password->data(), 8), "8 bytes!");
  EXPECT_THAT(atServer().blockedAccountIds, ElementsAre(7));
  // The creator's online id serves as the room's name at 0; the map follows at 64.
  EXPECT_EQ(atServer().binaries[85], block(256, {{0, "alice"}, {64, "harbour"}}));
  EXPECT_STREQ(room().roomName, "alice");
  EXPECT_STREQ(room().sessionId, "");
  EXPECT_EQ(std::string_view(room().password, 8), "8 bytes!");
  EXPECT_EQ(std::tuple(room().worldId, room().visibility, room().reservedSlots, room().maxMembers),
            std::tuple(0x70002U, RoomVisibility::kReservedSlots, 2U, 8U));
  EXPECT_TRUE(room().platformFlag26 && !room().platformFlag25Clear && room().platformFlag31 == 1);
  EXPECT_TRUE(room().members[0].isMe && room().members[0].isOwner);

  // The second user is in no room himself, but the game already has one through kUser.
  EXPECT_EQ(matchingCreateRoom(by(kSecondUser, creation()), &room_), kAlreadyInRoom);
  EXPECT_EQ(room().roomId, roomId_) << "the refusal wiped the room that the game holds";
}

TEST_F(MatchingMembershipTest, AFailedCreationLeavesNoValuesForTheNext) {
  MatchingCreateRoomRequest request = creation();
  request.worldNumber = 3;
  EXPECT_EQ(create(request), int32_t(0x80552f13));
  request = creation();
  // Cut to 16 bits this would be 8, a valid count, so the refusal shows that the whole number
  // counts.
  request.maxMembers = 0x10008;
  EXPECT_EQ(create(request), matching::kErrorInvalidArgument);

  roomId_ = host::peerCreateRoom(kPeer);
  ASSERT_EQ(join(), kRoomHasNoSession);
  // The join gave no attributes, so "Al" here would be left over from the failed creations. The
  // peer is member 0, kUser member 1.
  EXPECT_EQ(atServer().members[1].attributes[89], block(64));
  ASSERT_EQ(leave(), kOk);

  // Fails once more with all attributes, just before a creation that passes none and has to store
  // zeros.
  EXPECT_EQ(create(request), matching::kErrorInvalidArgument);
  request.maxMembers = 2;
  request.numAttributes = 0;
  ASSERT_EQ(create(request), kRoomHasNoSession);
  EXPECT_EQ(atServer().binaries[88], block(256));
  EXPECT_EQ(atServer().integers[76], 0U);
}

TEST_F(MatchingMembershipTest, ASessionThatCannotBeCreatedLeavesTheRoomStanding) {
  failSessionCalls(Method::kPost);
  // Still a positive result, because the room exists; the session's refusal shows in the server
  // error.
  EXPECT_EQ(create(creationWithSession()), 160);
  ASSERT_NE(room_.getServerError(), nullptr);
  EXPECT_EQ(room_.getServerError()->statusCode, 403);
  EXPECT_THAT(atServer().members, SizeIs(1));
}

TEST_F(MatchingMembershipTest, AllLocalUsersEnterRoomAndSessionOrNoneTheSession) {
  MatchingCreateRoomRequest request = creationWithSession();
  request.joinAllLocalUsers = true;
  request.ignoreBlockedUsers = true;
  request.platformFlag31 = 1;
  ASSERT_EQ(create(request), kOk);
  EXPECT_THAT(room().members, SizeIs(2));
  EXPECT_THAT(session().members, SizeIs(2));
  EXPECT_EQ(leave(), kOk);
  EXPECT_EQ(leave(kSecondUser), kOk);

  // The second web request is the second user's join. The session that exists by then is given up
  // for both, while both stay in the room.
  const host::CallFault secondJoin("web_api::sendRequest", kInjectedError, 2);
  EXPECT_EQ(create(request), 160);
  EXPECT_THAT(atServer().members, SizeIs(2));
  EXPECT_THAT(sessions_.sessions(), IsEmpty());
}

// The request counts the topologies from 1 and the library its signaling types from 0.
TEST_F(MatchingMembershipTest, TheTopologyIsTheSignalingTypeOneUp) {
  using Signaling = matching::SignalingType;
  const std::pair<RoomTopology, Signaling> kPairs[] = {{RoomTopology::kNone, Signaling::kNone},
                                                       {RoomTopology::kMesh, Signaling::kMesh},
                                                       {RoomTopology::kStar, Signaling::kStar}};
  for (const auto& [topology, signaling] : kPairs) {
    SCOPED_TRACE(static_cast<int>(topology));
    MatchingCreateRoomRequest request = creation();
    request.topology = topology;
    ASSERT_EQ(create(request), kRoomHasNoSession);
    EXPECT_EQ(atServer().signalingType, signaling);
    ASSERT_EQ(leave(), kOk);

    // The other way round: here the library's type comes from the peer's room and has to be turned
    // into a topology.
    roomId_ = host::peerCreateRoom(kPeer, {.signalingType = signaling});
    ASSERT_EQ(join(), kRoomHasNoSession);
    EXPECT_EQ(room().topology, topology);
    ASSERT_EQ(leave(), kOk);
  }
}

// --- Joining and leaving ---

TEST_F(MatchingMembershipTest, LocalUsersShareOneRoomUntilTheLastHasLeft) {
  const uint64_t otherRoomId = host::peerCreateRoom(kOtherPeer);
  // Attribute 87 has just 72 bytes and ends right behind the seed at 64.
  roomId_ = host::peerCreateRoom(kPeer, {.signalingType = matching::SignalingType::kMesh,
                                         .binaries = {{87, block(72, {{64, "12345678"}})}},
                                         .integers = {{77, 9}}});
  ASSERT_EQ(join(), 160) << "the room has no name, which must not matter";
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
  EXPECT_EQ(room().topology, RoomTopology::kMesh);
  EXPECT_TRUE(room().members[0].isOwner && !room().members[0].isMe && room().members[1].isMe);
  // Level 9 at 68 and the listed mark at 96; the room has no mode, so 64 stays 0.
  EXPECT_EQ(host::userInfoOf(1001), block(128, {{68, "\x09"}, {96, "\1"}}));
  EXPECT_EQ(join(), kAlreadyInRoom);

  auto other = by(kSecondUser, about<MatchingJoinRoomRequest>());
  other.roomId = otherRoomId;
  EXPECT_EQ(matchingJoinRoom(other, &room_), int32_t(0x80552f1a));
  // Now the request covers kUser as well, who is already in a room, so the answer changes.
  other.joinAllLocalUsers = true;
  EXPECT_EQ(matchingJoinRoom(other, &room_), kAlreadyInRoom);
  ASSERT_EQ(join(kSecondUser), 160);

  EXPECT_EQ(leave(), kOk);
  EXPECT_EQ(host::userInfoOf(1001), block(128));
  EXPECT_EQ(leave(), kNotInRoom);
  auto flag = by(kSecondUser, change(InfoType::kInternalInfo));
  flag.internalInfo.platformFlag26 = TriState::kYes;
  EXPECT_EQ(set(flag), kOk);
  // Changing a flag writes the whole attribute again, so the seed has to come from the kept values
  // even after kUser has left.
  EXPECT_EQ(atServer().binaries[87], block(256, {{64, "12345678"}}));
  EXPECT_EQ(leave(kSecondUser), kOk);
  EXPECT_THAT(atServer().members, SizeIs(1));
}

TEST_F(MatchingMembershipTest, JoinPassesOnPasswordOptionDataAndBlockedUsers) {
  // One slot of three is reserved. The peer and kUser take the open two, so the second user needs
  // the password.
  roomId_ = host::peerCreateRoom(
      kPeer, {.maxMembers = 3, .reservedSlotMask = 1, .password = host::RoomPassword{'p', 'w'}});
  ASSERT_EQ(join(), kRoomHasNoSession);
  EXPECT_EQ(join(kSecondUser), matching::kErrorRoomFull);

  auto request = by(kSecondUser, about<MatchingJoinRoomRequest>());
  setField(request.password, "pw");
  // The last of the 16 bytes, so a length cut short would show.
  request.optionData[15] = 7;
  request.optionDataLength = 16;
  request.ignoreBlockedUsers = false;
  blockUser(kPeer.accountId);
  EXPECT_EQ(matchingJoinRoom(request, &room_), matching::kErrorBlocked);
  request.ignoreBlockedUsers = true;
  request.attributes = initialAttributes_.data();
  // The first attribute is "mode", which belongs to the room and not to a member.
  request.numAttributes = 1;
  EXPECT_EQ(matchingJoinRoom(request, &room_), int32_t(0x80552f15)) << "a room's attribute";
  // The last one is "nick", a member's attribute.
  request.attributes = &initialAttributes_.back();
  ASSERT_EQ(matchingJoinRoom(request, &room_), kRoomHasNoSession);

  // kUser is already in the room and hears of the second user's arrival.
  const RefreshRoom joined = take<RefreshRoom>().at(0);
  EXPECT_EQ(std::pair(joined.optionData[15], joined.optionDataLength), std::pair(uint8_t{7}, 16UL));
  EXPECT_EQ(textOf(*joined.member, "nick"), "Al");
}

TEST_F(MatchingMembershipTest, ASessionWithoutTheToolkitsHeaderNamesNoRoom) {
  MatchingJoinRoomRequest request;
  request.identifyBy = MatchingJoinRoomRequest::IdentifyBy::kSessionId;
  // The session exists and can be read, but its data does not start with what the toolkit writes
  // there.
  setField(request.sessionId, addPeerSession(std::string(1023, 'x')));
  EXPECT_EQ(matchingJoinRoom(request, &room_), int32_t(0x80552f12));
  setField(request.sessionId, "unknown");
  // The code depends on the service's answer, so only its sign is checked.
  EXPECT_LT(matchingJoinRoom(request, &room_), 0);
  EXPECT_NE(room_.getServerError(), nullptr);
}

TEST_F(MatchingMembershipTest, ARoomThatEndsDuringTheJoinIsLeftAgain) {
  roomId_ = host::peerCreateRoom(kPeer);
  // At this call the user is already in the room and its values are still being read.
  host::CallHold hold("matching::getRoomsExternal");
  const int32_t requestId =
      matchingJoinRoom(asynchronous(about<MatchingJoinRoomRequest>()), &room_);
  ASSERT_TRUE(hold.waitUntilReached());
  host::destroyRoom(roomId_);
  hold.release();
  events_.waitForEnd(requestId);
  EXPECT_EQ(room_.getReturnCode(), int32_t(0x80552f00));
  EXPECT_THAT(take<RefreshRoom>(), IsEmpty());
  // Would be kAlreadyInRoom if the toolkit still counted the user as inside.
  EXPECT_EQ(create(creation()), kRoomHasNoSession);
}

TEST_F(MatchingMembershipTest, AFailedSessionJoinKeepsTheRoomAndItsBindingForTheOthers) {
  for (const bool hasAttributes : {true, false}) {
    terminateService(ServiceType::kMatching);
    // The second round defines no attributes, so the binding has to survive in 87 without any
    // value stored beside it.
    ASSERT_EQ(hasAttributes ? configure() : configure({}), kOk);
    openPeerRoomWithSession();
    const Bytes bound = atServer().binaries[87];
    failSessionCalls(Method::kPost);
    auto request = about<MatchingJoinRoomRequest>();
    request.joinAllLocalUsers = true;
    // Positive, as the room itself was joined; it differs from the result for a room that has no
    // session.
    EXPECT_EQ(matchingJoinRoom(request, &room_), 176);
    EXPECT_THAT(host::takeWebRequests(), SizeIs(1)) << "the second user should not have tried";
    EXPECT_NE(room_.getServerError(), nullptr);
    EXPECT_STREQ(room().sessionId, "");

    auto flag = change(InfoType::kInternalInfo);
    flag.internalInfo.platformFlag26 = TriState::kYes;
    EXPECT_EQ(set(flag), kOk);
    // The game's copy names no session after the failed join, yet writing the flag must not wipe
    // the binding that other members use.
    EXPECT_EQ(atServer().binaries[87], bound);
    settle();
  }
}

TEST_F(MatchingMembershipTest, WhenOneLocalUserCannotJoinTheSessionNoneStaysInIt) {
  openPeerRoomWithSession();
  auto request = about<MatchingJoinRoomRequest>();
  request.joinAllLocalUsers = true;
  // The first user's join succeeds and the second one's fails, so the first has to leave the
  // session again.
  const host::CallFault secondJoin("web_api::sendRequest", kInjectedError, 2);
  EXPECT_EQ(matchingJoinRoom(request, &room_), 176);
  EXPECT_STREQ(room().sessionId, "");
  // The peer and both local users; only the peer is left in the session.
  EXPECT_THAT(atServer().members, SizeIs(3));
  EXPECT_THAT(session().members, SizeIs(1));
}

TEST_F(MatchingMembershipTest, LeavingAlwaysEndsOutsideTheRoom) {
  ASSERT_EQ(create(creationWithSession()), kOk);
  failSessionCalls(Method::kDelete);
  {
    const host::CallFault refusal("matching::leaveRoom", kInjectedError);
    // Neither the failed session call nor the library's refusal shows in the result; the session's
    // part is kept in the server error.
    EXPECT_EQ(leave(), kOk);
  }
  EXPECT_NE(empty_.getServerError(), nullptr);
  EXPECT_EQ(leave(), kNotInRoom);

  // Only the library's own refusal passes for success.
  for (const char* call : {"matching::leaveRoom/server", "kernel::createCondition"}) {
    // Succeeds in the second round only because the failed leave before it ended the membership.
    ASSERT_EQ(create(creation()), kRoomHasNoSession);
    const host::CallFault fault(call, kInjectedError);
    EXPECT_EQ(leave(), kInjectedError) << call;
    EXPECT_EQ(leave(), kNotInRoom);
  }
}

TEST_F(MatchingMembershipTest, SigningOutLeavesRoomAndSession) {
  openPeerRoomWithSession();
  ASSERT_EQ(join(), kOk);
  ASSERT_THAT(session().members, SizeIs(2));
  host::signOut(kUser);
  // Leaving is finished once this event has come; looking earlier could still find the user
  // inside.
  events_.waitFor(RequestType::kNotificationUserStateChange);
  EXPECT_THAT(atServer().members, SizeIs(1));
  EXPECT_THAT(session().members, SizeIs(1));
  EXPECT_EQ(host::matchingContextOf(kUser), 0);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
