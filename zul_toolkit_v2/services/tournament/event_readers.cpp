// The five kinds of event, as a search sums them up and as they are read in full.
#include "services/common/event_fields.h"
#include "services/tournament/tournament_service.h"

namespace qev::toolkit::zul {
namespace {

using Service = TournamentService;

// The member of an event that holds its own fields.
constexpr const char* kSummaryKey = "summary";
constexpr const char* kTournamentKey = "tournamentEventDetail";
constexpr const char* kMatchKey = "matchEventDetail";
constexpr const char* kBroadCastKey = "officialBroadCastEventDetail";

enum class EventKind { kMatch, kOfficialBroadCast, kTournament };

constexpr SortOrderRule<EventKind> kEventKindRule = {.known = kOfficialBroadCastType,
                                                     .before = EventKind::kMatch,
                                                     .equal = EventKind::kOfficialBroadCast,
                                                     .after = EventKind::kTournament};

constexpr SortOrderRule<TournamentFormat> kFormatRule = {
    .known = "other",
    .before = TournamentFormat::kSortsBeforeOther,
    .equal = TournamentFormat::kOther,
    .after = TournamentFormat::kSortsAfterOther};

constexpr SortOrderRule<TournamentUserStatus> kUserStatusRule = {
    .known = "notRegistered",
    .before = TournamentUserStatus::kCheckedIn,
    .equal = TournamentUserStatus::kNotRegistered,
    .after = TournamentUserStatus::kRegistered};

constexpr SortOrderRule<TournamentRequirement> kRequirementRule = {
    .known = "required",
    .before = TournamentRequirement::kSortsBeforeRequired,
    .equal = TournamentRequirement::kRequired,
    .after = TournamentRequirement::kSortsAfterRequired};

void readBracketSide(TournamentMatchRound::Bracket& bracket, const Json::Value& value) {
  using enum TournamentMatchRound::Bracket;
  bracket = stringOf(value) == "secondary" ? kSecondary : kPrimary;
}

// What tournaments and broadcasts both say about taking part.
constexpr auto readTerms = [](auto& info, const Json::Value& object) {
  return MemberReader(object)
      .ifPresent("promoterName", info.promoterName)
      .ifPresent("rewards", info.rewards)
      .ifPresent("rewardsImageUrl", info.rewardsImageUrl)
      .ifPresent("requirements", info.requirements)
      .always("relatedEvents", info.relatedEvents, listOf(readId))
      .always("closed", info.closed)
      .always("lumVantorFlag", info.lumVantorFlag)
      .result();
};

int32_t readOwnTeam(TournamentTeam& team, const Json::Value& event) {
  return MemberReader(event["userStatus"])
      .ifPresent("registeredTeamDetail", team, Service::parseTeam)
      .result();
}

// --- What a search and a full read both give ---

int32_t readOutline(OneOnOneTournamentEventDetail& detail, const Json::Value& event,
                    const char* key) {
  MemberReader(event[key]).ifPresent("registeredUserCount", detail.registeredUserCount);
  return Service::parseTournamentEventHeader(detail, event, key);
}

int32_t readOutline(TeamTournamentEventDetail& detail, const Json::Value& event, const char* key) {
  MemberReader(event[key]).ifPresent("registeredTeamCount", detail.registeredTeamCount);
  return Service::parseTournamentEventHeader(detail, event, key);
}

int32_t readOutline(OneOnOneMatchEventDetail& detail, const Json::Value& event, const char* key) {
  RETURN_IF_FAILED(Service::parseEventBase(detail, event, key));
  return Service::parseRegisteredUsers(detail, event[key]);
}

int32_t readOutline(TeamMatchEventDetail& detail, const Json::Value& event, const char* key) {
  RETURN_IF_FAILED(Service::parseEventBase(detail, event, key));
  return Service::parseRegisteredTeams(detail, event[key]);
}

int32_t readOutline(OfficialBroadCastEventDetail& detail, const Json::Value& event,
                    const char* key) {
  return Service::parseEventBase(detail, event, key);
}

// --- What a full read adds ---

int32_t readDetails(OneOnOneTournamentEventDetail& detail, const Json::Value& event) {
  return MemberReader(event[kTournamentKey])
      .inPlace(detail.tournamentDetail, Service::parseTournamentEventDetail)
      .inPlace(detail.tournamentDetail.ranking, Service::parseUserResultsRanking)
      .result();
}

int32_t readDetails(TeamTournamentEventDetail& detail, const Json::Value& event) {
  const Json::Value& object = event[kTournamentKey];
  TeamTournamentInfo& info = detail.tournamentDetail;
  RETURN_IF_FAILED(Service::parseTournamentEventDetail(info, object));
  RETURN_IF_FAILED(readOwnTeam(info.registeredTeamDetail, event));
  MemberReader(object["teamRequirements"])
      .always("minimumRequiredMember", info.minimumRequiredMember);
  return Service::parseTeamResultsRanking(info.ranking, object);
}

template <class MatchDetail>
int32_t readMatchDetails(MatchDetail& detail, const Json::Value& event) {
  return MemberReader(event[kMatchKey])
      .inPlace(detail, Service::parseBracketRound)
      .inPlace(detail.matchDetail, Service::parseMatchEventDetail)
      .always("playerCount", detail.matchDetail.playerCount)
      .result();
}

int32_t readDetails(OneOnOneMatchEventDetail& detail, const Json::Value& event) {
  return readMatchDetails(detail, event);
}

int32_t readDetails(TeamMatchEventDetail& detail, const Json::Value& event) {
  RETURN_IF_FAILED(readMatchDetails(detail, event));
  return readOwnTeam(detail.matchDetail.registeredTeamDetail, event);
}

int32_t readDetails(OfficialBroadCastEventDetail& detail, const Json::Value& event) {
  OfficialBroadCastInfo& info = detail.broadCastDetail;
  return MemberReader(event[kBroadCastKey])
      .inPlace(info, Service::parseTitleInfo)
      .inPlace(info, readTerms)
      .ifPresent("serviceProvider", info.serviceProvider)
      .ifPresent("channel", info.channel)
      .ifPresent("parentEventId", info.parentEventId, readId)
      .ifPresent("registeredUserCount", info.registeredUserCount)
      .result();
}

// --- Choosing the kind ---

const char* detailKeyOf(EventKind kind) {
  if (kind == EventKind::kOfficialBroadCast) {
    return kBroadCastKey;
  }
  return kind == EventKind::kTournament ? kTournamentKey : kMatchKey;
}

TournamentDetailType detailTypeOf(EventKind kind, TournamentType type) {
  using enum TournamentDetailType;
  if (kind == EventKind::kOfficialBroadCast) {
    return kOfficialBroadCast;
  }
  if (type == TournamentType::kOneOnOne) {
    return kind == EventKind::kTournament ? kOneOnOneTournament : kOneOnOneMatch;
  }
  return kind == EventKind::kTournament ? kTeamTournament : kTeamMatch;
}

template <class Detail>
int32_t readAs(TournamentEvent& event, const Json::Value& object, const char* key, bool inFull) {
  RETURN_IF_FAILED(event.detail.allocate<Detail>());
  Detail& detail = *event.detail.as<Detail>();
  RETURN_IF_FAILED(readOutline(detail, object, key));
  detail.hasDetails = inFull;
  return inFull ? readDetails(detail, object) : kOk;
}

int32_t readEvent(TournamentEvent& event, const Json::Value& object, bool inFull) {
  // In the order of TournamentDetailType.
  constexpr decltype(&readAs<TeamMatchEventDetail>) kReaders[] = {
      readAs<OneOnOneTournamentEventDetail>, readAs<TeamTournamentEventDetail>,
      readAs<OneOnOneMatchEventDetail>, readAs<TeamMatchEventDetail>,
      readAs<OfficialBroadCastEventDetail>};

  const EventKind kind = kEventKindRule.of(object["eventType"]);
  const char* key = inFull ? detailKeyOf(kind) : kSummaryKey;
  event.detailType = detailTypeOf(kind, tournamentTypeOf(object[key]));
  return kReaders[static_cast<size_t>(event.detailType)](event, object, key, inFull);
}

}  // namespace

void readTournamentFormat(TournamentFormat& format, const Json::Value& value) {
  format = stringOf(value) == "singleElimination" ? TournamentFormat::kSingleElimination
                                                  : kFormatRule.of(value);
}

TournamentType tournamentTypeOf(const Json::Value& object) {
  return stringOf(object["tournamentType"]) == "oneOnOne" ? TournamentType::kOneOnOne
                                                          : TournamentType::kTeam;
}

int32_t TournamentService::parseEventDetail(TournamentEvent& event, const Json::Value& reply) {
  return readEvent(event, reply, /*inFull=*/true);
}

int32_t TournamentService::parseEventSummary(TournamentEvent& event, const Json::Value& element) {
  return readEvent(event, element, /*inFull=*/false);
}

int32_t TournamentService::parseEventBase(EventHeader& header, const Json::Value& event,
                                          const char* detailKey) {
  readId(header.eventId, event["eventId"]);
  header.userStatus = kUserStatusRule.of(event["userStatus"]["status"]);
  return MemberReader(event[detailKey])
      .always("eventName", header.eventName)
      .ifPresent("bannerImageUrl", header.bannerImageUrl)
      .always("duration", header.duration, readDuration)
      .always("lastUpdate", header.lastUpdate)
      .result();
}

int32_t TournamentService::parseTournamentEventHeader(TournamentEventHeader& header,
                                                      const Json::Value& event,
                                                      const char* detailKey) {
  RETURN_IF_FAILED(parseEventBase(header, event, detailKey));
  return MemberReader(event[detailKey])
      .always("sponsoredFlag", header.sponsoredFlag)
      .ifPresent("checkedInCount", header.checkedInCount)
      .ifPresent("format", header.format, readTournamentFormat)
      .result();
}

int32_t TournamentService::parseBracketRound(MatchEventHeader& header, const Json::Value& object) {
  header.hasRound = true;
  return MemberReader(object)
      .always("closed", header.round.closed)
      .always("roundIndex", header.round.roundIndex)
      .always("position", header.round.position)
      .always("bracket", header.round.bracket, readBracketSide)
      .result();
}

int32_t TournamentService::parseBracketEvent(MatchEventHeader& header, const Json::Value& match) {
  return MemberReader(match)
      .always("eventId", header.eventId, readId)
      .always("eventName", header.eventName)
      .always("duration", header.duration, readDuration)
      .inPlace(header, parseBracketRound)
      .result();
}

int32_t TournamentService::parseTitleInfo(EventTitleInfo& info, const Json::Value& object) {
  return MemberReader(object)
      .always("zulTitleIds", info.zulTitleIds, listOf(readId))
      .ifPresent("titleName", info.titleName)
      .ifPresent("titleIconImageUrl", info.titleIconImageUrl)
      .ifPresent("description", info.description)
      .ifPresent("externalLinkUrl", info.externalLinkUrl)
      .ifPresent("backgroundImageUrl", info.backgroundImageUrl)
      .ifPresent("backgroundMusicUrl", info.backgroundMusicUrl)
      .always("tileOpacity", info.tileOpacity)
      .ifPresent("tileColor", info.tileColor, readColor)
      .ifPresent("fontColor", info.fontColor, readColor)
      .ifPresent("focusColor", info.focusColor, readColor)
      .result();
}

int32_t TournamentService::parseTournamentEventDetail(TournamentInfo& info,
                                                      const Json::Value& object) {
  return MemberReader(object)
      .inPlace(info, parseTitleInfo)
      .ifPresent("vendorEventId", info.vendorEventId)
      .ifPresent("poweredBy", info.poweredBy)
      .ifPresent("sponsoredBy", info.sponsoredBy)
      .ifPresent("termsAndConditionsUrl", info.termsAndConditionsUrl)
      .ifPresent("bulletinBoardUrl", info.bulletinBoardUrl)
      .ifPresent("supportDeskUrl", info.supportDeskUrl)
      .inPlace(info, readTerms)
      .result();
}

int32_t TournamentService::parseMatchEventDetail(MatchInfo& info, const Json::Value& object) {
  return MemberReader(object)
      .inPlace(info, parseTitleInfo)
      .ifPresent("vendorEventId", info.vendorEventId)
      .ifPresent("parentEventName", info.parentEventName)
      .ifPresent("supportDeskUrl", info.supportDeskUrl)
      .ifPresent("parentEventId", info.parentEventId, readId)
      .ifPresent("freeTextType", info.freeTextType, kRequirementRule)
      .ifPresent("screenShotType", info.screenShotType, kRequirementRule)
      .always("bootArgument", info.bootArgument, readOwnedBase64)
      .ifPresent("format", info.format, readTournamentFormat)
      .result();
}

}  // namespace qev::toolkit::zul
