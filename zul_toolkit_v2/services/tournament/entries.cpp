#include <algorithm>
#include <cstring>

#include "core/submit.h"
#include "qev/toolkit/tournament.h"
#include "services/tournament/search_query.h"

namespace qev::toolkit::zul {
namespace {

bool isEmpty(const TournamentEventId& eventId) { return eventId.id[0] == '\0'; }

// No buffer and a count of 0, or a buffer and 1 to `maxCount`.
bool isOptionalBuffer(const void* buffer, uint64_t count, uint64_t maxCount) {
  return (buffer != nullptr) == (count != 0) && count <= maxCount;
}

template <class R>
int32_t checkEventId(const R& r) {
  return require(!isEmpty(r.eventId), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_EVENT_ID);
}

int32_t checkTeamId(const char* teamId) {
  return require(teamId != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_TEAM);
}

int32_t checkSearch(const TournamentSearchEventsRequest& r) {
  using Search = TournamentSearchEventsRequest;
  const bool hasRegistrant = r.registeredAccountId != 0 || r.registeredTeam.teamId != nullptr;
  const bool hasFilter = hasRegistrant || r.duration != Search::Duration::kAny ||
                         r.eventIds != nullptr || namesAnyType(r.eventTypes) ||
                         !isEmpty(r.parentEventId);

  RETURN_IF_FAILED(require(r.duration != Search::Duration::kEnded || hasRegistrant,
                           QEV_TOOLKIT_ZUL_V2_ERROR_CLOSED_EVENTS_MISMATCH_REGISTERED_IDS));
  RETURN_IF_FAILED(require(isOptionalBuffer(r.eventIds, r.numEventIds, Search::kMaxEventIds),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_EVENTS_LIST));
  RETURN_IF_FAILED(
      require(r.limit <= Search::kMaxLimit, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_PAGE_SIZE));
  return require(hasFilter, QEV_TOOLKIT_ZUL_V2_ERROR_NO_FILTERS_PROVIDED);
}

void copySearch(TournamentSearchEventsRequest& copy, RequestBuffers& buffers) {
  buffers.copyText(copy.registeredTeam.teamId);
  buffers.copyText(copy.registeredTeam.platform);
  buffers.copy(copy.eventIds, copy.numEventIds);
}

int32_t checkRoster(const TournamentGetRegisteredRosterRequest& r) {
  RETURN_IF_FAILED(checkEventId(r));
  return checkTeamId(r.teamId);
}

void copyRoster(TournamentGetRegisteredRosterRequest& copy, RequestBuffers& buffers) {
  buffers.copyText(copy.teamId);
  buffers.copyText(copy.teamPlatform);
}

int32_t checkParticipants(const TournamentSendUserMatchReportRequest& r) {
  return require(r.players[0] != 0 && r.players[1] != 0, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_USER);
}

int32_t checkParticipants(const TournamentSendTeamMatchReportRequest& r) {
  for (const TournamentTeamIdentity& team : r.teams) {
    RETURN_IF_FAILED(checkTeamId(team.teamId));
  }
  return checkTeamId(r.teamId);
}

template <class Report>
int32_t checkReport(const Report& r) {
  RETURN_IF_FAILED(checkEventId(r));
  RETURN_IF_FAILED(checkParticipants(r));
  RETURN_IF_FAILED(
      require(isOptionalBuffer(r.screenShot, r.screenShotSize, kMaxMatchScreenShotSize),
              QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_SCREENSHOT));
  RETURN_IF_FAILED(
      require(r.freeText == nullptr || std::strlen(r.freeText) <= kMaxMatchFreeTextLength,
              QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_FREE_TEXT));
  return require(std::ranges::count(r.results, TournamentMatchResult::kNone) == 0,
                 kErrorMatchResultMissing);
}

template <class Report>
void copyReportData(Report& copy, RequestBuffers& buffers) {
  buffers.copyBytes(copy.screenShot, copy.screenShotSize);
  buffers.copyText(copy.freeText);
}

void copyTeamReport(TournamentSendTeamMatchReportRequest& copy, RequestBuffers& buffers) {
  copyReportData(copy, buffers);
  for (TournamentTeamIdentity& team : copy.teams) {
    buffers.copyText(team.teamId);
  }
  buffers.copyText(copy.teamId);
  buffers.copyText(copy.teamPlatform);
  for (TournamentTeamIdentity& team : copy.teams) {
    buffers.copyText(team.platform);
  }
}

}  // namespace

int32_t tournamentSearchEvents(const TournamentSearchEventsRequest& request,
                               Response<TournamentEvents>* response) {
  return submit(request, response, {.check = checkSearch, .copyBuffers = copySearch});
}

int32_t tournamentGetEvent(const TournamentGetEventRequest& request,
                           Response<TournamentEvent>* response) {
  return submit(request, response, {.check = checkEventId});
}

int32_t tournamentGetRegisteredUsers(const TournamentGetRegisteredUsersRequest& request,
                                     Response<TournamentRegisteredUsers>* response) {
  return submit(request, response, {.check = checkEventId});
}

int32_t tournamentGetRegisteredTeams(const TournamentGetRegisteredTeamsRequest& request,
                                     Response<TournamentRegisteredTeams>* response) {
  return submit(request, response, {.check = checkEventId});
}

int32_t tournamentGetRegisteredRoster(const TournamentGetRegisteredRosterRequest& request,
                                      Response<TournamentRegisteredRoster>* response) {
  return submit(request, response, {.check = checkRoster, .copyBuffers = copyRoster});
}

int32_t tournamentGetBracket(const TournamentGetBracketRequest& request,
                             Response<TournamentBracket>* response) {
  return submit(request, response, {.check = checkEventId});
}

int32_t tournamentSendUserMatchReport(const TournamentSendUserMatchReportRequest& request,
                                      Response<Empty>* response) {
  return submit(request, response, {.check = checkReport, .copyBuffers = copyReportData});
}

int32_t tournamentSendTeamMatchReport(const TournamentSendTeamMatchReportRequest& request,
                                      Response<Empty>* response) {
  return submit(request, response, {.check = checkReport, .copyBuffers = copyTeamReport});
}

}  // namespace qev::toolkit::zul
