// What the requests of tournament.h answer with. owning_record.h says how these are copied.
#pragma once

#include <cstdint>
#include <tuple>

#include "qev/toolkit/owned_choice.h"
#include "qev/toolkit/owning_record.h"
#include "qev/toolkit/tournament_details.h"

namespace qev::toolkit::zul {

// Names the class of an event's detail. An event type that sorts after "officialBroadCast" counts
// as a tournament, and one before it as a match. Whatever is not "oneOnOne" is played by teams.
enum class TournamentDetailType : uint32_t {
  kOneOnOneTournament = 0,
  kTeamTournament = 1,
  kOneOnOneMatch = 2,
  kTeamMatch = 3,
  kOfficialBroadCast = 4,
};

struct TournamentEventFields : ResponseData {
  OwnedRecordChoice<OneOnOneTournamentEventDetail, TeamTournamentEventDetail,
                    OneOnOneMatchEventDetail, TeamMatchEventDetail, OfficialBroadCastEventDetail>
      detail;
  TournamentDetailType detailType = TournamentDetailType::kOneOnOneTournament;  // if there is one

  auto ownedMembers() const { return std::tie(detail); }
};
struct TournamentEvent : OwningRecord<TournamentEventFields> {};

struct TournamentEventsFields : ResponseData {
  // As many as the server announces. Those that it then does not list have no detail.
  OwnedArray<TournamentEvent> events;
  uint64_t totalResults = 0;  // on all pages
  uint32_t start = 0;         // the index of this page's first event

  uint64_t numEvents() const { return events.size(); }

  auto ownedMembers() const { return std::tie(events); }
};
struct TournamentEvents : OwningRecord<TournamentEventsFields> {};

struct TournamentRegisteredUser {
  UserIdentity user;
  bool checkedIn = false;
};

struct TournamentRegisteredUsersFields : ResponseData {
  OwnedArray<TournamentRegisteredUser> users;
  uint64_t totalResults = 0;
  uint32_t start = 0;

  uint64_t numUsers() const { return users.size(); }

  auto ownedMembers() const { return std::tie(users); }
};
struct TournamentRegisteredUsers : OwningRecord<TournamentRegisteredUsersFields> {};

struct TournamentRegisteredTeamFields {
  TournamentTeam teamDetail;
  OwnedArray<UserIdentity> friends;  // the calling user's friends among its members
  bool checkedIn = false;

  uint64_t numFriends() const { return friends.size(); }

  auto ownedMembers() const { return std::tie(friends); }
};
struct TournamentRegisteredTeam : OwningRecord<TournamentRegisteredTeamFields> {};

struct TournamentRegisteredTeamsFields : ResponseData {
  OwnedArray<TournamentRegisteredTeam> teams;
  uint64_t totalResults = 0;
  uint32_t start = 0;

  uint64_t numTeams() const { return teams.size(); }

  auto ownedMembers() const { return std::tie(teams); }
};
struct TournamentRegisteredTeams : OwningRecord<TournamentRegisteredTeamsFields> {};

struct TournamentRosterMember {
  // By where the server's text sorts beside "member".
  enum class Role : uint32_t {
    kNone = 0,
    kSortsAfterMember = 1,
    kSortsBeforeMember = 2,
    kMember = 3,
  };

  UserIdentity user;
  Role role = Role::kNone;
  bool pending = false;  // the membership is not yet confirmed
};

struct TournamentRegisteredRosterFields : ResponseData {
  TournamentTeam teamDetail;
  OwnedArray<TournamentRosterMember> members;

  uint64_t numMembers() const { return members.size(); }

  auto ownedMembers() const { return std::tie(members); }
};
struct TournamentRegisteredRoster : OwningRecord<TournamentRegisteredRosterFields> {};

enum class TournamentType : uint32_t { kOneOnOne = 0, kTeam = 1, kNone = 2 };

struct TournamentBracketFields : ResponseData {
  TournamentFormat format = TournamentFormat::kSortsAfterOther;
  TournamentType tournamentType = TournamentType::kNone;  // says which classes the arrays hold
  uint32_t playerCount = 0;
  uint32_t totalMatches = 0;

  // A match has its id, name, dates, round, participants and results.
  OwnedArrayChoice<OneOnOneMatchEventDetail, TeamMatchEventDetail> matches;
  OwnedArrayChoice<TournamentUserRanking, TournamentTeamRanking> ranking;

  uint64_t numMatches() const { return matches.size(); }
  uint64_t numRanking() const { return ranking.size(); }

  auto ownedMembers() const { return std::tie(matches, ranking); }
};
struct TournamentBracket : OwningRecord<TournamentBracketFields> {};

}  // namespace qev::toolkit::zul
