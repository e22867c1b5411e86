/*
 * Tests the hooks that the platform functions pass through on entry, both through real module
 * loads and through made-up call names. A fault makes chosen calls return a code, a log records
 * them, and a hold parks one until it is released or interrupted. The objects act while they are
 * in scope, so the order of their declarations matters.
 */
#include "qev/host/faults.h"

#include <gmock/gmock.h>

#include <future>

#include "qev/platform/kernel.h"
#include "qev/platform/sysmodule.h"

namespace qev::host {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr int32_t kCode = -77;

TEST(CallFault, FailsOnlyTheNthCallAndLeavesNothingBehind) {
  // The 2 picks the second matching call: the first and third loads succeed, and only the load of
  // module 2 fails.
  const CallFault fault("sysmodule::loadModule", kCode, 2);
  EXPECT_EQ(sysmodule::loadModule(1), 0);
  EXPECT_FALSE(fault.fired());
  EXPECT_EQ(sysmodule::loadModule(2), kCode);
  EXPECT_EQ(sysmodule::loadModule(1), 0);
  EXPECT_EQ(fault.failedCall(), "sysmodule::loadModule");
  // Module 1 was loaded twice. The failed load returned before any count changed, so it adds
  // nothing to the 2.
  EXPECT_THAT(liveHandles(), ElementsAre(Pair("sysmodule::load", 2)));

  sysmodule::unloadModule(1);
  sysmodule::unloadModule(1);
  EXPECT_THAT(liveHandles(), IsEmpty());
}

TEST(CallFault, SweepsPassReliableAndExceptedCallsBy) {
  {
    const CallFault fault(CallFilter("a::*").except("a::pump"), kCode, kEveryCall);
    EXPECT_EQ(enterReliableCall("a::close"), 0);
    EXPECT_EQ(enterCall("a::pump"), 0);
    EXPECT_EQ(enterCall("b::open"), 0);
    EXPECT_EQ(enterCall("a::open"), kCode);
    EXPECT_EQ(enterCall("a::read"), kCode);

    // An exact name reaches a reliable call, which the pattern above let pass.
    const CallFault named("a::close", kCode);
    EXPECT_EQ(enterReliableCall("a::close"), kCode);
  }
  EXPECT_EQ(enterCall("a::open"), 0);
}

TEST(CallLog, SeesOnlyTheChosenThread) {
  const CallLog log(CallFilter("a::*").onThread("worker"));
  const kernel::ThreadEntry entry = [](void*) -> void* {
    enterCall("a::first");
    enterReliableCall("a::second");
    return nullptr;
  };
  enterCall("a::mine");
  kernel::ThreadId thread = 0;
  ASSERT_EQ(kernel::createThread(&thread, {}, entry, nullptr, "worker"), 0);
  EXPECT_TRUE(log.waitForCalls(2));
  kernel::joinThread(thread);
  EXPECT_THAT(log.calls(), ElementsAre("a::first", "a::second"));
}

TEST(CallHold, StopsOneCallUntilReleased) {
  CallHold hold("a::send");
  auto held = std::async(std::launch::async, enterCall, "a::send");
  ASSERT_TRUE(hold.waitUntilReached());
  // The hold is used up by the first call, so a second one with the same name goes straight
  // through.
  EXPECT_EQ(enterCall("a::send"), 0);
  EXPECT_EQ(held.wait_for(10ms), std::future_status::timeout);
  hold.release();
  EXPECT_EQ(held.get(), 0);
}

TEST(CallHold, EndsWhenTheCallIsInterrupted) {
  const CallHold hold("a::send");
  std::atomic<bool> aborted = false;
  auto held =
      std::async(std::launch::async, [&] { return enterInterruptibleCall("a::send", aborted); });
  ASSERT_TRUE(hold.waitUntilReached());
  // The flag is set before the wake, so that the held call finds it true when it looks again.
  aborted = true;
  wakeHeldCalls();
  EXPECT_EQ(held.get(), 0);
}

}  // namespace
}  // namespace qev::host
