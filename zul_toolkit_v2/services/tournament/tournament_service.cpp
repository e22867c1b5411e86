#include "services/tournament/tournament_service.h"

#include "core/scope_guard.h"
#include "services/tournament/search_query.h"
#include "services/tournament/tournament_call.h"

namespace qev::toolkit::zul {
namespace {

using Role = TournamentRosterMember::Role;
using Service = TournamentService;

constexpr SortOrderRule<Role> kRoleRule = {.known = "member",
                                           .before = Role::kSortsBeforeMember,
                                           .equal = Role::kMember,
                                           .after = Role::kSortsAfterMember};

// The rule for a flag that says whether a status is this one.
constexpr auto isStatus(std::string_view status) {
  return [status](bool& flag, const Json::Value& value) { flag = stringOf(value) == status; };
}

void appendRegistrationFilters(PathBuilder& path, const TournamentRegistrationsPage& page) {
  if (page.checkedInOnly) {
    path.append("&registrationStatus=checkedIn");
  }
  if (page.friendsOnly) {
    path.append("&targetUsers=friends");
  }
}

constexpr auto readPagePosition = [](auto& page, const Json::Value& reply) {
  MemberReader(reply).always("totalResults", page.totalResults).always("start", page.start);
};

int32_t readEvents(TournamentEvents& page, const Json::Value& reply) {
  readPagePosition(page, reply);
  RETURN_IF_FAILED(page.events.allocate(reply["size"].getUInteger()));
  ElementCursor elements(reply["events"]);
  for (uint64_t index = 0; index < page.numEvents() && elements.hasNext(); ++index) {
    RETURN_IF_FAILED(Service::parseEventSummary(page.events[index], elements.next()));
  }
  return kOk;
}

void readRegisteredUser(TournamentRegisteredUser& entry, const Json::Value& object) {
  MemberReader(object)
      .inPlace(entry.user, readIdentity)
      .always("status", entry.checkedIn, isStatus("checkedIn"));
}

int32_t readUsersPage(TournamentRegisteredUsers& page, const Json::Value& reply) {
  readPagePosition(page, reply);
  return readList(page.users, reply["registeredUsers"], readRegisteredUser);
}

int32_t readRegisteredTeam(TournamentRegisteredTeam& entry, const Json::Value& object) {
  return MemberReader(object)
      .always("teamDetail", entry.teamDetail, Service::parseTeam)
      .always("status", entry.checkedIn, isStatus("checkedIn"))
      .always("friends", entry.friends, listOf(readIdentity))
      .result();
}

int32_t readTeamsPage(TournamentRegisteredTeams& page, const Json::Value& reply) {
  readPagePosition(page, reply);
  return readList(page.teams, reply["registeredRosters"], readRegisteredTeam);
}

void readRosterMember(TournamentRosterMember& member, const Json::Value& object) {
  MemberReader(object)
      .inPlace(member.user, readIdentity)
      .always("status", member.pending, isStatus("pending"))
      .ifPresent("role", member.role, kRoleRule);
}

int32_t readRoster(TournamentRegisteredRoster& roster, const Json::Value& reply) {
  if (!isPresent(reply["teamDetail"])) {
    return kOk;
  }
  return MemberReader(reply)
      .always("teamDetail", roster.teamDetail, Service::parseTeam)
      .always("members", roster.members, listOf(readRosterMember))
      .result();
}

template <class Ranking, class Match>
int32_t readRankingAndMatches(TournamentBracket& bracket, const Json::Value& reply,
                              int32_t (*readRanking)(OwnedArray<Ranking>&, const Json::Value&),
                              int32_t (*readParticipants)(Match&, const Json::Value&)) {
  ScopeGuard emptyBracket([&] { bracket.reset(); });
  RETURN_IF_FAILED(readRanking(bracket.ranking.choose<Ranking>(), reply));

  bool participantsFailed = false;
  const auto readMatch = [&](Match& match, const Json::Value& element) {
    RETURN_IF_FAILED(Service::parseBracketEvent(match, element));
    const int32_t result = readParticipants(match, element);
    participantsFailed = result < 0;
    return result;
  };
  const int32_t result = readList(bracket.matches.choose<Match>(), reply["matches"], readMatch);

  // A bracket that lacks only participants, and the matches after them, is kept.
  if (result == kOk || participantsFailed) {
    emptyBracket.dismiss();
  }
  return result;
}

int32_t readBracket(TournamentBracket& bracket, const Json::Value& reply) {
  bracket.tournamentType = tournamentTypeOf(reply);
  MemberReader(reply)
      .ifPresent("format", bracket.format, readTournamentFormat)
      .always("playerCount", bracket.playerCount)
      .always("totalMatches", bracket.totalMatches);
  if (bracket.tournamentType == TournamentType::kOneOnOne) {
    return readRankingAndMatches(bracket, reply, Service::parseUserResultsRanking,
                                 Service::parseRegisteredUsers);
  }
  return readRankingAndMatches(bracket, reply, Service::parseTeamResultsRanking,
                               Service::parseRegisteredTeams);
}

}  // namespace

int32_t TournamentService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, searchEvents, getEvent, getRegisteredUsers, getRegisteredTeams,
                  getRegisteredRoster, getBracket, sendUserMatchReport, sendTeamMatchReport);
}

int32_t TournamentService::abort(int64_t handle, RequestType) {
  abortWebCall(handle);
  return kOk;
}

int32_t TournamentService::searchEvents(const TournamentSearchEventsRequest& request,
                                        TournamentEvents& payload, RequestMessage& message) {
  TournamentCall call(HttpMethod::kGet, request);
  appendSearchQuery(call.path(), request);
  return call.sendAndFill(message, payload, readEvents);
}

int32_t TournamentService::getEvent(const TournamentGetEventRequest& request,
                                    TournamentEvent& payload, RequestMessage& message) {
  TournamentCall call(HttpMethod::kGet, request, request.eventId);
  return call.sendAndFill(message, payload, parseEventDetail);
}

int32_t TournamentService::getRegisteredUsers(const TournamentGetRegisteredUsersRequest& request,
                                              TournamentRegisteredUsers& payload,
                                              RequestMessage& message) {
  TournamentCall call(HttpMethod::kGet, request, request.eventId);
  call.path().append("/registeredUsers?limit=%lu&offset=%d&fields=onlineId,accountId,status",
                     request.limit, request.offset);
  appendRegistrationFilters(call.path(), request);
  return call.sendAndFill(message, payload, readUsersPage);
}

int32_t TournamentService::getRegisteredTeams(const TournamentGetRegisteredTeamsRequest& request,
                                              TournamentRegisteredTeams& payload,
                                              RequestMessage& message) {
  TournamentCall call(HttpMethod::kGet, request, request.eventId);
  call.path().append("/registeredRosters?limit=%lu&offset=%d", request.limit, request.offset);
  appendRegistrationFilters(call.path(), request);
  return call.sendAndFill(message, payload, readTeamsPage);
}

int32_t TournamentService::getRegisteredRoster(const TournamentGetRegisteredRosterRequest& request,
                                               TournamentRegisteredRoster& payload,
                                               RequestMessage& message) {
  TournamentCall call(HttpMethod::kGet, request, request.eventId);
  call.path().append("/registeredRosters");
  call.appendTeam(request.teamId, request.teamPlatform);
  return call.sendAndFill(message, payload, readRoster);
}

int32_t TournamentService::getBracket(const TournamentGetBracketRequest& request,
                                      TournamentBracket& payload, RequestMessage& message) {
  TournamentCall call(HttpMethod::kGet, request, request.eventId);
  call.path().append("/bracket");
  return call.sendAndRead(message,
                          [&](const Json::Value& reply) { return readBracket(payload, reply); });
}

}  // namespace qev::toolkit::zul
