// The dialog runner, through the four requests that show the profile dialog.
#include "qev/toolkit/friends.h"
#include "qev/toolkit/user_profile.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t kTarget = 0x1122334455667788;

template <class R, auto kEntry>
int32_t show(uint64_t target, bool async, Response<Empty>* response) {
  R request;
  request.targetAccountId = target;
  request.async = async;
  if constexpr (requires { request.reportItems; }) {
    request.reportItems[0] = true;
    request.reportItems[2] = true;
  }
  return kEntry(request, response);
}

struct Page {
  const char* name;
  int32_t (*show)(uint64_t target, bool async, Response<Empty>* response);
  uint32_t mode;
  uint32_t reportItemMask;
};

constexpr Page kPages[] = {
    {"Profile",
     show<UserProfileDisplayUserProfileDialogRequest, userProfileDisplayUserProfileDialog>, 1, 0},
    {"FriendRequest",
     show<FriendsDisplayFriendRequestDialogRequest, friendsDisplayFriendRequestDialog>, 2, 0},
    {"BlockUser", show<FriendsDisplayBlockUserDialogRequest, friendsDisplayBlockUserDialog>, 3, 0},
    {"GriefReport",
     show<UserProfileDisplayGriefReportingDialogRequest, userProfileDisplayGriefReportingDialog>, 4,
     5},
};

class ProfileDialogTest : public ToolkitTest {
 protected:
  int32_t showAndWait(const Page& page) { return page.show(kTarget, /*async=*/false, &response_); }
  int32_t beginShowing(const Page& page) { return page.show(kTarget, /*async=*/true, &response_); }

  Response<Empty> response_;
};

TEST_F(ProfileDialogTest, OpensItsPageAndEndsWithTheDialogsResult) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.name);
    EXPECT_EQ(page.show(0, /*async=*/false, &response_), kIncorrectArguments);

    const int32_t id = beginShowing(page);
    EXPECT_EQ(events_.waitFor(RequestType::kNotificationDialogOpened).requestId, id);
    const profile_dialog::Parameter opened = host::profileDialog().lastOpened().value();
    EXPECT_EQ(static_cast<uint32_t>(opened.mode), page.mode);
    EXPECT_EQ(opened.userId, kUser);
    EXPECT_EQ(opened.targetAccountId, kTarget);
    EXPECT_EQ(opened.reportItemMask, page.reportItemMask);
    EXPECT_TRUE(response_.isLocked());

    ASSERT_TRUE(host::profileDialog().finish(7));
    EXPECT_EQ(events_.waitFor(RequestType::kNotificationDialogClosed).requestId, id);
    events_.waitForEnd(id);
    EXPECT_EQ(response_.getReturnCode(), 7);
  }
}

TEST_F(ProfileDialogTest, AnAbortClosesItWithTen) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.name);
    const int32_t id = beginShowing(page);
    ASSERT_TRUE(host::profileDialog().waitUntilRunning());
    ASSERT_EQ(Core::abortRequest(id), kOk);
    events_.waitForEnd(id);
    EXPECT_EQ(response_.getReturnCode(), 10);
    EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kNotificationDialogOpened,
                                                 RequestType::kNotificationDialogClosed));
  }
}

TEST_F(ProfileDialogTest, AnAbortJustBeforeTheResultIsReadGivesTenToo) {
  host::profileDialog().finishWhenOpened(7);
  host::CallHold hold("profile_dialog::getResult");
  const int32_t id = beginShowing(kPages[0]);
  ASSERT_TRUE(hold.waitUntilReached());
  profile_dialog::terminate();
  hold.release();
  events_.waitForEnd(id);
  EXPECT_EQ(response_.getReturnCode(), 10);
}

TEST_F(ProfileDialogTest, ASignedOutUserGetsFourAndNoDialog) {
  host::signOut(kUser);
  events_.waitFor(RequestType::kNotificationUserStateChange);
  const host::CallLog dialogCalls("profile_dialog::*");
  for (const Page& page : kPages) {
    EXPECT_EQ(showAndWait(page), 4) << page.name;
  }
  EXPECT_THAT(dialogCalls.calls(), IsEmpty());
  EXPECT_THAT(events_.takeTypes(), IsEmpty());
}

TEST_F(ProfileDialogTest, BothServicesKeepTheModuleLoaded) {
  host::profileDialog().finishWhenOpened(0);
  for (const Page& page : kPages) {
    EXPECT_EQ(showAndWait(page), 0) << page.name;
  }
  EXPECT_EQ(terminateService(ServiceType::kFriends), kOk);
  EXPECT_EQ(host::moduleLoadCount(178), 1);
  EXPECT_EQ(terminateService(ServiceType::kUserProfile), kOk);
  EXPECT_EQ(host::moduleLoadCount(178), 0);
}

TEST_F(ProfileDialogTest, EveryFailureLeavesTheLibraryTerminated) {
  host::profileDialog().finishWhenOpened(0);
  expectEveryFailureIsClean({.run = [&] { return showAndWait(kPages[1]); },
                             .restore = [] { terminateService(ServiceType::kFriends); }});
}

}  // namespace
}  // namespace qev::toolkit::zul::test
