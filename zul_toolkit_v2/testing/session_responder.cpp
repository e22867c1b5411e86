#include "testing/session_responder.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <utility>

#include "qev/host/web_server.h"
#include "testing/mime_parts.h"

namespace qev::toolkit::zul::test {

struct SessionResponder::State {
  std::string add(Session session) {
    const std::string id = "session-" + std::to_string(++numSessionsCreated);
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

using nlohmann::json;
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

json describe(const host::Account& account) {
  return {{"accountId", std::to_string(account.accountId)},
          {"onlineId", account.onlineId},
          {"platform", account.platform == online::Device::kLumPad ? "LUMPAD" : "LUM4"}};
}

json summarize(const std::string& id, const Session& session) {
  return {{"sessionId", id},
          {"sessionName", session.name},
          {"sessionCreateTimestamp", session.createTimestamp},
          {"availablePlatforms", session.platforms},
          {"memberCount", session.members.size()},
          {"sessionLockFlag", session.isLocked}};
}

void readTranslations(std::map<std::string, std::string>& texts, const json& changes,
                      const char* listKey, const char* textKey) {
  for (const json& entry : changes.value(listKey, json::array())) {
    texts[entry.at("zulLanguage")] = entry.at(textKey);
  }
}

void applyChanges(Session& session, const json& changes) {
  session.privacy = changes.value("sessionPrivacy", session.privacy);
  session.maxUser = changes.value("sessionMaxUser", session.maxUser);
  session.name = changes.value("sessionName", session.name);
  session.status = changes.value("sessionStatus", session.status);
  session.isLocked = changes.value("sessionLockFlag", session.isLocked);
  readTranslations(session.localizedNames, changes, "localizedSessionNames", "sessionName");
  readTranslations(session.localizedStatuses, changes, "localizedSessionStatus", "sessionStatus");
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
    const json description = json::parse(parts.at("session-request"));
    Session created = {.type = description.at("sessionType"),
                       .platforms = description.at("availablePlatforms"),
                       .createTimestamp = kNowInMilliseconds,
                       .creator = caller_,
                       .members = {{caller_, description.at("index"), description.at("priority")}},
                       .image = parts.at("session-image"),
                       .data = parts["session-data"],
                       .changeableData = parts["changeable-session-data"]};
    applyChanges(created, description);
    return json{{"sessionId", state_.add(std::move(created))}}.dump();
  }

  std::string getInfo() {
    const Session& found = session();
    json info = summarize(id_, found);
    info.update({{"sessionPrivacy", found.privacy},
                 {"sessionType", found.type},
                 {"sessionMaxUser", found.maxUser},
                 {"sessionStatus", found.status},
                 {"sessionCreator", describe(found.creator)}});
    for (const Member& member : found.members) {
      info["members"].push_back(describe(member.account));
    }
    return info.dump();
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
    applyChanges(ownSession(), json::parse(request_.body));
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
    ownMembership()->priority = json::parse(request_.body).at("priority");
    return {};
  }

  // --- Searches, which find public sessions only ---

  std::string searchFriends() {
    int32_t toSkip = numberInQuery("offset");
    json page = json::array();
    for (const auto& [id, found] : state_.sessions) {
      json entry = summarize(id, found);
      for (const Member& member : found.members) {
        if (!isCaller(member)) {
          entry["friends"].push_back(describe(member.account));
        }
      }
      const bool isListed = found.privacy == "public" && entry.contains("friends");
      if (isListed && toSkip-- <= 0 && std::ssize(page) < numberInQuery("limit")) {
        page.push_back(entry);
      }
    }
    return json{{"size", page.size()}, {"sessions", page}}.dump();
  }

  json sessionsOf(uint64_t accountId) const {
    json user = {{"accountId", std::to_string(accountId)}, {"sessions", json::array()}};
    for (const auto& [id, found] : state_.sessions) {
      for (const Member& member : found.members) {
        const bool fitsIndex = !request_.query("index") || numberInQuery("index") == member.index;
        if (found.privacy == "public" && member.account.accountId == accountId && fitsIndex) {
          json entry = summarize(id, found);
          entry.update({{"platform", describe(member.account).at("platform")},
                        {"index", member.index},
                        {"priority", member.priority}});
          user["onlineId"] = member.account.onlineId;
          user["sessions"].push_back(entry);
        }
      }
    }
    return user;
  }

  std::string searchUsers() {
    json users = json::array();
    for (const std::string& accountId : split(request_.query("accountIds").value(), ',')) {
      users.push_back(sessionsOf(std::stoull(accountId)));
    }
    return json{{"users", users}}.dump();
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
    const json description = json::parse(parts.at("invitation-request"));
    for (const uint64_t accountId : description.at("to")) {
      state_.invitations.emplace(
          "invitation-" + std::to_string(state_.invitations.size() + 1),
          Invitation{id_, caller_, accountId, description.value("message", ""),
                     parts["invitation-data"]});
      pushInvitationTo(accountId);
    }
    return {};
  }

  json stateOf(const Invitation& invitation) const {
    return {{"receivedDate", kNowAsDate},
            {"fromUser", describe(invitation.from)},
            {"usedFlag", invitation.isUsed},
            {"expired", !state_.sessions.contains(invitation.sessionId)}};
  }

  std::string listInvitations() {
    json list = json::array();
    for (const auto& [id, invitation] : state_.invitations) {
      if (invitation.toAccountId == caller_.accountId) {
        list.push_back(stateOf(invitation));
        list.back().update({{"invitationId", id},
                            {"sessionId", invitation.sessionId},
                            {"updateDate", kNowAsDate}});
      }
    }
    return json{{"size", list.size()}, {"invitations", list}}.dump();
  }

  std::string getInvitation() {
    json reply = stateOf(ownInvitation());
    reply["session"]["sessionId"] = ownInvitation().sessionId;
    return reply.dump();
  }

  std::string getInvitationData() { return ownInvitation().data; }

  std::string consumeInvitation() {
    ownInvitation().isUsed = json::parse(request_.body).at("usedFlag");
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

host::WebReply errorReply(int32_t status, std::string_view message) {
  const json body = {{"error", {{"message", message}}}};
  return {.status = status, .body = body.dump(-1, ' ', false, json::error_handler_t::replace)};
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
