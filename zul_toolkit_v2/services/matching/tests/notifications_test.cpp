// What peers and the server do to a room, as the game sees it.
#include <random>

#include "services/matching/tests/matching_test.h"

namespace qev::toolkit::zul::test {
namespace {

using matching::RoomEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Checks how the acts of peers and the server become notifications, and what applying these makes
// of the game's copy. A test enters a room, lets a peer act or raises a library event directly,
// and then reads the notifications with take() or applies them with catchUp(). The copy in room()
// changes only when a notification is applied, so what was left out or sent twice shows there or
// in the list of causes. The crowd test at the end does this with random peers and compares the
// whole copy with the server.
class MatchingNotificationsTest : public MatchingTest {
 protected:
  void joinPeerRoom(host::Room settings = {}) {
    roomId_ = host::peerCreateRoom(kPeer, std::move(settings));
    // The settings must not bind a session, or the result would differ. A failure ends this
    // helper, not the test that called it.
    ASSERT_EQ(join(), kRoomHasNoSession);
  }

  void raise(RoomEvent event, const void* data) {
    // Delivers the event without changing the room at the server. The data has to be of the type
    // that belongs to the event.
    host::raiseRoomEvent(host::matchingContextOf(kUser), roomId_, event, data);
  }

  // Changes attribute 88 and leaves the binding in 87 alone.
  void touchInternalData() { host::peerChangeRoom(roomId_, {.binaries = {{88, {1}}}}); }
};

TEST_F(MatchingNotificationsTest, OnlyTheCreatorsOwnBindingIsSkipped) {
  ASSERT_EQ(create(creationWithSession()), kOk);
  touchInternalData();
  // Exactly one: the creator's own binding is not reported, and the peer's change after it is.
  EXPECT_THAT(catchUp(), ElementsAre(Cause::kInternalInfoChanged));
  ASSERT_EQ(leave(), kOk);

  // The binding gets no answer in time, so the creation fails although the room exists. A skip
  // left waiting would swallow the peer's change below.
  const host::CallFault timeout("matching::setRoomInternal/server", matching::kErrorTimedOut);
  ASSERT_EQ(create(creationWithSession()), matching::kErrorTimedOut);
  touchInternalData();
  EXPECT_THAT(catchUp(), ElementsAre(Cause::kInternalInfoChanged));
}

TEST_F(MatchingNotificationsTest, AnIgnoredEventUsesUpTheSkip) {
  host::CallHold hold("matching::setRoomInternal");
  const int32_t requestId = matchingCreateRoom(asynchronous(creationWithSession()), &room_);
  ASSERT_TRUE(hold.waitUntilReached());
  // Comes while the creator's binding is held, so it takes the skip meant for that binding, which
  // is then reported.
  raise(RoomEvent{0x1107}, nullptr);
  hold.release();
  events_.waitForEnd(requestId);
  EXPECT_THAT(catchUp(), ElementsAre(Cause::kInternalInfoChanged));
}

TEST_F(MatchingNotificationsTest, InternalValuesAreTakenByIdAndAbsentOnesStay) {
  ASSERT_EQ(create(creationWithSession()), kOk);
  // Names 88 alone, so the seed in 87 has to keep its value.
  host::peerChangeRoom(roomId_, {.binaries = {{88, block(3, {{0, "new"}})}}});
  // Both attributes come without any bytes, which changes neither the seed nor the notes.
  host::peerChangeRoom(roomId_, {.binaries = {{87, {}}, {88, {}}}});
  const matching::RoomData data{.reservedSlots = 3};
  matching::InternalDataChange event{.room = &data};
  raise(RoomEvent::kInternalDataChanged, &event);  // says nothing
  event.reportsRoomData = true;
  raise(RoomEvent::kInternalDataChanged, &event);

  const std::vector<RefreshRoom> refreshes = take<RefreshRoom>();
  // Two from the peer's changes and one from the raised events, as the first of those reports
  // nothing.
  ASSERT_THAT(refreshes, SizeIs(3));
  for (const RefreshRoom& refresh : refreshes) {
    EXPECT_EQ(textOf(refresh, "seed") + textOf(refresh, "notes"), "12345678new");
  }
  // The event gives the reserved slots but no flags, so the flag is marked as unchanged instead of
  // cleared.
  EXPECT_EQ(
      std::tuple(refreshes[2].visibility, refreshes[2].reservedSlots, refreshes[2].platformFlag26),
      std::tuple(RoomVisibility::kReservedSlots, 3U, TriState::kUnchanged));
  EXPECT_EQ(leave(), kOk);
  EXPECT_THAT(sessions_.sessions(), IsEmpty()) << "the session's id was lost";
}

TEST_F(MatchingNotificationsTest, ASessionThatIsBoundLaterIsJoinedOnce) {
  joinPeerRoom();
  const std::string sessionId = addPeerSession();
  const auto announce = [&](std::string_view id, std::string_view flags) {
    // Writes id and flags in one piece, as a binding by the room's owner would arrive.
    host::peerChangeRoom(roomId_, {.binaries = {{87, block(64, {{0, id}, {48, flags}})}}});
    return catchUp();
  };
  // Without an id there is nothing to join, whatever the flags say.
  EXPECT_THAT(announce("", "\1"), IsEmpty());
  {
    const host::CallFault fault("web_api::sendRequest", kInjectedError);
    // The game hears nothing of a failed join, and the next change tries again.
    EXPECT_THAT(announce(sessionId, "\1\1"), IsEmpty());
  }
  // The third flag, at 50, stands for hasChangeableData.
  EXPECT_THAT(announce(sessionId, "\1\1\1"), ElementsAre(Cause::kSessionInfoChanged));
  EXPECT_EQ(room().sessionId, sessionId);
  EXPECT_THAT(session().members, SizeIs(2));

  // Empties the list, so that the check below sees later requests only.
  host::takeWebRequests();
  // The same session with fewer flags is reported, but not joined a second time.
  EXPECT_THAT(announce(sessionId, "\1"), ElementsAre(Cause::kSessionInfoChanged));
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
  EXPECT_TRUE(room().sessionJoinable && !room().sessionPublic && !room().hasChangeableData);
}

TEST_F(MatchingNotificationsTest, ConnectionsAreReportedAsFarAsTheyCanBeRead) {
  joinPeerRoom();
  const auto connection = [&](uint16_t event, int32_t error = 0) {
    // Member 1 is the peer, who created the room and stands first in the copy.
    host::raiseSignalingEvent(host::matchingContextOf(kUser), roomId_, 1,
                              matching::SignalingEvent{event}, error);
    catchUp();
    const MatchingMember& peer = room().members[0];
    return std::vector<uint32_t>{static_cast<uint32_t>(peer.connectionStatus), peer.roundTripTime,
                                 peer.address, peer.port};
  };
  EXPECT_THAT(connection(0x5103), ElementsAre(0, 0, 0, 0));
  EXPECT_THAT(connection(0x5102), ElementsAre(1, 25'000, 0xc0000201, 9001));
  // An error clears the values that the event before had brought.
  EXPECT_THAT(connection(0x5102, -1), ElementsAre(3, 0, 0, 0));
  {
    // The toolkit asks twice, first for the round trip time and then for the address. Failing the
    // second call keeps the time and loses the address, and the status becomes 2.
    const host::CallFault fault("matching::getConnectionInfo", kInjectedError, 2);
    EXPECT_THAT(connection(0x5102), ElementsAre(2, 25'000, 0, 0));
  }
  {
    const host::CallFault fault("matching::getConnectionInfo", kInjectedError, 1);
    EXPECT_THAT(connection(0x5102), ElementsAre(2, 0, 0xc0000201, 9001)) << "the address is read";
  }
  // Ends a connection that was partly read, and clears that part too.
  EXPECT_THAT(connection(0x5101), ElementsAre(3, 0, 0, 0));
}

TEST_F(MatchingNotificationsTest, TheNewOwnerGetsThePasswordUntilTheRoomIsOpen) {
  joinPeerRoom({.flags = 0x9000'0000, .password = host::RoomPassword{'p', 'w'}});
  host::peerLeave(roomId_, 1);
  // In this order: the peer leaves first, and then kUser is announced as owner.
  EXPECT_THAT(catchUp(), ElementsAre(Cause::kMemberLeft, Cause::kOwnerChanged));
  // The peer's entry is gone, so kUser has moved up to the front.
  EXPECT_TRUE(room().members[0].isOwner);
  EXPECT_STREQ(room().password, "pw");
  // Bit 28 is in the filter and no flags are given, so it is cleared while bit 31 stays.
  host::peerChangeRoom(roomId_, {.flagFilter = 1U << 28});
  catchUp();
  EXPECT_STREQ(room().password, "");
}

TEST_F(MatchingNotificationsTest, TheGamesCopyLastsWhileALocalUserIsInTheRoom) {
  openPeerRoomWithSession();
  auto request = about<MatchingJoinRoomRequest>();
  request.joinAllLocalUsers = true;
  ASSERT_EQ(matchingJoinRoom(request, &room_), kOk);
  // The peer is member 1, so this is kUser; the second user is member 3 and stays.
  host::peerKick(roomId_, 2);
  EXPECT_THAT(catchUp(), ElementsAre(Cause::kKickedOut));
  // The copy has to go on with a context whose user is still in the room.
  EXPECT_EQ(room().contextId, host::matchingContextOf(kSecondUser));
  EXPECT_THAT(room().members, SizeIs(2));
  EXPECT_THAT(session().members, SizeIs(2));

  host::destroyRoom(roomId_, -5);
  const RefreshRoom last = take<RefreshRoom>(kSecondUser).at(0);
  EXPECT_EQ(std::tuple(last.cause, last.platformError, last.eventCause),
            std::tuple(Cause::kRoomDestroyed, -5, matching::kCauseServerAction));
  // Applied by hand, because catchUp() takes the notifications of kUser alone.
  EXPECT_EQ(matchingApplyRoomRefresh(&last, &room()), kOk);
  EXPECT_EQ(room().roomId, 0U);
  // The second user has left the session along with the room, so only the peer is left in it.
  EXPECT_THAT(session().members, SizeIs(1));
  EXPECT_EQ(create(creation()), kRoomHasNoSession);
}

TEST_F(MatchingNotificationsTest, TheGamesCopyEndsWhenItsLastLocalUserIsKicked) {
  joinPeerRoom();
  host::peerKick(roomId_, 2);
  const std::vector<RefreshRoom> kicked = take<RefreshRoom>();
  ASSERT_THAT(kicked, SizeIs(1));
  // No local user is left to take over, so the context is 0 and applying the notification empties
  // the copy.
  EXPECT_EQ(std::pair(kicked[0].cause, kicked[0].contextId),
            std::pair(Cause::kKickedOut, uint16_t{0}));
  EXPECT_EQ(matchingApplyRoomRefresh(&kicked[0], &room()), kOk);
  EXPECT_EQ(room().roomId, 0U);
  EXPECT_THAT(room().members, IsEmpty());
}

TEST_F(MatchingNotificationsTest, AnUpdateThatIsNotWholeChangesNothing) {
  auto request = creation();
  request.serviceLabel = 6;
  ASSERT_EQ(create(request), kRoomHasNoSession);
  const auto update = [](size_t size) { return block(size, {{0, kMarker}}); };
  // A whole update has 708 bytes. These are the bare marker of 34, one byte less, one more, and a
  // larger size.
  for (const size_t size : {34, 707, 709, 1025}) {
    host::peerSendMessage(roomId_, 2, update(size));
  }
  // The right size and marker, but sent as chat.
  host::peerSendMessage(roomId_, 2, update(708), /*isChat=*/true);
  host::peerSendMessage(roomId_, 2, Bytes(1025));
  const Bytes whole = update(708);
  const matching::Message stray{1, whole};
  // A whole update too, but for a room the user is not in.
  host::raiseRoomMessage(room().contextId, roomId_ + 1, 2, matching::MessageEvent::kBinary, &stray);
  settle();
  EXPECT_THAT(events_.takeTypes(), IsEmpty());
  // Still the mode from the creation; the refused updates have not reached the user's info either.
  EXPECT_EQ(host::userInfoOf(1001)[64], 3);

  // The map's 64 within attribute 85, which starts at 100 in the message, gives 164.
  host::peerSendMessage(roomId_, 2, block(708, {{0, kMarker}, {164, "dune"}, {676, "\4"}}));
  const RefreshRoom refresh = take<RefreshRoom>().at(0);
  EXPECT_EQ(std::pair(refresh.userId, refresh.serviceLabel), std::pair(kUser, 6U));
  EXPECT_STREQ(refresh.attributes[0].name, "mode");
  EXPECT_EQ(textOf(refresh, "mode") + textOf(refresh, "map"), "\4dune");
}

// Requests start with a label of their own, so that a notification's origin shows.
class MatchingLabelsTest : public MatchingNotificationsTest {
 protected:
  static constexpr uint32_t kDefaultLabel = 3;
  static constexpr uint32_t kRoomLabel = 6;

  // Set in the constructor, because SetUp() runs after it.
  MatchingLabelsTest() { params_.requestDefaults.serviceLabel = kDefaultLabel; }
};

TEST_F(MatchingLabelsTest, ARoomMessageTakesOnlyTheUserFromTheRoomsContext) {
  auto request = creation();
  request.serviceLabel = kRoomLabel;
  ASSERT_EQ(create(request), kRoomHasNoSession);
  host::peerJoin(roomId_, {kPeer});
  // A change of the room carries the label that the room was created with.
  EXPECT_EQ(take<RefreshRoom>().at(0).serviceLabel, kRoomLabel);
  host::peerSendMessage(roomId_, 2, {1, 2, 3});
  const NewRoomMessage message = take<NewRoomMessage>().at(0);
  // The message comes through the same context but carries the default label.
  EXPECT_EQ(std::pair(message.userId, message.serviceLabel), std::pair(kUser, kDefaultLabel));
}

TEST_F(MatchingNotificationsTest, ValuesOfAnySizeStayWithinTheirFields) {
  // Sizes below and above the places where the fields start and end.
  for (const size_t size : {0, 1, 47, 63, 65, 257, 5000}) {
    SCOPED_TRACE(size);
    const Bytes value(size, 'x');
    roomId_ = host::peerCreateRoom(
        kPeer, {.binaries = {{84, value}, {85, value}, {86, value}, {87, value}, {88, value}}});
    host::peerSetMemberData(roomId_, 1, value);
    host::peerSetUserInfo(kPeer, value);
    MatchingSearchRoomsRequest search;
    search.scope = MatchingSearchRoomsRequest::Scope::kUsers;
    search.users = &kPeer.accountId;
    search.numUsers = 1;
    Response<MatchingRooms> found;
    EXPECT_EQ(matchingSearchRooms(search, &found), kOk);
    // The listed mark is byte 96 of the user's info, so a value of 65 bytes has none and one of
    // 257 does.
    EXPECT_EQ(found.get()->numRooms(), size > 96 ? 1U : 0U);

    // Any nonempty value reads as the id of a session that cannot be joined; an empty one means no
    // session.
    ASSERT_EQ(join(), size == 0 ? 160 : 176);
    EXPECT_EQ(room().roomName, std::string(std::min<size_t>(size, 63), 'x'));
    EXPECT_EQ(textOf(room(), "notes"), std::string(std::min<size_t>(size, 200), 'x'));
    host::peerJoin(roomId_, {kOtherPeer, {{89, value}}});
    host::peerChangeRoom(roomId_, {.binaries = {{87, Bytes(size, 'y')}, {88, value}}});
    catchUp();
    if (size != 0) {
      // The nick has 12 bytes from offset 8: a single byte ends before it, and 47 bytes fill it.
      EXPECT_EQ(textOf(room().members[2], "nick").size(), size > 8 ? 12U : 0U);
    }
    EXPECT_EQ(leave(), kOk);
    host::destroyRoom(roomId_);
  }
}

TEST_F(MatchingNotificationsTest, ApplyingRefusesWhatMakesNoSenseAndChangesNothing) {
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  RefreshRoom refresh;
  EXPECT_EQ(matchingApplyRoomRefresh(nullptr, nullptr), int32_t(0x80552f3e));
  EXPECT_EQ(matchingApplyRoomRefresh(nullptr, &room()), int32_t(0x80552f3f));
  const auto apply = [&](uint32_t cause) {
    refresh.cause = Cause{cause};
    return static_cast<uint32_t>(matchingApplyRoomRefresh(&refresh, &room()));
  };
  // The refresh names no room yet, so it is refused before its cause matters.
  EXPECT_EQ(apply(5), 0x80552f1a);
  refresh.roomId = roomId_;
  refresh.oldOwnerId = 1;
  refresh.contextId = 999;
  // Braces evaluate from left to right, so the calls can share one refresh. The causes lack
  // different things and give different errors; the last is accepted but changes nothing.
  EXPECT_THAT((std::vector{apply(0), apply(4), apply(6), apply(7), apply(8), apply(11)}),
              ElementsAre(0x80552f19, 0x80552f44, 0x80550c05, 0x80552f39, 0x80552f3c, 0));

  ASSERT_EQ(refresh.member.allocate(), kOk);
  *refresh.member = room().members[0];
  // The member is already in the copy and is not added twice.
  EXPECT_EQ(apply(0), 0U);
  EXPECT_EQ(apply(1), 0x80552e00) << "the only member";
  refresh.member->memberId = 2;
  for (const int nth : {1, 2}) {
    // Fails the first and then the second allocation; in both cases the old members have to stay
    // as they were.
    const host::CallFault fault(kGameAllocate, kInjectedError, nth);
    EXPECT_EQ(apply(0), 0x80552e00);
  }
  ASSERT_THAT(room().members, SizeIs(1));
  EXPECT_EQ(textOf(room().members[0], "nick"), "Al");
  // Not 999, although every refresh since the second carried that id.
  EXPECT_EQ(room().contextId, host::matchingContextOf(kUser));
}

// Peers who follow the formats, but do whatever comes to mind.
class MatchingCrowdTest : public MatchingTest {
 protected:
  Bytes randomBytes(size_t size) {
    Bytes bytes(size);
    // std::ref lets the generator itself advance. A copy would start from the same state at each
    // call and return the same bytes.
    std::ranges::generate(bytes, std::ref(random_));
    return bytes;
  }

  void updateExternalValues() {
    Bytes message = randomBytes(708);
    std::ranges::copy(kMarker, message.begin());
    const auto part = [&](size_t begin, size_t end) {
      // Both offsets count from the start of the message, and the end is not included: 100 to 356
      // gives 256 bytes.
      return Bytes(&message[begin], &message[end]);
    };
    uint32_t mode = 0;
    std::memcpy(&mode, &message[676], sizeof(mode));
    // The server gets the same values as the message, so the copy made from the message can be
    // compared with it.
    host::peerChangeRoom(roomId_, {.binaries = {{85, part(100, 356)}, {84, part(612, 676)}},
                                   .integers = {{76, mode}}});
    host::peerSendMessage(roomId_, 2, message);
  }

  void updateInternalValues() {
    Bytes first = randomBytes(256);
    // The session's id and flags lie here. Random bytes would look like a binding and make the
    // toolkit try to join.
    std::fill_n(first.begin(), 64, 0);
    host::peerChangeRoom(roomId_, {.binaries = {{87, first}, {88, randomBytes(256)}},
                                   .flagFilter = 0x1600'0000,
                                   .flags = static_cast<uint32_t>(random_())});
  }

  void act() {
    const std::vector<host::RoomMember> members = atServer().members;
    const uint16_t someone = members[random_() % members.size()].memberId;
    const uint32_t choice = random_() % 10;
    // A full room falls through to the next branches, so a join turns into a departure, or into a
    // change of owner if member 1 was picked.
    if (choice < 4 && members.size() < 64) {
      host::peerJoin(roomId_, {{3000 + random_() % 1000}, {{89, randomBytes(64)}}});
    } else if (choice < 6 && someone != 1) {
      host::peerLeave(roomId_, someone);
    } else if (choice < 7) {
      host::peerGrantOwnership(roomId_, someone);
    } else if (choice < 8) {
      host::peerSetMemberData(roomId_, someone, randomBytes(64));
    } else if (choice < 9) {
      updateExternalValues();
    } else {
      updateInternalValues();
    }
  }

  static void expectPart(const MatchingAttribute& kept, const Bytes& stored, size_t offset) {
    // Compares the defined size only; the stored value may go on behind it with other attributes.
    EXPECT_TRUE(std::equal(kept.value, kept.value + kept.size, stored.begin() + offset))
        << kept.name;
  }

  void expectSameAsServer() {
    host::Room server = atServer();
    // Fatal, since the loop indexes the copy by the server's count.
    ASSERT_EQ(room().numMembers(), server.members.size());
    for (size_t index = 0; index < server.members.size(); ++index) {
      // Compared by index, so the order of the members has to agree as well.
      const MatchingMember& kept = room().members[index];
      host::RoomMember& stored = server.members[index];
      EXPECT_EQ(std::tuple(kept.memberId, kept.user.accountId, kept.memberStamp, kept.isOwner),
                std::tuple(stored.memberId, stored.account.accountId, stored.stamp,
                           stored.memberId == server.ownerId));
      expectPart(named(kept, "team"), stored.attributes[89], 0);
      expectPart(named(kept, "nick"), stored.attributes[89], 8);
    }
    EXPECT_EQ(named(room(), "mode").getInteger(), server.integers[76]);
    expectPart(named(room(), "region"), server.binaries[84], 0);
    expectPart(named(room(), "score"), server.binaries[85], 80);
    expectPart(named(room(), "seed"), server.binaries[87], 64);
    expectPart(named(room(), "notes"), server.binaries[88], 0);
    EXPECT_EQ(room().platformFlag26, (server.flags >> 26 & 1) == 1);
    EXPECT_EQ(room().visibility == RoomVisibility::kHidden, (server.flags >> 28 & 1) == 1);
  }

  // The fixed seed makes a failing run repeatable.
  std::mt19937 random_{2024};
};

TEST_F(MatchingCrowdTest, TheGamesCopyFollowsTheServer) {
  MatchingCreateRoomRequest request = creation();
  request.maxMembers = 64;
  request.platformFlag31 = 1;
  ASSERT_EQ(create(request), kRoomHasNoSession);
  for (int round = 0; round < 10; ++round) {
    for (int step = 0; step < 40; ++step) {
      act();
    }
    // Applies the notifications of 40 acts in one go, when the server has long moved on, so each
    // has to carry what it reports.
    catchUp();
    // Stops at the first round that differs, as later rounds would only repeat the difference.
    ASSERT_NO_FATAL_FAILURE(expectSameAsServer());
  }
  EXPECT_GT(atServer().lastMemberId, 100) << "too few visitors to use up the rows";
}

}  // namespace
}  // namespace qev::toolkit::zul::test
