// A configured matching service with two local users, a session server, and players elsewhere.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qev/toolkit/matching.h"
#include "testing/session_responder.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {

using Bytes = std::vector<uint8_t>;
using Cause = RefreshRoomCause;
using InfoType = MatchingSetRoomInfoRequest::RoomInfoType;

// Sets up two local users, a session server and peers, and gives the tests short forms for
// requests, steps and outcomes. The request helpers put in the room id kept in roomId_, which
// create() or the test has to store first. The steps leave their answers in room_ and empty_, and
// atServer() and session() show what the two servers hold at that moment. Notifications come
// through take(); catchUp() also applies them to room(), so that the game's copy can be compared
// with the server's.
inline constexpr int32_t kSecondUser = 101;
inline const host::Account kSecondAccount = {.accountId = 1002, .onlineId = "bob"};
inline const host::Account kPeer = {.accountId = 2001, .onlineId = "carol"};
inline const host::Account kOtherPeer = {.accountId = 2002, .onlineId = "dave"};

inline constexpr int32_t kNotInRoom = 0x80552f11;
inline constexpr int32_t kAlreadyInRoom = 0x80552f10;
inline constexpr std::string_view kMarker = "--7341db8eb3e39bdb87a19a069106223c";

// Where they lie, by the platform's attribute: 76 mode, 77 level, 84 region, 85 map at 64 and score
// at 80, 87 seed at 64, 88 notes, 89 team at 0 and nick at 8.
inline constexpr MatchingAttributeDefinition kDefinitions[] = {
    {"mode", AttributeType::kInteger, AttributeScope::kRoom, AttributeVisibility::kSearch},
    {"level", AttributeType::kInteger, AttributeScope::kRoom, AttributeVisibility::kSearch},
    {"region", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kSearch, 4},
    {"score", AttributeType::kInteger, AttributeScope::kRoom, AttributeVisibility::kExternal},
    {"map", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kExternal, 16},
    {"seed", AttributeType::kInteger, AttributeScope::kRoom, AttributeVisibility::kInternal},
    {"notes", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kInternal, 200},
    {"team", AttributeType::kInteger, AttributeScope::kMember},
    {"nick", AttributeType::kBinary, AttributeScope::kMember, {}, 12},
};

// `size` zeros, with each text at its offset.
inline Bytes block(size_t size,
                   const std::vector<std::pair<size_t, std::string_view>>& texts = {}) {
  // The parentheses ask for `size` zero bytes; braces would mean a list with one element.
  Bytes bytes(size);
  for (const auto& [offset, text] : texts) {
    // Nothing checks the bounds, so offset plus length must stay within size: block(72, {{64,
    // "12345678"}}) fills bytes 64 to 71. A text made from a literal ends at its first zero byte.
    std::ranges::copy(text, bytes.begin() + offset);
  }
  return bytes;
}

inline MatchingAttribute attribute(std::string_view name, std::string_view value) {
  MatchingAttribute made;
  // copy() writes no terminator, so a short name ends at whatever the new attribute holds behind
  // it.
  name.copy(made.name, sizeof(made.name));
  std::ranges::copy(value, made.value);
  return made;
}

inline MatchingAttribute attribute(std::string_view name, uint64_t value) {
  MatchingAttribute made = attribute(name, "");
  made.setInteger(value);
  return made;
}

// Of a room, a member or a notification. Both throw when it has no such attribute.
template <class Holder>
const MatchingAttribute& named(const Holder& holder, const char* name) {
  const MatchingAttribute* found = findAttribute(holder.attributes, name);
  // The reference points into the holder's own attributes and lasts no longer than the holder
  // does.
  return found != nullptr ? *found : throw std::out_of_range(name);
}

template <class Holder>
std::string textOf(const Holder& holder, const char* name) {
  // Reads up to the first zero byte, so a small integer reads as one character: a mode of 4 gives
  // "\4".
  return reinterpret_cast<const char*>(named(holder, name).value);
}

template <class R>
R by(int32_t userId, R request) {
  // The request was passed by value, so the caller's own one keeps its user.
  request.userId = userId;
  return request;
}

class MatchingTest : public ToolkitTest {
 protected:
  MatchingTest() {
    host::addSignedInUser(kSecondUser, kSecondAccount);
    blockUser(7);
  }

  void SetUp() override {
    ToolkitTest::SetUp();
    // A fatal failure here makes the test framework skip the test's body, so no test runs
    // unconfigured.
    ASSERT_EQ(configure(), kOk);
  }

  // As the only one whom both local users have blocked.
  static void blockUser(uint64_t accountId) {
    // The id is sent as text; for 7 the entry is {"user": {"accountId": "7"}}.
    const std::string entry = R"({"user": {"accountId": ")" + std::to_string(accountId) + "\"}}";
    const host::WebReply reply{.body = R"({"totalResults": 1, "size": 1, "blockingUsers": [)" +
                                       entry + "]}"};
    for (const char* path : {"/v1/users/1001/blockingUsers", "/v1/users/1002/blockingUsers"}) {
      host::addRoute(web_api::Method::kGet, path, reply);
    }
  }

  static void failSessionCalls(web_api::Method method) {
    // One method fails and the others still work: the tests use kPost against creating and
    // joining, kDelete against leaving.
    host::addRoute(method, "/v1/sessions",
                   host::WebReply{.status = 403, .body = R"({"error": {"code": 2114}})"});
  }

  int32_t configure(std::span<const MatchingAttributeDefinition> definitions = kDefinitions) {
    MatchingSetInitConfigurationRequest request;
    // An empty span, as from configure({}), gives a null pointer with a count of 0.
    request.definitions = definitions.data();
    request.numDefinitions = definitions.size();
    return matchingSetInitConfiguration(request, &empty_);
  }

  // --- Requests, to change before use ---

  MatchingCreateRoomRequest creation() const {
    MatchingCreateRoomRequest request;
    request.maxMembers = 8;
    // The request points into the fixture's vector, so it goes stale when that vector is resized.
    request.attributes = initialAttributes_.data();
    request.numAttributes = initialAttributes_.size();
    return request;
  }

  MatchingCreateRoomRequest creationWithSession() const {
    MatchingCreateRoomRequest request = creation();
    request.sessionImage.data = "JPEG";
    // Leaves out the literal's terminator. Having an image is what makes a creation ask for a
    // session.
    request.sessionImage.size = 4;
    return request;
  }

  template <class R>
  R about() const {
    R request;
    request.roomId = roomId_;
    return request;
  }

  MatchingSetRoomInfoRequest change(InfoType type) const {
    auto request = about<MatchingSetRoomInfoRequest>();
    request.roomInfoType = type;
    return request;
  }

  // --- Steps ---

  int32_t create(const MatchingCreateRoomRequest& request) {
    const int32_t result = matchingCreateRoom(request, &room_);
    // Taken whatever the result, since a positive result or a timeout can still leave a room to
    // work with.
    roomId_ = room().roomId;
    return result;
  }

  int32_t join(int32_t userId = kUser) {
    // Both local users answer into the same room_, so the later join replaces the copy that the
    // earlier one filled.
    return matchingJoinRoom(by(userId, about<MatchingJoinRoomRequest>()), &room_);
  }

  int32_t leave(int32_t userId = kUser) {
    return matchingLeaveRoom(by(userId, about<MatchingLeaveRoomRequest>()), &empty_);
  }

  int32_t set(const MatchingSetRoomInfoRequest& request) {
    return matchingSetRoomInfo(request, &empty_);
  }

  // A room of kPeer's, whose session is public and joinable.
  void openPeerRoomWithSession() {
    roomId_ = host::peerCreateRoom(kPeer);
    const std::string sessionId = addPeerSession();
    // The binding lies in attribute 87: the session's id at 0, then the joinable flag at 48 and
    // the public one at 49.
    host::peerChangeRoom(roomId_, {.binaries = {{87, block(256, {{0, sessionId}, {48, "\1\1"}})}}});
  }

  std::string addPeerSession(std::string fixedData = {}) {
    // kPeer is already a member, so a session that both local users have joined counts three.
    return sessions_.addSession({.privacy = "public",
                                 .type = "owner-migration",
                                 .maxUser = 8,
                                 .creator = kPeer,
                                 .members = {{kPeer}},
                                 .data = std::move(fixedData)});
  }

  // --- Outcomes ---

  MatchingRoom& room() { return *room_.get(); }
  // A new copy at each call; value() throws once the room is gone.
  host::Room atServer() const { return host::findRoom(roomId_).value(); }
  SessionResponder::Session session() const { return sessions_.sessions().at("session-1"); }

  // Those of one user since the last call; all other events are dropped.
  template <class N>
  std::vector<N> take(int32_t userId = kUser) {
    settle();
    std::vector<N> taken;
    for (const Event& event : events_.takeAll()) {
      if (event.functionType == N::kRequestType && event.userId == userId) {
        taken.push_back(event.payload<N>());
      }
    }
    return taken;
  }

  // Applies kUser's notifications to room().
  std::vector<Cause> catchUp() {
    std::vector<Cause> causes;
    for (const RefreshRoom& refresh : take<RefreshRoom>()) {
      // Not an ASSERT, which cannot be used in a function that returns a value.
      EXPECT_EQ(matchingApplyRoomRefresh(&refresh, &room()), kOk);
      causes.push_back(refresh.cause);
    }
    return causes;
  }

  // Tests rely on the order: the first entry belongs to the room and the last, "nick", to a
  // member. The seed is an integer given as eight characters, so that it can be found again as
  // text.
  std::vector<MatchingAttribute> initialAttributes_ = {
      attribute("mode", 3),          attribute("region", "EU"),    attribute("map", "harbour"),
      attribute("seed", "12345678"), attribute("notes", "secret"), attribute("nick", "Al")};
  SessionResponder sessions_{{{kUser, kAccount}, {kSecondUser, kSecondAccount}}};
  Response<Empty> empty_;
  Response<MatchingRoom> room_;
  uint64_t roomId_ = 0;
};

}  // namespace qev::toolkit::zul::test
