// A small in-memory server for sessions and invitations, behind the host's Web API routes.
//
//   SessionResponder server({{kUser, kAccount}, {kOtherUser, kOtherAccount}});
//   ... create a session, or a room that has one ...
//   EXPECT_EQ(server.sessions().begin()->second.members.size(), 1);
//
// It is our own reading of the protocol, and proves nothing about a real server.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qev/host/users.h"

namespace qev::toolkit::zul::test {

// Its users are all friends of one another. An unknown or empty id gets status 404, a user who may
// not do what they ask 403, and a malformed request 400. A session ends when its last member
// leaves, or the creator of one that is bound to its owner. An invitation is pushed to its
// recipient, whom the toolkit subscribes at host::signIn or with their first exchange.
class SessionResponder {
 public:
  struct Member {
    host::Account account;
    int32_t index = 0;
    int32_t priority = 0;
  };

  struct Session {
    std::string privacy{};
    std::string type{};
    std::string name{};
    std::string status{};
    std::map<std::string, std::string> localizedNames{};  // by language
    std::map<std::string, std::string> localizedStatuses{};
    std::vector<std::string> platforms{};
    int32_t maxUser = 0;
    bool isLocked = false;
    uint64_t createTimestamp = 0;
    host::Account creator{};
    std::vector<Member> members{};  // in the order of joining
    std::string image{};
    std::string data{};
    std::string changeableData{};
  };

  struct Invitation {
    std::string sessionId;
    host::Account from;
    uint64_t toAccountId = 0;
    std::string message;
    std::string data;
    bool isUsed = false;
  };

  // `accounts` are by local user id. The routes last until host::resetOnline(); add any route with
  // a shorter prefix, such as "/v1/users/", before this, or it hides them.
  explicit SessionResponder(std::map<int32_t, host::Account> accounts);

  // Adds a session as if a player on another console had created it, and returns its id.
  std::string addSession(Session session);

  // Copies, by id. Ids are "session-1", "invitation-1" and so on.
  std::map<std::string, Session> sessions() const;
  std::map<std::string, Invitation> invitations() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qev::toolkit::zul::test
