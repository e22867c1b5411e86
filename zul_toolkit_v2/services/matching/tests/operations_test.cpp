// What members do in a room, down to the bytes that other consoles would read.
#include "qev/host/invitation_dialog.h"
#include "services/matching/tests/matching_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace std::string_view_literals;
using web_api::Method;

class MatchingOperationsTest : public MatchingTest {
 protected:
  int32_t getAttributes(AttributeScope scope, uint32_t target) {
    auto request = about<MatchingGetAttributesRequest>();
    request.scope = scope;
    request.target = target;
    return matchingGetAttributes(request, &refresh_);
  }

  // The data, or the error in decimal.
  std::string getData(MatchingDataKind kind) {
    auto request = about<MatchingGetDataRequest>();
    request.dataKind = kind;
    const int32_t result = matchingGetData(request, &data_);
    const auto& bytes = data_.get()->data;
    return result == kOk ? std::string(bytes.begin(), bytes.end()) : std::to_string(result);
  }

  Response<RefreshRoom> refresh_;
  Response<MatchingData> data_;
};

// One room from its creation to its end.
class MatchingScenarioTest : public MatchingOperationsTest {
 protected:
  void createWithSession() {
    MatchingCreateRoomRequest request = creationWithSession();
    setField(request.roomName, "Lobby");
    setField(request.password, "pw");
    setField(request.sessionStatus, "Waiting");
    request.localizedSessionInfos[0] = {"Salon", "En attente", "fr"};
    request.localizedSessionInfos[2] = {"Halle", "Wartend", "de"};
    request.fixedData = {"rules", 5};
    request.sessionFlag = 1;
    request.index = 4;
    ASSERT_EQ(create(request), kOk);

    host::Room server = atServer();
    EXPECT_EQ(server.binaries[84], block(64, {{0, "EU"}}));
    EXPECT_EQ(server.binaries[85], block(256, {{0, "Lobby"}, {64, "harbour"}}));
    EXPECT_EQ(server.binaries[86], block(256));
    EXPECT_EQ(server.binaries[87],
              block(256, {{0, "session-1"}, {48, "\1\1\0\1\1"sv}, {64, "12345678"}}));
    EXPECT_EQ(server.binaries[88], block(256, {{0, "secret"}}));
    EXPECT_EQ(server.members[0].attributes[89], block(64, {{8, "Al"}}));
    EXPECT_EQ(host::userInfoOf(1001), block(128, {{0, "EU"}, {64, "\3"}, {96, "\1"}}));

    const SessionResponder::Session bound = session();
    EXPECT_EQ(Bytes(bound.data.begin(), bound.data.end()),
              block(1029, {{0, "\1\0\0\0\1\0\7\0"sv}, {1024, "rules"}}));
    EXPECT_EQ(bound.name + bound.status + bound.type + bound.privacy,
              "LobbyWaitingowner-bindpublic");
    EXPECT_THAT(bound.localizedStatuses, SizeIs(1));
    EXPECT_THAT(bound.platforms, SizeIs(2));
    EXPECT_EQ(std::tuple(bound.maxUser, bound.members[0].index, bound.isLocked),
              std::tuple(8, 4, false));
    EXPECT_THAT(catchUp(), IsEmpty());
  }

  void findAsSecondUser() {
    const host::WebReply friends{.body = R"(
        {"totalResults": 1, "size": 1, "friendList": [{"user": {"accountId": "1001"}}]})"};
    host::addRoute(Method::kGet, "/v1/users/1002/friendList", friends);
    using Scope = MatchingSearchRoomsRequest::Scope;
    for (const Scope scope : {Scope::kServer, Scope::kFriends}) {
      auto search = by(kSecondUser, MatchingSearchRoomsRequest());
      search.scope = scope;
      Response<MatchingRooms> found;
      ASSERT_EQ(matchingSearchRooms(search, &found), kOk);
      ASSERT_EQ(found.get()->numRooms(), 1U);
      const MatchingRoom& listed = found.get()->rooms[0];
      EXPECT_EQ(std::tuple(listed.roomId, listed.maxMembers, listed.numAttributes()),
                std::tuple(roomId_, 8U, 5U));
      EXPECT_EQ(textOf(listed, "map") + listed.roomName + listed.members[0].user.onlineId,
                "harbourLobbyalice");
    }
    EXPECT_THAT(host::takeWebRequests().back().path, HasSubstr("limit=20&offset=0"));
  }

  void joinBySessionId() {
    auto request = by(kSecondUser, MatchingJoinRoomRequest());
    request.identifyBy = MatchingJoinRoomRequest::IdentifyBy::kSessionId;
    setField(request.sessionId, "session-1");
    Response<MatchingRoom> joined;
    ASSERT_EQ(matchingJoinRoom(request, &joined), kOk);
    EXPECT_EQ(textOf(*joined.get(), "notes") + joined.get()->sessionId, "secretsession-1");
    EXPECT_TRUE(joined.get()->hasFixedData && joined.get()->sessionJoinable);
    EXPECT_THAT(session().members, SizeIs(2));
    EXPECT_THAT(catchUp(), ElementsAre(Cause::kMemberJoined));
  }

  void changeMemberAndExternalInfo() {
    const MatchingAttribute changed[] = {attribute("team", 0x1'0000'0002),
                                         attribute("score", "87654321"),
                                         attribute("level", 0x1'0000'0007)};
    auto request = change(InfoType::kMemberInfo);
    request.memberInfo = {&changed[0], 1, 1};
    ASSERT_EQ(set(request), kOk);
    EXPECT_EQ(atServer().members[0].attributes[89], block(64, {{0, "\2"}, {4, "\1"}, {8, "Al"}}));

    request = change(InfoType::kExternalInfo);
    request.externalInfo = {&changed[1], 1, &changed[2], 1};
    ASSERT_EQ(set(request), kOk);
    EXPECT_EQ(atServer().binaries[85],
              block(256, {{0, "Lobby"}, {64, "harbour"}, {80, "87654321"}}));
    EXPECT_EQ(atServer().integers[77], 7U);
    EXPECT_EQ(host::takeSentRoomMessages().at(0).data, block(708, {{0, kMarker},
                                                                   {50, "\xe9\x03"},
                                                                   {100, "Lobby"},
                                                                   {164, "harbour"},
                                                                   {180, "87654321"},
                                                                   {612, "EU"},
                                                                   {676, "\3"},
                                                                   {680, "\7"}}));

    EXPECT_THAT(catchUp(),
                ElementsAre(Cause::kMemberAttributesChanged, Cause::kExternalInfoChanged));
    EXPECT_EQ(named(room().members[0], "team").getInteger(), 0x1'0000'0002U);
    EXPECT_EQ(textOf(room(), "score"), "87654321");
    EXPECT_EQ(host::userInfoOf(1002), block(128, {{0, "EU"}, {64, "\3"}, {68, "\7"}, {96, "\1"}}));
  }

  void changeInternalInfoAndTopology() {
    const MatchingAttribute notes = attribute("notes", "public");
    auto request = change(InfoType::kInternalInfo);
    request.internalInfo = {.attributes = &notes,
                            .numAttributes = 1,
                            .platformFlag25Clear = TriState::kNo,
                            .platformFlag26 = TriState::kYes,
                            .reservedSlots = 2,
                            .visibility = RoomVisibility::kReservedSlots};
    ASSERT_EQ(set(request), kOk);
    request = change(InfoType::kTopology);
    request.topology = RoomTopology::kMesh;
    ASSERT_EQ(set(request), kOk);
    EXPECT_EQ(atServer().flags, 0x0600'0000U);
    EXPECT_EQ(atServer().reservedSlotMask, 0xc000'0000'0000'0000U);
    EXPECT_EQ(atServer().signalingType, matching::SignalingType{1});

    EXPECT_THAT(catchUp(), ElementsAre(Cause::kInternalInfoChanged, Cause::kTopologyChanged));
    EXPECT_EQ(textOf(room(), "notes") + room().password, "publicpw");
    EXPECT_EQ(std::tuple(room().reservedSlots, room().platformFlag25Clear, room().topology),
              std::tuple(2U, false, RoomTopology::kMesh));
  }

  void changeSessionInfo() {
    const SessionImage image{"", "PICTURE", 7};
    const uint32_t priority = 9;
    auto request = change(InfoType::kSessionInfo);
    request.sessionInfo = {.sessionPublic = TriState::kNo,
                           .changeableData = {"lap 1", 5},
                           .sessionImage = &image,
                           .priority = &priority};
    setField(request.sessionInfo.sessionStatus, "Racing");
    ASSERT_EQ(set(request), kOk);
    const SessionResponder::Session bound = session();
    EXPECT_EQ(bound.privacy + bound.status + bound.image, "privateRacingPICTURE");
    EXPECT_EQ(std::pair(bound.members[0].priority, bound.isLocked), std::pair(9, false));
    EXPECT_EQ(atServer().binaries[87],
              block(256, {{0, "session-1"}, {48, "\1\0\1\1\1"sv}, {64, "12345678"}}));
    EXPECT_THAT(catchUp(), ElementsAre(Cause::kSessionInfoChanged));
    EXPECT_TRUE(!room().sessionPublic && room().sessionJoinable && room().hasChangeableData);
    EXPECT_EQ(getData(MatchingDataKind::kFixed), "rules");
    EXPECT_EQ(getData(MatchingDataKind::kChangeable), "lap 1");
  }

  void kickAndLeave() {
    auto kick = about<MatchingKickOutRoomMemberRequest>();
    kick.memberId = 2;
    EXPECT_EQ(matchingKickOutRoomMember(by(kSecondUser, kick), &empty_), matching::kErrorNotOwner);
    ASSERT_EQ(matchingKickOutRoomMember(kick, &empty_), kOk);
    EXPECT_THAT(catchUp(), ElementsAre(Cause::kMemberConnectionChanged, Cause::kMemberLeft));
    EXPECT_THAT(room().members, SizeIs(1));
    EXPECT_THAT(session().members, SizeIs(1));
    EXPECT_EQ(join(kSecondUser), matching::kErrorBlocked);

    EXPECT_EQ(leave(), kOk);
    EXPECT_THAT(host::allRooms(), IsEmpty());
    EXPECT_THAT(sessions_.sessions(), IsEmpty());
  }
};

TEST_F(MatchingScenarioTest, FromCreationToLeaving) {
  ASSERT_NO_FATAL_FAILURE(createWithSession());
  ASSERT_NO_FATAL_FAILURE(findAsSecondUser());
  ASSERT_NO_FATAL_FAILURE(joinBySessionId());
  ASSERT_NO_FATAL_FAILURE(changeMemberAndExternalInfo());
  ASSERT_NO_FATAL_FAILURE(changeInternalInfoAndTopology());
  ASSERT_NO_FATAL_FAILURE(changeSessionInfo());
  kickAndLeave();
}

TEST_F(MatchingOperationsTest, RequestsAboutARoomCheckWhoIsInIt) {
  const auto ping = [&] {
    Response<MatchingRoomPingTime> time;
    const int32_t result = matchingGetRoomPingTime(about<MatchingGetRoomPingTimeRequest>(), &time);
    return result < 0 ? result : static_cast<int32_t>(time.get()->roundTripTime);
  };
  roomId_ = host::peerCreateRoom(kPeer);
  EXPECT_EQ(ping(), 25'000);
  EXPECT_EQ(getData({}), std::to_string(kNotInRoom));
  ASSERT_EQ(join(kSecondUser), kRoomHasNoSession);
  EXPECT_EQ(leave(), kNotInRoom);
  EXPECT_EQ(getData({}), std::to_string(int32_t(0x80552f12)));
  ++roomId_;
  EXPECT_EQ(leave(kSecondUser), int32_t(0x80552f1a));
  EXPECT_EQ(ping(), matching::kErrorNoSuchRoom);
}

TEST_F(MatchingOperationsTest, MessagesGoToAllToOneOrToAList) {
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  const uint16_t memberIds[] = {host::peerJoin(roomId_, {kPeer}), 1};
  auto request = about<MatchingSendRoomMessageRequest>();
  std::ranges::copy("hi!"sv, request.data);
  request.size = 2;
  for (const uint64_t count : {0, 1, 2}) {
    request.members = count != 0 ? memberIds : nullptr;
    request.numMembers = count;
    request.isChat = count == 2;
    ASSERT_EQ(matchingSendRoomMessage(request, &empty_), kOk);
    const host::SentRoomMessage sent = host::takeSentRoomMessages().at(0);
    EXPECT_EQ(static_cast<uint64_t>(sent.castType), count + 1);
    EXPECT_EQ(sent.recipientIds, std::vector(memberIds, memberIds + count));
    EXPECT_EQ(sent.data, block(request.isChat ? 3 : 2, {{0, "hi"}}));
  }
  std::vector<std::tuple<bool, uint64_t, int, int>> received;
  for (const NewRoomMessage& message : take<NewRoomMessage>()) {
    received.emplace_back(message.isChat, message.size, message.senderMemberId,
                          message.messageKind);
  }
  EXPECT_EQ(received, (decltype(received){{false, 2, 1, 1}, {true, 3, 1, 3}}));
}

TEST_F(MatchingOperationsTest, AMessageBeyondItsDataAreaIsTakenInButNotSent) {
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  constexpr int32_t kInvalidDataSize = 0x80552f31;
  const std::vector<std::tuple<uint64_t, bool, int32_t>> cases = {
      {1024, false, kOk},
      {1025, false, kInvalidDataSize},
      {1023, true, kOk},
      {1024, true, kInvalidDataSize},
      {UINT64_MAX, true, kInvalidDataSize},
  };
  for (const auto& [size, isChat, code] : cases) {
    SCOPED_TRACE(testing::Message() << size << (isChat ? " chat" : ""));
    auto request = asynchronous(about<MatchingSendRoomMessageRequest>());
    request.size = size;
    request.isChat = isChat;
    const int32_t requestId = matchingSendRoomMessage(request, &empty_);
    ASSERT_GT(requestId, 0) << "refused by the entry";
    EXPECT_EQ(events_.waitForEnd(requestId).response->getReturnCode(), code);
    EXPECT_THAT(host::takeSentRoomMessages(), SizeIs(code == kOk ? 1 : 0));
  }
}

TEST_F(MatchingOperationsTest, AttributesAreReadFromTheServer) {
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  host::peerChangeRoom(roomId_,
                       {.binaries = {{85, block(68, {{64, "dune"}})}, {88, block(1, {{0, "n"}})}},
                        .integers = {{76, 8}}});
  const auto read = [&](AttributeScope scope, uint32_t target) {
    EXPECT_EQ(getAttributes(scope, target), kOk);
    EXPECT_EQ(matchingApplyRoomRefresh(refresh_.get(), &room()), kOk);
    return std::pair(static_cast<int>(refresh_.get()->cause), refresh_.get()->numAttributes());
  };
  EXPECT_EQ(read(AttributeScope::kRoom, 1), std::pair(8, 2UL));
  EXPECT_EQ(read(AttributeScope::kRoom, 2), std::pair(7, 2UL));
  EXPECT_EQ(read(AttributeScope::kRoom, 3), std::pair(7, 3UL));
  EXPECT_EQ(textOf(room(), "notes") + textOf(room(), "map") + textOf(room(), "mode"), "ndune\x08");
  EXPECT_EQ(read(AttributeScope::kMember, 1), std::pair(3, 0UL));
  EXPECT_EQ(textOf(*refresh_.get()->member, "nick") + refresh_.get()->member->user.onlineId,
            "Alalice");

  EXPECT_EQ(getAttributes(AttributeScope::kMember, host::peerJoin(roomId_, {kPeer})), kOk);
  EXPECT_FALSE(refresh_.get()->member);
  EXPECT_EQ(getAttributes(AttributeScope::kRoom, 4), int32_t(0x80552f03));
  EXPECT_EQ(getAttributes(AttributeScope{3}, 1), int32_t(0x80552f01));
}

TEST_F(MatchingOperationsTest, ASessionChangeTouchesOnlyWhatItNames) {
  ASSERT_EQ(create(creationWithSession()), kOk);
  host::peerChangeRoom(roomId_, {.binaries = {{88, block(256, {{0, "newer"}})}}});
  settle();
  auto request = change(InfoType::kSessionInfo);
  setField(request.sessionInfo.sessionStatus, "Racing");
  const host::CallLog writes("matching::setRoomInternal");
  ASSERT_EQ(set(request), kOk);
  EXPECT_EQ(std::pair(session().privacy, session().isLocked),
            std::pair(std::string("public"), false));
  EXPECT_THAT(writes.calls(), IsEmpty());

  request.sessionInfo = {.sessionJoinable = TriState::kNo};
  ASSERT_EQ(set(request), kOk);
  EXPECT_TRUE(session().isLocked);
  EXPECT_EQ(atServer().binaries[87], block(256, {{0, "session-1"}, {49, "\1"}, {64, "12345678"}}));
  EXPECT_EQ(atServer().binaries[88], block(256, {{0, "newer"}}));
  EXPECT_EQ(getData(MatchingDataKind::kFixed), "");

  const uint32_t priority = 7;
  request.sessionInfo = {.priority = &priority};
  host::takeWebRequests();
  ASSERT_EQ(set(request), kOk);
  const std::vector<host::WebRequest> sent = host::takeWebRequests();
  ASSERT_THAT(sent, SizeIs(1)) << "nothing but the priority is sent";
  EXPECT_EQ(std::tuple(sent[0].method, sent[0].path, sent[0].body),
            std::tuple(Method::kPut, "/v1/sessions/session-1/members/me", R"({"priority":7})"));

  failSessionCalls(Method::kPut);
  EXPECT_LT(set(request), 0);
  EXPECT_NE(empty_.getServerError(), nullptr);
}

TEST_F(MatchingOperationsTest, ClosingARoomLocksItsSessionUnlessTheWriteFails) {
  ASSERT_EQ(create(creationWithSession()), kOk);
  auto close = change(InfoType::kInternalInfo);
  close.internalInfo = {.reservedSlots = 1,
                        .visibility = RoomVisibility::kReservedSlots,
                        .platformFlag30 = TriState::kYes};
  EXPECT_EQ(set(close), int32_t(0x80552f20)) << "the room has no password";
  close.internalInfo = {.platformFlag30 = TriState::kYes};
  {
    const host::CallFault timeout("matching::setRoomInternal/server", matching::kErrorTimedOut);
    EXPECT_EQ(set(close), matching::kErrorTimedOut);
  }
  auto hide = change(InfoType::kInternalInfo);
  hide.internalInfo.visibility = RoomVisibility::kHidden;
  ASSERT_EQ(set(hide), kOk);
  EXPECT_EQ(atServer().binaries[87][48], 1);
  settle();

  ASSERT_EQ(set(close), kOk);
  EXPECT_EQ(std::pair(atServer().flags, atServer().binaries[87][48]),
            std::pair(0x5000'0000U, uint8_t{0}));
  EXPECT_TRUE(session().isLocked);
  EXPECT_THAT(catchUp(), ElementsAre(Cause::kInternalInfoChanged, Cause::kInternalInfoChanged));
  EXPECT_TRUE(room().platformFlag29or30 && !room().sessionJoinable);
  EXPECT_EQ(host::userInfoOf(1001)[96], 0);
}

TEST_F(MatchingOperationsTest, InvitationsAreToTheBoundSession) {
  ASSERT_EQ(create(creationWithSession()), kOk);
  auto request = about<MatchingSendInvitationRequest>();
  request.recipients[0] = 1002;
  request.recipientCount = 1;
  setField(request.message, "Come");
  request.attachment = "key";
  request.attachmentSize = 3;
  ASSERT_EQ(matchingSendInvitation(request, &empty_), kOk);
  const SessionResponder::Invitation sent = sessions_.invitations().at("invitation-1");
  EXPECT_EQ(sent.sessionId + sent.message + sent.data, "session-1Comekey");
  EXPECT_EQ(sent.toAccountId, 1002U);

  request.enableDialog = request.recipientsEditable = true;
  request.recipientsToAdd = 3;
  host::invitationDialog().finishWhenOpened(0);
  const int32_t requestId = matchingSendInvitation(asynchronous(request), &empty_);
  EXPECT_EQ(events_.waitFor(RequestType::kNotificationDialogOpened).requestId, requestId);
  events_.waitForEnd(requestId);
  EXPECT_EQ(host::invitationDialog().lastOpened()->recipientsToAdd, 3U);
}

TEST_F(MatchingOperationsTest, OnlyMembersOfTheRoomCanHaveBeenMet) {
  host::addRoute(Method::kPost, "/v1/users/me/feed", host::WebReply{.body = "{}"});
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  host::peerJoin(roomId_, {kPeer});
  catchUp();
  host::takeWebRequests();
  auto request = about<MatchingSetMembersAsRecentlyMetRequest>();
  request.members = &room().members[1];
  request.numMembers = 1;
  setField(request.playedWithDescription, "A close race");
  ASSERT_EQ(matchingSetMembersAsRecentlyMet(request, &empty_), kOk);
  EXPECT_THAT(host::takeWebRequests().at(0).body,
              ::testing::AllOf(HasSubstr("2001"), HasSubstr("A close race")));

  host::peerLeave(roomId_, 2);
  EXPECT_EQ(matchingSetMembersAsRecentlyMet(request, &empty_), int32_t(0x80552f1b));
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

}  // namespace
}  // namespace qev::toolkit::zul::test
