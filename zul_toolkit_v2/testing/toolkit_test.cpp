#include "testing/toolkit_test.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <thread>

namespace qev::toolkit::zul::test {
namespace {

bool isRunning() {
  MemoryPoolStats stats;
  return Core::getMemoryPoolStats(&stats) != QEV_TOOLKIT_ZUL_V2_ERROR_NOT_INITIALIZED;
}

MemoryPoolStats poolStats() {
  MemoryPoolStats stats;
  EXPECT_EQ(Core::getMemoryPoolStats(&stats), kOk);
  return stats;
}

struct Attempt {
  int32_t result;
  std::optional<std::string> failedCall;
};

Attempt runWithFault(const Sweep& sweep, int nth) {
  const host::PrintCapture silenceAllocationMessages;
  const host::CallFault fault("*", kInjectedError, nth);
  const int32_t result = sweep.run();
  return {result, fault.fired() ? std::optional(fault.failedCall()) : std::nullopt};
}

// An event that the notification thread has yet to pump may still allocate when it is. Each of its
// rounds pumps the network's events first and sleeps last, so a sleep after a network pump that
// began from now ends a round that took every event queued before this call. One log keeps the two
// in order: the rest of a round is often over before this thread has woken to see its pump.
void waitForAPumpRound() {
  const host::CallLog calls(host::CallFilter("*").onThread("Toolkit::ZUL::Notifications"));
  for (size_t count = 1;; ++count) {
    if (!calls.waitForCalls(count)) {
      ADD_FAILURE() << "the notification thread ends no round";
      return;
    }
    const std::vector<std::string> seen = calls.calls();
    const auto roundBegun = std::ranges::find(seen, "net_ctl::pumpToolkitCallbacks");
    if (std::find(roundBegun, seen.end(), "kernel::sleepMicroseconds") != seen.end()) {
      return;
    }
  }
}

Usage currentUsage() {
  const MemoryPoolStats stats = poolStats();
  return {stats.library.currentInUseSize, stats.json.currentInUseSize, liveGameBlocks(),
          host::liveHandles()};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Usage& usage) {
  return out << usage.libraryBytes << " library bytes, " << usage.jsonBytes << " JSON bytes, "
             << usage.gameBlocks << " game blocks, handles "
             << ::testing::PrintToString(usage.handles);
}

ToolkitTest::ToolkitTest() {
  host::resetOnline();
  host::addSignedInUser(kUser, kAccount);
  params_.callbackInfo = events_.callbackInfo();
  params_.allocator = countingAllocator();
  params_.requestDefaults = {.userId = kUser, .async = false};
  params_.notificationOptions = {.friendListEvents = true,
                                 .blockListEvents = true,
                                 .invitationEvents = true,
                                 .inGamePresenceEvents = true,
                                 .inGameMessages = true};
}

// By now a derived fixture's responses are gone too.
ToolkitTest::~ToolkitTest() { EXPECT_EQ(liveGameBlocks(), 0U) << "game blocks were leaked"; }

void ToolkitTest::start() {
  ASSERT_EQ(Core::initialize(params_), kOk);
  usageAtStart_ = usage();
}

void ToolkitTest::stop() {
  if (!isRunning()) {
    return;
  }
  // The pools are about to go, and with them the evidence of a leak.
  waitForAPumpRound();
  settle();
  for (uint32_t type = 0; type < static_cast<uint32_t>(ServiceType::kSize); ++type) {
    terminateService(static_cast<ServiceType>(type));
  }
  const Usage left = usage();
  EXPECT_EQ(left.libraryBytes, usageAtStart_.libraryBytes) << "the library pool was leaked from";
  EXPECT_EQ(left.jsonBytes, usageAtStart_.jsonBytes) << "the JSON pool was leaked from";

  EXPECT_EQ(Core::terminate(), kOk);
  EXPECT_THAT(host::liveHandles(), ::testing::IsEmpty());
}

int32_t ToolkitTest::terminateService(ServiceType type) {
  Core::TerminateServiceRequest request;
  request.userId = kUser;
  request.async = false;
  request.targetServiceType = type;
  Response<Empty> response;
  return coreTerminateService(request, &response);
}

void ToolkitTest::settle() { static_cast<void>(usage()); }

// A notification is built in the library pool by a platform callback, on the notification thread or
// one of the platform's own, and queued before the callback returns. So a reading counts only when
// no callback ran from before the requests that flush the queue until after it.
Usage ToolkitTest::usage() {
  // The messaging service has no state, so terminating it is a request without effect. Between two
  // of these every normal entry queued before them passes the main thread and frees its record, and
  // one urgent entry at least: the same reading twice in a row shows that none was left behind.
  const auto doNothing = [] {
    while (terminateService(ServiceType::kMessaging) ==
           QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_REQUESTS) {
      std::this_thread::yield();
    }
  };
  std::optional<Usage> previous;
  while (true) {
    const std::optional<uint64_t> callbacksBefore = host::callbacksBegunOnceIdle();
    doNothing();
    doNothing();
    const Usage current = currentUsage();
    const std::optional<uint64_t> callbacksAfter = host::callbacksBegunOnceIdle();
    if (!callbacksBefore || !callbacksAfter) {
      ADD_FAILURE() << "a platform callback does not return";
      return current;
    }
    const bool quiet = callbacksAfter == callbacksBefore;
    if (quiet && previous == current) {
      return current;
    }
    previous = quiet ? std::optional(current) : std::nullopt;
  }
}

void ToolkitTest::expectEveryFailureIsClean(const Sweep& sweep) {
  const auto restoreAndMeasure = [&] {
    if (sweep.restore) {
      sweep.restore();
    }
    return usage();
  };
  // The first run creates what is meant to stay: the service, the user's Web API context.
  ASSERT_GE(sweep.run(), 0) << "the request fails even undisturbed";
  const Usage baseline = restoreAndMeasure();

  for (int nth = 1;; ++nth) {
    const auto [result, failedCall] = runWithFault(sweep, nth);
    SCOPED_TRACE("failing call " + std::to_string(nth) + ", " + failedCall.value_or("none"));
    ASSERT_EQ(restoreAndMeasure(), baseline);
    if (!failedCall) {
      EXPECT_GE(result, 0);
      return;
    }
    if (std::ranges::find(sweep.tolerated, *failedCall) == sweep.tolerated.end()) {
      ASSERT_LT(result, 0);
    }
  }
}

}  // namespace qev::toolkit::zul::test
