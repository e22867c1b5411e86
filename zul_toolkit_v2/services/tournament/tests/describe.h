// Every field of a payload as one text, to compare with a literal.
//
// Fields come in the order of their declaration, with blanks in between. A record or one level of
// it is in parentheses, an array in brackets, a text that is null "-", and one that is empty "''".
#pragma once

#include <string>
#include <type_traits>

#include "qev/toolkit/tournament_payloads.h"

namespace qev::toolkit::zul::test {

// A class, so that its overloads see one another in any order.
struct Describe {
  template <class T>
  std::string operator()(const T& value) const {
    if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      return std::to_string(static_cast<uint64_t>(value));
    } else if constexpr (std::is_convertible_v<T, std::string>) {
      return value[0] != '\0' ? value : "''";
    } else if constexpr (requires { std::begin(value); }) {
      std::string text;
      for (const auto& element : value) {
        text += (text.empty() ? "" : " ") + (*this)(element);
      }
      return "[" + text + "]";
    } else {
      return of(value);
    }
  }

 private:
  std::string group(const auto& first, const auto&... rest) const {
    std::string text = "(" + (*this)(first);
    ((text += " " + (*this)(rest)), ...);
    return text + ")";
  }

  std::string of(const OwnedText& text) const { return text ? (*this)(text.get()) : "-"; }
  std::string of(const TournamentEventId& id) const { return (*this)(id.id); }
  std::string of(const EventTitleId& id) const { return (*this)(id.id); }
  std::string of(const UserIdentity& u) const { return group(u.accountId, u.onlineId); }
  std::string of(const EventColor& c) const { return group(c.r, c.g, c.b); }

  std::string of(const TournamentTeam& t) const {
    return group(t.teamId, t.iconUrl, t.name, t.platform);
  }

  std::string of(const TournamentUserRanking& r) const {
    return group(r.user, r.label, r.position);
  }

  std::string of(const TournamentTeamRanking& r) const {
    return group(r.team, r.label, r.position);
  }

  std::string of(const EventHeader& h) const {
    const EventDuration& d = h.duration;
    return group(h.eventId, h.eventName, h.bannerImageUrl, h.userStatus, h.lastUpdate,
                 d.registerStartDate, d.registerEndDate, d.eventStartDate, d.eventEndDate);
  }

  std::string of(const TournamentEventHeader& h) const {
    return base<EventHeader>(h) + group(h.checkedInCount, h.format, h.sponsoredFlag);
  }

  std::string of(const MatchEventHeader& h) const {
    const TournamentMatchRound& r = h.round;
    return base<EventHeader>(h) + group(r.position, r.roundIndex, r.bracket, r.closed, h.hasRound);
  }

  std::string of(const EventTitleInfo& i) const {
    return group(i.zulTitleIds, i.titleName, i.titleIconImageUrl, i.description, i.externalLinkUrl,
                 i.backgroundImageUrl, i.backgroundMusicUrl, i.tileOpacity, i.tileColor,
                 i.fontColor, i.focusColor);
  }

  std::string of(const OfficialBroadCastInfo& i) const {
    return base<EventTitleInfo>(i) + group(i.parentEventId, i.registeredUserCount, i.promoterName,
                                           i.rewards, i.rewardsImageUrl, i.requirements,
                                           i.serviceProvider, i.channel, i.relatedEvents, i.closed,
                                           i.lumVantorFlag);
  }

  std::string of(const TournamentInfo& i) const {
    return base<EventTitleInfo>(i) +
           group(i.vendorEventId, i.promoterName, i.poweredBy, i.sponsoredBy,
                 i.termsAndConditionsUrl, i.bulletinBoardUrl, i.supportDeskUrl, i.rewards,
                 i.rewardsImageUrl, i.requirements, i.relatedEvents, i.closed, i.lumVantorFlag);
  }

  std::string of(const MatchInfo& i) const {
    return base<EventTitleInfo>(i) + group(i.vendorEventId, i.parentEventId, i.parentEventName,
                                           i.supportDeskUrl, i.bootArgument, i.freeTextType,
                                           i.screenShotType, i.format);
  }

  // A detail is its header, its shared information, and then all the rest.
  std::string of(const OneOnOneTournamentEventDetail& d) const {
    return base<TournamentEventHeader>(d) + base<TournamentInfo>(d.tournamentDetail) +
           group(d.registeredUserCount, d.tournamentDetail.ranking, d.hasDetails);
  }

  std::string of(const TeamTournamentEventDetail& d) const {
    const TeamTournamentInfo& i = d.tournamentDetail;
    return base<TournamentEventHeader>(d) + base<TournamentInfo>(i) +
           group(d.registeredTeamCount, i.registeredTeamDetail, i.ranking, i.minimumRequiredMember,
                 d.hasDetails);
  }

  std::string of(const OneOnOneMatchEventDetail& d) const {
    return base<MatchEventHeader>(d) + base<MatchInfo>(d.matchDetail) +
           group(d.matchDetail.playerCount, d.registeredUsers, d.results, d.hasDetails);
  }

  std::string of(const TeamMatchEventDetail& d) const {
    const TeamMatchInfo& i = d.matchDetail;
    return base<MatchEventHeader>(d) + base<MatchInfo>(i) +
           group(i.registeredTeamDetail, i.playerCount, d.registeredTeams, d.results, d.hasDetails);
  }

  std::string of(const OfficialBroadCastEventDetail& d) const {
    return base<EventHeader>(d) + of(d.broadCastDetail) + group(d.hasDetails);
  }

  template <class... Classes>
  std::string of(const OwnedRecordChoice<Classes...>& choice) const {
    const auto ifChosen = [this](const auto* record) { return record ? this->of(*record) : ""; };
    return choice ? (ifChosen(choice.template as<Classes>()) + ...) : "-";
  }

  template <class ForUsers, class ForTeams>
  std::string of(const OwnedArrayChoice<ForUsers, ForTeams>& choice) const {
    const auto forTeams = choice.template as<ForTeams>();
    return forTeams.empty() ? (*this)(choice.template as<ForUsers>()) : (*this)(forTeams);
  }

  std::string of(const TournamentEvent& e) const { return (*this)(e.detailType) + of(e.detail); }

  std::string of(const TournamentEvents& p) const {
    return group(p.events, p.totalResults, p.start);
  }

  std::string of(const TournamentRegisteredUser& u) const { return group(u.user, u.checkedIn); }

  std::string of(const TournamentRegisteredUsers& p) const {
    return group(p.users, p.totalResults, p.start);
  }

  std::string of(const TournamentRegisteredTeam& t) const {
    return group(t.teamDetail, t.friends, t.checkedIn);
  }

  std::string of(const TournamentRegisteredTeams& p) const {
    return group(p.teams, p.totalResults, p.start);
  }

  std::string of(const TournamentRosterMember& m) const { return group(m.user, m.role, m.pending); }

  std::string of(const TournamentRegisteredRoster& r) const {
    return group(r.teamDetail, r.members);
  }

  std::string of(const TournamentBracket& b) const {
    return group(b.format, b.tournamentType, b.playerCount, b.totalMatches, b.matches, b.ranking);
  }

  template <class Base>
  std::string base(const Base& record) const {
    return of(record);
  }
};

inline constexpr Describe describe;

}  // namespace qev::toolkit::zul::test
