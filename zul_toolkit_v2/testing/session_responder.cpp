#include "testing/session_responder.h"

#include <json/json.h>

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <utility>

#include "qev/host/web_server.h"
#include "testing/mime_parts.h"

namespace qev::toolkit::zul::test {

struct SessionResponder::State {
  std::string add(Session session) {
    std::string id = "session-" + std::to_string(++numSessionsCreated);
    sessions.emplace(id, std::move(session));
    return id;
  }

  std::mutex mutex;
  std::map<int32_t, host::Account> accounts;
  std::map<std::string, Session> sessions;
  std::map<std::string, Invitation> invitations;
  int numSessionsCreated = 0;
};

namespace {

using web_api::Method;
using Invitation = SessionResponder::Invitation;
using Member = SessionResponder::Member;
using Session = SessionResponder::Session;

constexpr int32_t kBadRequest = 400;
constexpr int32_t kForbidden = 403;
constexpr int32_t kNotFound = 404;

// Everything happens at one moment.
constexpr uint64_t kNowInMilliseconds = 1'700'000'000'000;
constexpr const char* kNowAsDate = "2023-11-14T22:13:20Z";

// Thrown to end an exchange with an error reply.
struct Refusal {
  int32_t status;
  std::string message;
};

void require(bool condition, int32_t status, const char* message) {
  if (!condition) {
    throw Refusal{status, message};
  }
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::istringstream stream(text + separator);
  for (std::string piece; std::getline(stream, piece, separator);) {
    pieces.push_back(piece);
  }
  return pieces;
}

// --- Between records and JSON ---

using Members = std::initializer_list<std::pair<const char*, Json::Value>>;

Json::Value with(Json::Value object, Members members) {
  for (const auto& [key, value] : members) {
    object[key] = value;
  }
  return object;
}

Json::Value objectOf(Members members) { return with(Json::objectValue, members); }

std::string textOf(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

Json::Value parse(const std::string& text) {
  Json::CharReaderBuilder reader;
  Json::CharReaderBuilder::strictMode(&reader.settings_);
  std::istringstream stream(text);
  Json::Value value;
  std::string errors;
  require(Json::parseFromStream(reader, stream, &value, &errors), kBadRequest, "Not JSON");
  return value;
}

// The member, which must be there and of type T.
template <typename T>
T memberOf(const Json::Value& object, const char* key) {
  require(object[key].is<T>(), kBadRequest, key);
  return object[key].as<T>();
}

template <typename T>
std::vector<T> listOf(const Json::Value& object, const char* key) {
  require(object[key].isArray(), kBadRequest, key);
  std::vector<T> list;
  for (const Json::Value& entry : object[key]) {
    require(entry.is<T>(), kBadRequest, key);
    list.push_back(entry.as<T>());
  }
  return list;
}

template <typename T>
void readIfPresent(T& field, const Json::Value& object, const char* key) {
  if (object.isMember(key)) {
    field = memberOf<T>(object, key);
  }
}

Json::Value describe(const host::Account& account) {
  return objectOf({{"accountId", std::to_string(account.accountId)},
                   {"onlineId", account.onlineId},
                   {"platform", account.platform == online::Device::kLumPad ? "LUMPAD" : "LUM4"}});
}

Json::Value summarize(const std::string& id, const Session& session) {
  Json::Value summary = objectOf({{"sessionId", id},
                                  {"sessionName", session.name},
                                  {"sessionCreateTimestamp", session.createTimestamp},
                                  {"availablePlatforms", Json::arrayValue},
                                  {"memberCount", session.members.size()},
                                  {"sessionLockFlag", session.isLocked}});
  for (const std::string& platform : session.platforms) {
    summary["availablePlatforms"].append(platform);
  }
  return summary;
}

void readTranslations(std::map<std::string, std::string>& texts, const Json::Value& list,
                      const char* textKey) {
  for (const Json::Value& entry : list) {
    texts[memberOf<std::string>(entry, "zulLanguage")] = memberOf<std::string>(entry, textKey);
  }
}

void applyChanges(Session& session, const Json::Value& changes) {
  readIfPresent(session.privacy, changes, "sessionPrivacy");
  readIfPresent(session.maxUser, changes, "sessionMaxUser");
  readIfPresent(session.name, changes, "sessionName");
  readIfPresent(session.status, changes, "sessionStatus");
  readIfPresent(session.isLocked, changes, "sessionLockFlag");
  readTranslations(session.localizedNames, changes["localizedSessionNames"], "sessionName");
  readTranslations(session.localizedStatuses, changes["localizedSessionStatus"], "sessionStatus");
}

// One request being answered. Each operation returns the reply's body.
class Exchange {
 public:
  Exchange(SessionResponder::State& state, const host::WebRequest& request)
      : state_(state), request_(request), caller_(state.accounts.at(request.userId)) {}

  std::string answer();

 private:
  // Whether the request's path fits the pattern, whose "*" stands for the id.
  bool matches(const std::string& pattern) {
    const std::vector<std::string> wanted = split(pattern, '/');
    const std::vector<std::string> given = split(split(request_.path, '?').front(), '/');
    return std::ranges::equal(wanted, given, [&](const auto& segment, const auto& actual) {
      if (segment == "*") {
        id_ = actual;
      }
      return segment == "*" || segment == actual;
    });
  }

  int32_t numberInQuery(const std::string& name) const {
    return std::stoi(request_.query(name).value());
  }

  bool isCaller(const Member& member) const {
    return member.account.accountId == caller_.accountId;
  }

  Session& session() {
    require(state_.sessions.contains(id_), kNotFound, "No such session");
    return state_.sessions.at(id_);
  }

  std::vector<Member>::iterator ownMembership() {
    std::vector<Member>& members = session().members;
    const auto own = std::ranges::find_if(members, [&](const Member& m) { return isCaller(m); });
    require(own != members.end(), kForbidden, "Not a member");
    return own;
  }

  Session& ownSession() {
    ownMembership();
    return session();
  }

  Invitation& ownInvitation() {
    const auto found = state_.invitations.find(id_);
    require(found != state_.invitations.end() && found->second.toAccountId == caller_.accountId,
            kNotFound, "No such invitation");
    return found->second;
  }

  // --- Sessions ---

  std::string create() {
    auto parts = splitMultipart(request_.contentType, request_.body);
    const Json::Value description = parse(parts.at("session-request"));
    const Member creator = {caller_, memberOf<int32_t>(description, "index"),
                            memberOf<int32_t>(description, "priority")};
    Session created = {.type = memberOf<std::string>(description, "sessionType"),
                       .platforms = listOf<std::string>(description, "availablePlatforms"),
                       .createTimestamp = kNowInMilliseconds,
                       .creator = caller_,
                       .members = {creator},
                       .image = parts.at("session-image"),
                       .data = parts["session-data"],
                       .changeableData = parts["changeable-session-data"]};
    applyChanges(created, description);
    return textOf(objectOf({{"sessionId", state_.add(std::move(created))}}));
  }

  std::string getInfo() {
    const Session& found = session();
    Json::Value info = with(summarize(id_, found), {{"sessionPrivacy", found.privacy},
                                                    {"sessionType", found.type},
                                                    {"sessionMaxUser", found.maxUser},
                                                    {"sessionStatus", found.status},
                                                    {"sessionCreator", describe(found.creator)}});
    for (const Member& member : found.members) {
      info["members"].append(describe(member.account));
    }
    return textOf(info);
  }

  std::string getData() { return session().data; }
  std::string getChangeableData() { return session().changeableData; }

  // Joining again replaces the membership.
  std::string join() {
    Session& joined = session();
    const Member member = {caller_, numberInQuery("index"), numberInQuery("priority")};
    require(!joined.isLocked, kForbidden, "The session is locked");
    std::erase_if(joined.members, [&](const Member& m) { return isCaller(m); });
    require(std::ssize(joined.members) < joined.maxUser, kForbidden, "The session is full");
    joined.members.push_back(member);
    return {};
  }

  std::string leave() {
    Session& left = session();
    left.members.erase(ownMembership());
    if (left.members.empty() ||
        (left.type == "owner-bind" && left.creator.accountId == caller_.accountId)) {
      state_.sessions.erase(id_);
    }
    return {};
  }

  std::string putInfo() {
    applyChanges(ownSession(), parse(request_.body));
    return {};
  }

  std::string putChangeableData() {
    ownSession().changeableData = request_.body;
    return {};
  }

  std::string putImage() {
    ownSession().image = request_.body;
    return {};
  }

  std::string putPriority() {
    ownMembership()->priority = memberOf<int32_t>(parse(request_.body), "priority");
    return {};
  }

  // --- Searches, which find public sessions only ---

  std::string searchFriends() {
    int32_t toSkip = numberInQuery("offset");
    Json::Value page = Json::arrayValue;
    for (const auto& [id, found] : state_.sessions) {
      Json::Value entry = summarize(id, found);
      for (const Member& member : found.members) {
        if (!isCaller(member)) {
          entry["friends"].append(describe(member.account));
        }
      }
      const bool isListed = found.privacy == "public" && entry.isMember("friends");
      if (isListed && toSkip-- <= 0 && std::ssize(page) < numberInQuery("limit")) {
        page.append(entry);
      }
    }
    return textOf(objectOf({{"size", page.size()}, {"sessions", page}}));
  }

  Json::Value sessionsOf(uint64_t accountId) const {
    Json::Value user =
        objectOf({{"accountId", std::to_string(accountId)}, {"sessions", Json::arrayValue}});
    for (const auto& [id, found] : state_.sessions) {
      for (const Member& member : found.members) {
        const bool fitsIndex = !request_.query("index") || numberInQuery("index") == member.index;
        if (found.privacy == "public" && member.account.accountId == accountId && fitsIndex) {
          const Json::Value entry =
              with(summarize(id, found), {{"platform", describe(member.account)["platform"]},
                                          {"index", member.index},
                                          {"priority", member.priority}});
          user["onlineId"] = member.account.onlineId;
          user["sessions"].append(entry);
        }
      }
    }
    return user;
  }

  std::string searchUsers() {
    Json::Value users = Json::arrayValue;
    for (const std::string& accountId : split(request_.query("accountIds").value(), ',')) {
      users.append(sessionsOf(std::stoull(accountId)));
    }
    return textOf(objectOf({{"users", users}}));
  }

  // --- Invitations ---

  void pushInvitationTo(uint64_t accountId) const {
    for (const auto& [userId, account] : state_.accounts) {
      if (account.accountId == accountId) {
        host::sendPushEvent(userId,
                            {.dataType = "zul:service:invitation", .to = account, .from = caller_});
      }
    }
  }

  std::string invite() {
    ownMembership();
    auto parts = splitMultipart(request_.contentType, request_.body);
    const Json::Value description = parse(parts.at("invitation-request"));
    std::string message;
    readIfPresent(message, description, "message");
    for (const uint64_t accountId : listOf<uint64_t>(description, "to")) {
      state_.invitations.emplace(
          "invitation-" + std::to_string(state_.invitations.size() + 1),
          Invitation{id_, caller_, accountId, message, parts["invitation-data"]});
      pushInvitationTo(accountId);
    }
    return {};
  }

  Json::Value stateOf(const Invitation& invitation) const {
    return objectOf({{"receivedDate", kNowAsDate},
                     {"fromUser", describe(invitation.from)},
                     {"usedFlag", invitation.isUsed},
                     {"expired", !state_.sessions.contains(invitation.sessionId)}});
  }

  std::string listInvitations() {
    Json::Value list = Json::arrayValue;
    for (const auto& [id, invitation] : state_.invitations) {
      if (invitation.toAccountId == caller_.accountId) {
        list.append(with(stateOf(invitation), {{"invitationId", id},
                                               {"sessionId", invitation.sessionId},
                                               {"updateDate", kNowAsDate}}));
      }
    }
    return textOf(objectOf({{"size", list.size()}, {"invitations", list}}));
  }

  std::string getInvitation() {
    Json::Value reply = stateOf(ownInvitation());
    reply["session"]["sessionId"] = ownInvitation().sessionId;
    return textOf(reply);
  }

  std::string getInvitationData() { return ownInvitation().data; }

  std::string consumeInvitation() {
    ownInvitation().isUsed = memberOf<bool>(parse(request_.body), "usedFlag");
    return {};
  }

  SessionResponder::State& state_;
  const host::WebRequest& request_;
  const host::Account& caller_;
  std::string id_;  // of the session or invitation that the path names
};

std::string Exchange::answer() {
  struct Operation {
    Method method;
    const char* path;
    std::string (Exchange::*run)();
  };
  static constexpr Operation kOperations[] = {
      {Method::kPost, "/v1/sessions", &Exchange::create},
      {Method::kGet, "/v1/sessions/*", &Exchange::getInfo},
      {Method::kPut, "/v1/sessions/*", &Exchange::putInfo},
      {Method::kGet, "/v1/sessions/*/sessionData", &Exchange::getData},
      {Method::kGet, "/v1/sessions/*/changeableSessionData", &Exchange::getChangeableData},
      {Method::kPut, "/v1/sessions/*/changeableSessionData", &Exchange::putChangeableData},
      {Method::kPut, "/v1/sessions/*/sessionImage", &Exchange::putImage},
      {Method::kPost, "/v1/sessions/*/members", &Exchange::join},
      {Method::kPut, "/v1/sessions/*/members/me", &Exchange::putPriority},
      {Method::kDelete, "/v1/sessions/*/members/me", &Exchange::leave},
      {Method::kPost, "/v1/sessions/*/invitations", &Exchange::invite},
      {Method::kGet, "/v1/users/me/friends/sessions", &Exchange::searchFriends},
      {Method::kGet, "/v1/users/@users/sessions", &Exchange::searchUsers},
      {Method::kGet, "/v1/users/me/invitations", &Exchange::listInvitations},
      {Method::kGet, "/v1/users/me/invitations/*", &Exchange::getInvitation},
      {Method::kPut, "/v1/users/me/invitations/*", &Exchange::consumeInvitation},
      {Method::kGet, "/v1/users/me/invitations/*/invitationData", &Exchange::getInvitationData},
  };
  require(request_.apiGroup == "sdk:sessionInvitation", kForbidden, "Wrong API group");
  for (const Operation& operation : kOperations) {
    if (operation.method == request_.method && matches(operation.path)) {
      return (this->*operation.run)();
    }
  }
  throw Refusal{kNotFound, "No such resource"};
}

host::WebReply errorReply(int32_t status, const std::string& message) {
  const Json::Value body = objectOf({{"error", objectOf({{"message", message}})}});
  return {.status = status, .body = textOf(body)};
}

host::WebReply respond(SessionResponder::State& state, const host::WebRequest& request) {
  const std::lock_guard lock(state.mutex);
  try {
    require(state.accounts.contains(request.userId), kForbidden, "Unknown user");
    return {.body = Exchange(state, request).answer()};
  } catch (const Refusal& refusal) {
    return errorReply(refusal.status, refusal.message);
  } catch (const std::exception& malformed) {
    return errorReply(kBadRequest, malformed.what());
  }
}

}  // namespace

SessionResponder::SessionResponder(std::map<int32_t, host::Account> accounts)
    : state_(std::make_shared<State>()) {
  state_->accounts = std::move(accounts);
  for (const Method method : {Method::kGet, Method::kPost, Method::kPut, Method::kDelete}) {
    for (const char* prefix : {"/v1/sessions", "/v1/users/me/invitations",
                               "/v1/users/me/friends/sessions", "/v1/users/@users/sessions"}) {
      host::addRoute(method, prefix, [state = state_](const host::WebRequest& request) {
        return respond(*state, request);
      });
    }
  }
}

std::string SessionResponder::addSession(Session session) {
  const std::lock_guard lock(state_->mutex);
  return state_->add(std::move(session));
}

std::map<std::string, SessionResponder::Session> SessionResponder::sessions() const {
  const std::lock_guard lock(state_->mutex);
  return state_->sessions;
}

std::map<std::string, SessionResponder::Invitation> SessionResponder::invitations() const {
  const std::lock_guard lock(state_->mutex);
  return state_->invitations;
}

}  // namespace qev::toolkit::zul::test
