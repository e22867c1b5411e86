// Which member of a reply fills which field. describe.h explains the expected texts.
#include <string>
#include <utility>

#include "services/tournament/tests/describe.h"
#include "services/tournament/tests/replies.h"
#include "services/tournament/tests/tournament_test.h"

namespace qev::toolkit::zul::test {
namespace {

// Feeds the replies of replies.h and some small hand-made ones to the entries, turns the results
// into text with describe() and compares that with text put together from the constants here. A
// constant without "No" in its name is what a filled group of fields looks like, one with "No" is
// the same group left at its defaults. Joining them shows which groups an entry reads and which it
// leaves alone. The values in the replies differ from each other, so a member that lands in the
// wrong field changes the text.
const std::string kHeader = "(id name banner 1 updated d1 d2 d3 d4)";
const std::string kTournamentHeader = kHeader + "(21 1 1)";
// The last 1 does not come from a member of the reply: a match read by tournamentGetEvent has it
// even for "{}", while one from a search has 0.
const std::string kRound = "(31 4294967295 1 1 1)";
const std::string kTitle =
    "([t1 t2] title icon about link image music 300 (1 2 3) (4 5 6) (7 8 9))";
const std::string kTournament =
    kTitle + "(vendor promoter power sponsor terms board desk prize prizeImage needs [r1 r2] 1 0)";
// The last three numbers stand for "required", "optional" and "league".
const std::string kMatch = kTitle + "(vendor parent parentName desk [0 1 255 2] 2 1 2)";
// The results follow the order of the participants and not that of the reply, which lists 42
// before 41. A score of "0" becomes 1 and the "2" of account 41 becomes 2.
const std::string kUsers = "[(41 ann) (42 bob)] [2 1]";
// Team b is listed only as absent, which gives it the second place and the result 3.
const std::string kTeams = "[(a aIcon aName aPlatform) (b bIcon bName bPlatform)] [1 3]";
const std::string kOwnTeam = "(own ownIcon ownName ownPlatform)";
const std::string kUserRanking = "[((43 cy) gold 1) ((44 di) - 2)]";
const std::string kTeamRanking = "[((c cIcon cName cPlatform) gold 1)]";

const std::string kNoRound = "(0 0 0 0 0)";
const std::string kNoTeam = "(- - - -)";
const std::string kNoTitle = "([] - - - - - - 0 (0 0 0) (0 0 0) (0 0 0))";
const std::string kNoTournament = kNoTitle + "(- - - - - - - - - - [] 0 0)";
// The format of a match starts at 3, the value "other" has too, and not at 0.
const std::string kNoMatch = kNoTitle + "(- '' - - [] 0 0 3)";
const std::string kNoBroadCast = kNoTitle + "('' 0 - - - - - - [] 0 0)";

class TournamentRepliesTest : public TournamentTest {
 protected:
  // The event ends with this function, so its detail is returned by value. If the event is of
  // another kind, the test fails but goes on with an empty Detail instead of reading through a
  // null pointer.
  template <class Detail>
  static Detail readDetail(const std::string& reply) {
    const TournamentEvent event = read(tournamentGetEvent, reply);
    EXPECT_NE(event.detail.as<Detail>(), nullptr) << reply;
    return event.detail.as<Detail>() != nullptr ? *event.detail.as<Detail>() : Detail();
  }

  // Neither an event type nor a tournament type is given, and the reader takes such an event for a
  // match between teams.
  static TeamMatchEventDetail readTeamMatch(const std::string& members) {
    return readDetail<TeamMatchEventDetail>(R"({"matchEventDetail":{)" + members + "}}");
  }
};

TEST_F(TournamentRepliesTest, EachKindOfEventIsReadInFull) {
  const std::string expected[] = {
      "0" + kTournamentHeader + kTournament + "(22 " + kUserRanking + " 1)",
      "1" + kTournamentHeader + kTournament + "(23 " + kOwnTeam + " " + kTeamRanking + " 24 1)",
      "2" + kHeader + kRound + kMatch + "(32 " + kUsers + " 1)",
      "3" + kHeader + kRound + kMatch + "(" + kOwnTeam + " 32 " + kTeams + " 1)",
      "4" + kHeader + kTitle +
          "(parent 51 promoter prize prizeImage needs provider channel [r1 r2] 0 1)(1)",
  };
  // The index pairs expected[kind] with kEvents[kind], so a new kind has to be added at the same
  // place in both.
  for (size_t kind = 0; kind < std::size(expected); ++kind) {
    EXPECT_EQ(describe(read(tournamentGetEvent, replies::kEvents[kind].inFull())), expected[kind]);
  }
}

// The outlines hold the same members as the full events, yet title, round, ranking and the user's
// own team stay at their defaults. Counts of registrations, participants of matches and their
// results are read.
TEST_F(TournamentRepliesTest, ASearchReadsOnlyTheOutlineOfEachEvent) {
  const std::string expected[] = {
      "0" + kTournamentHeader + kNoTournament + "(22 [] 0)",
      "1" + kTournamentHeader + kNoTournament + "(23 " + kNoTeam + " [] 0 0)",
      "2" + kHeader + kNoRound + kNoMatch + "(0 " + kUsers + " 0)",
      "3" + kHeader + kNoRound + kNoMatch + "(" + kNoTeam + " 0 " + kTeams + " 0)",
      "4" + kHeader + kNoBroadCast + "(0)",
  };
  EXPECT_EQ(describe(read(tournamentSearchEvents, replies::search())),
            "(" + describe(expected) + " 62 61)");
}

// The announced size decides, not the length of the list: of two events, size 0 keeps none and
// size 1 keeps one, while size 3 adds a third without a detail.
TEST_F(TournamentRepliesTest, TheAnnouncedSizeOfASearchHolds) {
  const auto search = [](const std::string& size) {
    return R"({"start":1,"totalResults":2,"events":[{},{}],"size":)" + size + "}";
  };
  EXPECT_EQ(describe(read(tournamentSearchEvents, search("0"))), "([] 2 1)");
  EXPECT_EQ(read(tournamentSearchEvents, search("1")).numEvents(), 1U);

  const TournamentEvents three = read(tournamentSearchEvents, search("3"));
  ASSERT_EQ(three.numEvents(), 3U);
  EXPECT_TRUE(three.events[1].detail);
  EXPECT_EQ(describe(three.events[2]), "0-");

  // The number is 2^61 + 1. If an event takes a multiple of eight bytes, the wrapped product is
  // the size of just one event, so an unchecked allocation would succeed and be far too small.
  serve(search("2305843009213693953"));  // times the size of an event, this wraps
  EXPECT_EQ(run(tournamentSearchEvents), kFailedToAllocate);
}

// An event type is placed by how it sorts against "officialBroadCast": a missing one comes before
// it and gives a match, one with an added "!" comes after it and gives a tournament. Without a
// tournament type both are for teams. An empty reply is accepted and gives no detail, but a lone
// brace is a parse error.
TEST_F(TournamentRepliesTest, MissingMembersLeaveDefaults) {
  const std::string header = "('' '' - 2 '' '' '' '' '')";
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "3" + header + "(0 0 0 0 1)" + kNoMatch + "(" + kNoTeam + " 0 [" + kNoTeam + " " +
                 kNoTeam + "] [0 0] 1)"},
      {R"({"eventType":"officialBroadCast!","tournamentEventDetail":{"format":null}})",
       "1" + header + "(0 0 0)" + kNoTournament + "(0 " + kNoTeam + " [] 0 1)"},
      {R"({"eventType":"officialBroadCast"})", "4" + header + kNoBroadCast + "(1)"},
      {"", "0-"},
  };
  for (const auto& [reply, expected] : cases) {
    EXPECT_EQ(describe(read(tournamentGetEvent, reply)), expected);
  }
  serve("{");
  EXPECT_EQ(run(tournamentGetEvent), kJsonParseError);
}

// A text need not be known to get a value. For the user status, whatever sorts before
// "notRegistered" gives 2, that text itself 0, and whatever sorts after it 1. So "othe" gives 1,
// and its format is 2 because it comes before "other", which has 3. The last text starts with the
// byte 0xc3 and has to sort behind ASCII; compared as signed characters it would come first and
// give 221.
TEST_F(TournamentRepliesTest, EnumerationsGoByWhereATextSorts) {
  struct Case {
    std::string text;
    std::string userStatusFormatAndRequirement;
  };
  const Case cases[] = {{"", "221"},
                        {"checkedIn", "221"},
                        {"notRegistered", "021"},
                        {"othe", "121"},
                        {"other", "131"},
                        {"registered", "101"},
                        {"required", "102"},
                        {"singleElimination", "110"},
                        {"\xc3\xa9", "100"}};
  for (const auto& [text, expected] : cases) {
    const auto match = readDetail<TeamMatchEventDetail>(
        R"({"userStatus":{"status":")" + text + R"("},"matchEventDetail":{"format":")" + text +
        R"(","screenShotType":")" + text + R"("}})");
    EXPECT_EQ(describe(match.userStatus) + describe(match.matchDetail.format) +
                  describe(match.matchDetail.screenShotType),
              expected)
        << text;
  }
}

TEST_F(TournamentRepliesTest, FixedTextsAreCutAndOwnedOnesAreNot) {
  const auto match = readDetail<OneOnOneMatchEventDetail>(withOverlongTexts(R"({"eventId":<id>,
    "matchEventDetail":{"tournamentType":"oneOnOne","eventName":<name>,"lastUpdate":<updated>,
      "duration":{"eventEndDate":<end>},"zulTitleIds":[<title>],
      "registeredUsers":[{"onlineId":<user>}]}})"));
  // The fixed fields keep the first 40, 20, 12 or 16 characters, depending on the field. The event
  // name owns its memory and is expected with 3000.
  EXPECT_EQ(match.eventId.id, cut("id", 40));
  EXPECT_EQ(match.eventName.view(), cut("name", 3000));
  EXPECT_EQ(match.lastUpdate, cut("updated", 20));
  EXPECT_EQ(match.duration.eventEndDate, cut("end", 20));
  EXPECT_EQ(describe(match.matchDetail.zulTitleIds), "[" + cut("title", 12) + "]");
  EXPECT_EQ(match.registeredUsers[0].onlineId, cut("user", 16));
}

// Spaces are skipped and the padding may be missing: "AQI" holds 18 bits, of which 16 make the
// bytes 1 and 2. The length has to be 2 and not one estimated from the text. If nothing can be
// decoded, the data is null.
TEST_F(TournamentRepliesTest, ABootArgumentIsAsLongAsWhatItDecodesTo) {
  EXPECT_EQ(describe(readTeamMatch(R"("bootArgument":"A  Q  I")").matchDetail.bootArgument),
            "[1 2]");
  EXPECT_EQ(readTeamMatch(R"("bootArgument":"!!!!")").matchDetail.bootArgument.data(), nullptr);
}

// There are two places. Registered participants fill them first, then the players with a score,
// then the absent; whoever finds neither his own place nor an open one is dropped. In the last
// case b takes the first place, its second entry finds it again, a takes the other as absent, and
// c is left out. In the third case a has a score but is absent too, and the later 3 wins.
TEST_F(TournamentRepliesTest, ResultsFindTheirParticipantOrAnOpenPlace) {
  // Each letter is a participant: its account id in hexadecimal, and its team id.
  struct Case {
    std::string registered;
    std::string scoredZero;
    std::string absent;
    std::string participantsAndResults;
  };
  const Case cases[] = {
      {"ab", "", "", "ab[0 0]"}, {"abc", "c", "", "ab[0 0]"}, {"ab", "ba", "a", "ab[3 1]"},
      {"a", "", "", "a-[0 0]"},  {"a", "b", "c", "ab[0 1]"},  {"", "bb", "ac", "ba[1 3]"},
  };
  // An element carries an account id and a team id at once, so the same lists serve users and
  // teams.
  const auto list = [](const std::string& letters) {
    std::string elements;
    for (const char letter : letters) {
      const std::string id = {letter};
      elements += (elements.empty() ? "" : ",") + (R"({"score":"0","accountId":"0x)" + id) +
                  R"(","onlineId":")" + id + R"(","teamId":")" + id + R"("})";
    }
    return "[" + elements + "]";
  };
  for (const auto& [registered, scoredZero, absent, expected] : cases) {
    const std::string members = R"("registeredUsers":)" + list(registered) +
                                R"(,"registeredTeams":)" + list(registered) +
                                R"(,"matchResults":{"results":{"players":)" + list(scoredZero) +
                                R"(,"absentPlayers":)" + list(absent) + "}}";
    const TeamMatchEventDetail teams = readTeamMatch(members);
    EXPECT_EQ(describe(teams.registeredTeams[0].teamId) +
                  describe(teams.registeredTeams[1].teamId) + describe(teams.results),
              expected);

    const auto users = readDetail<OneOnOneMatchEventDetail>(
        R"({"matchEventDetail":{"tournamentType":"oneOnOne",)" + members + "}}");
    std::string onlineIds;
    // An account id of 0 marks a place that stayed open.
    for (const UserIdentity& user : users.registeredUsers) {
      onlineIds += user.accountId != 0 ? user.onlineId : "-";
    }
    EXPECT_EQ(onlineIds + describe(users.results), expected);
  }
}

// The description puts the total before the start. The roles "member", "admin" and "owner" become
// 3, 2 and 1, and null becomes 0.
TEST_F(TournamentRepliesTest, RegistrationsAreRead) {
  EXPECT_EQ(describe(read(tournamentGetRegisteredUsers, replies::kUsersPage)),
            "([((41 ann) 1) ((42 bob) 0)] 82 81)");
  EXPECT_EQ(describe(read(tournamentGetRegisteredTeams, replies::kTeamsPage)),
            "([((a aIcon aName aPlatform) [(41 ann)] 1) (('' - - '') [] 0)] 84 83)");
  EXPECT_EQ(describe(read(tournamentGetRegisteredRoster, replies::kRoster)),
            "((a aIcon aName aPlatform) [((41 ann) 3 1) ((42 '') 2 0) ((0 '') 1 0) ((0 '') 0 0)])");

  // The counts are read even without a list. The roster here has one empty member but no
  // teamDetail, and is expected without members.
  const std::string bare = R"({"start":1,"totalResults":2,"members":[{}]})";
  EXPECT_EQ(describe(read(tournamentGetRegisteredUsers, bare)), "([] 2 1)");
  EXPECT_EQ(describe(read(tournamentGetRegisteredTeams, bare)), "([] 2 1)");
  EXPECT_EQ(describe(read(tournamentGetRegisteredRoster, bare)), "(" + kNoTeam + " [])");
}

// For a match in a bracket the banner, the user status and the time of the update stay empty,
// although the reply gives them for m1.
TEST_F(TournamentRepliesTest, BothFormsOfBracketAreRead) {
  const std::string first = "(m1 name - 0 '' d1 d2 d3 d4)" + kRound + kNoMatch;
  const std::string second = "(m2 '' - 0 '' '' '' '' '')(0 0 0 0 1)" + kNoMatch;
  EXPECT_EQ(describe(read(tournamentGetBracket, replies::bracket(replies::kUsers))),
            "(3 0 71 72 [" + first + "(0 " + kUsers + " 0) " + second +
                "(0 [(0 '') (0 '')] [0 0] 0)] " + kUserRanking + ")");
  EXPECT_EQ(describe(read(tournamentGetBracket, replies::bracket(replies::kTeams))),
            "(3 1 71 72 [" + first + "(" + kNoTeam + " 0 " + kTeams + " 0) " + second + "(" +
                kNoTeam + " 0 [" + kNoTeam + " " + kNoTeam + "] [0 0] 0)] " + kTeamRanking + ")");
  // A missing tournament type counts as teams, which is 1, but an empty reply leaves 2, which is
  // neither form.
  EXPECT_EQ(describe(read(tournamentGetBracket, "{}")), "(0 1 0 0 [] [])");
  EXPECT_EQ(describe(read(tournamentGetBracket, "")), "(0 2 0 0 [] [])");
}

// A derived detail keeps its round, title and participants when reset() is called on it, since
// only the header is cleared. MatchInfo::reset() likewise spares the title, which belongs to
// another level.
TEST_F(TournamentRepliesTest, ResetAndCopyFromTouchOnlyTheirOwnLevel) {
  const auto source = readDetail<OneOnOneMatchEventDetail>(replies::kEvents[2].inFull());
  OneOnOneMatchEventDetail match = source;
  match.reset();
  match.matchDetail.MatchInfo::reset();
  EXPECT_EQ(describe(match), "('' - - 0 '' '' '' '' '')" + kRound + kTitle +
                                 "(- '' - - [] 0 0 3)(32 " + kUsers + " 1)");

  // The header and the player count arrive, but round, title and participants do not. The results
  // of a newly made match are 3 and 3, unlike the 0 and 0 that reading an empty reply leaves.
  OneOnOneMatchEventDetail fresh;
  fresh.copyFrom(source);
  fresh.matchDetail.copyFrom(source.matchDetail);
  EXPECT_EQ(describe(fresh), kHeader + kNoRound + kNoMatch + "(32 [(0 '') (0 '')] [3 3] 0)");
}

}  // namespace
}  // namespace qev::toolkit::zul::test
