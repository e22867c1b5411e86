// What the entry functions refuse and copy, and how the records copy themselves.
#include "services/matching/tests/matching_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using Definition = MatchingAttributeDefinition;
using enum AttributeVisibility;

// Two records with one name and different values, for the rows about duplicates. Used singly, the
// first is an ordinary sound attribute.
const MatchingAttribute kTwins[] = {attribute("mode", 1), attribute("mode", 2)};
// An empty name matches no definition, so the entries answer 0x80552f1e for it.
constexpr MatchingAttribute kNameless{};
constexpr uint64_t kAccountIds[21] = {1};

template <class R>
struct Refusal {
  uint32_t code;
  // Breaks one rule in a copy of the sound request. As a plain function pointer it takes only
  // lambdas without captures, so whatever a row points to has to be static or at namespace scope.
  void (*spoil)(R& request);
};

class MatchingEntriesTest : public MatchingTest {
 protected:
  // No room exists in the tests that only check refusals. Any ID but 0 gets their requests past
  // the entry's check.
  MatchingEntriesTest() { roomId_ = 1; }

  // Asynchronous, so that only the entry's own verdict can come back as an error.
  template <class R, class T>
  void expectRefusals(int32_t (*entry)(const R&, Response<T>*), const R& sound,
                      const std::vector<Refusal<R>>& refusals) {
    const auto response = std::make_unique<Response<T>>();
    for (const Refusal<R>& refusal : refusals) {
      // A fresh copy for each row, so that the damage of one does not carry over to the next.
      R request = asynchronous(sound);
      refusal.spoil(request);
      EXPECT_EQ(static_cast<uint32_t>(entry(request, response.get())), refusal.code)
          << "row " << &refusal - refusals.data();
      settle();
    }
    // The sound request itself has to be accepted, or a row could get its code from a flaw that
    // all rows share. The return value is then the ID of the request to wait for.
    events_.waitForEnd(entry(asynchronous(sound), response.get()));
  }
};

// The name stays empty here, and the test numbers the definitions before it passes them on. The
// scope follows from the visibility, as unspecified visibility belongs to member attributes.
Definition binary(AttributeVisibility visibility, uint32_t size) {
  const auto scope = visibility == kUnspecified ? AttributeScope::kMember : AttributeScope::kRoom;
  return {"", AttributeType::kBinary, scope, visibility, size};
}

// Integers normally have size 0. An explicit 8 is accepted as well, while 4 is refused.
Definition integer(AttributeVisibility visibility, uint32_t size = 0) {
  Definition definition = binary(visibility, size);
  definition.type = AttributeType::kInteger;
  return definition;
}

TEST_F(MatchingEntriesTest, ConfigurationMustFitThePlatformsAttributes) {
  constexpr uint32_t kAccepted = 0x80552f0e;  // by the entry; the service has one already
  // 2^32 - 56, chosen to wrap around in 32 bits: 64 + kHuge would come out as 8, 100 + 64 + kHuge
  // as 108, and 60 + kHuge as 4. A sum that wraps would look as if it fitted.
  constexpr uint32_t kHuge = 0xffffffc8;
  // A pair of room blocks has 192 + 256 = 448 bytes for attributes, so 449 is refused by the
  // total. Two internal ones of 200 stay below that, but neither fits behind the 64 bytes in 87
  // and 88 holds just one. Member attributes share 64 bytes, an integer counting as 8: 8 + 40 + 16
  // passes, 8 + 57 does not. Search takes up to eight integers and one binary of at most 64 bytes.
  const std::vector<std::pair<uint32_t, std::vector<Definition>>> cases = {
      {kAccepted, {}},
      {kAccepted, {binary(kInternal, 200), binary(kInternal, 100)}},
      {kAccepted, {integer(kUnspecified), binary(kUnspecified, 40), binary(kUnspecified, 16)}},
      {kAccepted, std::vector(8, integer(kSearch, 8))},
      {0x80552f0b, {binary(kInternal, 200), binary(kInternal, 200)}},
      {0x80552f0c, {binary(kExternal, 257)}},
      {0x80552f09, {binary(kInternal, 256), binary(kInternal, 193)}},
      {0x80552f08, std::vector(449, binary(kExternal, 1))},
      {0x80552f09, {binary(kInternal, kHuge)}},
      {0x80552f08, {binary(kExternal, 100), binary(kExternal, kHuge)}},
      {0x80552f04, {binary(kUnspecified, 60), binary(kUnspecified, kHuge)}},
      {0x80552f04, {integer(kUnspecified), binary(kUnspecified, 57)}},
      {0x80552f07, std::vector(9, integer(kSearch))},
      {0x80552f05, {binary(kSearch, 64), binary(kSearch, 0)}},
      {0x80552f06, {binary(kSearch, 65)}},
      {0x80552f0d, {binary(kSearch, 0)}},
      {0x80552f0d, {binary(kUnspecified, 0)}},
      {0x80552f45, {integer(kExternal, 4)}},
      {0x80552f02, {{"", {}, AttributeScope::kRoom, kSearch}}},
      {0x80552f17, {{"", AttributeType::kInteger, AttributeScope::kMember, kInternal}}},
      {0x80552f03, {{"", AttributeType::kInteger, AttributeScope::kRoom}}},
      {0x80552f01, {{"", AttributeType::kInteger}}},
  };
  // Taken by value, because the names are written into the definitions.
  for (auto [code, definitions] : cases) {
    for (size_t index = 0; index < definitions.size(); ++index) {
      // Distinct names keep the checks for empty and duplicate names, which have their own lines
      // below, out of the table's results.
      setField(definitions[index].name, std::to_string(index));
    }
    EXPECT_EQ(static_cast<uint32_t>(configure(definitions)), code);
  }
  EXPECT_EQ(configure(std::vector{integer(kSearch)}), int32_t(0x80552f1e));
  EXPECT_EQ(configure(std::vector{kDefinitions[0], kDefinitions[0]}), int32_t(0x80552f0a));
  // A pointer with a count of zero is refused, although the empty vector in the table passes.
  EXPECT_EQ(configure({kDefinitions, size_t{0}}), int32_t(0x80552f1d));
}

TEST(MatchingSizeListTest, KeepsTheHeaderFirstAndTheRestDescending) {
  uint32_t sizes[5] = {};
  uint64_t count = 0;
  for (const uint32_t size : {8, 200, 1, 100}) {
    // The count goes back in with each call, starting from an empty list. Four sizes go in and
    // five come out, since the function adds the header's 64 itself. It stays in front even of the
    // larger 200.
    count = matchingInsertSizeDescending(sizes, count, size);
  }
  EXPECT_EQ(count, 5U);
  EXPECT_THAT(sizes, ElementsAre(64, 200, 100, 8, 1));
}

TEST_F(MatchingEntriesTest, Creation) {
  MatchingCreateRoomRequest sound = creationWithSession();
  // Reserved slots, the matching visibility and a password depend on each other, so the sound
  // request has all three and the first rows take away one at a time.
  sound.visibility = RoomVisibility::kReservedSlots;
  sound.reservedSlots = 2;
  sound.password[0] = 'p';
  // Many rows go just past a limit: 65 members, or an image of 0x28001 bytes, one more than 160
  // KiB. With two reserved slots, a room for one member is refused as well. Rows that set a size
  // but leave its pointer null, or the other way round, check that the two agree.
  expectRefusals(matchingCreateRoom, sound,
                 {{0x80552f1f, [](auto& r) { r.reservedSlots = 0; }},
                  {0x80552f1f, [](auto& r) { r.visibility = RoomVisibility::kOpen; }},
                  {0x80552f20, [](auto& r) { r.password[0] = '\0'; }},
                  {0x80552f46, [](auto& r) { r.index = 64; }},
                  {0x80552f47, [](auto& r) { r.priority = 100; }},
                  {0x80552f21, [](auto& r) { r.reservedSlots = 0, r.visibility = {}; }},
                  {0x80552f23, [](auto& r) { r.sessionImage.size = 0x28001; }},
                  {0x80552f23, [](auto& r) { r.sessionImage.data = nullptr; }},
                  {0x80552e08, [](auto& r) { r.sessionImage.path[0] = '/'; }},
                  {0x80552f24, [](auto& r) { r.maxMembers = 0; }},
                  {0x80552f24, [](auto& r) { r.maxMembers = 65; }},
                  {0x80552f25, [](auto& r) { r.topology = {}; }},
                  {0x80552f27,
                   [](auto& r) {
                     // One byte more than 1 MiB less the 1024 bytes of header that the session
                     // data begins with. The pointer leads to a single byte, so the size has to be
                     // checked before anything is copied.
                     r.fixedData = {"", 0xffc01};
                   }},
                  {0x80552f28,
                   [](auto& r) {
                     // One more than 1024, again with far less data behind the pointer.
                     r.changeableData = {"", 1025};
                   }},
                  {0x80552f28, [](auto& r) { r.changeableData.size = 1; }},
                  {0x80552f29, [](auto& r) { r.joinAllLocalUsers = true; }},
                  {0x80552f2a, [](auto& r) { r.maxMembers = 1; }},
                  {0x80552f1d, [](auto& r) { r.attributes = nullptr; }},
                  {0x80552f1e, [](auto& r) { r.attributes = &kNameless, r.numAttributes = 1; }},
                  {0x80552f0a, [](auto& r) { r.attributes = kTwins, r.numAttributes = 2; }}});
}

TEST_F(MatchingEntriesTest, SearchAndJoin) {
  using Scope = MatchingSearchRoomsRequest::Scope;
  // The search checks the creation it carries too, and answers with the creation's own code for a
  // bad number of members.
  static const MatchingCreateRoomRequest kWithoutMembers;
  // The first clause has a known attribute but no operator, the second an attribute without a
  // name.
  static const MatchingSearchClause kClauses[] = {{kTwins[0]}, {kNameless}};
  // A default search is sound. The scope for users and the list of users need each other, so
  // either one alone is refused with the same code as a list of 21.
  expectRefusals(
      matchingSearchRooms, MatchingSearchRoomsRequest(),
      {{0x80552f24, [](auto& r) { r.createRequest = &kWithoutMembers; }},
       {0x80552f2b, [](auto& r) { r.scope = Scope::kUsers; }},
       {0x80552f2b, [](auto& r) { r.users = kAccountIds, r.numUsers = 1; }},
       {0x80552f2b,
        [](auto& r) { r.scope = Scope::kUsers, r.users = kAccountIds, r.numUsers = 21; }},
       {0x80552f2c, [](auto& r) { r.pageSize = 0; }},
       {0x80552f2c, [](auto& r) { r.pageSize = 21; }},
       {0x80552f2d, [](auto& r) { r.offset = 0; }},
       {0x80552f1d, [](auto& r) { r.numClauses = 1; }},
       {0x80552f2e, [](auto& r) { r.clauses = kClauses, r.numClauses = 1; }},
       {0x80552f1e, [](auto& r) { r.clauses = kClauses + 1, r.numClauses = 1; }}});
  // Joining by session ID without giving one gets the same code as a room ID of 0.
  expectRefusals(matchingJoinRoom, about<MatchingJoinRoomRequest>(),
                 {{0x80552f46, [](auto& r) { r.index = 64; }},
                  {0x80552f2f, [](auto& r) { r.roomId = 0; }},
                  {0x80552f2f,
                   [](auto& r) { r.identifyBy = MatchingJoinRoomRequest::IdentifyBy::kSessionId; }},
                  {0x80552f35, [](auto& r) { r.attributes = kTwins; }},
                  {0x80552f0a, [](auto& r) { r.attributes = kTwins, r.numAttributes = 2; }}});
}

TEST_F(MatchingEntriesTest, RoomInfo) {
  auto request = change(InfoType::kMemberInfo);
  // One attribute for member 1. The last four rows switch to another part of the request, which is
  // still empty, and each part has its own code for that; the filled member part does not help
  // them.
  request.memberInfo = {kTwins, 1, 1};
  expectRefusals(matchingSetRoomInfo, request,
                 {{0x80552f1a, [](auto& r) { r.roomId = 0; }},
                  {0x80552f34, [](auto& r) { r.roomInfoType = InfoType{6}; }},
                  {0x80552f19, [](auto& r) { r.memberInfo = {.memberId = 1}; }},
                  {0x80552f35, [](auto& r) { r.memberInfo.attributes = nullptr; }},
                  {0x80552f19, [](auto& r) { r.memberInfo.memberId = 0; }},
                  {0x80552f39, [](auto& r) { r.roomInfoType = InfoType::kExternalInfo; }},
                  {0x80552f3c, [](auto& r) { r.roomInfoType = InfoType::kInternalInfo; }},
                  {0x80552f36, [](auto& r) { r.roomInfoType = InfoType::kSessionInfo; }},
                  {0x80552f25, [](auto& r) { r.roomInfoType = InfoType::kTopology; }}});

  request = change(InfoType::kExternalInfo);
  request.externalInfo = {kTwins, 1};
  expectRefusals(matchingSetRoomInfo, request,
                 {{0x80552f3a, [](auto& r) { r.externalInfo.numExternalAttributes = 0; }},
                  {0x80552f3b, [](auto& r) { r.externalInfo.numSearchAttributes = 1; }},
                  {0x80552f0a, [](auto& r) {
                     // The twins are split between the external and the search list here, so
                     // duplicates have to be looked for across both.
                     r.externalInfo = {kTwins, 1, kTwins + 1, 1};
                   }}});

  request = change(InfoType::kInternalInfo);
  // 64 reserved slots are still accepted, and the last row adds the one that is too many.
  request.internalInfo = {.reservedSlots = 64, .visibility = RoomVisibility::kReservedSlots};
  expectRefusals(matchingSetRoomInfo, request,
                 {{0x80552f3d, [](auto& r) { r.internalInfo.numAttributes = 1; }},
                  {0x80552f29, [](auto& r) { r.internalInfo.joinAllLocalUsers = TriState::kYes; }},
                  {0x80552f1f, [](auto& r) { r.internalInfo.reservedSlots = 0; }},
                  {0x80552f2a, [](auto& r) { r.internalInfo.reservedSlots = 65; }}});

  // Static, since the lambdas below capture nothing and can only point to objects that outlive
  // them.
  static constexpr uint32_t kPriority = 100;
  // In turn an image with nothing set, one with both a path and data, and one that is too large. A
  // change answers all three with 0x80552e08, whereas creation has 0x80552f23 for the size.
  static constexpr SessionImage kImages[] = {{}, {"/a", "", 1}, {"", "", 0x28001}};
  request = change(InfoType::kSessionInfo);
  // One change has to be there, as a session part without any is refused.
  request.sessionInfo.sessionPublic = TriState::kNo;
  expectRefusals(matchingSetRoomInfo, request,
                 {{0x80552f47, [](auto& r) { r.sessionInfo.priority = &kPriority; }},
                  {0x80552f28, [](auto& r) { r.sessionInfo.changeableData.size = 1; }},
                  {0x80552f37, [](auto& r) { r.sessionInfo.numLocalizedSessionInfos = 1; }},
                  {0x80552e08, [](auto& r) { r.sessionInfo.sessionImage = &kImages[0]; }},
                  {0x80552e08, [](auto& r) { r.sessionInfo.sessionImage = &kImages[1]; }},
                  {0x80552e08, [](auto& r) { r.sessionInfo.sessionImage = &kImages[2]; }}});
}

TEST_F(MatchingEntriesTest, MessagesKicksAndReads) {
  auto message = about<MatchingSendRoomMessageRequest>();
  message.size = 1024;
  expectRefusals(matchingSendRoomMessage, message,
                 {{0x80552f1a, [](auto& r) { r.roomId = 0; }},
                  {0x80552f31, [](auto& r) { r.size = 0; }},
                  {0x80552f18, [](auto& r) { r.numMembers = 2; }}});

  auto kick = about<MatchingKickOutRoomMemberRequest>();
  kick.memberId = 2;
  expectRefusals(matchingKickOutRoomMember, kick, {{0x80552f30, [](auto& r) { r.memberId = 0; }}});

  auto read = about<MatchingGetAttributesRequest>();
  read.scope = AttributeScope::kRoom;
  // One past what 16 bits can hold. It will do as the target for room scope, but not as a member
  // ID, where cutting it to 16 bits would leave 0.
  read.target = 0x10000;
  expectRefusals(matchingGetAttributes, read,
                 {{0x80552f01, [](auto& r) { r.scope = {}; }},
                  {0x80552f33, [](auto& r) { r.target = 0; }},
                  {0x80552f32, [](auto& r) { r.scope = AttributeScope::kMember; }}});
}

TEST_F(MatchingEntriesTest, InvitationsAndRecentlyMet) {
  auto invitation = about<MatchingSendInvitationRequest>();
  // The 0 in third place is not read while the count is 2. With a count of 3 it falls within the
  // list and is refused.
  std::ranges::copy(std::vector{1, 2, 0, 4}, invitation.recipients);
  invitation.recipientCount = 2;
  expectRefusals(matchingSendInvitation, invitation,
                 {{0x80552f40, [](auto& r) { r.recipientsEditable = true; }},
                  {0x80552f41, [](auto& r) { r.recipientsToAdd = 1; }},
                  {0x80552f42, [](auto& r) { r.attachmentSize = 1; }},
                  {0x80552f43, [](auto& r) { r.recipientCount = 3; }}});

  MatchingMember members[2];
  // Only the first member is filled in, so a count of 2 reaches one without a user. The row with
  // 20 goes far beyond the array, so the count has to be checked before the members are read.
  members[0].user = {2001, "carol"};
  members[0].memberId = 2;
  auto met = about<MatchingSetMembersAsRecentlyMetRequest>();
  met.members = members;
  met.numMembers = 1;
  met.playedWithDescription[0] = 'a';
  expectRefusals(matchingSetMembersAsRecentlyMet, met,
                 {{0x80552e0d, [](auto& r) { r.playedWithDescription[0] = '\0'; }},
                  {0x80552f19, [](auto& r) { r.members = nullptr, r.numMembers = 0; }},
                  {0x80552f18, [](auto& r) { r.members = nullptr; }},
                  {0x80552f1c, [](auto& r) { r.numMembers = 20; }},
                  {0x80552f1b, [](auto& r) { r.numMembers = 2; }},
                  {0x80552f1a, [](auto& r) { r.roomId = 0; }}});
}

TEST_F(MatchingEntriesTest, TheGameMayReuseItsBuffersOnceTheEntryHasReturned) {
  std::string bytes = "fixed, changeable, image";
  MatchingCreateRoomRequest request = creation();
  // The offsets follow the text: "fixed" at 0, "changeable" at 7 and "image" at 19, with lengths
  // 5, 10 and 5.
  request.fixedData = {&bytes[0], 5};
  request.changeableData = {&bytes[7], 10};
  request.sessionImage = {"", &bytes[19], 5};
  // Stops the request at its first step on the platform, so that the buffers are surely
  // overwritten before the rest of it runs. Without the hold it might finish first and prove
  // nothing.
  host::CallHold hold("matching::createContext");
  const int32_t requestId = matchingCreateRoom(asynchronous(request), &room_);
  std::ranges::fill(bytes, '?');
  std::ranges::fill(initialAttributes_, MatchingAttribute());
  hold.release();

  events_.waitForEnd(requestId);
  ASSERT_EQ(room_.getReturnCode(), kOk);
  EXPECT_EQ(textOf(room(), "map"), "harbour");
  // The fixed data follows the 1024 bytes of header in the session data.
  EXPECT_EQ(session().data.substr(1024) + session().changeableData + session().image,
            "fixedchangeableimage");
}

TEST_F(MatchingEntriesTest, OnlyTheNamedPartOfAChangeIsRead) {
  // The room exists all the same; this code only says that it came without a session.
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  auto request = change(InfoType::kTopology);
  request.topology = RoomTopology::kMesh;
  // Counts that could never be read. Checking or copying either part would be refused or run far
  // out of bounds, yet the topology alone is to be changed.
  request.memberInfo = {kTwins, ~uint64_t{0}};
  request.sessionInfo.changeableData = {"", ~uint64_t{0}};
  EXPECT_EQ(set(request), kOk);
}

TEST_F(MatchingEntriesTest, CopiesAreDeepOrSayThatTheyFailed) {
  ASSERT_EQ(create(creation()), kRoomHasNoSession);
  MatchingRoom copy = room();
  EXPECT_NE(copy.members[0].attributes.data(), room().members[0].attributes.data());
  // Resetting the copy must leave the original's attributes alone, which the next two lines check.
  copy.reset();
  EXPECT_EQ(copy.getAttribute("map"), nullptr);
  EXPECT_EQ(textOf(room().members[0], "nick"), "Al");

  const auto copyFailing = [](int nth, const auto& source) {
    // Fails the nth allocation from the game's allocator. The fault lasts until the returned copy
    // is complete, as locals are destroyed after that.
    const host::CallFault fault(kGameAllocate, kInjectedError, nth);
    return std::remove_cvref_t<decltype(source)>(source);
  };
  // Whichever of the three allocations fails, the copy must not pass for a whole one. Each line
  // looks at another part: the room's ID, its attributes and its first member.
  EXPECT_EQ(copyFailing(1, room()).roomId, 0U);
  EXPECT_EQ(copyFailing(2, room()).numAttributes(), 0U);
  EXPECT_EQ(copyFailing(3, room()).members[0].memberId, 0);

  host::peerSetMemberData(roomId_, 1, block(64));
  const RefreshRoom refresh = take<RefreshRoom>().at(0);
  // Copying this event takes two allocations, so a fault set for the third never strikes and the
  // copy is complete.
  EXPECT_EQ(copyFailing(3, refresh).member->numAttributes(), 2U);
  const RefreshRoom failed = copyFailing(2, refresh);
  // After a failure the copy names no user and reports the room as destroyed, rather than showing
  // half of the event.
  EXPECT_EQ(std::pair(failed.cause, failed.userId), std::pair(Cause::kRoomDestroyed, kNoUser));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
