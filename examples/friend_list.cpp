// Reads a friend list synchronously, hears through a push notification that a friend's game status
// changed, and reads the list again asynchronously: from the cache, which has taken in the change.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <semaphore>
#include <string_view>

#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/friends.h"
#include "qev/toolkit/presence.h"

namespace {

using namespace qev::toolkit::zul;

constexpr int32_t kUser = 100;

// ---- What the console and the online services would do ----

const qev::host::Account kAlice = {.accountId = 1001, .onlineId = "alice"};
// The account id matches the first friend in the reply below, which ties the later push event to
// that entry.
const qev::host::Account kBob = {.accountId = 1002, .onlineId = "bob"};

constexpr const char* kFriendListReply = R"({"totalResults": 2, "size": 2, "friendList": [
  {"user": {"accountId": "1002", "onlineId": "bob"},
   "presence": {"onlineStatus": "online",
                "incontextInfoList": [{"platform": "LUM4", "gameStatus": "In the lobby"}]}},
  {"user": {"accountId": "1003", "onlineId": "carol"},
   "presence": {"onlineStatus": "offline"}}]})";

// The route holds Alice's account id, and its reply never changes. A second fetch from the server
// would therefore still say "In the lobby", so only the cache can show the new status.
void setUpConsole() {
  qev::host::addSignedInUser(kUser, kAlice);
  qev::host::addRoute(qev::web_api::Method::kGet, "/v1/users/1001/friendList",
                      qev::host::WebReply{.body = kFriendListReply});
}

void letBobStartRacing() {
  qev::host::sendPushEvent(kUser, {.dataType = "zul:service:presence:gameStatus",
                                   .to = kAlice,
                                   .from = kBob,
                                   .data = R"({"gameStatus": "Racing, lap 1"})"});
}

// ---- The game ----

// A response has to stay where it is while its request runs, so it does not belong on the stack.
Response<FriendList> friendList;
// Starts at 0. The callback adds a permit for each event that the game waits for, and waitForEvent
// takes one.
std::counting_semaphore<> eventsHandled(0);

// Runs on the toolkit's main thread.
void onEvent(const CallbackEvent* event) {
  // The function type decides what the response holds, so it has to be checked before the cast.
  // Other events add no permit and cannot end a wait early.
  if (event->functionType == RequestType::kNotificationUpdateFriendPresence) {
    const auto& update = *static_cast<Response<UpdateFriendPresence>*>(event->response)->get();
    std::printf("Notification: %s is now \"%s\"\n", update.friendUser.onlineId, update.gameStatus);
    eventsHandled.release();
  } else if (event->functionType == RequestType::kFriendsGetFriends) {
    std::printf("Request %u has completed\n", event->requestId);
    eventsHandled.release();
  }
}

// Gives up after 30 seconds and returns false, so a lost event makes the example fail instead of
// hanging.
bool waitForEvent() { return eventsHandled.try_acquire_for(std::chrono::seconds(30)); }

// Negative results are errors, whose text goes to stderr. Zero and positive results pass.
bool succeeded(int32_t result) {
  if (result < 0) {
    TextBuffer error;
    Core::getErrorText(result, &error);
    std::fprintf(stderr, "%s\n", error.text);
  }
  return result >= 0;
}

const char* gameStatusOf(const Friend& entry) {
  const auto& infos = entry.presence.presenceInfos;
  // A friend without presence information gets an empty text, so callers can print or compare the
  // result directly.
  return infos.empty() ? "" : infos[0].gameStatus;
}

void printFriends() {
  for (const Friend& entry : friendList.get()->friends) {
    const bool isOnline = entry.presence.onlineStatus == OnlineStatus::kOnline;
    std::printf("  %-8s %-8s %s\n", entry.profile.user.onlineId, isOnline ? "online" : "offline",
                gameStatusOf(entry));
  }
}

bool play() {
  FriendsGetFriendsRequest request;
  request.mode = FriendsGetFriendsRequest::Mode::kCached;
  request.async = false;
  if (!succeeded(friendsGetFriends(request, &friendList))) {
    return false;
  }
  std::printf("Friends, read synchronously:\n");
  printFriends();

  letBobStartRacing();
  // The event arrives on another thread. Reading again without this wait could still find the old
  // status.
  if (!waitForEvent()) {
    return false;
  }

  request.async = true;
  // Each step needs the one before it: the request has to be accepted, then complete, and only
  // then does its return code tell how it ended. The request and the global response both outlive
  // the wait.
  if (!succeeded(friendsGetFriends(request, &friendList)) || !waitForEvent() ||
      !succeeded(friendList.getReturnCode())) {
    return false;
  }
  std::printf("Friends, read asynchronously:\n");
  printFriends();

  const FriendList& list = *friendList.get();
  // The string_view makes this compare characters. Two plain char pointers would compare
  // addresses.
  return list.numFriends() == 2 &&
         gameStatusOf(list.friends[0]) == std::string_view("Racing, lap 1");
}

}  // namespace

int main() {
  setUpConsole();

  InitParams params;
  params.callbackInfo.callback = onEvent;
  params.allocator = {std::malloc, std::free};
  // play sets no user in its request, so this default applies.
  params.requestDefaults.userId = kUser;
  params.notificationOptions.friendListEvents = true;
  params.notificationOptions.inGamePresenceEvents = true;
  if (!succeeded(Core::initialize(params))) {
    return EXIT_FAILURE;
  }
  // Kept in a variable instead of returning at once, so that the toolkit is terminated even when
  // play fails.
  const bool played = play();
  const bool terminated = succeeded(Core::terminate());

  const size_t numExchanges = qev::host::takeWebRequests().size();
  std::printf("Requests that reached the server: %zu\n", numExchanges);
  // Exactly one exchange shows that the first read went to the server and the second did not.
  return played && terminated && numExchanges == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
