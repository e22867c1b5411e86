// When the two lists come from the cache, and what keeps the cache true.
#include <optional>
#include <random>

#include "qev/toolkit/presence.h"
#include "services/friends/tests/friends_fixture.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using FriendsCacheTest = FriendsFixture;

// Both events are answered by patching the cached friend, where the other friend events drop the
// list.
constexpr const char* kGameStatusEvent = "zul:service:presence:gameStatus";
constexpr const char* kGameDataEvent = "zul:service:presence:gameData";

void pushPresence(const char* dataType, const host::Account& from, std::string data) {
  host::sendPushEvent(kUser, {.dataType = dataType, .to = kAccount, .from = from, .data = data});
}

TEST_F(FriendsCacheTest, AHitGivesWhatTheServerGave) {
  serveFriends({fullFriendJson(7)});
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  // A copy, because the next read replaces the contents of friends_.
  const Friend read = friends()[0];
  ASSERT_EQ(readFriends(FriendsMode::kCached), kOk);
  // The one call is that of the first read, so the second was served from the cache.
  EXPECT_EQ(numWebCalls(), 1U);
  EXPECT_STREQ(friends()[0].profile.profilePictureUrl, read.profile.profilePictureUrl);
  EXPECT_EQ(friends()[0].presence.onlineStatus, OnlineStatus::kOnline);
  EXPECT_EQ(friends()[0].presence.platform, Platform::kLum4);
  EXPECT_STREQ(friends()[0].presence.presenceInfos[0].titleName, "Harbour Racer");
}

// With 502 users the first page is full and the second should bring two more. Each variant of the
// second page leaves at least the last entry blank: an empty reply stops the filled prefix at 500,
// and a single element stops it at 501, whether the page claims a size of 1 or of 2.
TEST_F(FriendsCacheTest, AListWithBlankEntriesIsReturnedButNotCached) {
  const std::vector<std::string> users = elementsFor(502, blockedUserJson);
  // The 501st user, who is the first on the second page.
  const auto oneMore = std::span(users).subspan(500, 1);
  for (const std::string name : {"friendList", "blockingUsers"}) {
    const auto read = [&](bool cached) {
      return name == "friendList" ? readFriends(cached ? FriendsMode::kCached : FriendsMode::kAll)
                                  : readBlocked(cached ? BlockedMode::kCached : BlockedMode::kAll);
    };
    for (const std::string& lastPage :
         {std::string(), pageJson(name, 502, 1, oneMore), pageJson(name, 502, 2, oneMore)}) {
      SCOPED_TRACE(name + " ending with " + lastPage);
      // A whole list is cached first, so the test also shows that the incomplete read does not
      // leave this older list to be served.
      serveList(kAccount.accountId, name, users);
      ASSERT_EQ(read(/*cached=*/false), kOk);

      host::addRoute(web_api::Method::kGet, "/", [&](const host::WebRequest& request) {
        return request.query("offset") == "0" ? pageFor(request, name, users)
                                              : host::WebReply{.body = lastPage};
      });
      ASSERT_EQ(read(/*cached=*/false), kOk);
      EXPECT_EQ(name == "friendList" ? friends().size() : blocked().size(), 502U);
      ASSERT_EQ(read(/*cached=*/true), kOk);
      // Three reads of two pages each. Had the last one been a hit, there would be only 4 calls.
      EXPECT_EQ(numWebCalls(), 6U);
    }
  }
}

TEST_F(FriendsCacheTest, ItHoldsTwoThousandEntriesAndNoMore) {
  // 2000 entries take 4 pages and the cached read adds none. 2001 entries take 5 pages, and the
  // cached read has to fetch all 5 again, which makes 10.
  for (const auto& [count, calls] : {std::pair{2000U, 4U}, std::pair{2001U, 10U}}) {
    serveBlocked(count);
    ASSERT_EQ(readBlocked(BlockedMode::kAll), kOk);
    ASSERT_EQ(readBlocked(BlockedMode::kCached), kOk);
    EXPECT_EQ(numWebCalls(), calls);
    // On the second round this also rules out an answer from the 2000 entries that the first round
    // cached.
    ASSERT_EQ(blocked().size(), count);
    EXPECT_EQ(blocked()[count - 1].accountId, count);
  }
}

// The id 0 equals FriendsCacheSlot::kFree, so a search for user 0 would match a free slot.
TEST_F(FriendsCacheTest, UserZeroNeitherReadsNorFillsIt) {
  host::addSignedInUser(0, {.accountId = 2000});
  serveList(2000, "friendList", elementsFor(3, blockedUserJson));
  serveList(2000, "blockingUsers", elementsFor(3, blockedUserJson));
  serveFriends(elementsFor(1, blockedUserJson));
  serveBlocked(1);
  // The second read as user 0 would need no calls if the first had filled a slot. The read as
  // kUser would return 3 entries instead of 1 if it were given a slot holding the lists of user 0.
  for (const int32_t userId : {0, 0, kUser}) {
    ASSERT_EQ(readFriends(FriendsMode::kCached, {.userId = userId}), kOk);
    ASSERT_EQ(readBlocked(BlockedMode::kCached, {.userId = userId}), kOk);
    EXPECT_EQ(numWebCalls(), 2U);
    EXPECT_EQ(friends().size(), userId == 0 ? 3U : 1U);
    EXPECT_EQ(blocked().size(), userId == 0 ? 3U : 1U);
  }
}

// The friend's cached presence info is for kLumPad and holds the bytes 1, 2, 3. The three pushes
// build on each other, so their order matters.
TEST_F(FriendsCacheTest, GameDataIsPatchedIntoTheEntryOfItsPlatform) {
  serveFriends({fullFriendJson(7)});
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  const auto cachedDataAfter = [&](online::Device device, const std::string& data) {
    pushPresence(kGameDataEvent, {7, "user7", device}, R"({"gameData":")" + data + R"("})");
    // The cache is patched before the notification is delivered, so a read after this wait sees
    // the new data.
    EXPECT_EQ(events_.waitFor(RequestType::kNotificationUpdateFriendPresence).userId, kUser);
    EXPECT_EQ(readFriends(FriendsMode::kCached), kOk);
    const PresenceInfo& info = friends()[0].presence.presenceInfos[0];
    return std::vector<uint64_t>{info.gameDataSize, info.gameData[0], info.gameData[1]};
  };
  // No presence info belongs to this platform, so the old size of 3 and the bytes 1 and 2 remain.
  EXPECT_THAT(cachedDataAfter(online::Device::kLum4, "CQ=="), ElementsAre(3, 1, 2));
  // The new data is one byte long, and the old second byte is cleared instead of staying at 2.
  EXPECT_THAT(cachedDataAfter(online::Device::kLumPad, "CQ=="), ElementsAre(1, 9, 0));
  EXPECT_THAT(cachedDataAfter(online::Device::kLumPad, ""), ElementsAre(0, 0, 0));
  // Only the first read reached the server: a game data event patches the list without dropping
  // it.
  EXPECT_EQ(numWebCalls(), 1U);
}

TEST_F(FriendsCacheTest, EveryFailureOfAPagedReadAndItsRefreshIsClean) {
  // Pages that are short keep the number of allocations small.
  const std::vector<std::string> one = {briefFriendJson(1, "a")};
  // With 501 the same short page answers both requests and fills only entries 0 and 500, so the
  // list is not whole and is not cached. With 1 the list is whole and the refresh of the cache
  // runs too. Only there may a failed pool allocation go unreported, since the read succeeds
  // without the cache.
  for (const size_t total : {501, 1}) {
    replyWith(pageJson("friendList", total, 1, one));
    expectEveryFailureIsClean({.run = [&] { return readFriends(FriendsMode::kAll); },
                               .restore =
                                   [&] {
                                     friends_.reset();
                                     // Ending the service drops its cache, so the next run starts
                                     // without a slot.
                                     terminateService(ServiceType::kFriends);
                                   },
                               .tolerated = total == 1 ? std::vector<std::string>{kPoolAllocate}
                                                       : std::vector<std::string>{}});
  }
}

// The caller's list is complete before the cache is refreshed, so a failure in the refresh costs
// only the cache.
TEST_F(FriendsCacheTest, ARefreshThatRunsOutOfMemorySucceedsAndCachesNothing) {
  serveFriends({briefFriendJson(1, "a"), briefFriendJson(2, "b")});
  const auto allocations = host::CallFilter(kPoolAllocate).onThread(kMainThread);
  // This read comes before the log starts, so that one-time allocations of a first read are not
  // counted.
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  std::optional<host::CallLog> log(allocations);
  ASSERT_EQ(readFriends(FriendsMode::kAll), kOk);
  // The refresh comes at the end of the read, so its allocations are the last ones in the log.
  const int last = static_cast<int>(log->calls().size());
  log.reset();

  for (const int nth : {last - 1, last}) {  // the two presence lists
    const host::CallFault fault(allocations, kInjectedError, nth);
    EXPECT_EQ(readFriends(FriendsMode::kAll), kOk);
    ASSERT_TRUE(fault.fired());
    EXPECT_STREQ(friends()[1].presence.presenceInfos[0].gameStatus, "b");
    // Discards the calls so far, so that the next count covers the cached read alone.
    numWebCalls();
    EXPECT_EQ(readFriends(FriendsMode::kCached), kOk);
    // One call means a miss: neither the half-made copy nor the list of an earlier read was
    // served.
    EXPECT_EQ(numWebCalls(), 1U);
  }
}

TEST_F(FriendsCacheTest, AFailedHitLeavesThePayloadEmptyAndTheCacheValid) {
  serveFriends({briefFriendJson(1, "a"), briefFriendJson(2, "b")});
  serveBlocked(2);
  const auto hitBoth = [&] {
    // A failed read of the friends ends the run here, with its error as the result to be judged.
    if (const int32_t result = readFriends(FriendsMode::kCached); result < 0) {
      EXPECT_TRUE(friends().empty());
      return result;
    }
    return readBlocked(BlockedMode::kCached);
  };
  // Only the responses are reset between runs. The service keeps running, because the cache has to
  // survive the failures.
  expectEveryFailureIsClean({.run = hitBoth, .restore = [&] {
                               friends_.reset();
                               blocked_.reset();
                             }});
  // One call for each list to fill the cache. If a failed hit had invalidated a list, there would
  // be more.
  EXPECT_EQ(numWebCalls(), 2U);
}

// --- Random use against a model ---

using Entries = std::vector<std::pair<uint64_t, std::string>>;  // account ids and game statuses

// The expected state of one list. Because an empty `cached` means that it must not serve, a list
// that was read as empty is expected to be fetched again.
struct ModelList {
  const char* arrayName;
  Entries onServer{};
  Entries cached{};  // empty when the cache must not serve
};

// Slots and web contexts are tracked apart, as a user can hold one without the other: a read in a
// mode that does not fill the cache takes only a web context.
struct ModelUser {
  int32_t id;
  host::Account account;
  bool hasSlot = false;
  bool hasWebContext = false;
  ModelList friends{"friendList"};
  ModelList blocked{"blockingUsers"};
};

// The defaults describe a refused read, so a prediction of {kNoFreeSlot} also demands no web calls
// and no entries.
struct Outcome {
  int32_t result = kOk;
  size_t webCalls = 0;
  Entries entries{};
};

class FriendsModelTest : public FriendsFixture {
 protected:
  static constexpr size_t kMaxUsers = 4;

  FriendsModelTest() {
    // Five users compete for four slots, so one can be shut out until another is removed.
    for (int32_t id = kUser; id < kUser + 5; ++id) {
      users_.push_back({id, {.accountId = id + uint64_t{5000}}});
      host::addSignedInUser(id, users_.back().account);
    }
  }

  // A plain remainder gives the same steps with every standard library, which the standard
  // distributions do not promise.
  uint32_t below(uint32_t bound) { return random_() % bound; }

  // `has` selects the resource. A user who already holds it is never shut out, even when all four
  // are taken.
  bool isShutOut(const ModelUser& user, bool ModelUser::*has) const {
    return !(user.*has) && std::ranges::count_if(users_, has) == kMaxUsers;
  }

  // Unannounced, so that a stale answer differs from a fresh one.
  void changeOnServer(const ModelUser& user, ModelList& list) {
    // One list in 40 gets 501 entries and so needs a second page. The others have 0 to 5.
    list.onServer.resize(below(40) == 0 ? 501 : below(6));
    std::vector<std::string> elements;
    for (auto& [accountId, status] : list.onServer) {
      // Only 8 ids are in use, so duplicates are common and pushed events often meet a cached
      // friend.
      accountId = 1 + below(8);
      // Blocked users have no status, and a quarter of the friends get an empty one, for which a
      // pushed status drops the cached list.
      status = &list == &user.blocked || below(4) == 0 ? "" : std::to_string(below(1000));
      elements.push_back(briefFriendJson(accountId, status));
    }
    serveList(user.account.accountId, list.arrayName, elements);
  }

  // Mirrors the order of the service's checks: slot, cache, web context, server. `fills` says that
  // the mode reserves a slot, `prefers` that a cached list may answer.
  Outcome predict(ModelUser& user, ModelList& list, const Read& read, bool fills, bool prefers) {
    if (isShutOut(user, &ModelUser::hasSlot)) {
      return {kNoFreeSlot};
    }
    // The slot is taken before the web context is checked, so it stays with the user even if the
    // read is then refused.
    user.hasSlot |= fills;
    if (prefers && !list.cached.empty()) {
      ++numHits_;
      // A hit returns the whole cached list, whatever the limit and offset.
      return {kOk, 0, list.cached};
    }
    if (isShutOut(user, &ModelUser::hasWebContext)) {
      return {kNoFreeSlot};
    }
    user.hasWebContext = true;
    const Entries& all = list.onServer;
    if (read.limit != 0) {
      // Clamps the window to the list: with 3 entries, offset 2 and limit 2 the ends are 2 and 3,
      // which leaves one entry.
      const auto at = [&](size_t index) { return all.begin() + std::min(index, all.size()); };
      // A windowed read returns before the cache is touched, so an older cached list remains
      // valid.
      return {kOk, 1, {at(read.offset), at(read.offset + read.limit)}};
    }
    if (fills) {
      list.cached = all;
    }
    return {kOk, all.size() > 500 ? 2U : 1U, all};
  }

  // Three reads in four have no limit. Their offset may still be 1 or 2, which must have no
  // effect.
  Read randomRead(const ModelUser& user) { return {below(4) == 0 ? 2U : 0U, below(3), user.id}; }

  static void expectOutcome(const Outcome& expected, int32_t result, const Entries& entries) {
    EXPECT_EQ(result, expected.result);
    EXPECT_EQ(numWebCalls(), expected.webCalls);
    EXPECT_EQ(entries, expected.entries);
  }

  void checkFriendsRead(ModelUser& user) {
    // Half of the reads ask for the cache outright, and the rest are spread over modes 1 to 5.
    // Modes 1 and 4 fill the cache, and only 4 is served from it.
    const uint32_t mode = below(2) == 0 ? 4 : 1 + below(5);
    const Read read = randomRead(user);
    const int32_t result = readFriends(FriendsMode{mode}, read);
    Entries entries;
    for (const auto& [profile, presence] : friends()) {
      const auto& infos = presence.presenceInfos;
      entries.emplace_back(profile.user.accountId, infos.empty() ? "" : infos[0].gameStatus);
    }
    expectOutcome(predict(user, user.friends, read, mode == 1 || mode == 4, mode == 4), result,
                  entries);
  }

  void checkBlockedRead(ModelUser& user) {
    const uint32_t mode = 1 + below(3);
    const Read read = randomRead(user);
    const int32_t result = readBlocked(BlockedMode{mode}, read);
    Entries entries;
    for (const UserIdentity& identity : blocked()) {
      entries.emplace_back(identity.accountId, "");
    }
    // Each mode drawn here reserves a slot, unlike those for friends, and only mode 2 is served
    // from the cache.
    expectOutcome(predict(user, user.blocked, read, true, mode == 2), result, entries);
  }

  // Returns whether the event got as far as the cache.
  bool push(const ModelUser& user, host::PushEvent event, bool concernsCache = true) {
    event.to = user.account;
    host::sendPushEvent(user.id, event);
    settle();
    // Events come only to a user with a web context. One that concerns the cache also needs a
    // slot, held or free, or else its notification is dropped.
    const bool arrives =
        user.hasWebContext && !(concernsCache && isShutOut(user, &ModelUser::hasSlot));
    const std::vector<Event> events = events_.takeAll();
    EXPECT_EQ(events.size(), arrives ? 1U : 0U) << event.dataType;
    EXPECT_TRUE(events.empty() || events[0].userId == user.id);
    return arrives;
  }

  void pushListChange(ModelUser& user) {
    const std::string friendList = "zul:service:friendlist:friend";
    // The second member is the list that the event makes stale. With nullptr the cache stays
    // valid, and the event arrives even without a slot.
    const std::pair<host::PushEvent, ModelList*> changes[] = {
        {{.dataType = friendList, .extendedData = {{"trigger", R"({"event":"add"})"}}},
         &user.friends},
        {{.dataType = friendList, .extendedData = {{"trigger", R"({"event":"remove"})"}}},
         &user.friends},
        {{.dataType = friendList}, nullptr},
        {{.dataType = "zul:service:presence:onlineStatus"}, &user.friends},
        {{.dataType = "zul:service:presence:gameTitleInfo"}, &user.friends},
        {{.dataType = "zul:service:blocklist"}, &user.blocked},
        {{.dataType = "zul:service:invitation"}, nullptr},
    };
    const auto& [event, stale] = changes[below(std::size(changes))];
    if (push(user, event, stale != nullptr) && stale != nullptr) {
      stale->cached.clear();
    }
  }

  void pushGameStatus(ModelUser& user) {
    const uint64_t from = 1 + below(8);
    const std::string status = "pushed" + std::to_string(below(1000));
    if (!push(user, {.dataType = kGameStatusEvent,
                     .from = host::Account{from},
                     .data = R"({"gameStatus":")" + status + R"("})"})) {
      return;
    }
    Entries& cached = user.friends.cached;
    // Only the first of several entries with this id is patched: of two friends with id 3, the
    // second keeps its old status.
    const auto entry = std::ranges::find(cached, from, &Entries::value_type::first);
    // A friend without a status cannot be patched, so the whole list is dropped. An unknown sender
    // changes nothing.
    if (entry != cached.end() && entry->second.empty()) {
      cached.clear();
    } else if (entry != cached.end()) {
      entry->second = status;
    }
  }

  // Mostly by logging out, whose event does not wait for a pump.
  void remove(ModelUser& user) {
    below(8) == 0 ? host::signOut(user.id) : host::logOut(user.id);
    // The removal has to be complete before the same id signs in again.
    events_.waitFor(RequestType::kNotificationUserStateChange);
    host::addSignedInUser(user.id, user.account);
    // This frees a slot and a web context, which is how a user who was shut out gets a turn.
    user.hasSlot = false;
    user.hasWebContext = false;
    user.friends.cached.clear();
    user.blocked.cached.clear();
  }

  void takeRandomStep(ModelUser& user) {
    // The shares are 35 friends reads, 20 blocked reads, 15 server changes, 12 list events, 13
    // status events and 5 removals in 100 steps.
    const uint32_t percent = below(100);
    if (percent < 35) {
      checkFriendsRead(user);
    } else if (percent < 55) {
      checkBlockedRead(user);
    } else if (percent < 70) {
      changeOnServer(user, below(2) == 0 ? user.friends : user.blocked);
    } else if (percent < 82) {
      pushListChange(user);
    } else if (percent < 95) {
      pushGameStatus(user);
    } else {
      remove(user);
    }
  }

  // A fixed seed, so that a failing step can be reproduced.
  std::mt19937 random_{5};
  std::vector<ModelUser> users_;
  size_t numHits_ = 0;
};

TEST_F(FriendsModelTest, FiveUsersAgreeWithTheModel) {
  for (ModelUser& user : users_) {
    changeOnServer(user, user.friends);
    changeOnServer(user, user.blocked);
  }
  // Stops at the first failure, since the model and the service may differ from there on and later
  // mismatches would mean little.
  for (int step = 0; step < 1500 && !HasFailure(); ++step) {
    SCOPED_TRACE(step);
    takeRandomStep(users_[below(users_.size())]);
  }
  // Guards against a run that agrees with the model only because the cache hardly ever served.
  EXPECT_GT(numHits_, 50U);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
