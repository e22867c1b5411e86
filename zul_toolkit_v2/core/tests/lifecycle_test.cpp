// Start-up, termination, statistics and the name lookups.
#include <sched.h>

#include <future>
#include <set>
#include <thread>

#include "core/memory_manager.h"
#include "core/notification_manager.h"
#include "core/tests/scripted_service.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

constexpr int32_t kNotInitialized = QEV_TOOLKIT_ZUL_V2_ERROR_NOT_INITIALIZED;

// Begins with the toolkit down.
class LifecycleTest : public CoreTest {
 protected:
  // Replaces the base fixture's start-up, so each test decides when and with which parameters the
  // toolkit starts.
  void SetUp() override {}
};

TEST_F(LifecycleTest, EveryEntryPointNeedsARunningToolkit) {
  // The second round shows that a terminated toolkit refuses calls just as one that was never
  // started does.
  for (int round = 0; round < 2; ++round) {
    MemoryPoolStats stats;
    EXPECT_EQ(Core::terminate(), kNotInitialized);
    EXPECT_EQ(Core::registerCallback(params_.callbackInfo), kNotInitialized);
    EXPECT_EQ(Core::unregisterCallback(params_.callbackInfo), kNotInitialized);
    EXPECT_EQ(Core::getMemoryPoolStats(&stats), kNotInitialized);
    EXPECT_EQ(Core::abortRequest(1), kNotInitialized);
    // The id is checked before the state: 0 is a bad argument even while the toolkit is down,
    // whereas 1 above gets as far as kNotInitialized.
    EXPECT_EQ(Core::abortRequest(0), kIncorrectArguments);
    EXPECT_EQ(terminateService(ServiceType::kFriends), kNotInitialized);
    EXPECT_EQ(MemoryManager::allocate(1), nullptr);
    EXPECT_EQ(MemoryManager::allocateExternal(1), nullptr);

    ASSERT_EQ(Core::initialize(params_), kOk);
    EXPECT_EQ(Core::initialize(params_), QEV_TOOLKIT_ZUL_V2_ERROR_ALREADY_INITIALIZED);
    // The first request after a start has id 1 in both rounds, so the ids begin anew with each
    // initialisation.
    EXPECT_EQ(events_.waitForEnd(queue()).requestId, 1);
    EXPECT_EQ(Core::terminate(), kOk);
  }
}

TEST_F(LifecycleTest, ThreadsTakeTheGamesParameters) {
  const auto threads = [] {
    std::vector<std::tuple<std::string, uint32_t, size_t, uint64_t>> all;
    for (const auto& [id, name, attributes] : host::liveThreads()) {
      all.emplace_back(name, attributes.priority, attributes.stackSize, attributes.affinityMask);
    }
    return all;
  };

  // By default, the affinity is the initialising thread's.
  const int core = sched_getcpu() % 64;
  // Starts the toolkit from a thread pinned to one core. sched_setaffinity with 0 changes only the
  // calling thread, so the test's own affinity stays as it was.
  std::thread([&] {
    cpu_set_t cores{};
    CPU_SET(core, &cores);
    sched_setaffinity(0, sizeof(cores), &cores);
    start();
  }).join();
  // The remainder taken above keeps the shift within 64 bits: core 70 would be treated as core 6.
  const uint64_t mask = uint64_t{1} << core;
  EXPECT_THAT(threads(), ElementsAre(FieldsAre("Toolkit::ZUL::Main", 700, 262144, mask),
                                     FieldsAre("Toolkit::ZUL::Notifications", 700, 65536, mask),
                                     FieldsAre("Toolkit::ZUL::AbortThread", 700, 65536, mask)));
  stop();

  // The mask 0b110 allows cores 1 and 2. Priority and affinity reach all three threads, but the
  // stack size only the main one; the others keep 65536.
  params_.threadParams = {.affinityMask = 0b110, .stackSize = 16384, .priority = 256};
  start();
  EXPECT_THAT(threads(), ElementsAre(FieldsAre("Toolkit::ZUL::Main", 256, 16384, 0b110),
                                     FieldsAre("Toolkit::ZUL::Notifications", 256, 65536, 0b110),
                                     FieldsAre("Toolkit::ZUL::AbortThread", 256, 65536, 0b110)));
}

TEST_F(LifecycleTest, BadParametersAreRefusedAndLeaveNothingBehind) {
  constexpr int32_t kBadPools = QEV_TOOLKIT_ZUL_V2_ERROR_MEM_POOLS_INCORRECT;
  constexpr int32_t kBadAllocator = QEV_TOOLKIT_ZUL_V2_ERROR_EXT_ALLOCATOR_INCORRECT;
  // Each row spoils one parameter and names the expected error. The lambdas capture nothing, so
  // they convert to plain function pointers.
  const std::pair<void (*)(InitParams&), int32_t> cases[] = {
      {[](InitParams& p) { p.memoryPools.libraryPoolSize = 16385; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.jsonPoolSize = 0; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.webApiPoolSize = 8192; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.httpPoolSize = 0; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.sslPoolSize = 16384; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.sslPoolSize = 40000; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.netPoolSize = 4095; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.matchingPoolSize = 0x80000000; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.matchingSecondaryPoolSize = 0xffffffff; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.inGameMessagePoolSize = 0x80000000; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.inGameMessagePoolSize = 100; }, kBadPools},
      {[](InitParams& p) { p.memoryPools.inGameMessagePoolSize = 0; }, kBadPools},
      // Too small for the receive buffer.
      {[](InitParams& p) { p.memoryPools.libraryPoolSize = 2 << 20; }, kFailedToAllocate},
      {[](InitParams& p) { p.allocator.allocate = nullptr; }, kBadAllocator},
      {[](InitParams& p) { p.allocator.deallocate = nullptr; }, kBadAllocator},
      {[](InitParams& p) { p.requestDefaults.userId = -2; }, kIncorrectArguments},
      {[](InitParams& p) { p.requestDefaults.serviceLabel = 0x80000000; }, kIncorrectArguments},
      {[](InitParams& p) { p.callbackInfo.callback = nullptr; }, kIncorrectArguments},
      {[](InitParams& p) { p.threadParams.priority = 255; }, kIncorrectArguments},
      {[](InitParams& p) { p.threadParams.priority = 768; }, kIncorrectArguments},
      {[](InitParams& p) { p.threadParams.stackSize = 16383; }, kIncorrectArguments},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    // A fresh copy for each row, so one bad value cannot hide the effect of the next.
    InitParams params = params_;
    row.first(params);
    EXPECT_EQ(Core::initialize(params), row.second);
    // Asserted after each row, so whatever a refused start leaves behind is blamed on the row that
    // caused it.
    ASSERT_THAT(host::liveHandles(), IsEmpty());
  }

  // The net pool needs a minimum size but no rounding: 4095 was refused and 4097 passes. An empty
  // in-game message pool, refused above, is accepted once those messages are switched off.
  params_.memoryPools.netPoolSize = 4097;
  params_.memoryPools.inGameMessagePoolSize = 0;
  params_.notificationOptions.inGameMessages = false;
  start();
}

TEST_F(LifecycleTest, AStartThatFailsAtAnyCallLeavesNothingAlive) {
  std::set<std::string> fatal;
  std::set<std::string> survived;
  // Round n makes the nth host call of the start fail. The loop has no fixed end, so a call added
  // to the start is covered without a change here.
  for (int nth = 1;; ++nth) {
    const host::PrintCapture silence;
    const host::CallFault fault("*", kInjectedError, nth);
    const int32_t result = Core::initialize(params_);
    // The start made fewer than nth calls, so every one of them has had its turn at failing. This
    // last start is a normal one and stays up for the checks after the loop.
    if (!fault.fired()) {
      ASSERT_EQ(result, kOk);
      break;
    }
    const std::string call = fault.failedCall();
    (result < 0 ? fatal : survived).insert(call);
    // A pool that cannot be created has an error code of its own instead of the injected one.
    if (call == "libc::createMspace") {
      EXPECT_EQ(result, static_cast<int32_t>(0x8055b401));
    } else if (result < 0 && call != kPoolAllocate && call != "kernel::createMutex") {
      // Other fatal calls must hand their error through unchanged. Pool allocations and mutexes
      // are left out, as their failure may be reported under another code.
      EXPECT_EQ(result, kInjectedError) << call;
    }
    // A failed start must count as not initialised, while one that survived the fault has to
    // terminate normally. Either way no handle may remain.
    EXPECT_EQ(Core::terminate(), result < 0 ? kNotInitialized : kOk) << call;
    ASSERT_THAT(host::liveHandles(), IsEmpty()) << call;
  }
  // Shows that the many failed starts did no lasting harm: the toolkit still runs a request.
  EXPECT_EQ(run(nullptr), kOk);
  EXPECT_EQ(Core::terminate(), kOk);

  // Also guards the loop itself, which would prove little if the faults never reached these calls.
  EXPECT_THAT(fatal, ::testing::IsSupersetOf({"kernel::createCondition", "kernel::createThread"}));
  // Only in-game messages may come up later.
  EXPECT_THAT(survived,
              ElementsAre("net_ctl::getState", "online_manager::createInGameMessageHandle",
                          "online_manager::createInGameMessageInstance",
                          "online_manager::registerInGameMessageCallback"));
}

TEST_F(LifecycleTest, TerminationFreesWhatIsQueuedButCompletesNothing) {
  start();
  // While the main thread is held, the request and the notification queued next both stay in the
  // queue.
  blockMainThread();
  queue();
  ASSERT_EQ(queueRoomChange(kUser, 3), kOk);

  // Runs on another thread because termination has to wait for the main thread, which this test
  // still holds.
  auto terminated = std::async(std::launch::async, Core::terminate);
  // The main thread may go on only after termination has begun. Released earlier, it could take
  // the queued request and complete it.
  while (Main::isInitialized()) {
    std::this_thread::yield();
  }
  releaseMainThread();
  EXPECT_EQ(terminated.get(), kOk);

  EXPECT_THAT(events_.takeTypes(), ElementsAre(ScriptRequest::kRequestType));  // the running one
  // The queued request was freed, but its response never unlocks: termination does not answer what
  // it drops.
  EXPECT_TRUE(lastResponse().isLocked());
  // The dropped notification held three members, and its memory is gone along with it.
  EXPECT_EQ(liveGameBlocks(), 0U);
  EXPECT_THAT(takeServiceCalls(), ElementsAre("ranking initialize", "ranking terminate"));
  EXPECT_THAT(host::liveHandles(), IsEmpty());
}

TEST_F(LifecycleTest, APayloadOutlivesTheToolkit) {
  start();
  // The four values live in a block of the game's allocator, not in a pool of the toolkit.
  ASSERT_EQ(run([](Numbers& payload, RequestMessage&) { return payload.values.allocate(4); }), kOk);
  stop();
  EXPECT_EQ(liveGameBlocks(), 1U);
  // Frees the payload while the toolkit is down, so releasing it must not depend on anything that
  // stop() took away.
  EXPECT_EQ(response_.reset(), kOk);
  EXPECT_EQ(liveGameBlocks(), 0U);
}

TEST_F(LifecycleTest, InGameMessagesCannotComeUpOnceTheManagerHasStopped) {
  start();
  NotificationManager& manager = NotificationManager::getInstance();
  // The start already brought in-game messages up, so asking again is refused, as is a second
  // start of the manager.
  EXPECT_EQ(manager.enableInGameMessages(), QEV_TOOLKIT_ZUL_V2_ERROR_ALREADY_INITIALIZED);
  EXPECT_EQ(manager.start({}, {}, {}), static_cast<int32_t>(0x8055b403));

  // As when the main thread handles a sign-in in the middle of termination.
  constexpr int32_t kNotRunning = 0x8055b404;
  // Stops only the manager. The toolkit's main thread still runs, which lets the script below
  // reach enableInGameMessages.
  ASSERT_EQ(manager.stop(), kOk);
  EXPECT_EQ(run([&](Numbers&, RequestMessage&) { return manager.enableInGameMessages(); }),
            kNotRunning);
  EXPECT_EQ(Core::terminate(), kNotRunning);  // it reports the failing step and still does the rest
  EXPECT_THAT(host::liveHandles(), IsEmpty());

  start();
  // The early stop leaves no lasting mark: after a full restart in-game messages are up again.
  EXPECT_NE(manager.getInGameMessageInstanceId(), 0);
}

TEST_F(LifecycleTest, StatisticsReportEachPool) {
  start();
  MemoryPoolStats stats;
  ASSERT_EQ(Core::getMemoryPoolStats(&stats), kOk);
  EXPECT_EQ(stats.http.poolSize, 64U << 10);
  EXPECT_EQ(stats.ssl.poolSize, 256U << 10);
  EXPECT_EQ(stats.webApi.poolSize, 1U << 20);
  EXPECT_EQ(stats.net.poolSize, 32U << 10);
  EXPECT_EQ(stats.library.poolSize, 16U << 20);
  EXPECT_EQ(stats.json.poolSize, 4U << 20);
  EXPECT_EQ(stats.inGameMessages.poolSize, 16U << 10);

  // Allocates 1 MiB and frees it at once, so it shows only in the peak. About 2 MiB are in use
  // after the start, which gives a maximum of 2 + 1 = 3 MiB. The 4096 bytes of tolerance leave
  // room for small allocations.
  MemoryManager::deallocate(MemoryManager::allocate(1 << 20));
  ASSERT_EQ(Core::getMemoryPoolStats(&stats), kOk);
  EXPECT_NEAR(stats.library.currentInUseSize, 2 << 20, 4096);
  EXPECT_NEAR(stats.library.maxInUseSize, 3 << 20, 4096);

  EXPECT_EQ(Core::getMemoryPoolStats(nullptr), kIncorrectArguments);
  // If one library cannot report its pool, the whole call fails with that library's error.
  const host::CallFault fault("web_api::getPoolStats", kInjectedError);
  EXPECT_EQ(Core::getMemoryPoolStats(&stats), kInjectedError);
}

// Runs one lookup and checks what all of them share: the length matches the text, an empty text
// goes with kIncorrectArguments and any other with kOk, and a null buffer is refused.
template <class Number>
std::string textFor(int32_t (*lookUp)(Number, TextBuffer*), uint32_t number) {
  // Begins with old contents, so a lookup that finds nothing has to clear the buffer and not just
  // return an error.
  TextBuffer buffer = {"stale", 5};
  const int32_t result = lookUp(static_cast<Number>(number), &buffer);
  EXPECT_EQ(result, buffer.length != 0 ? kOk : kIncorrectArguments);
  EXPECT_EQ(buffer.length, std::string(buffer.text).size());
  EXPECT_EQ(lookUp(static_cast<Number>(number), nullptr), kIncorrectArguments);
  return buffer.text;
}

TEST(Names, OfTypes) {
  EXPECT_EQ(textFor(Core::getRequestTypeName, 0), "invalid");
  EXPECT_EQ(textFor(Core::getRequestTypeName, 58), "notificationAborted");
  EXPECT_EQ(textFor(Core::getRequestTypeName, 121), "wordfilterFilterComment");
  EXPECT_EQ(textFor(Core::getRequestTypeName, 122), "");
  EXPECT_EQ(textFor(Core::getServiceTypeName, 15), "");
  EXPECT_EQ(textFor(Core::getServiceTypeName, 22), "size");
  EXPECT_EQ(textFor(Core::getServiceTypeName, 23), "");

  // Ties the two tables together: the name of each request type must begin with the name of the
  // service that serviceTypeOf gives for it.
  for (uint32_t type = 1; type <= 121; ++type) {
    const auto service = static_cast<uint32_t>(serviceTypeOf(static_cast<RequestType>(type)));
    // Service 15 has no name of its own, as checked above. Its prefix is written out here, because
    // an empty one would match any request name.
    const std::string prefix =
        service == 15 ? "sharedMedia" : textFor(Core::getServiceTypeName, service);
    EXPECT_THAT(textFor(Core::getRequestTypeName, type), ::testing::StartsWith(prefix));
  }
  // Type 123 belongs to a service although it lies beyond the last named type, 121. From 124 on
  // the test expects no service.
  EXPECT_EQ(serviceTypeOf(RequestType{123}), ServiceType::kCommerce);
  EXPECT_EQ(serviceTypeOf(RequestType{124}), ServiceType::kInvalid);
}

TEST(Names, OfErrors) {
  // Besides the named codes there are four general texts: for no error, server errors, internal
  // errors and codes from other libraries. 0x80552e18 lies between named codes and still gets the
  // last of these, so a name needs an exact match, not just a place in the range.
  const std::pair<uint32_t, std::string> cases[] = {
      {0, "The code provided is not an error. (0x0)\n"},
      {0x820001ad,
       "Server error. You can find more information using getServerError() on the response object. "
       "(0x820001ad)\n"},
      {0x8055b4ff,
       "Internal ToolkitZul2 error. Please contact support for more details. (0x8055b4ff)\n"},
      {0x80552e00, "QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE (0x80552e00)"},
      {0x80552e70, "QEV_TOOLKIT_ZUL_V2_ERROR_TROPHY_HOME_DIRECTORY_NOT_CONFIGURED (0x80552e70)"},
      {0x80552f2c, "QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_PAGE_SIZE (0x80552f2c)"},
      {0x80552f47, "QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_PRIORITY (0x80552f47)"},
      {0x80552e18,
       "The error code does not proceed directly from ToolkitZul2 (it may be returned from one of "
       "the internal libraries). Please go to the SDK documentation to find more information. "
       "(0x80552e18)\n"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(textFor(Core::getErrorText, code), text);
  }
}

}  // namespace
}  // namespace qev::toolkit::zul::test
