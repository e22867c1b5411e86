#include "services/matching/tests/matching_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Operator = MatchingSearchClause::Operator;
using Scope = MatchingSearchRoomsRequest::Scope;

MatchingSearchClause clause(const MatchingAttribute& compared, Operator comparison) {
  return {compared, comparison};
}

class MatchingSearchTest : public MatchingTest {
 protected:
  // Its owner has the account `owner`, is named after it and advertises the room.
  static uint64_t addRoom(uint64_t owner, std::string_view level, std::string_view region = "EU") {
    const host::Account account{owner, std::to_string(owner)};
    uint32_t integer = 0;
    level.copy(reinterpret_cast<char*>(&integer), sizeof(integer));
    host::peerSetUserInfo(account, block(128, {{0, region}, {68, level}, {96, "\1"}}));
    return host::peerCreateRoom(account, {.binaries = {{84, block(64, {{0, region}})},
                                                       {85, block(256, {{0, account.onlineId}})}},
                                          .integers = {{77, integer}}});
  }

  int32_t search(MatchingSearchRoomsRequest request,
                 const std::vector<MatchingSearchClause>& clauses = {}) {
    request.clauses = clauses.data();
    request.numClauses = clauses.size();
    return matchingSearchRooms(request, &found_);
  }

  static MatchingSearchRoomsRequest within(Scope scope, std::span<const uint64_t> users = {}) {
    MatchingSearchRoomsRequest request;
    request.scope = scope;
    request.users = users.data();
    request.numUsers = users.size();
    return request;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const MatchingRoom& room : found_.get()->rooms) {
      all.push_back(room.roomName);
    }
    return all;
  }

  Response<MatchingRooms> found_;
};

TEST_F(MatchingSearchTest, ClausesMeanTheSameAtTheServerAndHere) {
  addRoom(1, "\1");
  addRoom(2, "\2", "US");
  addRoom(3, "\xff\xff\xff\xff");
  const MatchingAttribute two = attribute("level", 2);
  const std::vector<std::pair<std::vector<MatchingSearchClause>, std::vector<std::string>>> cases =
      {
          {{}, {"1", "2", "3"}},
          {{clause(two, Operator::kEqual)}, {"2"}},
          {{clause(two, Operator::kNotEqual)}, {"1", "3"}},
          {{clause(two, Operator::kLess)}, {"1"}},
          {{clause(two, Operator::kLessOrEqual)}, {"1", "2"}},
          {{clause(two, Operator::kGreater)}, {"3"}},
          {{clause(two, Operator::kGreaterOrEqual)}, {"2", "3"}},
          {{clause(two, Operator{0x101})}, {}},
          {{clause(attribute("region", "EU"), Operator::kNotEqual)}, {"2"}},
          {{clause(attribute("region", "EU"), Operator::kLess)}, {}},
          {{clause(attribute("region", "EU"), Operator::kEqual), clause(two, Operator::kGreater)},
           {"3"}},
      };
  const uint64_t owners[] = {1, 2, 3, 99};
  for (const auto& [clauses, expected] : cases) {
    for (const auto& request : {within(Scope::kServer), within(Scope::kUsers, owners)}) {
      ASSERT_EQ(search(request, clauses), kOk);
      EXPECT_THAT(names(), ElementsAreArray(expected));
    }
  }
}

TEST_F(MatchingSearchTest, TheServerTakesEightIntegersAndTheLastBinary) {
  addRoom(1, "\1");
  std::vector clauses(8, clause(attribute("level", 1), Operator::kEqual));
  clauses.push_back(clause(attribute("region", "US"), Operator::kEqual));
  clauses.push_back(clause(attribute("region", "EU"), Operator::kEqual));
  EXPECT_EQ(search({}, clauses), kOk);
  EXPECT_THAT(names(), ElementsAre("1"));
  clauses.push_back(clauses[0]);
  EXPECT_EQ(search({}, clauses), int32_t(0x80552f07));
  EXPECT_EQ(search({}, {clause(attribute("map", ""), Operator::kEqual)}), int32_t(0x80552f14));
  EXPECT_EQ(search({}, {clause(attribute("unknown", ""), Operator::kEqual)}), int32_t(0x80552f1e));
}

TEST_F(MatchingSearchTest, PagesSkipHiddenFullAndClosedRooms) {
  for (const uint32_t flag : {1U << 28, 1U << 29, 1U << 30}) {
    host::peerCreateRoom(kPeer, {.flags = flag});
  }
  for (uint64_t owner = 1; owner <= 4; ++owner) {
    addRoom(owner, "");
  }
  const auto askedFor = [] {
    const matching::SearchRoomsRequest sent = host::lastRoomSearch();
    return std::vector{sent.options, sent.firstResult, sent.maxResults};
  };
  MatchingSearchRoomsRequest request;
  request.offset = 2;
  request.pageSize = 2;
  ASSERT_EQ(search(request), kOk);
  EXPECT_THAT(names(), ElementsAre("2", "3"));
  request.searchWithoutOffset = true;
  ASSERT_EQ(search(request), kOk);
  EXPECT_THAT(askedFor(), ElementsAre(0x18, 0, 2));

  request.joinFirstFound = true;
  request.searchOption08 = false;
  ASSERT_EQ(search(request), kRoomHasNoSession);
  EXPECT_THAT(askedFor(), ElementsAre(0, 1, 1));
  EXPECT_THAT(names(), ElementsAre("1"));
  EXPECT_TRUE(found_.get()->rooms[0].members[1].isMe);
  EXPECT_EQ(search(request), kAlreadyInRoom);
  request.worldNumber = 9;
  EXPECT_EQ(search(request), int32_t(0x80552f13));
}

TEST_F(MatchingSearchTest, UsersAreGroupedByRoomWithTheOwnerAmongThem) {
  const uint64_t first = addRoom(1, "");
  addRoom(2, "");
  const uint64_t unlisted = addRoom(3, "");
  for (const auto& [accountId, roomId] : {std::pair(11UL, first), {12, first}, {13, unlisted}}) {
    host::peerJoin(roomId, {.account = {accountId}});
    host::peerSetUserInfo({accountId}, roomId == first ? block(97, {{96, "\1"}}) : Bytes(96, 1));
  }
  host::peerSetUserInfo({14}, block(97, {{96, "\1"}}));  // listed, but in no room
  const uint64_t users[] = {11, 2, 14, 13, 12};
  ASSERT_EQ(search(within(Scope::kUsers, users)), kOk);
  ASSERT_THAT(names(), ElementsAre("1", "2"));

  std::vector<std::pair<uint64_t, bool>> members;
  for (const MatchingRoom& room : found_.get()->rooms) {
    for (const MatchingMember& member : room.members) {
      members.emplace_back(member.user.accountId, member.isOwner);
    }
  }
  EXPECT_EQ(members, (decltype(members){{11, false}, {12, false}, {1, true}, {2, true}}));
}

TEST_F(MatchingSearchTest, PlayedWithTakesTheStoryWithTheSmallestDate) {
  addRoom(1, "");
  addRoom(2, "");
  const host::WebReply stories{.body = R"({"feed": [
      {"date": "2024-02", "targets": [{"type": "ONLINE_ID", "accountId": "1"}]},
      {"date": "2024-01", "targets": [{"type": "ONLINE_ID", "accountId": "2"}]},
      {"date": "2024-03", "targets": []}]})"};
  host::addRoute(web_api::Method::kGet, "/v1/users/me/recentlyplayed", stories);
  ASSERT_EQ(search(within(Scope::kPlayedWith)), kOk);
  EXPECT_THAT(names(), ElementsAre("2"));

  EXPECT_LT(search(within(Scope::kFriends)), 0) << "no route serves the friend list";
  EXPECT_NE(found_.getServerError(), nullptr);
  EXPECT_EQ(search(within(Scope{4})), kOk);
  EXPECT_THAT(names(), IsEmpty());

  host::addRoute(web_api::Method::kGet, "/v1/users/me/recentlyplayed",
                 host::WebReply{.body = R"({"feed": []})"});
  ASSERT_EQ(search(within(Scope::kPlayedWith)), kOk) << "no one played with is no one to search";
  EXPECT_THAT(names(), IsEmpty());
}

TEST_F(MatchingSearchTest, ARoomIsCreatedForTheSearcherWhenNoneIsFound) {
  MatchingCreateRoomRequest fallback = by(12345, creationWithSession());
  fallback.serviceLabel = 9;
  fallback.worldNumber = 0;
  host::setWorlds({host::worldIdOf(5), host::worldIdOf(1)});
  auto request = by(kSecondUser, MatchingSearchRoomsRequest());
  request.createRequest = &fallback;
  ASSERT_EQ(search(request), kOk);
  ASSERT_THAT(names(), ElementsAre("bob"));
  EXPECT_EQ(found_.get()->rooms[0].worldId, 0x70005U);
  EXPECT_EQ(session().creator.accountId, 1002U);
  EXPECT_EQ(search(request), kAlreadyInRoom);
}

TEST_F(MatchingSearchTest, ACreationThatFailsItsChecksLeavesItsEmptyRoomInThePayload) {
  MatchingCreateRoomRequest fallback = creation();
  MatchingSearchRoomsRequest request;
  request.createRequest = &fallback;
  {
    const host::CallFault fault("online_manager::getOnlineId", kInjectedError);
    EXPECT_EQ(search(request), kInjectedError);
    ASSERT_EQ(found_.get()->numRooms(), 1U);
    EXPECT_EQ(found_.get()->rooms[0].roomId, 0U);
  }
  const MatchingAttribute unknown = attribute("unknown", 1);
  fallback.attributes = &unknown;
  fallback.numAttributes = 1;
  EXPECT_EQ(search(request), int32_t(0x80552f1e));
  EXPECT_THAT(names(), ElementsAre(""));
  EXPECT_THAT(host::allRooms(), IsEmpty());
}

TEST_F(MatchingSearchTest, AHiddenRoomStaysHiddenThroughAnUpdate) {
  MatchingCreateRoomRequest request = creation();
  request.visibility = RoomVisibility::kHidden;
  ASSERT_EQ(create(request), kRoomHasNoSession);
  auto update = change(InfoType::kExternalInfo);
  const MatchingAttribute level = attribute("level", 5);
  update.externalInfo = {.searchAttributes = &level, .numSearchAttributes = 1};
  ASSERT_EQ(set(update), kOk);
  settle();
  EXPECT_EQ(host::userInfoOf(1001), block(128, {{0, "EU"}, {64, "\3"}, {68, "\5"}}));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
