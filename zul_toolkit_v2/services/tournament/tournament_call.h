#pragma once

#include "qev/toolkit/tournament.h"
#include "services/common/event_fields.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {

// A Web API call whose path begins with the events of the request's service label.
class TournamentCall : public WebCall {
 public:
  TournamentCall(HttpMethod method, const RequestBase& request)
      : WebCall(method, "sdk:tournaments") {
    path().append("/v1/zulServiceLabels/%d/events2", request.serviceLabel);
  }

  // With one of these events.
  TournamentCall(HttpMethod method, const RequestBase& request, const TournamentEventId& eventId)
      : TournamentCall(method, request) {
    path().append("/%s", idTextOf(eventId));
  }

  // A team is named by a path segment and a header together.
  void appendTeam(const char* teamId, const char* platform) {
    path().append("/%s", teamId);
    setHeader("X-ZUL-EVENTS-TEAM-PLATFORM", platform != nullptr ? platform : "");
  }
};

}  // namespace qev::toolkit::zul
