// The promises of the online stand-ins on which the toolkit's tests rest.
#include "qev/host/online.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "qev/host/faults.h"
#include "qev/platform/http.h"
#include "qev/platform/net.h"
#include "qev/platform/net_ctl.h"
#include "qev/platform/online_manager.h"
#include "qev/platform/rtc.h"
#include "qev/platform/signin_dialog.h"
#include "qev/platform/ssl.h"
#include "qev/platform/user_service.h"

namespace qev {
namespace {

using namespace std::chrono_literals;
using common_dialog::Status;
using ::testing::ElementsAre;

constexpr int32_t kUser = 100;
constexpr size_t kPoolSize = 16384;

class OnlineTest : public ::testing::Test {
 protected:
  OnlineTest() {
    host::resetOnline();
    host::addSignedInUser(kUser, {1001, "alice"});
  }

  // Builds the whole chain that a request hangs on: pool and TLS context, HTTP context, web API
  // context, user context, then the request. The request is a GET of "/v1" that is created but not
  // yet sent, so a test can still abort it or try to read too early.
  static int64_t newRequest() {
    const int32_t httpContext =
        http::initialize(net::createPool("net", kPoolSize), ssl::initialize(kPoolSize), kPoolSize);
    const int32_t user =
        web_api::createUserContext(web_api::initialize(httpContext, kPoolSize), kUser);
    int64_t request = 0;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(
        web_api::createRequest(user, "group", "/v1", web_api::Method::kGet, nullptr, &request), 0);
    return request;
  }

  static int32_t send(int64_t request) {
    return web_api::sendRequest(request, nullptr, 0, nullptr);
  }
};

// Two limits apply to a read, the caller's size and the host's cap, and the smaller one wins. The
// zeroed buffer supplies the terminator that the final string comparison needs.
TEST_F(OnlineTest, AReplyIsReadInPieces) {
  host::addRoute(web_api::Method::kGet, "/v1", host::WebReply{.body = "abcde"});
  host::setMaxWebReadSize(3);
  const int64_t request = newRequest();
  char buffer[8] = {};
  EXPECT_EQ(web_api::readData(request, buffer, 8), web_api::kErrorNotSent);
  ASSERT_EQ(send(request), 0);
  // Eight bytes are asked for and five are there, but the cap of 3 yields "abc". The next read
  // takes "d" because it asks for one byte, the one after finds only "e", and the last returns 0
  // for the end of the body.
  EXPECT_EQ(web_api::readData(request, buffer, 8), 3);
  EXPECT_EQ(web_api::readData(request, buffer + 3, 1), 1);
  EXPECT_EQ(web_api::readData(request, buffer + 4, 4), 1);
  EXPECT_EQ(web_api::readData(request, buffer + 5, 3), 0);
  EXPECT_STREQ(buffer, "abcde");
}

TEST_F(OnlineTest, AnAbortHitsOnlyItsOwnLiveRequest) {
  const int64_t deleted = newRequest();
  ASSERT_EQ(web_api::deleteRequest(deleted), 0);
  const int64_t request = newRequest();
  // The deleted handle is tried after a new request exists, so this also shows that the new
  // request did not take over the old handle.
  for (const int64_t handle : {int64_t{0}, int64_t{1}, deleted}) {
    EXPECT_EQ(web_api::abortRequest(handle), web_api::kErrorInvalidId);
  }
  // No route was added, so an ordinary send ends in 404. Getting that and not kErrorAborted proves
  // that the three failed aborts left this request alone.
  EXPECT_EQ(send(request), web_api::serverError(404));

  // An abort before the send is remembered, and the send then fails without going out. That is why
  // the host has recorded one request and not two.
  const int64_t abortedEarly = newRequest();
  EXPECT_EQ(web_api::abortRequest(abortedEarly), 0);
  EXPECT_EQ(send(abortedEarly), web_api::kErrorAborted);
  EXPECT_EQ(host::takeWebRequests().size(), 1U);
}

TEST_F(OnlineTest, SignInEventsWaitForThePump) {
  std::vector<online_manager::SignInState> states;
  // A lambda without captures converts to the plain function pointer that the registration takes,
  // so the vector travels through the user data pointer.
  const auto record = [](int32_t, online_manager::SignInState state, void* log) {
    static_cast<decltype(states)*>(log)->push_back(state);
  };
  ASSERT_EQ(online_manager::registerToolkitCallback(record, &states), 0);
  host::signOut(kUser);
  host::signIn(kUser);
  // The general pump does not deliver to the toolkit callback. Only pumpToolkitCallbacks() does,
  // and it hands over both waiting events in the order they arose.
  online_manager::pumpCallbacks();
  EXPECT_TRUE(states.empty());
  online_manager::pumpToolkitCallbacks();
  EXPECT_THAT(states, ElementsAre(online_manager::SignInState::kSignedOut,
                                  online_manager::SignInState::kSignedIn));
  EXPECT_EQ(online_manager::unregisterToolkitCallback(), 0);
}

TEST_F(OnlineTest, NetworkEventsWaitForThePumpButTheStateDoesNot) {
  std::vector<net_ctl::Event> events;
  const auto record = [](net_ctl::Event event, void* log) {
    static_cast<decltype(events)*>(log)->push_back(event);
  };
  int32_t callbackId = 0;
  ASSERT_EQ(net_ctl::registerToolkitCallback(record, &events, &callbackId), 0);
  EXPECT_GT(callbackId, 1);
  host::disconnectNetwork();
  // Starts from the opposite value, so the check cannot pass unless getState() really writes its
  // result.
  auto state = net_ctl::State::kConnected;
  ASSERT_EQ(net_ctl::getState(&state), 0);
  EXPECT_EQ(state, net_ctl::State::kDisconnected);
  EXPECT_TRUE(events.empty());

  net_ctl::pumpToolkitCallbacks();
  EXPECT_THAT(events, ElementsAre(net_ctl::Event::kLinkLost));
  EXPECT_EQ(net_ctl::unregisterToolkitCallback(callbackId), 0);
  EXPECT_EQ(net_ctl::unregisterToolkitCallback(callbackId), net_ctl::kErrorInvalidId);
}

TEST_F(OnlineTest, TheLoginListHoldsTheFourLowestLoggedInUsers) {
  // With the fixture's user 100 and without 5, the logged-in users are 1, 3, 7, 8, 9 and 100. The
  // list has four places, takes the lowest and sorts them, whatever the order of adding.
  for (const int32_t userId : {7, 3, 9, 5, 1, 8}) {
    host::addSignedInUser(userId, {static_cast<uint64_t>(userId), "user"});
  }
  host::logOut(5);
  user_service::LoginUserList list{};
  ASSERT_EQ(user_service::getLoginUserList(&list), 0);
  EXPECT_THAT(list.userIds, ElementsAre(1, 3, 7, 8));

  // The reset drops user 100 as well, so 2 is alone and the places left over hold kNoUser.
  host::resetOnline();
  host::addSignedInUser(2, {2, "user"});
  ASSERT_EQ(user_service::getLoginUserList(&list), 0);
  EXPECT_THAT(list.userIds,
              ElementsAre(2, user_service::kNoUser, user_service::kNoUser, user_service::kNoUser));
}

// Once unregistering has returned, a caller may free what its callback uses. That holds only if
// unregistering blocks while a callback is still running on another thread.
TEST_F(OnlineTest, UnregisteringWaitsForARunningCallback) {
  const auto stall = [](const user_service::Event*, void*) { host::enterCall("test::callback"); };
  ASSERT_EQ(user_service::registerToolkitCallback(stall, nullptr), 0);
  host::CallHold hold("test::callback");
  // The log-out needs a thread of its own because the callback it leads to stops in the hold. This
  // thread must stay free to watch and to release it.
  const std::jthread loggingOut(host::logOut, kUser);
  ASSERT_TRUE(hold.waitUntilReached());

  auto unregistered = std::async(std::launch::async, user_service::unregisterToolkitCallback);
  // A timeout is the wanted outcome: unregistering has not come back while the callback is held.
  // After the release, get() waits for it to finish.
  EXPECT_EQ(unregistered.wait_for(20ms), std::future_status::timeout);
  hold.release();
  EXPECT_EQ(unregistered.get(), 0);
}

TEST_F(OnlineTest, ACallbackCountsAsRunningUntilItReturns) {
  const auto stall = [](int32_t, online_manager::SignInState, void*) {
    host::enterCall("test::callback");
  };
  ASSERT_EQ(online_manager::registerToolkitCallback(stall, nullptr), 0);
  // Taken as a baseline, so the test depends on the difference and not on how many callbacks began
  // earlier.
  const std::optional<uint64_t> before = host::callbacksBegunOnceIdle();
  ASSERT_TRUE(before);
  host::signOut(kUser);
  // Signing out only queues an event. A queued event neither counts as begun nor keeps the host
  // from being idle.
  EXPECT_EQ(host::callbacksBegunOnceIdle(), before) << "an event that waits for its pump";

  host::CallHold hold("test::callback");
  std::jthread pumping(online_manager::pumpToolkitCallbacks);
  ASSERT_TRUE(hold.waitUntilReached());
  // The held callback has begun but not returned, so the host does not become idle within 20 ms
  // and there is no count to give. After the release the count is one above the baseline.
  EXPECT_EQ(host::callbacksBegunOnceIdle(20ms), std::nullopt);
  hold.release();
  EXPECT_EQ(host::callbacksBegunOnceIdle(), *before + 1);
  EXPECT_EQ(online_manager::unregisterToolkitCallback(), 0);
}

TEST_F(OnlineTest, TheClockKnowsTheCalendar) {
  // This is 12:34:56 UTC on a leap day: 1,709,164,800 seconds up to midnight plus 45,296. The 7
  // microseconds show up in the last field of the date, and the conversion back to whole seconds
  // drops them.
  host::setWallClock(1'709'210'096s + 7us);
  rtc::Tick tick = 0;
  rtc::DateTime time{};
  int64_t seconds = 0;
  ASSERT_EQ(rtc::getCurrentTick(&tick), 0);
  ASSERT_EQ(rtc::tickToDateTime(tick, &time), 0);
  EXPECT_THAT(time, ::testing::FieldsAre(2024, 2, 29, 12, 34, 56, 7U));
  ASSERT_EQ(rtc::dateTimeToSeconds(&time, &seconds), 0);
  EXPECT_EQ(seconds, 1'709'210'096);
}

TEST_F(OnlineTest, OnlyATimeThatExistsHasSeconds) {
  // Each case breaks one field by the least possible amount: 29 February in a common year, hour
  // 24, minute 60, second 60 and a full million microseconds.
  const rtc::DateTime kCases[] = {
      {2023, 2, 29, 12, 0, 0, 0},  {2024, 2, 29, 24, 0, 0, 0},         {2024, 2, 29, 12, 60, 0, 0},
      {2024, 2, 29, 12, 0, 60, 0}, {2024, 2, 29, 12, 0, 0, 1'000'000},
  };
  for (const rtc::DateTime& time : kCases) {
    // Starts at 1 to show that a refused date leaves the output untouched.
    int64_t seconds = 1;
    EXPECT_EQ(rtc::dateTimeToSeconds(&time, &seconds), rtc::kErrorInvalidArgument)
        << "case " << &time - kCases;
    EXPECT_EQ(seconds, 1);
  }
}

TEST_F(OnlineTest, TheClockReadsWellFormedDatesOnly) {
  // An expected 0 marks text that must be refused. Offsets are taken off to reach UTC, so
  // 21:34:56.5+09:00 becomes 12:34:56.5 and 11:04:56-01:30 becomes 12:34:56. Digits beyond
  // microseconds are cut, not rounded: .123456789 gives 123456.
  const std::pair<const char*, rtc::Tick> kCases[] = {
      {"2024-02-29T12:34:56Z", 1'709'210'096'000'000},
      {"2024-02-29t21:34:56.5+09:00", 1'709'210'096'500'000},
      {"2024-02-29T11:04:56.123456789-01:30", 1'709'210'096'123'456},
      {"2023-02-29T12:34:56Z", 0},
      {"2024-02-29T24:00:00Z", 0},
      {"2024-02-29T12:34:56", 0},
      {"2024-02-29T12:34:56.Z", 0},
      {"2024-02-29T12:34:56Z and more", 0},
      {"2024-2-29T12:34:56Z", 0},
      {"1969-12-31T23:59:59Z", 0},
      {"", 0},
  };
  for (const auto& [text, expected] : kCases) {
    // Unlike dateTimeToSeconds(), a refused parse does write its output. The tick starts at 1 and
    // must end at 0.
    rtc::Tick tick = 1;
    EXPECT_EQ(rtc::parseRfc3339(text, &tick), expected != 0 ? 0 : rtc::kErrorInvalidArgument);
    EXPECT_EQ(tick, expected) << text;
  }
}

TEST_F(OnlineTest, TheSignInDialogSignsInOnlyAUserAtTheConsole) {
  constexpr int32_t kGuest = 200;
  std::vector<int32_t> signedIn;
  const auto record = [](int32_t userId, online_manager::SignInState state, void* log) {
    EXPECT_EQ(state, online_manager::SignInState::kSignedIn);
    static_cast<decltype(signedIn)*>(log)->push_back(userId);
  };
  ASSERT_EQ(online_manager::registerToolkitCallback(record, &signedIn), 0);
  // Runs one whole dialog session and returns what open() returned. Terminating even after a
  // refused open lets the next session initialize again.
  const auto showDialog = [](bool logOutMeanwhile) {
    const signin_dialog::Parameter parameter = {sizeof(parameter), kGuest, {}};
    EXPECT_EQ(signin_dialog::initialize(), 0);
    const int32_t opened = signin_dialog::open(&parameter);
    if (logOutMeanwhile) {
      host::logOut(kGuest);
    }
    // finish() reports whether there was an open dialog to finish, so it must agree with open().
    EXPECT_EQ(host::signinDialog().finish(0), opened == 0);
    // Reads the result twice to show that reading does not use it up. Both fields start at 1, so
    // the zeros must come from getResult().
    for (int reading = 0; opened == 0 && reading < 2; ++reading) {
      signin_dialog::Result result = {.result = 1, .reserved = {1}};
      EXPECT_EQ(signin_dialog::getResult(&result), 0);
      EXPECT_EQ(result.result, 0);
      EXPECT_EQ(result.reserved[0], 0);
    }
    EXPECT_EQ(signin_dialog::terminate(), 0);
    return opened;
  };
  const auto signInState = [] {
    auto state = online_manager::SignInState::kUnknown;
    EXPECT_EQ(online_manager::getSignInState(kGuest, &state), 0);
    return state;
  };

  host::logIn(kGuest, {2002, "guest"});
  EXPECT_EQ(showDialog(false), 0);
  EXPECT_EQ(signInState(), online_manager::SignInState::kSignedIn);

  // The user logs out while the dialog is open. The dialog still ends with result 0, yet the user
  // stays signed out, and the third session cannot even open for someone who is no longer logged
  // in.
  host::logIn(kGuest, {2002, "guest"});
  EXPECT_EQ(showDialog(true), 0);
  EXPECT_EQ(signInState(), online_manager::SignInState::kSignedOut);
  EXPECT_EQ(showDialog(false), common_dialog::kErrorInvalidParameter);

  // Three sessions leave a single event, from the first. The callback also checks its state, so
  // the log-ins and log-outs queued nothing.
  online_manager::pumpToolkitCallbacks();
  EXPECT_THAT(signedIn, ElementsAre(kGuest));
  EXPECT_EQ(online_manager::unregisterToolkitCallback(), 0);
}

TEST_F(OnlineTest, ADialogOpensOnlyWithARecordStampedInPlace) {
  profile_dialog::Parameter parameter{};
  common_dialog::stamp(parameter.header);
  parameter.size = sizeof(parameter);
  parameter.mode = profile_dialog::Mode::kUserProfile;
  // Has the same bytes, stamp included, at another address. Only the address can therefore be the
  // reason that open() refuses it.
  const profile_dialog::Parameter moved = parameter;

  EXPECT_EQ(profile_dialog::open(&parameter), common_dialog::kErrorNotInitialized);
  ASSERT_EQ(profile_dialog::initialize(), 0);
  EXPECT_EQ(profile_dialog::open(&moved), common_dialog::kErrorInvalidParameter);
  ASSERT_EQ(profile_dialog::open(&parameter), 0);
  EXPECT_EQ(profile_dialog::getStatus(), Status::kRunning);
  EXPECT_TRUE(host::profileDialog().finish(5));
  EXPECT_EQ(profile_dialog::getStatus(), Status::kFinished);

  EXPECT_EQ(profile_dialog::terminate(), 0);
  // A second terminate finds nothing to end. The status is back to kNone and the host no longer
  // lists a live handle for the dialog.
  EXPECT_EQ(profile_dialog::terminate(), common_dialog::kErrorNotInitialized);
  EXPECT_EQ(profile_dialog::getStatus(), Status::kNone);
  EXPECT_FALSE(host::liveHandles().contains("profile_dialog"));
}

}  // namespace
}  // namespace qev
