// Aborting queued and running requests, alone and amid everything else.
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "core/abort_thread.h"
#include "core/json_allocator.h"
#include "core/tests/scripted_service.h"
#include "core/web_api_context_manager.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;

const host::CallFilter kAbortThreadSleep =
    host::CallFilter("kernel::sleepMicroseconds").onThread("Toolkit::ZUL::AbortThread");

// The thread sleeps only when it has nothing left. Its first sleep may have been decided earlier.
void waitUntilAbortsAreServed() { ASSERT_TRUE(host::CallLog(kAbortThreadSleep).waitForCalls(2)); }

// Script for requests that are aborted while still queued. Running it at all fails the test.
int32_t mustNotRun(Numbers&, RequestMessage&) {
  ADD_FAILURE() << "an aborted request was run";
  return kOk;
}

using AbortTest = CoreTest;

TEST_F(AbortTest, AQueuedRequestIsAnsweredWithANotification) {
  // Leaves 42 in response_, so the check near the end can tell that the abort wrote no result of
  // its own there.
  ASSERT_EQ(run([](Numbers&, RequestMessage&) { return 42; }), 42);
  const Script script = mustNotRun;
  auto request = asynchronous(ScriptRequest());
  request.script = &script;
  request.text = "a buffer";

  // Keeps both requests queued until every abort has been served.
  blockMainThread();
  const int32_t aborted = submitScript(request, &response_);
  const int32_t behind = queue();
  // No request has the id 9999. It is accepted all the same, because abortRequest only hands the
  // id to the abort thread.
  for (const int32_t requestId : {aborted, aborted, 9999}) {  // the second finds the notification
    ASSERT_EQ(Core::abortRequest(requestId), kOk);
  }
  waitUntilAbortsAreServed();
  // Swapping the queued request for a notification does not unlock the game's response. That waits
  // for the main thread, which is still blocked.
  EXPECT_TRUE(response_.isLocked());
  releaseMainThread();

  const Event event = events_.waitForEnd(aborted);
  EXPECT_EQ(event.functionType, RequestType::kNotificationAborted);
  EXPECT_NE(event.response, &response_);
  EXPECT_EQ(response_.getReturnCode(), 42);
  events_.waitForEnd(behind);
  // The two waits took their own events out, so only the blocker's is left.
  EXPECT_THAT(events_.takeTypes(), ElementsAre(ScriptRequest::kRequestType));  // the blocker
}

TEST_F(AbortTest, TheResponseUnlocksEvenWithoutTheNotification) {
  blockMainThread();
  {
    const int32_t requestId = queue(mustNotRun);
    // With the pool failing, no notification can be made. The response has to unlock with the
    // error at once, while the main thread is still blocked.
    const host::CallFault fault(kPoolAllocate, kInjectedError);
    ASSERT_EQ(Core::abortRequest(requestId), kOk);
    waitUntilAbortsAreServed();
    EXPECT_EQ(lastResponse().getReturnCode(), kFailedToAllocate);
  }
  // Fills the notifications' share of the queue. The request queued next is still accepted, since
  // a negative id would fail the abort, but the notification that should replace it is refused.
  while (queueRoomChange(kUser, 1) == kOk) {
  }
  ASSERT_EQ(Core::abortRequest(queue(mustNotRun)), kOk);
  waitUntilAbortsAreServed();
  EXPECT_EQ(lastResponse().getReturnCode(), QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_REQUESTS);
}

// Shows two waits in turn. The hook is not entered until the script sets handle 77, and the
// request does not complete until the hook returns, although its script has finished by then.
TEST_F(AbortTest, TheHookWaitsForTheHandleAndTheRequestWaitsForTheHook) {
  std::promise<void> running;
  std::promise<void> mayProceed;
  std::promise<void> hookEntered;
  std::promise<void> hookMayReturn;
  abortHook = [&](int64_t handle, RequestType type) {
    EXPECT_EQ(handle, 77);
    EXPECT_EQ(type, ScriptRequest::kRequestType);
    hookEntered.set_value();
    hookMayReturn.get_future().wait();
  };
  // Shared because the script and the test body both wait on it, from different threads.
  const std::shared_future<void> inHook = hookEntered.get_future();
  const int32_t requestId = queue([&](Numbers&, RequestMessage& message) {
    running.set_value();
    mayProceed.get_future().wait();
    message.status.setHandle(77);
    inHook.wait();
    return kInjectedError;
  });
  running.get_future().wait();

  // What must not happen can only be given time: more than one sleep of the abort thread.
  constexpr std::chrono::milliseconds kLongEnough{60};
  ASSERT_EQ(Core::abortRequest(requestId), kOk);
  // A timeout is the wanted outcome: the request runs but has no handle yet, so the hook must not
  // have been entered.
  EXPECT_EQ(inHook.wait_for(kLongEnough), std::future_status::timeout);
  mayProceed.set_value();
  inHook.wait();
  std::this_thread::sleep_for(kLongEnough);
  EXPECT_TRUE(lastResponse().isLocked());
  hookMayReturn.set_value();

  // A request that was already running ends under its own type and with its script's result, not
  // as kNotificationAborted.
  EXPECT_EQ(events_.waitForEnd(requestId).functionType, ScriptRequest::kRequestType);
  EXPECT_EQ(lastResponse().getReturnCode(), kInjectedError);
}

TEST_F(AbortTest, ARequestThatIsCompletingIsLeftAlone) {
  abortHook = [](int64_t, RequestType) { ADD_FAILURE() << "the hook ran too late"; };
  // Runs inside the request's own delivery. Waiting here holds the request in that state until the
  // abort thread has dealt with its id.
  const auto abortOwnRequest = [](const CallbackEvent* event) {
    EXPECT_EQ(Core::abortRequest(static_cast<int32_t>(event->requestId)), kOk);
    waitUntilAbortsAreServed();
  };
  ASSERT_EQ(Core::registerCallback({nullptr, abortOwnRequest}), kOk);
  queue();
  settle();
  EXPECT_THAT(events_.takeTypes(), ElementsAre(ScriptRequest::kRequestType));
}

TEST_F(AbortTest, TheRingHolds128Ids) {
  // Holds the abort thread in its sleep, so nothing leaves the ring while it is being filled.
  host::CallHold asleep(kAbortThreadSleep);
  ASSERT_TRUE(asleep.waitUntilReached());
  EXPECT_EQ(Core::abortRequest(-5), kIncorrectArguments);
  // Equal ids are not merged: 128 copies of 9999 fill the ring and the next one is refused. The -5
  // above took no place.
  for (int count = 0; count < 128; ++count) {
    ASSERT_EQ(Core::abortRequest(9999), kOk);
  }
  EXPECT_EQ(Core::abortRequest(9999), QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_REQUESTS);
  asleep.release();
  waitUntilAbortsAreServed();
  EXPECT_EQ(Core::abortRequest(9999), kOk);

  // A second start is refused while the thread runs, and an id is refused once it has stopped.
  EXPECT_EQ(AbortThread::getInstance().start({}), static_cast<int32_t>(0x8055b403));
  stop();
  EXPECT_EQ(AbortThread::getInstance().enqueue(1), static_cast<int32_t>(0x8055b404));
}

// Each request's handle is its id, so a hook can tell whether it hit the request that is running.
class StressTest : public CoreTest {
 protected:
  static constexpr int kSubmitters = 3;
  static constexpr int kRequestsEach = 400;
  // Bounds the ids used as indexes. The submitters make 3 * 400 = 1200 requests, but more ids are
  // used up, because submitCopy takes one even for a submission the queue then refuses. Beyond the
  // bound, at() throws.
  static constexpr size_t kMaxId = 1 << 16;

  struct Submitted {
    Response<Numbers> response;
    int32_t requestId = 0;
  };

  StressTest() {
    // Runs on the abort thread. Comparing lastStarted_ before and after the yield shows that the
    // main thread started no other request while the hook was busy with this one.
    abortHook = [this](int64_t handle, RequestType) {
      const int32_t victim = lastStarted_;
      EXPECT_TRUE(abortWanted_.at(victim));
      EXPECT_TRUE(handle == 0 || handle == victim);
      std::this_thread::yield();
      EXPECT_EQ(lastStarted_, victim);
      hooked_.at(victim) = true;
    };
  }

  // Now and then a request that is to be aborted lasts until it is, and lets the queue grow.
  int32_t work(Numbers& payload, RequestMessage& message) {
    const auto requestId = static_cast<int32_t>(message.status.getRequestId());
    lastStarted_ = requestId;
    message.status.setHandle(requestId);
    // The flag is set after submission, so a fast request may miss it and simply finish. If it is
    // seen, the wait ends, because the submitter repeats abortRequest until it is accepted.
    if (requestId % 32 == 0 && abortWanted_.at(requestId)) {
      while (!hooked_.at(requestId)) {
        std::this_thread::yield();
      }
    }
    Json::Value reply;  // parsed while the platform's thread parses push data
    RETURN_IF_FAILED(JsonAllocator::parse(R"({"values":[1,2,3,4]})", &reply));
    // Four elements, which the final check uses to tell a request that ran from an aborted one.
    return payload.values.allocate(reply["values"].getArray().size());
  }

  void submitAndAbort(std::span<Submitted> batch, uint32_t seed) {
    std::mt19937 random(seed);
    auto request = asynchronous(ScriptRequest());
    request.script = &work_;
    request.text = "a buffer";
    for (Submitted& entry : batch) {
      while ((entry.requestId = submitScript(request, &entry.response)) < 0) {
        std::this_thread::yield();
      }
      if (random() % 3 == 0) {
        // Set before the abort is sent, since the hook may run at once and checks this flag.
        abortWanted_.at(entry.requestId) = true;
        while (Core::abortRequest(entry.requestId) < 0) {
          std::this_thread::yield();
        }
      }
    }
  }

  const Script work_ = std::bind_front(&StressTest::work, this);
  std::atomic<int32_t> lastStarted_ = 0;
  std::array<std::atomic<bool>, kMaxId> abortWanted_{};
  std::array<std::atomic<bool>, kMaxId> hooked_{};
};

TEST_F(StressTest, EachRequestEndsOnceAmidAbortsAndPushes) {
  // Gets the user's context before usage() is read, so that whatever this leaves allocated belongs
  // to the baseline.
  ASSERT_GT(run([](Numbers&, RequestMessage&) {
              return WebApiContextManager::getInstance().getUserContext(&kUser);
            }),
            0);
  const Usage before = usage();
  {
    std::vector<Submitted> submitted(kSubmitters * kRequestsEach);
    std::vector<std::jthread> threads;
    // Each thread gets its own part of the vector, the second one entries 400 to 799, so they
    // share no entry. The index is also the seed, which repeats the same choice of aborts per
    // thread.
    for (int index = 0; index < kSubmitters; ++index) {
      const auto batch = std::span(submitted).subspan(index * kRequestsEach, kRequestsEach);
      threads.emplace_back([this, batch, index] { submitAndAbort(batch, index); });
    }
    for (int count = 0; count < 100; ++count) {
      host::sendPushEvent(kUser, {.dataType = "zul:service:presence:gameStatus",
                                  .to = kAccount,
                                  .data = R"({"gameStatus":"racing"})"});
    }
    // Destroying the jthreads joins them, so every requestId is written before it is read below.
    threads.clear();

    for (const Submitted& entry : submitted) {
      // An aborted request's event carries a response of its own, so the pointer tells whether the
      // request ran.
      const bool ran = events_.waitForEnd(entry.requestId).response == &entry.response;
      ASSERT_FALSE(entry.response.isLocked());
      EXPECT_EQ(entry.response.get()->values.size(), ran ? 4U : 0U);
      // Holds in one direction only: an abort that comes too late leaves a request that ran
      // although its abort was wanted.
      EXPECT_TRUE(ran || abortWanted_.at(entry.requestId));
    }
    waitUntilAbortsAreServed();
  }
  // Checked after the block, when the responses and their payloads have been destroyed.
  EXPECT_EQ(usage(), before);
  EXPECT_THAT(events_.takeTypes(), ::testing::Each(RequestType::kNotificationUpdateFriendPresence));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
