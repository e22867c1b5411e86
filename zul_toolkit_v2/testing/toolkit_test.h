// The fixture of every toolkit test: a running toolkit and one signed-in user.
//
//   class FriendsTest : public ToolkitTest {
//    protected:
//     FriendsGetFriendsRequest request() ...    // for kUser, and synchronous
//     Response<FriendList> response_;           // a member, so that it is not on the stack
//   };
//
//   EXPECT_EQ(friendsGetFriends(request, &response_), 0);
//   events_.waitForEnd(friendsGetFriends(asynchronous(request), &response_));
//   expectEveryFailureIsClean({.run = [&] { ... }});
//
// A request takes its defaults when it is constructed, so construct it in the test, not as a member
// of the fixture. After each test the fixture checks that no pool memory, platform handle or block
// of the game's allocator is left.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "qev/host/faults.h"
#include "qev/host/kernel.h"
#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "testing/event_log.h"
#include "testing/game_allocator.h"

namespace qev::toolkit::zul::test {

inline constexpr int32_t kUser = 100;
inline const host::Account kAccount = {.accountId = 1001, .onlineId = "alice"};

// For host::CallFault: an allocation from either of the toolkit's pools, the thread that runs the
// services, and a code that nothing else returns.
inline constexpr const char* kPoolAllocate = "libc::mspaceAllocate";
inline constexpr const char* kMainThread = "Toolkit::ZUL::Main";
inline constexpr int32_t kInjectedError = 0x80ee0001;

inline constexpr int32_t kIncorrectArguments = QEV_TOOLKIT_ZUL_V2_ERROR_INCORRECT_ARGUMENTS;
inline constexpr int32_t kFailedToAllocate = QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE;

template <class R>
R asynchronous(R request) {
  request.async = true;
  return request;
}

// Everything that a request could leak.
struct Usage {
  uint64_t libraryBytes = 0;
  uint64_t jsonBytes = 0;
  size_t gameBlocks = 0;
  host::HandleCounts handles;

  bool operator==(const Usage&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Usage& usage);

struct Sweep {
  // Makes the request, waits for its end and returns its result. It has to succeed undisturbed, and
  // to let go of the response's memory; a synchronous request with a local response does.
  std::function<int32_t()> run;

  // Runs undisturbed after each attempt, to bring back the state from before it: to empty a cache,
  // say, or to terminate the service so that its start is swept too.
  std::function<void()> restore{};

  // The calls, by name, whose failure the request may survive.
  std::vector<std::string> tolerated{};
};

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest();
  ~ToolkitTest() override;

  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  // To use other parameters, change params_ in a derived constructor, or between stop and start.
  void start();
  void stop();  // does nothing unless the toolkit is running

  // Waits until all that is queued now, or being built by a platform callback, has been run,
  // delivered and freed.
  static void settle();

  // Taken while settled.
  static Usage usage();

  static int32_t terminateService(ServiceType type);

  // Fails the first allocation or platform call of the request, then the second, and so on until
  // one attempt runs undisturbed. Each has to end with an error and the usage it began with.
  static void expectEveryFailureIsClean(const Sweep& sweep);

  // The same for one synchronous request, together with the start of its service.
  template <class R, class T>
  static void expectEveryFailureIsClean(int32_t (*entry)(const R&, Response<T>*),
                                        const R& request) {
    SCOPED_TRACE("request type " + std::to_string(static_cast<uint32_t>(R::kRequestType)));
    const auto run = [&] {
      Response<T> response;
      return entry(request, &response);
    };
    expectEveryFailureIsClean({.run = run, .restore = [] { terminateService(R::kServiceType); }});
  }

  // Aborts the request while its first Web API exchange waits, and returns its return code.
  template <class R, class T>
  int32_t abortDuringSend(int32_t (*entry)(const R&, Response<T>*), const R& request,
                          Response<T>& response) {
    return abortDuring("web_api::sendRequest", entry, request, response);
  }

  // The same while it waits in another platform call.
  template <class R, class T>
  int32_t abortDuring(const char* call, int32_t (*entry)(const R&, Response<T>*), const R& request,
                      Response<T>& response) {
    const host::CallHold hold(call);
    const int32_t requestId = entry(asynchronous(request), &response);
    EXPECT_TRUE(hold.waitUntilReached());
    EXPECT_EQ(Core::abortRequest(requestId), kOk);
    events_.waitForEnd(requestId);
    return response.getReturnCode();
  }

  EventLog events_;
  InitParams params_;  // synchronous requests for kUser, and every notification

 private:
  Usage usageAtStart_;
};

}  // namespace qev::toolkit::zul::test
