// Full replies, in which every key has a value of its own.
#pragma once

#include <string>

namespace qev::toolkit::zul::test::replies {

// Builds the JSON replies that the tests feed to the readers of the tournament service. The
// constants are bare lists of members without outer braces, so that commas can join them into
// larger ones: the duration goes into the header, the terms into tournament and broadcast, the
// round into the match. Event wraps header, title and its own members into one event, search()
// lists those events, and bracket() puts the participants both at its top and into its first
// match. Constants are built from earlier ones at program start, so a definition has to stay below
// those it uses.
inline const std::string kDuration = R"("duration":{"registerStartDate":"d1",
  "registerEndDate":"d2","eventStartDate":"d3","eventEndDate":"d4"})";

inline const std::string kHeader =
    R"("eventName":"name","bannerImageUrl":"banner","lastUpdate":"updated",)" + kDuration;

// The blue of 265 does not fit into a byte and is expected back as 9, which is 265 - 256, while
// the opacity of 300 has to arrive unchanged.
inline const std::string kTitle = R"("zulTitleIds":["t1","t2"],"titleName":"title",
  "titleIconImageUrl":"icon","description":"about","externalLinkUrl":"link",
  "backgroundImageUrl":"image","backgroundMusicUrl":"music","tileOpacity":300,
  "tileColor":{"r":1,"g":2,"b":3},"fontColor":{"r":4,"g":5,"b":6},
  "focusColor":{"r":7,"g":8,"b":265})";

inline const std::string kTerms = R"("promoterName":"promoter","rewards":"prize",
  "rewardsImageUrl":"prizeImage","requirements":"needs","relatedEvents":["r1","r2"])";

inline const std::string kTournament = kTerms + R"(,"sponsoredFlag":true,"checkedInCount":21,
  "format":"singleElimination","registeredUserCount":22,"registeredTeamCount":23,
  "vendorEventId":"vendor","poweredBy":"power","sponsoredBy":"sponsor",
  "termsAndConditionsUrl":"terms","bulletinBoardUrl":"board","supportDeskUrl":"desk",
  "closed":true,"lumVantorFlag":false,"teamRequirements":{"minimumRequiredMember":24})";

// The negative index is expected back as 4294967295, the same 32 bits read as unsigned.
inline const std::string kRound = R"("position":31,"roundIndex":-1,"bracket":"secondary",
  "closed":true)";

// The boot argument is Base64 for the bytes 0, 1, 255 and 2, so a reader that stops at a zero byte
// would be noticed.
inline const std::string kMatch = kRound + R"(,"vendorEventId":"vendor","parentEventId":"parent",
  "parentEventName":"parentName","supportDeskUrl":"desk","bootArgument":"AAH/Ag==",
  "freeTextType":"required","screenShotType":"optional","format":"league","playerCount":32)";

// The members of a team whose texts all begin with `id`.
inline std::string team(const std::string& id) {
  // No braces here, because the ranking in kTeams puts a label and a position into the same
  // object.
  return R"("teamId":")" + id + R"(","iconUrl":")" + id + R"(Icon","name":")" + id +
         R"(Name","platform":")" + id + R"(Platform")";
}

// The type of a tournament or match, its participants with their results, and its ranking.
inline const std::string kUsers = R"("tournamentType":"oneOnOne",
  "registeredUsers":[{"accountId":"41","onlineId":"ann"},{"accountId":"0x2a","onlineId":"bob"}],
  "matchResults":{"results":{"players":[{"accountId":"42","score":"0"},
                                        {"accountId":"41","score":"2"}]}},
  "tournamentResults":{"ranking":[{"accountId":"43","onlineId":"cy","label":"gold","position":1},
                                  {"accountId":"44","onlineId":"di","position":2}]})";

// Only team a is registered. Team b occurs just among the absent, with its full description, and
// has to get into the second place from there.
inline const std::string kTeams =
    R"("tournamentType":"teamOnTeam","registeredTeams":[{)" + team("a") + R"(}],
    "matchResults":{"results":{"players":[{"teamId":"a","score":"0"}],"absentPlayers":[{)" +
    team("b") + R"(}]}},"tournamentResults":{"ranking":[{"label":"gold","position":1,)" +
    team("c") + "}]}";

inline const std::string kBroadCast = kTerms + R"(,"parentEventId":"parent",
  "registeredUserCount":51,"serviceProvider":"provider","channel":"channel","closed":false,
  "lumVantorFlag":true)";

// The same members go under detailKey or under "summary". The two forms differ in that key alone,
// so a field that is filled from one and not from the other shows a choice of the reader.
struct Event {
  std::string type;
  std::string detailKey;
  std::string members;

  std::string inFull() const { return under(detailKey); }
  std::string summedUp() const { return under("summary"); }

  std::string under(const std::string& key) const {
    return R"({"eventId":"id","eventType":")" + type +
           R"(","userStatus":{"status":"registered","registeredTeamDetail":{)" + team("own") +
           R"(}},")" + key + R"(":{)" + kHeader + "," + kTitle + "," + members + "}}";
  }
};

// In the order of TournamentDetailType.
inline const Event kEvents[] = {
    {"tournament", "tournamentEventDetail", kTournament + "," + kUsers},
    {"tournament", "tournamentEventDetail", kTournament + "," + kTeams},
    {"match", "matchEventDetail", kMatch + "," + kUsers},
    {"match", "matchEventDetail", kMatch + "," + kTeams},
    {"officialBroadCast", "officialBroadCastEventDetail", kBroadCast},
};

inline std::string search() {
  std::string list;
  for (const Event& event : kEvents) {
    list += (list.empty() ? "" : ",") + event.summedUp();
  }
  // The size has to equal the number of kEvents, now 5, because a search keeps no more events than
  // the reply announces.
  return R"({"start":61,"totalResults":62,"size":5,"events":[)" + list + "]}";
}

// `participants` is kUsers or kTeams.
inline std::string bracket(const std::string& participants) {
  // The first match gets kRound instead of kMatch, so its title and match members have to stay at
  // their defaults. The second has nothing but an id.
  return R"({"format":"other","playerCount":71,"totalMatches":72,)" + participants +
         R"(,"matches":[{"eventId":"m1","userStatus":{"status":"registered"},)" + kHeader + "," +
         kRound + "," + participants + R"(},{"eventId":"m2"}]})";
}

inline const std::string kUsersPage = R"({"start":81,"totalResults":82,"registeredUsers":[
  {"accountId":"41","onlineId":"ann","status":"checkedIn"},
  {"accountId":"42","onlineId":"bob","status":"registered"}]})";

// The second team has only a status, which shows what a missing teamDetail leaves behind.
inline const std::string kTeamsPage = R"({"start":83,"totalResults":84,"registeredRosters":[
  {"status":"checkedIn","friends":[{"accountId":"41","onlineId":"ann"}],"teamDetail":{)" +
                                      team("a") + R"(}},{"status":"registered"}]})";

// The roles cover three texts and a null, and the last two members come without an account.
inline const std::string kRoster = R"({"teamDetail":{)" + team("a") + R"(},"members":[
  {"accountId":"41","onlineId":"ann","role":"member","status":"pending"},
  {"accountId":"42","role":"admin","status":"joined"},{"role":"owner"},{"role":null}]})";

}  // namespace qev::toolkit::zul::test::replies
