// What reads, reports and copies leave behind when an allocation or a platform call fails.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/tournament/tests/describe.h"
#include "services/tournament/tests/replies.h"
#include "services/tournament/tests/tournament_test.h"

namespace qev::toolkit::zul::test {
namespace {

class TournamentMemoryTest : public TournamentTest {
 protected:
  // Fails every allocation and platform call in turn, those of the parser included.
  template <class R, class T>
  static void sweep(Entry<R, T> entry, std::string reply, const R& request = validRequest<R>()) {
    serve(std::move(reply));
    expectEveryFailureIsClean({.run = [&] { return run(entry, request); }});
  }

  // Fails each allocation of the payload in turn, and counts the failures that leave some of it.
  template <class R, class T>
  static int countPartialReads(Entry<R, T> entry, std::string reply) {
    serve(std::move(reply));
    Response<T> response;
    int numPartial = 0;
    int nth = 1;
    for (; allocationFails(nth, [&] { entry(validRequest<R>(), &response); }); ++nth) {
      EXPECT_EQ(response.getReturnCode(), kFailedToAllocate) << nth;
      numPartial += describe(*response.get()) != describe(T()) ? 1 : 0;
    }
    EXPECT_GT(nth, 1);
    return numPartial;
  }

  template <class T>
  using Loss = std::function<void(T&)>;

  // Fails each allocation of a copy in turn. The copy must be the source but for one of the losses,
  // and each of those must occur.
  template <class T>
  static void expectCopiesLose(const T& source, const std::vector<Loss<T>>& losses) {
    std::set<std::string> expected;
    for (const Loss<T>& lose : losses) {
      T damaged = source;
      lose(damaged);
      expected.insert(describe(damaged));
    }
    std::set<std::string> outcomes;
    for (int nth = 1;; ++nth) {
      T assigned = source;
      if (!allocationFails(nth, [&] { assigned = source; })) {
        EXPECT_EQ(describe(assigned), describe(source));
        break;
      }
      outcomes.insert(describe(assigned));
      allocationFails(nth, [&] { EXPECT_EQ(describe(T(source)), describe(assigned)); });
    }
    EXPECT_EQ(outcomes, expected);
  }

  static bool allocationFails(int nth, const std::function<void()>& action) {
    const host::CallFault fault(kGameAllocate, kInjectedError, nth);
    action();
    return fault.fired();
  }

  template <class Detail>
  static Detail detailOf(const replies::Event& event) {
    return *read(tournamentGetEvent, event.inFull()).detail.template as<Detail>();
  }
};

TEST_F(TournamentMemoryTest, AReadWithoutMemoryLeavesThePayloadEmpty) {
  for (const replies::Event& event : replies::kEvents) {
    EXPECT_EQ(countPartialReads(tournamentGetEvent, event.inFull()), 0);
  }
  EXPECT_EQ(countPartialReads(tournamentSearchEvents, replies::search()), 0);
  EXPECT_EQ(countPartialReads(tournamentGetRegisteredUsers, replies::kUsersPage), 0);
  EXPECT_EQ(countPartialReads(tournamentGetRegisteredTeams, replies::kTeamsPage), 0);
  EXPECT_EQ(countPartialReads(tournamentGetRegisteredRoster, replies::kRoster), 0);
  EXPECT_EQ(countPartialReads(tournamentGetBracket, replies::bracket(replies::kUsers)), 0);
}

TEST_F(TournamentMemoryTest, ATeamBracketSurvivesOnlyTheLossOfAMatchsTeam) {
  constexpr int kTextsOfTwoTeams = 8;
  EXPECT_EQ(countPartialReads(tournamentGetBracket, replies::bracket(replies::kTeams)),
            kTextsOfTwoTeams);
}

TEST_F(TournamentMemoryTest, AFailedReadLeaksNothing) {
  auto search = validRequest<TournamentSearchEventsRequest>();
  search.registeredTeam = {"team", "platform"};
  search.eventIds = &search.parentEventId;
  search.numEventIds = 1;
  sweep(tournamentSearchEvents, R"({"size":2,"events":[{},{}]})", search);
  sweep(tournamentGetEvent, R"({"matchEventDetail":{"bootArgument":"AQID"}})");
  sweep(tournamentGetRegisteredUsers, R"({"registeredUsers":[{}]})");
  sweep(tournamentGetRegisteredTeams, R"({"registeredRosters":[{"friends":[{}]}]})");
  sweep(tournamentGetRegisteredRoster, R"({"teamDetail":{},"members":[{}]})");
  sweep(tournamentGetBracket, R"({"matches":[{"registeredTeams":[{}]}]})");
}

TEST_F(TournamentMemoryTest, AFailedReportLeaksNothing) {
  const auto sweepReport = [](auto entry, auto report) {
    report.screenShot = report.freeText = "data";
    report.screenShotSize = 4;
    sweep(entry, "", report);
  };
  sweepReport(tournamentSendUserMatchReport, validRequest<TournamentSendUserMatchReportRequest>());
  sweepReport(tournamentSendTeamMatchReport, validRequest<TournamentSendTeamMatchReportRequest>());
}

TEST_F(TournamentMemoryTest, AFailedCopyOfADetailLosesOneLevelOrOneRecordInIt) {
  const auto header = [](EventHeader& level) { level.reset(); };
  const auto title = [](auto& d) { d.tournamentDetail.EventTitleInfo::reset(); };
  const auto tournament = [](auto& d) { d.tournamentDetail.TournamentInfo::reset(); };
  const auto outermost = [](auto& d) { d.tournamentDetail.reset(); };
  const auto ranked = [](auto& d) { d.tournamentDetail.ranking[0].reset(); };

  expectCopiesLose(detailOf<OneOnOneTournamentEventDetail>(replies::kEvents[0]),
                   {header, title, tournament, outermost, ranked});
  expectCopiesLose(detailOf<TeamTournamentEventDetail>(replies::kEvents[1]),
                   {header, title, tournament, outermost, ranked,
                    [](auto& d) { d.tournamentDetail.ranking[0].team.reset(); },
                    [](auto& d) { d.tournamentDetail.registeredTeamDetail.reset(); }});
  expectCopiesLose(detailOf<TeamMatchEventDetail>(replies::kEvents[3]),
                   {header, [](auto& d) { d.registeredTeams[0].reset(); },
                    [](auto& d) { d.registeredTeams[1].reset(); },
                    [](auto& d) { d.matchDetail.EventTitleInfo::reset(); },
                    [](auto& d) { d.matchDetail.MatchInfo::reset(); },
                    [](auto& d) { d.matchDetail.registeredTeamDetail.reset(); }});
  expectCopiesLose(detailOf<OfficialBroadCastEventDetail>(replies::kEvents[4]),
                   {header, [](auto& d) { d.broadCastDetail.EventTitleInfo::reset(); },
                    [](auto& d) { d.broadCastDetail.reset(); }});
}

TEST_F(TournamentMemoryTest, AFailedCopyOfAPayloadLosesAllOrOneRecordInIt) {
  const auto everything = [](auto& payload) { payload = {}; };
  expectCopiesLose(
      read(tournamentSearchEvents, R"({"size":1,"start":1,"events":[{}]})"),
      {everything, [](auto& page) { page.events[0] = {}; },
       [](TournamentEvents& page) { page.events[0].detail.as<TeamMatchEventDetail>()->reset(); }});
  expectCopiesLose(read(tournamentGetRegisteredUsers, replies::kUsersPage), {everything});
  expectCopiesLose(read(tournamentGetRegisteredTeams, replies::kTeamsPage),
                   {everything, [](auto& page) { page.teams[0] = {}; },
                    [](auto& page) { page.teams[0].teamDetail = {}; },
                    [](auto& page) { page.teams[1].teamDetail = {}; }});
  expectCopiesLose(read(tournamentGetRegisteredRoster, replies::kRoster),
                   {everything, [](auto& roster) { roster.teamDetail = {}; }});
  expectCopiesLose(
      read(tournamentGetBracket, replies::bracket(replies::kUsers)),
      {everything, [](TournamentBracket& b) { b.ranking.as<TournamentUserRanking>()[0] = {}; },
       [](TournamentBracket& b) { b.matches.as<OneOnOneMatchEventDetail>()[0].reset(); },
       [](TournamentBracket& b) { b.matches.as<OneOnOneMatchEventDetail>()[1].reset(); }});
}

TEST_F(TournamentMemoryTest, AssignmentReplacesAnotherKindAndSparesItself) {
  const TournamentEvent broadCast = read(tournamentGetEvent, replies::kEvents[4].inFull());
  TournamentEvent event = read(tournamentGetEvent, replies::kEvents[1].inFull());
  event = broadCast;
  EXPECT_EQ(describe(event), describe(broadCast));

  EXPECT_FALSE(allocationFails(1, [&] { event.copyFrom(event); }));
  OfficialBroadCastInfo& info = event.detail.as<OfficialBroadCastEventDetail>()->broadCastDetail;
  EXPECT_FALSE(allocationFails(1, [&] { info = std::as_const(info); }));
  EXPECT_EQ(describe(event), describe(broadCast));

  TournamentEvent bare;
  bare.detailType = TournamentDetailType::kTeamMatch;
  event.copyFrom(bare);
  EXPECT_EQ(describe(event), "3-");
}

}  // namespace
}  // namespace qev::toolkit::zul::test
