// The jobs that read sessions into SessionInfo records.
#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "services/session/session_call.h"
#include "services/session/session_service.h"

namespace qev::toolkit::zul {
namespace {

using Origin = SessionInfo::Origin;

constexpr NamedValue<SessionMember::Platform> kMemberPlatforms[] = {
    {kLum4Name, SessionMember::Platform::kLum4}, {kLumPadName, SessionMember::Platform::kLumPad}};

SessionMember::Platform platformOf(const Json::Value& object) {
  return valueNamed(stringOf(object["platform"]), kMemberPlatforms);
}

int32_t int32Of(const Json::Value& value) { return static_cast<int32_t>(value.getInteger()); }

void readMember(SessionMember& member, const Json::Value& object) {
  readIdentity(member.user, object);
  member.platform = platformOf(object);
}

// What every description of a session holds.
void readSummary(SessionInfo& session, Origin origin, const Json::Value& object) {
  session.origin = origin;
  copyText(session.sessionId, sessionIdOf(object));
  readText(session.sessionName, object["sessionName"]);
  session.sessionCreateTimestamp = object["sessionCreateTimestamp"].getUInteger();
  session.memberCount = static_cast<uint32_t>(object["memberCount"].getUInteger());
  session.sessionLockFlag = object["sessionLockFlag"].getBoolean();
  session.availablePlatforms = {.lum4 = false, .lumpad = false};
  for (const Json::Value& name : object["availablePlatforms"].getArray()) {
    session.availablePlatforms.lum4 |= stringOf(name) == kLum4Name;
    session.availablePlatforms.lumpad |= stringOf(name) == kLumPadName;
  }
}

void readDetails(SessionDetails& details, const Json::Value& object) {
  const bool isPublic = stringOf(object["sessionPrivacy"]) == "public";
  const bool isOwnerBind = stringOf(object["sessionType"]) == "owner-bind";
  details.sessionPrivacy = isPublic ? SessionPrivacy::kPublic : SessionPrivacy::kPrivate;
  details.sessionType = isOwnerBind ? SessionType::kOwnerBind : SessionType::kOwnerMigration;
  details.sessionMaxUser = int32Of(object["sessionMaxUser"]);
  readText(details.sessionStatus, object["sessionStatus"]);
  readIdentity(details.sessionCreator, object["sessionCreator"]);
}

int32_t readFriendsSession(SessionInfo& session, const Json::Value& object) {
  readSummary(session, Origin::kFriendsSearch, object);
  return readList(session.members, object["friends"], readMember);
}

// --- The users' search, whose reply lists sessions by user and has to be turned inside out ---

// One session of one user.
struct Membership {
  std::string_view sessionId;
  uint64_t accountId = 0;
  const Json::Value* user = nullptr;
  const Json::Value* entry = nullptr;
  uint64_t replyPlace = 0;

  // Places in the payload. Both are given in the order of first occurrence.
  uint64_t sessionPlace = 0;
  uint64_t memberPlace = 0;
};

// Returns how many there are. An entry without a session id describes nothing, and is left out.
uint64_t forEachMembership(const Json::Value& users, auto visit) {
  uint64_t count = 0;
  for (const Json::Value& user : users.getArray()) {
    const uint64_t accountId = accountIdOf(user["accountId"]);
    for (const Json::Value& entry : user["sessions"].getArray()) {
      if (const std::string_view sessionId = sessionIdOf(entry); !sessionId.empty()) {
        visit(Membership{sessionId, accountId, &user, &entry, count++});
      }
    }
  }
  return count;
}

int32_t listMemberships(PoolArray<Membership>& memberships, const Json::Value& users) {
  const uint64_t count = forEachMembership(users, [](const Membership&) {});
  RETURN_IF_FAILED(memberships.allocate(count));
  forEachMembership(users, [&](const Membership& found) { memberships[found.replyPlace] = found; });
  return kOk;
}

// Gives memberships with the same `key` the same `place`, and returns the number of places.
template <class Key>
uint64_t assignPlaces(std::span<Membership> memberships, Key Membership::*key,
                      uint64_t Membership::*place) {
  uint64_t numPlaces = 0;
  for (Membership& membership : memberships) {
    const Membership& first = *std::ranges::find(memberships, membership.*key, key);
    membership.*place = &first == &membership ? numPlaces++ : first.*place;
  }
  return numPlaces;
}

// `memberships` are all those of one session, in reply order.
int32_t readUsersSession(SessionInfo& session, std::span<Membership> memberships) {
  readSummary(session, Origin::kUsersSearch, *memberships.front().entry);
  RETURN_IF_FAILED(session.members.allocate(
      assignPlaces(memberships, &Membership::accountId, &Membership::memberPlace)));

  uint64_t numFilled = 0;
  for (const Membership& membership : memberships) {
    SessionMember& member = session.members[membership.memberPlace];
    const Json::Value& entry = *membership.entry;
    if (membership.memberPlace == numFilled) {
      ++numFilled;
      readMember(member, *membership.user);
    } else if (platformOf(entry) != SessionMember::Platform::kLum4) {
      continue;  // of a user who is in the session on two platforms, the LUM4 membership counts
    }
    member.platform = platformOf(entry);
    member.index = int32Of(entry["index"]);
    member.priority = int32Of(entry["priority"]);
  }
  return kOk;
}

int32_t readUsersSessions(Sessions& payload, const Json::Value& reply) {
  PoolArray<Membership> memberships;
  RETURN_IF_FAILED(listMemberships(memberships, reply["users"]));
  OwnedArray<SessionInfo> sessions;
  RETURN_IF_FAILED(sessions.allocate(
      assignPlaces(memberships, &Membership::sessionId, &Membership::sessionPlace)));

  std::ranges::sort(memberships, {}, [](const Membership& membership) {
    return std::pair(membership.sessionPlace, membership.replyPlace);
  });
  Membership* first = memberships.begin();
  for (uint64_t place = 0; place < sessions.size(); ++place) {
    Membership* const end =
        std::ranges::upper_bound(memberships, place, {}, &Membership::sessionPlace);
    RETURN_IF_FAILED(readUsersSession(sessions[place], {std::exchange(first, end), end}));
  }
  payload.sessions = std::move(sessions);
  return kOk;
}

}  // namespace

int32_t SessionService::getInfo(const SessionGetInfoRequest& request, SessionInfo& payload,
                                RequestMessage& message) {
  SessionCall call(HttpMethod::kGet, request.sessionId);
  call.path().append("?fields=@default,members,sessionLockFlag");
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    readSummary(payload, Origin::kGetInfo, reply);
    // This reply states neither the id nor the number of members.
    copyText(payload.sessionId, textOf(request.sessionId));
    payload.memberCount = static_cast<uint32_t>(reply["members"].getArray().size());
    readDetails(payload.details, reply);
    payload.hasDetails = true;
    return readList(payload.members, reply["members"], readMember);
  });
}

// A kind of search that this service does not know is no search at all: the request succeeds and
// leaves the payload as the game handed it in.
int32_t SessionService::search(const SessionSearchRequest& request, Response<Sessions>& response,
                               RequestMessage& message) {
  using SearchType = SessionSearchRequest::SearchType;
  const bool ofFriends = request.searchType == SearchType::kFriends;
  if (!ofFriends && request.searchType != SearchType::kUsers) {
    return kOk;
  }
  response.reset();
  Sessions& payload = *response.getForWorker();
  return ofFriends ? searchFriendsSessions(request, payload, message)
                   : searchUsersSessions(request, payload, message);
}

int32_t SessionService::searchFriendsSessions(const SessionSearchRequest& request,
                                              Sessions& payload, RequestMessage& message) {
  SessionCall call(HttpMethod::kGet);
  call.path().append(
      "/v1/users/me/friends/sessions?fields=@default,sessionName,sessionCreateTimestamp,"
      "availablePlatforms,memberCount,sessionLockFlag,friends&offset=%d&limit=%d",
      request.offset, request.limit);
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    return readList(payload.sessions, reply["size"].getUInteger(), reply["sessions"],
                    readFriendsSession);
  });
}

int32_t SessionService::searchUsersSessions(const SessionSearchRequest& request, Sessions& payload,
                                            RequestMessage& message) {
  RETURN_IF_FAILED(require(request.numAccountIds <= SessionSearchRequest::kMaxAccountIds));
  SessionCall call(HttpMethod::kGet);
  call.path().append("/v1/users/@users/sessions?accountIds=");
  call.path().appendAccountIds({request.accountIds, request.numAccountIds});
  call.path().append(
      "&fields=@default,sessionName,sessionCreateTimestamp,availablePlatforms,memberCount,"
      "sessionLockFlag,priority,index");
  if (request.index != SessionSearchRequest::kAnyIndex) {
    call.path().append("&index=%d", request.index);
  }
  return call.sendAndRead(
      message, [&](const Json::Value& reply) { return readUsersSessions(payload, reply); });
}

}  // namespace qev::toolkit::zul
