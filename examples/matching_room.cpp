// Alice creates a room with a session. Bob, a second player on her console, finds it by a search
// attribute and joins it, and they greet each other through room messages.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <string_view>

#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/matching.h"
#include "testing/session_responder.h"

namespace {

using namespace qev::toolkit::zul;

constexpr int32_t kAlice = 100;
constexpr int32_t kBob = 101;
// Alice gives the room this value and Bob searches for it, so both have to use the same one.
constexpr uint64_t kRaceMode = 3;

// The name has to match the one that createRoom sets and findAndJoin searches for.
constexpr MatchingAttributeDefinition kDefinitions[] = {
    {"mode", AttributeType::kInteger, AttributeScope::kRoom, AttributeVisibility::kSearch}};

// Shared by the calls that return no data. They run synchronously, one after another, so each is
// done with it before the next begins.
Response<Empty> outcome;
Response<MatchingRoom> alicesRoom;  // once it is created, only the callback touches it
Response<MatchingRoom> bobsRoom;
std::counting_semaphore<> messagesReceived(0);

// Runs on the toolkit's main thread, once for each local user whom an event concerns.
void onEvent(const CallbackEvent* event) {
  // The event arrives for Bob too. Without the check on the user, Alice's room would take in the
  // same change again for his copy.
  if (event->functionType == RequestType::kNotificationRefreshRoom && event->userId == kAlice) {
    const RefreshRoom* refresh = static_cast<Response<RefreshRoom>*>(event->response)->get();
    matchingApplyRoomRefresh(refresh, alicesRoom.get());
    std::printf("Members in Alice's room: %lu\n", alicesRoom.get()->numMembers());
  } else if (event->functionType == RequestType::kNotificationNewRoomMessage) {
    const NewRoomMessage& message = *static_cast<Response<NewRoomMessage>*>(event->response)->get();
    // Another console wrote the text, so its size counts and not its terminator.
    std::printf("User %d hears from member %d: %.*s\n", message.userId, message.senderMemberId,
                static_cast<int>(message.size), reinterpret_cast<const char*>(message.data));
    // Comes after the printing, so say does not return before the text is out.
    messagesReceived.release();
  }
}

bool configure() {
  MatchingSetInitConfigurationRequest request;
  request.definitions = kDefinitions;
  request.numDefinitions = std::size(kDefinitions);
  return matchingSetInitConfiguration(request, &outcome) == kOk;
}

bool createRoom() {
  // The request only points to this local attribute, which works because the synchronous call
  // returns before it goes away.
  MatchingAttribute mode{{"mode"}};
  mode.setInteger(kRaceMode);
  constexpr std::string_view kPicture = "a JPEG file";

  MatchingCreateRoomRequest request;
  std::strcpy(request.roomName, "Sunday race");
  request.attributes = &mode;
  request.numAttributes = 1;
  request.maxMembers = 4;
  request.ignoreBlockedUsers = true;
  request.sessionImage.data = kPicture.data();  // a room with an image gets a session
  request.sessionImage.size = kPicture.size();
  return matchingCreateRoom(request, &alicesRoom) == kOk;
}

bool findAndJoin() {
  MatchingSearchClause isRace{{{"mode"}}, MatchingSearchClause::Operator::kEqual};
  isRace.setInteger(kRaceMode);
  MatchingSearchRoomsRequest search;
  search.userId = kBob;
  search.clauses = &isRace;
  search.numClauses = 1;
  Response<MatchingRooms> found;
  // The rooms are read only if the search succeeded. Finding none counts as a failure, so rooms[0]
  // below exists.
  if (matchingSearchRooms(search, &found) != kOk || found.get()->rooms.empty()) {
    return false;
  }
  const MatchingRoom& room = found.get()->rooms[0];
  std::printf("Bob finds \"%s\", owned by %s\n", room.roomName, room.members[0].user.onlineId);

  MatchingJoinRoomRequest join;
  join.userId = kBob;
  join.roomId = room.roomId;
  return matchingJoinRoom(join, &bobsRoom) == kOk;
}

// Sends to one member and waits until the message has arrived, which keeps the two greetings in
// order. The callback adds one permit for each message, and this takes one.
bool say(int32_t userId, const MatchingMember& listener, std::string_view text) {
  MatchingSendRoomMessageRequest request;
  request.userId = userId;
  // Bob's copy serves for Alice as well, since both are in the same room. The callback changes
  // alicesRoom on another thread but never touches bobsRoom.
  request.roomId = bobsRoom.get()->roomId;
  request.members = &listener.memberId;
  request.numMembers = 1;
  request.isChat = true;
  // copy returns the number of characters that fitted, so a longer text is cut. It writes no
  // terminator, and the receiver goes by the size.
  request.size = text.copy(reinterpret_cast<char*>(request.data), sizeof(request.data) - 1);
  return matchingSendRoomMessage(request, &outcome) == kOk &&
         messagesReceived.try_acquire_for(std::chrono::seconds(30));
}

bool leave(int32_t userId) {
  MatchingLeaveRoomRequest request;
  request.userId = userId;
  // Still holds the id when Alice leaves after Bob, because nothing clears bobsRoom in between.
  request.roomId = bobsRoom.get()->roomId;
  return matchingLeaveRoom(request, &outcome) == kOk;
}

// The order is fixed: the attribute has to be defined before a room uses it, and the room has to
// exist before Bob can find it.
bool play() {
  if (!configure() || !createRoom() || !findAndJoin()) {
    return false;
  }
  const MatchingRoom& room = *bobsRoom.get();
  std::printf("Bob is in the room and in its session, %s\n", room.sessionId);
  // Alice created the room and is member 0, and Bob joined as member 1. Each greeting goes to the
  // other one.
  return say(kBob, room.members[0], "Hello, Alice") && say(kAlice, room.members[1], "Hello, Bob") &&
         leave(kBob) && leave(kAlice);
}

}  // namespace

int main() {
  // What the console and the online services would do.
  const qev::host::Account alice = {.accountId = 1001, .onlineId = "alice"};
  const qev::host::Account bob = {.accountId = 1002, .onlineId = "bob"};
  qev::host::addSignedInUser(kAlice, alice);
  qev::host::addSignedInUser(kBob, bob);
  // Declared before the toolkit starts and alive until main ends, so its sessions can still be
  // read after termination.
  const test::SessionResponder sessionServer({{kAlice, alice}, {kBob, bob}});

  InitParams params;
  params.callbackInfo.callback = onEvent;
  params.allocator = {std::malloc, std::free};
  // configure and createRoom set no user, so they run as Alice. Bob's requests name him
  // explicitly.
  params.requestDefaults = {.userId = kAlice, .async = false};
  if (Core::initialize(params) != kOk) {
    return EXIT_FAILURE;
  }
  // Stored first, so that termination and the check for leftovers follow even when play fails.
  const bool played = play();
  const bool terminated = Core::terminate() == kOk;
  // Passes only if no room and no session remains, which is why both players have to leave in
  // play.
  const bool leftNothing = qev::host::allRooms().empty() && sessionServer.sessions().empty();
  return played && terminated && leftNothing ? EXIT_SUCCESS : EXIT_FAILURE;
}
