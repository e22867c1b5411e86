/*
 * Registers fuzz scenarios for the friends requests and for the push events around the cache, as a
 * side effect of initialising the array at the end. The two list requests are run both against the
 * server and through the cache. A push scenario fills the friends cache, sends an event built from
 * the fuzzed text and reads the cache again, so that patched and dropped lists are both walked.
 */
#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/friends.h"
#include "services/friends/tests/list_server.h"

namespace qev::toolkit::zul::fuzz {
namespace {

// The served friend and the sender of the events share this id, so a presence event finds an entry
// to patch.
constexpr uint64_t kFriendAccountId = 7;

template <class R, class T>
void readThroughCache(int32_t (*entry)(const R&, Response<T>*)) {
  R request;
  request.mode = R::Mode::kCached;
  runRequest(entry, request);
}

// A single page, the whole list, and then what the cache made of that.
template <class R, class T>
bool addList(int32_t (*entry)(const R&, Response<T>*)) {
  addRequest(entry, [](R& request) {
    request.mode = R::Mode::kAll;
    request.limit = 20;
  });
  // The first read can fill the cache from the fuzzed reply, and only the second can then be a
  // hit.
  return addScenario(R::kRequestType, [entry](const std::string&) {
    readThroughCache(entry);
    readThroughCache(entry);
  });
}

// The event meets a filled cache, which is read again afterwards.
bool addPushEvent(RequestType type, const char* dataType) {
  return addScenario(type, [dataType](const std::string& text) {
    test::serveList(kAccount.accountId, "friendList",
                    {test::briefFriendJson(kFriendAccountId, "a")});
    readThroughCache(friendsGetFriends);
    // The fuzzed text stands in four places at once: the sender's name, the data and both
    // triggers.
    host::sendPushEvent(kUser, {.dataType = dataType,
                                .to = kAccount,
                                .from = host::Account{kFriendAccountId, text},
                                .data = text,
                                .extendedData = {{"trigger", text}, {"additionalTrigger", text}}});
    readThroughCache(friendsGetFriends);
  });
}

using enum RequestType;

[[maybe_unused]] const bool added[] = {
    addList(friendsGetFriends),
    addList(friendsGetBlockedUsers),
    addRequest(friendsGetFriendsOfFriends,
               [](auto& request) {
                 request.accountIds[0] = kFriendAccountId;
                 request.numAccountIds = 1;
               }),
    addPushEvent(kNotificationUpdateFriendsList, "zul:service:friendlist:friend"),
    addPushEvent(kNotificationUpdateFriendsList, "zul:service:presence:onlineStatus"),
    addPushEvent(kNotificationNewInvitation, "zul:service:invitation"),
    addPushEvent(kNotificationUpdateFriendPresence, "zul:service:presence:gameStatus"),
    addPushEvent(kNotificationUpdateFriendPresence, "zul:service:presence:gameData"),
    addPushEvent(kNotificationUpdateFriendPresence, "zul:service:presence:gameTitleInfo"),
    addPushEvent(kNotificationUpdateBlockedUsersList, "zul:service:blocklist"),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz
