// What the entries refuse, and what goes to the server.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/tournament/tests/tournament_test.h"

namespace qev::toolkit::zul::test {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::SizeIs;

using Search = TournamentSearchEventsRequest;
using Roster = TournamentGetRegisteredRosterRequest;
using UserReport = TournamentSendUserMatchReportRequest;
using TeamReport = TournamentSendTeamMatchReportRequest;
using Result = TournamentMatchResult;

// Runs the entries against a host that records web requests, and compares return codes, paths,
// headers and bodies with literal texts. Most tests start from validRequest(), change a few fields
// and then go through sentBy() or pathOf(), which expect success and hand over what was sent, or
// through expectRefusals(), which expects errors and no traffic. host::takeWebRequests() empties
// the record, so a test that leaves requests behind would spoil the next count. The later tests
// cover what happens between two posts of one report: failure, abort, lack of memory and texts
// changed by the caller.
const std::string kEvents = "/v1/zulServiceLabels/7/events2";
// The two leading dashes belong to the delimiter and not to the boundary, so the test of the
// content type cuts them off. The end of the body has two more dashes behind it.
const std::string kDelimiter = "--7341db8eb3e39bdb87a19a069106223c";
constexpr const char* kPlatformHeader = "X-ZUL-EVENTS-TEAM-PLATFORM";
// Five explicit values are needed, because an empty initializer switches the types on instead of
// off.
constexpr TournamentEventTypeFilter kNoTypes = {false, false, false, false, false};
constexpr size_t kMiB = 1024 * 1024;

class TournamentRequestsTest : public TournamentTest {
 protected:
  // Expects success and returns the requests in the order of sending. A report can send two, first
  // the result and then the upload.
  template <class R, class T>
  static std::vector<host::WebRequest> sentBy(Entry<R, T> entry,
                                              const R& request = validRequest<R>()) {
    EXPECT_EQ(run(entry, request), kOk);
    return host::takeWebRequests();
  }

  // Looks at the first request only, which for a report with both posts is the result. If nothing
  // was sent, at() throws and the test fails.
  template <class R, class T>
  static std::string pathOf(Entry<R, T> entry, const R& request = validRequest<R>()) {
    const host::WebRequest sent = sentBy(entry, request).at(0);
    EXPECT_EQ(sent.apiGroup, "sdk:tournaments");
    return sent.path;
  }

  // A fault is a change to a request together with the code that the request has to be refused
  // with afterwards.
  template <class R>
  struct Fault {
    uint32_t code;
    std::function<void(R&)> introduce;
  };

  // Each fault joins those before it, and has to outrank them.
  template <class R, class T>
  static void expectRefusals(Entry<R, T> entry, R request, const std::vector<Fault<R>>& faults) {
    for (const auto& [code, introduce] : faults) {
      introduce(request);
      // The codes have their highest bit set, so the negative return value is compared as
      // unsigned.
      EXPECT_EQ(static_cast<uint32_t>(run(entry, request)), code);
    }
    EXPECT_THAT(host::takeWebRequests(), IsEmpty());
  }

  // A member rather than a local, so that it is still there when an asynchronous report writes to
  // it.
  Response<Empty> empty_;
};

// The first code is the one that gives way to the others. A platform without a team id does not
// make a search. The ids are refused in three forms: 17 without an array, 17 with one, and an
// array with a count of 0. kEnded is refused here although FiltersKeepTheirOrder sends it, so that
// check depends on the rest of the request.
TEST_F(TournamentRequestsTest, ASearchIsCheckedInOrder) {
  const TournamentEventId ids[17];
  Search search;
  // Event types count as a filter, so they have to be off for the search to have none.
  search.eventTypes = kNoTypes;
  expectRefusals(tournamentSearchEvents, search,
                 {{0x80552e11, [](Search& r) { r.registeredTeam.platform = "LUM4"; }},
                  {0x80552f2c, [](Search& r) { r.limit = 101; }},
                  {0x80552e10, [](Search& r) { r.numEventIds = 17; }},
                  {0x80552e10, [&](Search& r) { r.eventIds = ids; }},
                  {0x80552e10, [](Search& r) { r.numEventIds = 0; }},
                  {0x80552e17, [](Search& r) { r.duration = Search::Duration::kEnded; }}});
}

TEST_F(TournamentRequestsTest, AnEventAndATeamMustBeNamed) {
  // The literal is larger than an int32_t can hold and wraps to -2141901294, the form in which the
  // entries return it.
  constexpr int32_t kInvalidEventId = 0x80552e12;
  EXPECT_EQ(run(tournamentGetEvent, {}), kInvalidEventId);
  EXPECT_EQ(run(tournamentGetRegisteredUsers, {}), kInvalidEventId);
  EXPECT_EQ(run(tournamentGetRegisteredTeams, {}), kInvalidEventId);
  EXPECT_EQ(run(tournamentGetBracket, {}), kInvalidEventId);
  // The request lacks only the team at first and then the event as well, which shows that the
  // event is checked before the team.
  expectRefusals(tournamentGetRegisteredRoster, validRequest<Roster>(),
                 {{0x80552e13, [](Roster& r) { r.teamId = nullptr; }},
                  {0x80552e12, [](Roster& r) { r.eventId = {}; }}});
}

// The checks rank from the event down: event id, participants, screenshot, text, results. The swap
// moves the missing result from the second side to the first, so both sides are covered. A
// screenshot is refused if it is a byte over 10 MiB, with or without data, and if there is data
// but no size.
TEST_F(TournamentRequestsTest, ReportsAreCheckedInOrder) {
  // One character more than the 102400 that ThePoolHoldsAScreenshotTwice sends. The reports only
  // point to this text, so it has to outlive the checks.
  const std::string tooLong(102'401, 't');
  const auto check = [&](auto entry, auto report, uint32_t code, auto unname) {
    expectRefusals(entry, report,
                   {{0x80552e18, [](auto& r) { r.results[1] = Result::kNone; }},
                    {0x80552e18, [](auto& r) { std::swap(r.results[0], r.results[1]); }},
                    {0x80552e16, [&](auto& r) { r.freeText = tooLong.c_str(); }},
                    {0x80552e15, [](auto& r) { r.screenShotSize = 10 * kMiB + 1; }},
                    {0x80552e15, [](auto& r) { r.screenShot = "image"; }},
                    {0x80552e15, [](auto& r) { r.screenShotSize = 0; }},
                    {code, unname},
                    {0x80552e12, [](auto& r) { r.eventId = {}; }}});
  };
  // A new valid report is used for each side, so one missing player has to be enough for the
  // refusal.
  for (const int side : {0, 1}) {
    check(tournamentSendUserMatchReport, validRequest<UserReport>(), 0x80552e14,
          [side](UserReport& r) { r.players[side] = 0; });
  }
  // Sides 0 and 1 are the teams of the match, and 2 is the team that sends the report.
  for (const int side : {0, 1, 2}) {
    check(tournamentSendTeamMatchReport, validRequest<TeamReport>(), 0x80552e13,
          [side](TeamReport& r) { (side < 2 ? r.teams[side].teamId : r.teamId) = nullptr; });
  }
}

// A filter counts as set even if its value is odd: an empty team id makes a search and is sent as
// such, with an empty platform. The duration 4 is accepted but adds nothing to the query.
TEST_F(TournamentRequestsTest, EachFilterAloneMakesASearch) {
  // Sixteen ids are the most allowed, as 17 are refused. The 14 left empty are still sent, so "c"
  // is followed by 14 commas. The comma inside the first id becomes %2C and cannot be taken for a
  // separator.
  const TournamentEventId ids[16] = {{"a,b"}, {"c"}};
  const std::pair<std::function<void(Search&)>, std::string> cases[] = {
      {[](Search& r) { r.registeredAccountId = ~uint64_t{0}; },
       "&registeredAccountId=18446744073709551615"},
      {[](Search& r) { r.registeredTeam.teamId = ""; }, "&registeredTeam=&registeredTeamPlatform="},
      {[](Search& r) { r.parentEventId = {"p/1"}; }, "&parentEventId=p%2F1"},
      {[](Search& r) { r.duration = Search::Duration(1); }, "&duration=inProgressAndScheduled"},
      {[](Search& r) { r.duration = Search::Duration(3); }, "&duration=recentlyEnded"},
      {[](Search& r) { r.duration = Search::Duration(4); }, ""},
      {[&](Search& r) {
         r.eventIds = ids;
         r.numEventIds = 16;
       },
       "&eventIds=a%2Cb,c" + std::string(14, ',')},
  };
  for (const auto& [setFilter, query] : cases) {
    Search search = validRequest<Search>();
    search.eventTypes = kNoTypes;
    search.limit = 0;
    // Neither value is a known one, and an unknown sort or direction is left out of the query
    // instead of being refused. This keeps the expected text down to the filter under test.
    search.sort = Search::Sort(-1);
    search.direction = Search::Direction(2);
    setFilter(search);
    EXPECT_EQ(pathOf(tournamentSearchEvents, search), kEvents + "?limit=0&offset=0" + query);
  }
}

// The participant type is sent only if the chosen matches and tournaments agree on it; a broadcast
// has no say. One-on-one matches with team tournaments therefore become plain "match,tournament",
// which asks for more than was chosen. The kinds come in a fixed order, whatever the order of the
// flags.
TEST_F(TournamentRequestsTest, EventTypesBecomeKindsAndAParticipantType) {
  // Broadcast, one-on-one match, one-on-one tournament, team tournament, team match.
  const std::pair<TournamentEventTypeFilter, std::string> cases[] = {
      {{}, "officialBroadCast,match,tournament"},
      {{true, false, false, false, false}, "officialBroadCast"},
      {{false, true, false, false, false}, "match&tournamentType=oneOnOne"},
      {{false, false, true, false, false}, "tournament&tournamentType=oneOnOne"},
      {{false, false, false, true, false}, "tournament&tournamentType=teamOnTeam"},
      {{false, false, false, false, true}, "match&tournamentType=teamOnTeam"},
      {{true, false, true, false, false}, "officialBroadCast,tournament&tournamentType=oneOnOne"},
      {{false, false, false, true, true}, "match,tournament&tournamentType=teamOnTeam"},
      {{false, true, false, false, true}, "match"},
      {{false, true, false, true, false}, "match,tournament"},
  };
  for (const auto& [types, query] : cases) {
    Search search = validRequest<Search>();
    search.eventTypes = types;
    EXPECT_EQ(
        pathOf(tournamentSearchEvents, search),
        kEvents + "?limit=100&offset=0&eventType=" + query + "&sort=eventStartDate&direction=asc");
  }
}

// The order in the query is fixed by the entry: account, team, event types, parent, duration, ids,
// sort. Reserved characters in the texts are escaped, so the "&" in the team id does not start a
// new parameter.
TEST_F(TournamentRequestsTest, FiltersKeepTheirOrder) {
  const TournamentEventId id = {"i"};
  Search search = validRequest<Search>();
  search.registeredAccountId = 5;
  search.registeredTeam = {"a&b", "p q"};
  search.parentEventId = {"p"};
  search.eventIds = &id;
  search.numEventIds = 1;
  search.duration = Search::Duration::kEnded;
  search.sort = Search::Sort::kEventEndDate;
  search.direction = Search::Direction::kDescending;
  // The offset is written as a signed 32-bit number, so the largest value appears as -1.
  search.offset = 0xffffffff;
  EXPECT_EQ(pathOf(tournamentSearchEvents, search),
            kEvents +
                "?limit=100&offset=-1&registeredAccountId=5&registeredTeam=a%26b"
                "&registeredTeamPlatform=p%20q&eventType=officialBroadCast,match,tournament"
                "&parentEventId=p&duration=ended&eventIds=i&sort=eventEndDate&direction=desc");

  search.registeredAccountId = 0;
  search.sort = Search::Sort::kRegisteredUserCount;
  EXPECT_THAT(pathOf(tournamentSearchEvents, search), HasSubstr("&sort=registeredUserCount&"));
}

TEST_F(TournamentRequestsTest, ReadsOfOneEventHaveTheirPaths) {
  EXPECT_EQ(pathOf(tournamentGetBracket), kEvents + "/e/bracket");
  auto event = validRequest<TournamentGetEventRequest>();
  // These are 41 characters, of which 40 reach the path: the question mark as %3F and 39 times x.
  setField(event.eventId.id, "?" + std::string(40, 'x'));
  EXPECT_EQ(pathOf(tournamentGetEvent, event), kEvents + "/%3F" + std::string(39, 'x'));

  auto users = validRequest<TournamentGetRegisteredUsersRequest>();
  EXPECT_EQ(pathOf(tournamentGetRegisteredUsers, users),
            kEvents + "/e/registeredUsers?limit=100&offset=0&fields=onlineId,accountId,status");
  // Unlike the offset, the limit is written as an unsigned 64-bit number and does not turn
  // negative.
  users.limit = ~uint64_t{0};
  users.offset = 0xfffffffe;
  users.checkedInOnly = true;
  users.friendsOnly = true;
  EXPECT_THAT(pathOf(tournamentGetRegisteredUsers, users),
              EndsWith("?limit=18446744073709551615&offset=-2&fields=onlineId,accountId,status"
                       "&registrationStatus=checkedIn&targetUsers=friends"));

  auto teams = validRequest<TournamentGetRegisteredTeamsRequest>();
  teams.offset = 0xfffffffd;
  teams.friendsOnly = true;
  EXPECT_EQ(pathOf(tournamentGetRegisteredTeams, teams),
            kEvents + "/e/registeredRosters?limit=100&offset=-3&targetUsers=friends");
}

// The id goes into the path and is escaped there, while the platform goes into a header as it is.
// A null platform still sends the header, with an empty value, and an empty id leaves the path
// ending in a slash.
TEST_F(TournamentRequestsTest, ATeamIsNamedByASegmentAndAHeader) {
  const std::string longest(127, 'p');
  struct Case {
    TournamentTeamIdentity team;
    std::string segment;
    std::string header;
  };
  const Case cases[] = {{{"a/b", longest.c_str()}, "a%2Fb", longest}, {{"", nullptr}, "", ""}};
  Roster roster = validRequest<Roster>();
  for (const auto& [team, segment, header] : cases) {
    roster.teamId = team.teamId;
    roster.teamPlatform = team.platform;
    const host::WebRequest sent = sentBy(tournamentGetRegisteredRoster, roster).at(0);
    EXPECT_EQ(sent.path, kEvents + "/e/registeredRosters/" + segment);
    EXPECT_THAT(sent.headers, ElementsAre(Pair(kPlatformHeader, header)));
  }

  const std::string longId(4096, 't');
  // One character more than the longest platform accepted above.
  const std::string longPlatform(128, 'p');
  // As a path segment ".." would lead to another resource, and a line break in the platform would
  // end the header and begin a new one. The other two are too long.
  const TournamentTeamIdentity refused[] = {
      {"..", "p"}, {longId.c_str(), "p"}, {"t", longPlatform.c_str()}, {"t", "p\r\nX-Evil: 1"}};
  TeamReport report = validRequest<TeamReport>();
  // With a text the report needs two posts, and a bad team has to stop both.
  report.freeText = "text";
  for (const auto& [teamId, platform] : refused) {
    roster.teamId = report.teamId = teamId;
    roster.teamPlatform = report.teamPlatform = platform;
    EXPECT_EQ(run(tournamentGetRegisteredRoster, roster), kIncorrectArguments);
    EXPECT_EQ(run(tournamentSendTeamMatchReport, report), kIncorrectArguments);
  }
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

// Result 1 is a score of "0" and 3 means absent. Other values, such as 2 and the unknown 9, give
// "1". A list without entries is left out entirely, as in the last case. The spaces around the
// colons are part of the comparison.
TEST_F(TournamentRequestsTest, AUserReportListsThePresentBeforeTheAbsent) {
  struct Case {
    uint32_t results[2];
    std::string lists;
  };
  const Case cases[] = {
      {{2, 1},
       R"("players": [{"accountId": "-1","score" : "1"},{"accountId": "22","score" : "0"}])"},
      {{3, 9},
       R"("players": [{"accountId": "22","score" : "1"}],"absentPlayers": [{"accountId": "-1"}])"},
      {{1, 3},
       R"("players": [{"accountId": "-1","score" : "0"}],"absentPlayers": [{"accountId": "22"}])"},
      {{3, 3}, R"("absentPlayers": [{"accountId": "-1"},{"accountId": "22"}])"},
  };
  for (const auto& [results, lists] : cases) {
    UserReport report = validRequest<UserReport>();
    // In a report the account id is written as a signed number, here -1, whereas a search writes
    // the same value as 18446744073709551615.
    report.players[0] = ~uint64_t{0};
    report.results[0] = Result(results[0]);
    report.results[1] = Result(results[1]);
    const auto sent = sentBy(tournamentSendUserMatchReport, report);
    // Without a text or a screenshot there is nothing to upload, so only the result is posted.
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_EQ(sent[0].path, kEvents + "/e/reports/me");
    EXPECT_EQ(sent[0].contentType, "application/json; charset=utf-8");
    EXPECT_THAT(sent[0].headers, IsEmpty());
    EXPECT_EQ(sent[0].body,
              R"({"tournamentType": "oneOnOne","version" : 2,"results" : {)" + lists + "}}");
  }
}

// The second team comes first in the body because the first one is absent. Its id of 300
// characters has to arrive whole, and its null platform becomes an empty text.
TEST_F(TournamentRequestsTest, ATeamReportEscapesItsTextsAndCutsNone) {
  const std::string longId(300, 'x');
  TeamReport report = validRequest<TeamReport>();
  report.teams[0] = {longId.c_str(), nullptr};
  // The platform is a p, a backslash and a line feed. In the body the last two become a double
  // backslash and a backslash with an n.
  report.teams[1] = {R"(the "b"s)", "p\\\n"};
  report.results[1] = Result::kScoreOther;
  report.freeText = "gg";

  const auto sent = sentBy(tournamentSendTeamMatchReport, report);
  ASSERT_THAT(sent, SizeIs(2));
  EXPECT_EQ(sent[0].body, R"({"tournamentType": "teamOnTeam","version": 2,"results": {"players": [)"
                          R"({"teamId": "the \"b\"s","platform" : "p\\\n","score" : "1"}],)"
                          R"("absentPlayers": [{"teamId": ")" +
                              longId + R"(","platform" : ""}]}})");
  EXPECT_EQ(sent[0].path, kEvents + "/e/reports/red");
  EXPECT_EQ(sent[1].path, kEvents + "/e/reports/red/data");
  // The header names the platform of the reporting team on both posts, not that of a team in the
  // body.
  for (const host::WebRequest& post : sent) {
    EXPECT_THAT(post.headers, ElementsAre(Pair(kPlatformHeader, "LUM4")));
  }
}

// The text is sent as it is, with its quotation mark unescaped, and its length is counted in
// bytes. Format 0 is PNG, while 1 and the unknown 5 are both sent as JPEG.
TEST_F(TournamentRequestsTest, TheUploadHasAPartForEachThingGiven) {
  const std::string textPart = kDelimiter +
                               "\r\nContent-Length: 3\r\n"
                               "Content-Disposition: form-data; name=\"free-text\"\r\n"
                               "Content-Type: text/plain\r\n\r\n\"gg\r\n";
  const auto imagePart = [](const char* size, const char* type, const std::string& bytes) {
    return kDelimiter + "\r\nContent-Length: " + size +
           "\r\nContent-Disposition: form-data; name=\"screen-shot\"\r\n" + "Content-Type: image/" +
           type + "\r\n\r\n" + bytes + "\r\n";
  };
  // The suffix keeps all four bytes. Without it the string would end at the zero in front and be
  // empty.
  const std::string image = "\0a\0\xff"s;
  struct Case {
    const char* text;
    bool hasImage;
    uint32_t format;
    std::string parts;
  };
  // An empty text gets no part of its own if there is an image. With no image either, it still
  // leads to an upload, which holds an image part of length 0.
  const Case cases[] = {
      {"\"gg", true, 0, textPart + imagePart("4", "png", image)},
      {"\"gg", false, 0, textPart},
      {nullptr, true, 1, imagePart("4", "jpeg", image)},
      {"", true, 5, imagePart("4", "jpeg", image)},
      {"", false, 0, imagePart("0", "png", "")},
  };
  UserReport report = validRequest<UserReport>();
  // This drops the post of the result, so the loop below sees just the upload. With neither text
  // nor screenshot set there is nothing to send at all.
  report.reportDataOnly = true;
  EXPECT_THAT(sentBy(tournamentSendUserMatchReport, report), IsEmpty());

  for (const auto& [text, hasImage, format, parts] : cases) {
    report.freeText = text;
    report.screenShot = hasImage ? image.data() : nullptr;
    report.screenShotSize = hasImage ? image.size() : 0;
    report.screenShotFormat = TournamentScreenShotFormat(format);
    const auto sent = sentBy(tournamentSendUserMatchReport, report);
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_EQ(sent[0].path, kEvents + "/e/reports/me/data");
    EXPECT_EQ(sent[0].contentType, "multipart/form-data; boundary=" + kDelimiter.substr(2));
    EXPECT_EQ(sent[0].body, parts + kDelimiter + "--");
  }
}

// A report is two posts, so the second has to be checked before the first leaves. Otherwise the
// result would be on the server although the call was refused.
TEST_F(TournamentRequestsTest, AReportWhoseUploadWouldBeRefusedPostsNoResult) {
  // A delimiter inside a text or an image would end its part early, so such content is refused.
  const std::string forged = "\r\n" + kDelimiter + "\r\n";
  // Makes the path of the result 4095 characters long: the fixed part takes 41 and the filler
  // 4054. That is still accepted, but "/data" for the upload adds 5 and goes over the limit.
  const std::string filler(4095 - (kEvents + "/e/reports/").size(), 't');
  std::vector reports(3, validRequest<TeamReport>());
  reports[0].freeText = forged.c_str();
  reports[1].screenShot = forged.data();
  reports[1].screenShotSize = forged.size();
  reports[2].teamId = filler.c_str();
  // Proves that the long id is accepted without an upload, so the refusal below is due to the
  // second path. It also empties the record.
  ASSERT_THAT(pathOf(tournamentSendTeamMatchReport, reports[2]), SizeIs(4095));
  reports[2].freeText = "its path is longer";

  for (const TeamReport& report : reports) {
    EXPECT_EQ(run(tournamentSendTeamMatchReport, report), kIncorrectArguments);
    EXPECT_THAT(host::takeWebRequests(), IsEmpty());
  }
}

TEST_F(TournamentRequestsTest, AFailedPostEndsTheReport) {
  UserReport report = validRequest<UserReport>();
  report.freeText = "gg";
  // The failing upload comes first. A route from one pass may still be set in the next, and a
  // failing "/me" would keep the report from reaching "/me/data".
  const std::pair<std::string, size_t> failingPosts[] = {{"/me/data", 2}, {"/me", 1}};
  for (const auto& [resource, numPosts] : failingPosts) {
    host::addRoute(web_api::Method::kPost, kEvents + "/e/reports" + resource,
                   host::WebReply{.status = 409, .body = resource});
    EXPECT_LT(tournamentSendUserMatchReport(report, &empty_), 0);
    // The response holds the error of the post that failed. The body repeats the resource, which
    // tells the two posts apart.
    ASSERT_NE(empty_.getServerError(), nullptr);
    EXPECT_EQ(empty_.getServerError()->body, resource);
    EXPECT_THAT(host::takeWebRequests(), SizeIs(numPosts));
  }
}

// The call is held in its first or second send and aborted from outside. The number of sends
// equals the post that was stopped, so an abort during the result also keeps the upload from
// starting.
TEST_F(TournamentRequestsTest, AnAbortReachesWhicheverPostIsRunning) {
  TeamReport report = asynchronous(validRequest<TeamReport>());
  report.freeText = "gg";
  for (const int post : {1, 2}) {
    const host::CallLog sends("web_api::sendRequest");
    const host::CallHold hold("web_api::sendRequest", post);
    const int32_t requestId = tournamentSendTeamMatchReport(report, &empty_);
    // Without this wait the abort could come before the post was running, and the test would check
    // something else.
    ASSERT_TRUE(hold.waitUntilReached());
    EXPECT_EQ(Core::abortRequest(requestId), kOk);
    events_.waitForEnd(requestId);
    EXPECT_EQ(empty_.getReturnCode(), web_api::kErrorAborted);
    EXPECT_THAT(sends.calls(), SizeIs(post));
  }
}

// The screenshot is in the pool twice at the same time, so one of 6.5 MiB needs 13 MiB and one of
// 10 MiB needs 20 MiB, plus the text. The default pool has room for the first but not for the
// second.
TEST_F(TournamentRequestsTest, ThePoolHoldsAScreenshotTwice) {
  const std::string text(102'400, 't');
  const std::string image(10 * kMiB, 'i');
  UserReport report = validRequest<UserReport>();
  // The first exchange allocates the buffer for replies, which is not to split the free space.
  ASSERT_THAT(sentBy(tournamentSendUserMatchReport, report), SizeIs(1));

  report.freeText = text.c_str();
  report.screenShot = image.data();
  report.screenShotSize = 6 * kMiB + kMiB / 2;
  EXPECT_THAT(sentBy(tournamentSendUserMatchReport, report), SizeIs(2));

  report.screenShotSize = image.size();
  EXPECT_EQ(run(tournamentSendUserMatchReport, report), kFailedToAllocate);
  // The memory for the upload runs out only after the result has been posted, so one request is on
  // record although the call fails.
  EXPECT_THAT(host::takeWebRequests(), SizeIs(1));

  stop();
  // 20 MiB for the two copies and 3 MiB for everything else. The size is set between stop() and
  // start(), as the pool has to be made anew.
  params_.memoryPools.libraryPoolSize = 23 * kMiB;
  start();
  EXPECT_TRUE(sentBy(tournamentSendUserMatchReport, report)
                  .at(1)
                  .body.ends_with("\r\n\r\n" + image + "\r\n" + kDelimiter + "--"));
}

// The requests point into memory of the caller, which is overwritten while they wait in the queue.
// What is sent afterwards must still have the old texts, so the entries have to copy texts, ids
// and screenshots before they return.
TEST_F(TournamentRequestsTest, QueuedRequestsKeepNothingOfTheGames) {
  struct GameMemory {
    // Both words have four characters, so the pointers and the screenshot size of 4 stay valid
    // after the change.
    char text[5] = "mine";
    TournamentEventId eventId = {"mine"};
  } game;
  Search search = validRequest<Search>();
  search.registeredTeam = {game.text, game.text};
  search.eventIds = &game.eventId;
  search.numEventIds = 1;
  Roster roster = validRequest<Roster>();
  roster.teamId = roster.teamPlatform = game.text;
  TeamReport teams = validRequest<TeamReport>();
  teams.teams[0] = teams.teams[1] = {game.text, game.text};
  teams.teamId = teams.teamPlatform = game.text;
  UserReport users = validRequest<UserReport>();
  users.screenShot = teams.screenShot = users.freeText = teams.freeText = game.text;
  users.screenShotSize = teams.screenShotSize = 4;

  // The requests are pending together, so they need a response each. The last report uses empty_.
  struct Responses {
    Response<TournamentEvent> blocker;
    Response<TournamentEvents> search;
    Response<TournamentRegisteredRoster> roster;
    Response<Empty> teams;
  };
  const auto responses = std::make_unique<Responses>();
  // Holds the first request in its send, so the four behind it are still waiting when the memory
  // changes.
  host::CallHold hold("web_api::sendRequest");
  tournamentGetEvent(asynchronous(validRequest<TournamentGetEventRequest>()), &responses->blocker);
  tournamentSearchEvents(asynchronous(search), &responses->search);
  tournamentGetRegisteredRoster(asynchronous(roster), &responses->roster);
  tournamentSendTeamMatchReport(asynchronous(teams), &responses->teams);
  const int32_t last = tournamentSendUserMatchReport(asynchronous(users), &empty_);
  game = {"gone", {"gone"}};
  hold.release();
  events_.waitForEnd(last);

  const auto sent = host::takeWebRequests();
  // One for the event, one for the search, one for the roster and two for each of the two reports.
  // The count also shows that none was lost, as the loop alone would pass on an empty list.
  EXPECT_THAT(sent, SizeIs(7));
  for (const host::WebRequest& request : sent) {
    EXPECT_THAT(request.path + request.body + ::testing::PrintToString(request.headers),
                ::testing::Not(HasSubstr("gone")));
  }
}

}  // namespace
}  // namespace qev::toolkit::zul::test
