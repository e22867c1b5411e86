// Teams, the two sides of a match with their results, and rankings.
#include <algorithm>
#include <span>

#include "services/common/member_reader.h"
#include "services/tournament/tournament_service.h"

namespace qev::toolkit::zul {
namespace {

using Results = std::span<TournamentMatchResult, kNumMatchParticipants>;

// What tells users from teams. An element names a participant, whose place may still be open.
bool isNamedBy(const UserIdentity& user, const Json::Value& element) {
  return user.accountId == accountIdOf(element["accountId"]);
}

bool isNamedBy(const TournamentTeam& team, const Json::Value& element) {
  return team.teamId && team.teamId.view() == stringOf(element["teamId"]);
}

bool isOpen(const UserIdentity& user) { return user.accountId == 0; }
bool isOpen(const TournamentTeam& team) { return !team.teamId; }

int32_t fill(UserIdentity& user, const Json::Value& element) {
  readIdentity(user, element);
  return kOk;
}

int32_t fill(TournamentTeam& team, const Json::Value& element) {
  return TournamentService::parseTeam(team, element);
}

// The result goes to the participant that the element names. A stranger takes the first open place,
// and is ignored when there is none.
template <class Participant>
int32_t assignResult(std::span<Participant> participants, Results results,
                     const Json::Value& element, TournamentMatchResult result) {
  auto place = std::ranges::find_if(
      participants, [&](const Participant& known) { return isNamedBy(known, element); });
  if (place == participants.end()) {
    place = std::ranges::find_if(participants, [](const Participant& p) { return isOpen(p); });
    if (place == participants.end()) {
      return kOk;
    }
    RETURN_IF_FAILED(fill(*place, element));
  }
  results[place - participants.begin()] = result;
  return kOk;
}

TournamentMatchResult scoreOf(const Json::Value& player) {
  return stringOf(player["score"]) == "0" ? TournamentMatchResult::kScoreZero
                                          : TournamentMatchResult::kScoreOther;
}

template <class Participant>
int32_t readParticipants(std::span<Participant> participants, Results results,
                         const Json::Value& match, const char* registeredKey) {
  ElementCursor registered(match[registeredKey]);
  for (Participant& participant : participants) {
    if (registered.hasNext()) {
      RETURN_IF_FAILED(fill(participant, registered.next()));
    }
  }

  std::ranges::fill(results, TournamentMatchResult::kNone);
  const Json::Value& reported = match["matchResults"]["results"];
  for (const Json::Value& player : reported["players"].getArray()) {
    RETURN_IF_FAILED(assignResult(participants, results, player, scoreOf(player)));
  }
  for (const Json::Value& player : reported["absentPlayers"].getArray()) {
    RETURN_IF_FAILED(assignResult(participants, results, player, TournamentMatchResult::kAbsent));
  }
  return kOk;
}

// `ranked` is the member of an entry that holds its user or team.
template <class Entry, class Ranked>
int32_t readRanking(OwnedArray<Entry>& ranking, const Json::Value& object, Ranked ranked) {
  const auto readEntry = [ranked](Entry& entry, const Json::Value& element) {
    RETURN_IF_FAILED(MemberReader(element)
                         .ifPresent("label", entry.label)
                         .always("position", entry.position)
                         .result());
    return fill(entry.*ranked, element);
  };
  return readList(ranking, object["tournamentResults"]["ranking"], readEntry);
}

}  // namespace

int32_t TournamentService::parseTeam(TournamentTeam& team, const Json::Value& object) {
  return MemberReader(object)
      .always("teamId", team.teamId)
      .ifPresent("iconUrl", team.iconUrl)
      .ifPresent("name", team.name)
      .always("platform", team.platform)
      .result();
}

int32_t TournamentService::parseRegisteredUsers(OneOnOneMatchEventDetail& match,
                                                const Json::Value& object) {
  return readParticipants<UserIdentity>(match.registeredUsers, match.results, object,
                                        "registeredUsers");
}

int32_t TournamentService::parseRegisteredTeams(TeamMatchEventDetail& match,
                                                const Json::Value& object) {
  return readParticipants<TournamentTeam>(match.registeredTeams, match.results, object,
                                          "registeredTeams");
}

int32_t TournamentService::parseUserResultsRanking(OwnedArray<TournamentUserRanking>& ranking,
                                                   const Json::Value& object) {
  return readRanking(ranking, object, &TournamentUserRanking::user);
}

int32_t TournamentService::parseTeamResultsRanking(OwnedArray<TournamentTeamRanking>& ranking,
                                                   const Json::Value& object) {
  return readRanking(ranking, object, &TournamentTeamRanking::team);
}

}  // namespace qev::toolkit::zul
