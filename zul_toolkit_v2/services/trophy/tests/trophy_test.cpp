#include "qev/toolkit/trophy.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "testing/requests.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using Mark = host::ScreenshotMark;
using Register = TrophyRegisterTrophyPackRequest;
using Screenshot = TrophySetScreenshotRequest;
using ShowList = TrophyDisplayTrophyListDialogRequest;
using Summary = TrophyGetTrophyPackSummaryRequest;
using Group = TrophyGetTrophyPackGroupRequest;
using Single = TrophyGetTrophyPackTrophyRequest;

constexpr int32_t kNotRegistered = 0x8055160f;

class TrophyTest : public ToolkitTest {
 protected:
  TrophyTest() {
    addOtherUsers();
    setPack(200);
  }

  static void setPack(size_t numTrophies) {
    host::TrophyPack pack = {.look = {"Racer", "All of it", "pack icon"},
                             .groups = {{-1, {"Base", "", "base icon"}}, {1, {"Extra", "", "x"}}},
                             .trophies = {{{"First", "Win", "gold"}, 1}, {{"Iconless"}, 1}}};
    pack.trophies.resize(numTrophies);
    host::setTrophyPack(0, pack);
  }

  static int32_t registerPack(int32_t user = kUser) {
    return resultOf(trophyRegisterTrophyPack, with(Register(), &Register::userId, user));
  }

  static TrophyUnlockRequest unlockOf(int32_t trophyId) {
    return with(TrophyUnlockRequest(), &TrophyUnlockRequest::trophyId, trophyId);
  }
  static int32_t unlock(int32_t trophyId) { return resultOf(trophyUnlock, unlockOf(trophyId)); }

  static Screenshot screenshotOf(const std::vector<int32_t>& ids, bool forAll = true) {
    Screenshot request = with(Screenshot(), &Screenshot::assignToAllUsers, forAll);
    std::ranges::copy(ids, request.trophyIds);
    request.numTrophyIds = ids.size();
    return request;
  }

  static Single single(int32_t trophyId) {
    return with(Single(), &Single::trophyId, trophyId, &Single::retrieveIcon, true);
  }

  std::vector<int32_t> unlocked() {
    EXPECT_EQ(trophyGetUnlockedTrophies({}, &unlocked_), kOk);
    const auto& ids = unlocked_.get()->trophyIds;
    const auto end = ids.begin() + unlocked_.get()->numTrophyIds;
    EXPECT_THAT(std::vector(end, ids.end()), Each(-1));
    return {ids.begin(), end};
  }

  Response<Empty> empty_;
  Response<TrophyUnlockedTrophies> unlocked_;
  Response<TrophyPackTrophy> trophy_;
};

TEST_F(TrophyTest, EntriesRefuseWhatIsOutOfRange) {
  EXPECT_THAT(std::vector({unlock(-1), resultOf(trophySetScreenshot, screenshotOf({})),
                           resultOf(trophySetScreenshot, screenshotOf({1, 2, 3, -1})),
                           resultOf(trophySetScreenshot,
                                    with(screenshotOf({1, 2, 3, 4}), &Screenshot::numTrophyIds, 5)),
                           resultOf(trophyGetTrophyPackGroup, with(Group(), &Group::groupId, -2)),
                           resultOf(trophyGetTrophyPackTrophy, Single())}),
              Each(kIncorrectArguments));
}

TEST_F(TrophyTest, NothingReachesTheLibraryWithoutARegistration) {
  {
    const host::CallFault fault("trophy::registerContext", kInjectedError);
    EXPECT_EQ(registerPack(), kInjectedError);
  }
  unlocked_.get()->numTrophyIds = 7;
  trophy_.get()->data.trophyId = 7;
  const host::CallLog log("trophy::*");
  EXPECT_THAT(std::vector({unlock(0), resultOf(trophySetScreenshot, screenshotOf({0})),
                           trophyGetUnlockedTrophies({}, &unlocked_),
                           resultOf(trophyDisplayTrophyListDialog, ShowList()),
                           resultOf(trophyGetTrophyPackSummary, Summary()),
                           resultOf(trophyGetTrophyPackGroup, Group()),
                           trophyGetTrophyPackTrophy(single(0), &trophy_)}),
              Each(kNotRegistered));
  EXPECT_THAT(log.calls(), ElementsAre());
  EXPECT_EQ(unlocked_.get()->numTrophyIds, 7U);
  EXPECT_EQ(trophy_.get()->data.trophyId, 7);
}

TEST_F(TrophyTest, UnlockedTrophiesAreListedInOrderUpToTheCount) {
  ASSERT_EQ(registerPack(), kOk);
  EXPECT_THAT(unlocked(), ElementsAre());
  events_.waitForEnd(trophyUnlock(asynchronous(unlockOf(127)), &empty_));
  EXPECT_EQ(empty_.getReturnCode(), kOk);
  EXPECT_EQ(unlock(32), kOk);
  EXPECT_EQ(unlock(32), trophy::kErrorAlreadyUnlocked);
  host::setBonusTrophy(0);
  EXPECT_EQ(unlock(31), 1);
  EXPECT_THAT(unlocked(), ElementsAre(0, 31, 32, 127));
  setPack(32);
  EXPECT_THAT(unlocked(), ElementsAre(0, 31));
}

TEST_F(TrophyTest, ScreenshotMarksGoToTheRegisteredUsersInSlotOrder) {
  registerPack(kCarol);
  EXPECT_EQ(resultOf(trophySetScreenshot, screenshotOf({4}, false)), kNotRegistered);
  registerPack(kBob);
  EXPECT_EQ(resultOf(trophySetScreenshot, screenshotOf({4, 2})), kOk);
  EXPECT_THAT(host::takeScreenshotMarks(),
              ElementsAre(Mark{kCarol, 4}, Mark{kCarol, 2}, Mark{kBob, 4}, Mark{kBob, 2}));
  registerPack();
  EXPECT_EQ(resultOf(trophySetScreenshot, screenshotOf({9}, false)), kOk);
  EXPECT_THAT(host::takeScreenshotMarks(), ElementsAre(Mark{kUser, 9}));
}

TEST_F(TrophyTest, AScreenshotOvertakesWaitingRequests) {
  host::CallHold hold("trophy::registerContext");
  Response<Empty> marked;
  const host::PrintCapture responseOnTheStack;
  trophyRegisterTrophyPack(asynchronous(Register()), &empty_);
  ASSERT_TRUE(hold.waitUntilReached());
  trophyGetUnlockedTrophies(asynchronous(TrophyGetUnlockedTrophiesRequest()), &unlocked_);
  trophySetScreenshot(asynchronous(screenshotOf({1})), &marked);
  hold.release();
  settle();
  EXPECT_THAT(events_.takeTypes(),
              ElementsAre(RequestType::kTrophyRegisterTrophyPack, RequestType::kTrophySetScreenshot,
                          RequestType::kTrophyGetUnlockedTrophies));
}

TEST_F(TrophyTest, DetailsComeWithTheirIconOnRequest) {
  setPack(4);
  registerPack();
  unlock(0);
  Response<TrophyPackSummary> summary;
  ASSERT_EQ(trophyGetTrophyPackSummary(with(Summary(), &Summary::retrieveIcon, true), &summary), 0);
  EXPECT_EQ(textOfBytes(summary.get()->icon), "pack icon");
  ASSERT_EQ(trophyGetTrophyPackSummary({}, &summary), kOk);
  EXPECT_EQ(summary.get()->iconSize(), 0U);
  EXPECT_STREQ(summary.get()->details.texts.name, "Racer");
  EXPECT_EQ(summary.get()->data.progress.percentage, 25U);

  Response<TrophyPackGroup> group;
  const Group base = with(Group(), &Group::retrieveIcon, true);
  ASSERT_EQ(trophyGetTrophyPackGroup(base, &group), kOk);
  EXPECT_EQ(textOfBytes(group.get()->icon), "base icon");
  ASSERT_EQ(trophyGetTrophyPackGroup(with(base, &Group::groupId, 1), &group), kOk);
  EXPECT_EQ(std::tuple(textOfBytes(group.get()->icon), group.get()->data.progress.percentage),
            std::tuple("x", 50U));

  EXPECT_EQ(trophyGetTrophyPackTrophy(single(4), &trophy_), trophy::kErrorNotFound);
  EXPECT_EQ(trophyGetTrophyPackTrophy(single(1), &trophy_), kFailedToAllocate);
  EXPECT_STREQ(trophy_.get()->details.texts.name, "Iconless");
  ASSERT_EQ(trophyGetTrophyPackTrophy(single(0), &trophy_), kOk);
  TrophyPackTrophy copy = *trophy_.get();
  EXPECT_EQ(std::tuple(textOfBytes(copy.icon), copy.data.isUnlocked), std::tuple("gold", 1U));

  const host::CallFault fault(kGameAllocate, kInjectedError);
  copy.copyFrom(*trophy_.get());
  EXPECT_EQ(std::tuple(copy.iconSize(), copy.data.isUnlocked, copy.details.size, copy.data.size),
            std::tuple(0U, 0U, 1176U, 24U));
}

TEST_F(TrophyTest, TheListIsAwaitedUntilItCloses) {
  registerPack();
  host::holdTrophyList(true);
  const host::CallLog polls("system_service::getStatus");
  const host::CallLog sleeps(host::CallFilter("kernel::sleepMicroseconds").onThread(kMainThread));
  const int32_t requestId = trophyDisplayTrophyListDialog(asynchronous(ShowList()), &empty_);
  events_.waitFor(RequestType::kNotificationDialogOpened);
  EXPECT_EQ(Core::abortRequest(requestId), kOk);
  EXPECT_TRUE(polls.waitForCalls(5));
  EXPECT_TRUE(empty_.isLocked());

  host::holdTrophyList(false);
  events_.waitForEnd(requestId);
  EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kNotificationDialogClosed));
  EXPECT_EQ(empty_.getReturnCode(), 1);
  EXPECT_EQ(sleeps.calls().size(), 1U);
}

TEST_F(TrophyTest, AnAbortEndsTheCallAndDestroysItsHandle) {
  registerPack();
  const host::CallLog log("trophy::destroyHandle");
  EXPECT_EQ(abortDuring("trophy::unlockTrophy", trophyUnlock, unlockOf(3), empty_),
            trophy::kErrorAborted);
  EXPECT_EQ(log.calls().size(), 2U);
  EXPECT_THAT(unlocked(), ElementsAre());
}

TEST_F(TrophyTest, EveryFailureIsClean) {
  expectEveryFailureIsClean(trophyRegisterTrophyPack, Register());
  registerPack();
  int32_t trophyId = 0;
  expectEveryFailureIsClean({.run = [&] { return unlock(trophyId++); }});
  const auto sweep = [](auto entry, const auto& request) {
    expectEveryFailureIsClean({.run = [&] { return resultOf(entry, request); }});
  };
  sweep(trophySetScreenshot, screenshotOf({1, 2}));
  sweep(trophyGetUnlockedTrophies, TrophyGetUnlockedTrophiesRequest());
  sweep(trophyGetTrophyPackSummary, with(Summary(), &Summary::retrieveIcon, true));
  sweep(trophyGetTrophyPackGroup, with(Group(), &Group::retrieveIcon, true));
  sweep(trophyGetTrophyPackTrophy, single(0));
}

// Apart from the others, because every list that opens takes a second.
TEST_F(TrophyTest, EveryFailureOfTheListIsClean) {
  registerPack();
  const Usage idle = usage();
  host::holdTrophyList(true);
  for (const auto& [call, result] : {std::pair(kPoolAllocate, kFailedToAllocate),
                                     {"trophy::createHandle", kInjectedError},
                                     {"trophy::showTrophyList", kInjectedError},
                                     {"system_service::getStatus", 1}}) {
    const host::CallFault fault(call, kInjectedError);
    EXPECT_EQ(trophyDisplayTrophyListDialog({}, &empty_), result) << call;
    EXPECT_EQ(usage(), idle) << call;
  }
  EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kNotificationDialogOpened,
                                               RequestType::kNotificationDialogClosed));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
