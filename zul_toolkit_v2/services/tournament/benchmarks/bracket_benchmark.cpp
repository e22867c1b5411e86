// What reading the bracket of 256 teams costs beyond parsing its reply: the exchange, and filling
// and releasing the payload.
#include <cstdlib>
#include <string>

#include "comparison.h"
#include "core/json_allocator.h"
#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/tournament.h"
#include "services/tournament/tests/replies.h"

namespace qev::toolkit::zul {
namespace {

namespace replies = test::replies;

constexpr int32_t kUser = 100;
constexpr size_t kNumMatches = 255;

std::string matchJson(size_t index) {
  const std::string number = std::to_string(index);
  const std::string winner = "winner" + number;
  const std::string loser = "loser" + number;
  return R"({"eventId":"match)" + number + R"(","eventName":"Match )" + number + R"(",)" +
         replies::kDuration + "," + replies::kRound + R"(,"registeredTeams":[{)" +
         replies::team(winner) + "},{" + replies::team(loser) +
         R"(}],"matchResults":{"results":{"players":[{"score":"1","teamId":")" + winner +
         R"("},{"score":"0","teamId":")" + loser + R"("}]}}})";
}

std::string bracketJson() {
  std::string matches = matchJson(0);
  for (size_t index = 1; index < kNumMatches; ++index) {
    matches.append(",").append(matchJson(index));
  }
  return R"({"format":"singleElimination","tournamentType":"teamOnTeam","matches":[)" + matches +
         "]}";
}

// Times `step`, which says whether it succeeded, beside a running toolkit and its server.
template <class Step>
void measure(benchmark::State& state, Step step) {
  const std::string reply = bracketJson();
  host::addSignedInUser(kUser, {.accountId = 1001});
  host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = reply});
  InitParams params;
  params.requestDefaults = {.userId = kUser, .async = false};
  params.allocator = {std::malloc, std::free};
  params.callbackInfo.callback = [](const CallbackEvent*) {};
  Core::initialize(params);
  for (auto _ : state) {
    if (!step(reply)) {
      state.SkipWithError("the bracket was not read");
    }
  }
  Core::terminate();
  host::resetOnline();
}

void readBracket(benchmark::State& state) {
  Response<TournamentBracket> response;
  measure(state, [&](const std::string&) {
    TournamentGetBracketRequest request;
    request.eventId = {"cup"};
    return tournamentGetBracket(request, &response) == kOk &&
           response.get()->numMatches() == kNumMatches;
  });
}

void parseReply(benchmark::State& state) {
  measure(state, [](const std::string& reply) {
    Json::Value tree;
    return JsonAllocator::parse(reply, &tree) == kOk;
  });
}

const bool registered = bench::compare("toolkit/bracket-vs-parse", 0.5, readBracket, parseReply);

}  // namespace
}  // namespace qev::toolkit::zul
