#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/json/json.h"
#include "qev/toolkit/tournament.h"

namespace qev::toolkit::zul {

class TournamentService final : public ServiceBase {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kTournament;

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  // The jobs that read: tournament_service.cpp
  static int32_t searchEvents(const TournamentSearchEventsRequest& request,
                              TournamentEvents& payload, RequestMessage& message);
  static int32_t getEvent(const TournamentGetEventRequest& request, TournamentEvent& payload,
                          RequestMessage& message);
  static int32_t getRegisteredUsers(const TournamentGetRegisteredUsersRequest& request,
                                    TournamentRegisteredUsers& payload, RequestMessage& message);
  static int32_t getRegisteredTeams(const TournamentGetRegisteredTeamsRequest& request,
                                    TournamentRegisteredTeams& payload, RequestMessage& message);
  static int32_t getRegisteredRoster(const TournamentGetRegisteredRosterRequest& request,
                                     TournamentRegisteredRoster& payload, RequestMessage& message);
  static int32_t getBracket(const TournamentGetBracketRequest& request, TournamentBracket& payload,
                            RequestMessage& message);

  // The jobs that report: match_report.cpp
  static int32_t sendUserMatchReport(const TournamentSendUserMatchReportRequest& request,
                                     Empty& payload, RequestMessage& message);
  static int32_t sendTeamMatchReport(const TournamentSendTeamMatchReportRequest& request,
                                     Empty& payload, RequestMessage& message);
  static int32_t uploadUserReportData(const TournamentSendUserMatchReportRequest& request,
                                      RequestMessage& message);
  static int32_t uploadTeamReportData(const TournamentSendTeamMatchReportRequest& request,
                                      RequestMessage& message);

 public:
  // The readers. Each fills a fresh record, fails only for lack of memory, and then leaves the
  // record as far as it got.

  // Events: event_readers.cpp
  static int32_t parseEventDetail(TournamentEvent& event, const Json::Value& reply);
  static int32_t parseEventSummary(TournamentEvent& event, const Json::Value& element);

  // `detailKey` names the member of `event` that holds the event's own fields.
  static int32_t parseEventBase(EventHeader& header, const Json::Value& event,
                                const char* detailKey);
  static int32_t parseTournamentEventHeader(TournamentEventHeader& header, const Json::Value& event,
                                            const char* detailKey);
  static int32_t parseBracketRound(MatchEventHeader& header, const Json::Value& object);
  static int32_t parseBracketEvent(MatchEventHeader& header, const Json::Value& match);

  static int32_t parseTitleInfo(EventTitleInfo& info, const Json::Value& object);
  static int32_t parseTournamentEventDetail(TournamentInfo& info, const Json::Value& object);
  static int32_t parseMatchEventDetail(MatchInfo& info, const Json::Value& object);

  // Those who take part: participant_readers.cpp
  static int32_t parseTeam(TournamentTeam& team, const Json::Value& object);

  // The two participants of a match, and their results.
  static int32_t parseRegisteredUsers(OneOnOneMatchEventDetail& match, const Json::Value& object);
  static int32_t parseRegisteredTeams(TeamMatchEventDetail& match, const Json::Value& object);

  static int32_t parseUserResultsRanking(OwnedArray<TournamentUserRanking>& ranking,
                                         const Json::Value& object);
  static int32_t parseTeamResultsRanking(OwnedArray<TournamentTeamRanking>& ranking,
                                         const Json::Value& object);
};

// What a bracket and an event both say of themselves.
void readTournamentFormat(TournamentFormat& format, const Json::Value& value);
TournamentType tournamentTypeOf(const Json::Value& object);

}  // namespace qev::toolkit::zul
