// All that the tournament service knows about one event: a detail class for each of the five kinds
// of event, at the end of this file, and the parts from which they are made.
//
// A part is built in levels, each with its own list of fields. Its reset and copyFrom touch only
// its own level; owning_record.h says what is left of a copy when memory runs out.
//
// An OwnedText that the server did not send is null, unless its comment says "always set". Texts in
// character arrays are cut to fit.
//
// Several enumerations go by where the server's text sorts beside one known text, so a text that is
// unknown, or absent and thus empty, gets one of the ordinary values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "qev/toolkit/event_records.h"
#include "qev/toolkit/owning_record.h"

namespace qev::toolkit::zul {

// --- Values and small records ---

enum class TournamentFormat : uint32_t {
  kSortsAfterOther = 0,  // and is not "singleElimination"
  kSingleElimination = 1,
  kSortsBeforeOther = 2,
  kOther = 3,
};

enum class TournamentUserStatus : uint32_t {
  kNotRegistered = 0,
  kRegistered = 1,  // any text after "notRegistered"
  kCheckedIn = 2,   // any text before it
};

// Whether a match report must carry a free text, or a screenshot.
enum class TournamentRequirement : uint32_t {
  kSortsAfterRequired = 0,
  kSortsBeforeRequired = 1,
  kRequired = 2,
};

enum class TournamentMatchResult : uint32_t {
  kNone = 0,
  kScoreZero = 1,   // the score "0"
  kScoreOther = 2,  // any other score; reported as "1"
  kAbsent = 3,
};

inline constexpr size_t kNumMatchParticipants = 2;

struct TournamentEventId {
  static constexpr size_t kMaxLength = 40;

  char id[kMaxLength + 1] = {};  // without a terminator, the first kMaxLength characters count
};

struct EventTitleId {
  char id[13] = {};
};

struct TournamentTeamFields {
  OwnedText teamId;  // always set in a team that was read
  OwnedText iconUrl;
  OwnedText name;
  OwnedText platform;  // likewise

  auto ownedMembers() const { return std::tie(teamId, iconUrl, name, platform); }
};
struct TournamentTeam : OwningRecord<TournamentTeamFields> {};

struct TournamentUserRankingFields {
  UserIdentity user;
  OwnedText label;
  uint32_t position = 0;

  auto ownedMembers() const { return std::tie(label); }
};
struct TournamentUserRanking : OwningRecord<TournamentUserRankingFields> {};

struct TournamentTeamRankingFields {
  TournamentTeam team;
  OwnedText label;
  uint32_t position = 0;

  auto ownedMembers() const { return std::tie(label); }
};
struct TournamentTeamRanking : OwningRecord<TournamentTeamRankingFields> {};

// Where a match stands in its tournament.
struct TournamentMatchRound {
  enum class Bracket : uint32_t { kPrimary = 0, kSecondary = 1 };

  uint32_t position = 0;  // within the round
  uint32_t roundIndex = 0;
  Bracket bracket = Bracket::kPrimary;
  bool closed = false;
};

// --- Headers ---

struct EventHeaderFields {
  TournamentEventId eventId;
  OwnedText eventName;  // always set
  OwnedText bannerImageUrl;
  TournamentUserStatus userStatus = TournamentUserStatus::kNotRegistered;  // of the calling user
  char lastUpdate[kMaxEventDateLength + 1] = {};
  EventDuration duration;

  auto ownedMembers() const { return std::tie(eventName, bannerImageUrl); }
};
struct EventHeader : OwningRecord<EventHeaderFields> {};

// The reset and copyFrom of these two are EventHeader's, and leave the further fields alone.
struct TournamentEventHeader : EventHeader {
  uint64_t checkedInCount = 0;
  TournamentFormat format = TournamentFormat::kSortsAfterOther;
  bool sponsoredFlag = false;
};

struct MatchEventHeader : EventHeader {
  TournamentMatchRound round;
  bool hasRound = false;  // a search does not give it
};

// --- Information that only tournamentGetEvent gives ---

// How an event is presented.
struct EventTitleInfoFields {
  OwnedArray<EventTitleId> zulTitleIds;
  OwnedText titleName;
  OwnedText titleIconImageUrl;
  OwnedText description;
  OwnedText externalLinkUrl;
  OwnedText backgroundImageUrl;
  OwnedText backgroundMusicUrl;
  uint32_t tileOpacity = 0;
  EventColor tileColor;
  EventColor fontColor;
  EventColor focusColor;

  uint64_t numZulTitleIds() const { return zulTitleIds.size(); }

  auto ownedMembers() const {
    return std::tie(zulTitleIds, titleName, titleIconImageUrl, description, externalLinkUrl,
                    backgroundImageUrl, backgroundMusicUrl);
  }
};
struct EventTitleInfo : OwningRecord<EventTitleInfoFields> {};

struct OfficialBroadCastInfoFields {
  TournamentEventId parentEventId;
  uint64_t registeredUserCount = 0;
  OwnedText promoterName;
  OwnedText rewards;
  OwnedText rewardsImageUrl;
  OwnedText requirements;
  OwnedText serviceProvider;
  OwnedText channel;
  OwnedArray<TournamentEventId> relatedEvents;
  bool closed = false;
  bool lumVantorFlag = false;  // the premium subscription is required

  uint64_t numRelatedEvents() const { return relatedEvents.size(); }

  auto ownedMembers() const {
    return std::tie(promoterName, rewards, rewardsImageUrl, requirements, serviceProvider, channel,
                    relatedEvents);
  }
};
struct OfficialBroadCastInfo : ExtendedRecord<EventTitleInfo, OfficialBroadCastInfoFields> {};

struct TournamentInfoFields {
  OwnedText vendorEventId;
  OwnedText promoterName;
  OwnedText poweredBy;
  OwnedText sponsoredBy;
  OwnedText termsAndConditionsUrl;
  OwnedText bulletinBoardUrl;
  OwnedText supportDeskUrl;
  OwnedText rewards;
  OwnedText rewardsImageUrl;
  OwnedText requirements;
  OwnedArray<TournamentEventId> relatedEvents;
  bool closed = false;
  bool lumVantorFlag = false;  // the premium subscription is required

  uint64_t numRelatedEvents() const { return relatedEvents.size(); }

  auto ownedMembers() const {
    return std::tie(vendorEventId, promoterName, poweredBy, sponsoredBy, termsAndConditionsUrl,
                    bulletinBoardUrl, supportDeskUrl, rewards, rewardsImageUrl, requirements,
                    relatedEvents);
  }
};
struct TournamentInfo : ExtendedRecord<EventTitleInfo, TournamentInfoFields> {};

struct OneOnOneTournamentInfoFields {
  OwnedArray<TournamentUserRanking> ranking;

  uint64_t numRanking() const { return ranking.size(); }

  auto ownedMembers() const { return std::tie(ranking); }
};
struct OneOnOneTournamentInfo : ExtendedRecord<TournamentInfo, OneOnOneTournamentInfoFields> {};

struct TeamTournamentInfoFields {
  TournamentTeam registeredTeamDetail;  // the calling user's team
  OwnedArray<TournamentTeamRanking> ranking;
  uint32_t minimumRequiredMember = 0;

  uint64_t numRanking() const { return ranking.size(); }

  auto ownedMembers() const { return std::tie(ranking); }
};
struct TeamTournamentInfo : ExtendedRecord<TournamentInfo, TeamTournamentInfoFields> {};

struct MatchInfoFields {
  OwnedText vendorEventId;
  TournamentEventId parentEventId;  // the tournament that the match belongs to
  OwnedText parentEventName;
  OwnedText supportDeskUrl;
  OwnedArray<uint8_t> bootArgument;  // decoded
  TournamentRequirement freeTextType = TournamentRequirement::kSortsAfterRequired;
  TournamentRequirement screenShotType = TournamentRequirement::kSortsAfterRequired;
  TournamentFormat format = TournamentFormat::kOther;

  uint64_t bootArgumentSize() const { return bootArgument.size(); }

  auto ownedMembers() const {
    return std::tie(vendorEventId, parentEventName, supportDeskUrl, bootArgument);
  }
};
struct MatchInfo : ExtendedRecord<EventTitleInfo, MatchInfoFields> {};

struct OneOnOneMatchInfoFields {
  uint32_t playerCount = 0;

  auto ownedMembers() const { return std::tie(); }
};
struct OneOnOneMatchInfo : ExtendedRecord<MatchInfo, OneOnOneMatchInfoFields> {};

struct TeamMatchInfoFields {
  TournamentTeam registeredTeamDetail;  // the calling user's team
  uint32_t playerCount = 0;

  auto ownedMembers() const { return std::tie(); }
};
struct TeamMatchInfo : ExtendedRecord<MatchInfo, TeamMatchInfoFields> {};

// --- The five kinds of event ---
//
// `hasDetails` says that the event was read in full. A search or a bracket leaves it false, and
// `tournamentDetail`, `matchDetail` or `broadCastDetail` empty.

struct OneOnOneTournamentEventDetail : TournamentEventHeader {
  uint64_t registeredUserCount = 0;
  OneOnOneTournamentInfo tournamentDetail;
  bool hasDetails = false;
};

struct TeamTournamentEventDetail : TournamentEventHeader {
  uint64_t registeredTeamCount = 0;
  TeamTournamentInfo tournamentDetail;
  bool hasDetails = false;
};

// In both kinds of match, a result belongs to the participant with the same index.
struct OneOnOneMatchEventDetail : MatchEventHeader {
  OneOnOneMatchInfo matchDetail;
  UserIdentity registeredUsers[kNumMatchParticipants];  // account id 0 while a place is open
  TournamentMatchResult results[kNumMatchParticipants] = {TournamentMatchResult::kAbsent,
                                                          TournamentMatchResult::kAbsent};
  bool hasDetails = false;
};

struct TeamMatchEventDetail : MatchEventHeader {
  TournamentTeam registeredTeams[kNumMatchParticipants];  // no team id while a place is open
  TournamentMatchResult results[kNumMatchParticipants] = {TournamentMatchResult::kAbsent,
                                                          TournamentMatchResult::kAbsent};
  TeamMatchInfo matchDetail;
  bool hasDetails = false;
};

struct OfficialBroadCastEventDetail : EventHeader {
  OfficialBroadCastInfo broadCastDetail;
  bool hasDetails = false;
};

}  // namespace qev::toolkit::zul
