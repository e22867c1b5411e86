// Tournaments, their matches and official broadcasts: find them, read who takes part and how the
// bracket stands, and report the result of a match.
//
//   TournamentSearchEventsRequest search;
//   search.registeredAccountId = me;
//   tournamentSearchEvents(search, &events);
//   ...
//   TournamentSendUserMatchReportRequest report;
//   report.eventId = match.eventId;
//   report.players[0] = me;
//   report.results[0] = TournamentMatchResult::kScoreOther;
//   report.players[1] = opponent;
//   report.results[1] = TournamentMatchResult::kScoreZero;
//   tournamentSendUserMatchReport(report, &response);
//
// request.h says what all entry functions have in common. Here, besides:
//  - An empty `eventId` is refused with INVALID_EVENT_ID.
//  - A text given by pointer is terminated. A null platform is sent as an empty text.
//  - A request ends with INCORRECT_ARGUMENTS, and sends nothing, when its ids do not make a path of
//    at most 4,095 characters, or its `teamPlatform` has a line break or more than 127 characters.
//  - A request that fails leaves its payload empty, unless it says otherwise.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/tournament_payloads.h"

namespace qev::toolkit::zul {

struct TournamentTeamIdentity {
  const char* teamId = nullptr;
  const char* platform = nullptr;
};

// --- Reading ---

// The server filters by kind of event and by kind of participant separately. One-on-one matches
// with team tournaments, for example, therefore finds all matches and all tournaments.
struct TournamentEventTypeFilter {
  bool officialBroadCast = true;
  bool oneOnOneMatch = true;
  bool oneOnOneTournament = true;
  bool teamOnTeamTournament = true;
  bool teamOnTeamMatch = true;
};

// Each filter that is set narrows the search.
struct TournamentSearchEventsRequest : Request<RequestType::kTournamentSearchEvents> {
  static constexpr uint64_t kMaxEventIds = 16;
  static constexpr uint32_t kMaxLimit = 100;

  // Any other value of these three leaves the choice to the server.
  enum class Duration : uint32_t {
    kAny = 0,
    kInProgressAndScheduled = 1,
    kEnded = 2,
    kRecentlyEnded = 3,
  };
  enum class Sort : int32_t { kEventStartDate = 0, kEventEndDate = 1, kRegisteredUserCount = 2 };
  enum class Direction : uint32_t { kAscending = 0, kDescending = 1 };

  uint64_t registeredAccountId = 0;       // events for which this user is registered
  TournamentTeamIdentity registeredTeam;  // or this team
  TournamentEventId parentEventId;        // events below this one
  TournamentEventTypeFilter eventTypes;
  const TournamentEventId* eventIds = nullptr;
  uint64_t numEventIds = 0;
  Duration duration = Duration::kAny;
  Sort sort = Sort::kEventStartDate;
  Direction direction = Direction::kAscending;
  uint32_t limit = kMaxLimit;
  uint32_t offset = 0;
};

// Gives each event's header and its count of registrations, or its participants and their results.
//   CLOSED_EVENTS_MISMATCH_REGISTERED_IDS  kEnded without a registered user or team
//   INVALID_EVENTS_LIST                    `eventIds` without 1 to 16 ids, or a count without it
//   INVALID_PAGE_SIZE                      a limit above 100
//   NO_FILTERS_PROVIDED                    no filter, and no event type either
QEV_EXPORT int32_t tournamentSearchEvents(const TournamentSearchEventsRequest& request,
                                          Response<TournamentEvents>* response);

struct TournamentGetEventRequest : Request<RequestType::kTournamentGetEvent> {
  TournamentEventId eventId;
};

QEV_EXPORT int32_t tournamentGetEvent(const TournamentGetEventRequest& request,
                                      Response<TournamentEvent>* response);

// A page of the users or of the teams that are registered for an event.
struct TournamentRegistrationsPage {
  TournamentEventId eventId;
  uint64_t limit = 100;
  uint32_t offset = 0;
  bool checkedInOnly = false;
  bool friendsOnly = false;  // of the requesting user
};

struct TournamentGetRegisteredUsersRequest : Request<RequestType::kTournamentGetRegisteredUsers>,
                                             TournamentRegistrationsPage {};

QEV_EXPORT int32_t tournamentGetRegisteredUsers(const TournamentGetRegisteredUsersRequest& request,
                                                Response<TournamentRegisteredUsers>* response);

struct TournamentGetRegisteredTeamsRequest : Request<RequestType::kTournamentGetRegisteredTeams>,
                                             TournamentRegistrationsPage {};

QEV_EXPORT int32_t tournamentGetRegisteredTeams(const TournamentGetRegisteredTeamsRequest& request,
                                                Response<TournamentRegisteredTeams>* response);

struct TournamentGetRegisteredRosterRequest : Request<RequestType::kTournamentGetRegisteredRoster> {
  TournamentEventId eventId;
  const char* teamId = nullptr;  // INVALID_TEAM when null
  const char* teamPlatform = nullptr;
};

// Succeeds with an empty roster when the server describes no team.
QEV_EXPORT int32_t
tournamentGetRegisteredRoster(const TournamentGetRegisteredRosterRequest& request,
                              Response<TournamentRegisteredRoster>* response);

struct TournamentGetBracketRequest : Request<RequestType::kTournamentGetBracket> {
  TournamentEventId eventId;
};

// When the game's allocator fails for one of a match's teams, the request ends with
// FAILED_TO_ALLOCATE but the bracket keeps what had been read.
QEV_EXPORT int32_t tournamentGetBracket(const TournamentGetBracketRequest& request,
                                        Response<TournamentBracket>* response);

// --- Reporting a match ---
//
// A report posts the result, and then uploads the free text and the screenshot if either is set.
// When the post fails, nothing is uploaded; when the upload fails, the result stays reported.
//
// The library pool has to hold the screenshot twice, each time in one piece, beside its 2 MiB for
// replies. With the default pool, one above about 7 MiB ends with FAILED_TO_ALLOCATE after the
// result was posted; the largest one takes a pool of 23 MiB.
//
//   INVALID_SCREENSHOT        a screenshot without a size in range, or a size without one
//   INVALID_FREE_TEXT         a free text that is too long
//   kErrorMatchResultMissing  a result of kNone, even with `reportDataOnly`
//
// A text or image that holds the upload's multipart delimiter ends the request with
// INCORRECT_ARGUMENTS before anything is sent.

// Core::getErrorText has no text of its own for this code.
inline constexpr int32_t kErrorMatchResultMissing = 0x80552e18;

inline constexpr uint64_t kMaxMatchFreeTextLength = 100 * 1024;
inline constexpr uint64_t kMaxMatchScreenShotSize = 10 * 1024 * 1024;

enum class TournamentScreenShotFormat : uint32_t { kPng = 0, kJpeg = 1 };

struct TournamentSendUserMatchReportRequest : Request<RequestType::kTournamentSendUserMatchReport> {
  TournamentEventId eventId;
  uint64_t players[kNumMatchParticipants] = {};  // account ids; INVALID_USER for 0
  TournamentMatchResult results[kNumMatchParticipants] = {TournamentMatchResult::kAbsent,
                                                          TournamentMatchResult::kAbsent};
  const char* freeText = nullptr;
  const void* screenShot = nullptr;
  uint64_t screenShotSize = 0;
  TournamentScreenShotFormat screenShotFormat = TournamentScreenShotFormat::kPng;
  bool reportDataOnly = false;  // upload without posting the result
};

QEV_EXPORT int32_t tournamentSendUserMatchReport(
    const TournamentSendUserMatchReportRequest& request, Response<Empty>* response);

// INVALID_TEAM when one of the three team ids is null.
struct TournamentSendTeamMatchReportRequest : Request<RequestType::kTournamentSendTeamMatchReport> {
  TournamentEventId eventId;
  const char* teamId = nullptr;  // of the team that reports
  TournamentTeamIdentity teams[kNumMatchParticipants];
  TournamentMatchResult results[kNumMatchParticipants] = {TournamentMatchResult::kAbsent,
                                                          TournamentMatchResult::kAbsent};
  const char* freeText = nullptr;
  const void* screenShot = nullptr;
  uint64_t screenShotSize = 0;
  const char* teamPlatform = nullptr;  // of the team that reports
  TournamentScreenShotFormat screenShotFormat = TournamentScreenShotFormat::kPng;
  bool reportDataOnly = false;  // upload without posting the result
};

QEV_EXPORT int32_t tournamentSendTeamMatchReport(
    const TournamentSendTeamMatchReportRequest& request, Response<Empty>* response);

}  // namespace qev::toolkit::zul
