// The ranking and trophy services side by side, as five users come and go.
#include "qev/toolkit/ranking.h"
#include "qev/toolkit/trophy.h"
#include "testing/requests.h"

namespace qev::toolkit::zul::test {
namespace {

using Pair = std::pair<int32_t, int32_t>;  // for the ranking service, and for the trophy service

// Expected when four other users hold all the slots of a service.
constexpr int32_t kFull = 0x80552e07;
constexpr int32_t kNotRegistered = 0x8055160f;

class UserSlotsTest : public ToolkitTest {
 protected:
  UserSlotsTest() {
    addOtherUsers();
    for (const uint32_t label : {0, 1}) {
      host::addScoreBoard({.serviceLabel = label});
      host::setTrophyPack(label, {});
    }
  }

  template <class R>
  static R requestOf(int32_t user, uint32_t label) {
    return with(R(), &R::userId, user, &R::serviceLabel, label);
  }

  // Sends one request to each service for the same user and label, so the pair shows which of the
  // two could serve the user.
  static Pair use(int32_t user, uint32_t label = 0) {
    auto ranks = requestOf<RankingGetFriendsRanksRequest>(user, label);
    ranks.boardId = 0;
    const auto trophies = requestOf<TrophyGetUnlockedTrophiesRequest>(user, label);
    return {resultOf(rankingGetFriendsRanks, ranks), resultOf(trophyGetUnlockedTrophies, trophies)};
  }

  static Pair contexts() { return {numLive("score::titleContext"), numLive("trophy::context")}; }

  void awaitUserChange() { events_.waitFor(RequestType::kNotificationUserStateChange); }
};

TEST_F(UserSlotsTest, LiveContextsAreTheOccupiedSlots) {
  for (const int32_t user : {kUser, kBob, kCarol, kDave}) {
    // The trophy query needs a registered pack in its context; without one it gives
    // kNotRegistered.
    resultOf(trophyRegisterTrophyPack, requestOf<TrophyRegisterTrophyPackRequest>(user, 0));
    EXPECT_EQ(use(user), Pair(kOk, kOk));
  }
  EXPECT_EQ(use(kErin), Pair(kFull, kFull));
  EXPECT_EQ(contexts(), Pair(4, 4));

  // A new label replaces Carol's contexts and adds none. The trophy registration goes with the old
  // context, and returning to label 0 does not bring it back.
  EXPECT_EQ(use(kCarol, 1), Pair(kOk, kNotRegistered));
  EXPECT_EQ(use(kCarol, 0), Pair(kOk, kNotRegistered));
  EXPECT_EQ(contexts(), Pair(4, 4));

  host::signOut(kBob);
  awaitUserChange();
  // Signing out frees Bob's ranking slot but not his trophy slot.
  EXPECT_EQ(contexts(), Pair(3, 4));
  EXPECT_EQ(use(kBob), Pair(score::kErrorNotSignedIn, kOk));
  EXPECT_EQ(contexts(), Pair(3, 4));
  // Erin gets the ranking slot that Bob left, while the trophy slots are still all taken.
  EXPECT_EQ(use(kErin), Pair(kOk, kFull));

  host::logOut(kDave);
  awaitUserChange();
  // Logging out, unlike signing out, frees the slot in both services.
  EXPECT_EQ(contexts(), Pair(3, 3));
  host::addSignedInUser(kDave, accountOf(kDave));
  EXPECT_EQ(use(kDave), Pair(kOk, kNotRegistered));
  EXPECT_EQ(contexts(), Pair(4, 4));
  EXPECT_EQ(Pair(host::moduleLoadCount(30), host::moduleLoadCount(173)), Pair(1, 1));

  EXPECT_EQ(terminateService(ServiceType::kTrophy), kOk);
  EXPECT_EQ(contexts(), Pair(4, 0));
  // The request starts the trophy service again with a fresh context, which is the one still alive
  // at the end.
  EXPECT_EQ(use(kUser), Pair(kOk, kNotRegistered));
  EXPECT_EQ(terminateService(ServiceType::kRanking), kOk);
  EXPECT_EQ(contexts(), Pair(0, 1));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
