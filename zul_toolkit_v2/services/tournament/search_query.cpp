#include "services/tournament/search_query.h"

#include <span>
#include <string_view>
#include <utility>

#include "services/common/event_fields.h"

namespace qev::toolkit::zul {
namespace {

using Duration = TournamentSearchEventsRequest::Duration;
using Sort = TournamentSearchEventsRequest::Sort;
using Direction = TournamentSearchEventsRequest::Direction;

constexpr NamedValue<Duration> kDurations[] = {
    {"inProgressAndScheduled", Duration::kInProgressAndScheduled},
    {"ended", Duration::kEnded},
    {"recentlyEnded", Duration::kRecentlyEnded}};

constexpr NamedValue<Sort> kSorts[] = {{"eventStartDate", Sort::kEventStartDate},
                                       {"eventEndDate", Sort::kEventEndDate},
                                       {"registeredUserCount", Sort::kRegisteredUserCount}};

constexpr NamedValue<Direction> kDirections[] = {{"asc", Direction::kAscending},
                                                 {"desc", Direction::kDescending}};

// A value without a name adds nothing.
template <class Enum, size_t kCount>
void appendNamed(PathBuilder& path, std::string_view parameter, Enum value,
                 const NamedValue<Enum> (&names)[kCount]) {
  for (const NamedValue<Enum>& name : names) {
    if (name.value == value) {
      path.append("&%s=%s", parameter, name.text);
    }
  }
}

bool namesOneOnOne(const TournamentEventTypeFilter& types) {
  return types.oneOnOneMatch || types.oneOnOneTournament;
}

bool namesTeams(const TournamentEventTypeFilter& types) {
  return types.teamOnTeamMatch || types.teamOnTeamTournament;
}

void appendEventTypes(PathBuilder& path, const TournamentEventTypeFilter& types) {
  const std::pair<std::string_view, bool> kinds[] = {
      {kOfficialBroadCastType, types.officialBroadCast},
      {"match", types.oneOnOneMatch || types.teamOnTeamMatch},
      {"tournament", types.oneOnOneTournament || types.teamOnTeamTournament}};
  Verbatim before = {"&eventType="};
  for (const auto& [kind, isWanted] : kinds) {
    if (isWanted) {
      path.append("%s%s", std::exchange(before, {","}), kind);
    }
  }
  if (namesOneOnOne(types) != namesTeams(types)) {
    path.append("&tournamentType=%s", namesTeams(types) ? "teamOnTeam" : "oneOnOne");
  }
}

}  // namespace

bool namesAnyType(const TournamentEventTypeFilter& types) {
  return types.officialBroadCast || namesOneOnOne(types) || namesTeams(types);
}

void appendSearchQuery(PathBuilder& path, const TournamentSearchEventsRequest& request) {
  path.append("?limit=%d&offset=%d", request.limit, request.offset);
  if (request.registeredAccountId != 0) {
    path.append("&registeredAccountId=%lu", request.registeredAccountId);
  }
  if (const TournamentTeamIdentity& team = request.registeredTeam; team.teamId != nullptr) {
    path.append("&registeredTeam=%s&registeredTeamPlatform=%s", team.teamId, team.platform);
  }
  appendEventTypes(path, request.eventTypes);
  if (const std::string_view parent = idTextOf(request.parentEventId); !parent.empty()) {
    path.append("&parentEventId=%s", parent);
  }
  appendNamed(path, "duration", request.duration, kDurations);
  if (request.numEventIds != 0) {
    path.append("&eventIds=");
    path.appendList(
        std::span(request.eventIds, request.numEventIds),
        [&](const TournamentEventId& eventId) { path.append("%s", idTextOf(eventId)); });
  }
  appendNamed(path, "sort", request.sort, kSorts);
  appendNamed(path, "direction", request.direction, kDirections);
}

}  // namespace qev::toolkit::zul
