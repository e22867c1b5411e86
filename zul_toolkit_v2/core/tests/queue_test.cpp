// The request queue, the locks under it and the way into it.
#include <algorithm>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "core/memory_manager.h"
#include "core/tests/scripted_service.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;

constexpr int32_t kTooMany = QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_REQUESTS;

// A queue of its own, which no main thread drains, beside a model of it.
class QueueModelTest : public CoreTest {
 protected:
  QueueModelTest() { EXPECT_EQ(queue_->initialize(), kOk); }

  void TearDown() override {
    queue_->terminate();
    CoreTest::TearDown();
  }

  void enqueue(size_t priority) {
    RequestPtr<> request = makeRequest<ScriptRequest>();
    RequestMessage message{request.get()};
    message.status.setRequestId(++lastId_);
    const bool full = model_[priority].size() == 512;
    ASSERT_EQ(queue_->enqueue(message, static_cast<Priority>(priority)), full ? kTooMany : kOk);
    timesFull_ += full ? 1 : 0;
    if (!full) {
      static_cast<void>(request.release());
      model_[priority].push_back(lastId_);
    }
  }

  void serve(size_t priority) {
    RequestMessage* front = queue_->front(static_cast<Priority>(priority));
    ASSERT_EQ(front == nullptr, model_[priority].empty());
    if (front != nullptr) {
      ASSERT_EQ(front->status.getRequestId(), model_[priority].front());
      model_[priority].pop_front();
      deleteRequest(1, front->request);
    }
    queue_->pop(static_cast<Priority>(priority));
  }

  void remove(uint32_t requestId) {
    bool removed = false;
    ResponseBase* response = nullptr;
    ASSERT_FALSE(queue_->findForAbort(requestId, removed, response));
    ASSERT_EQ(removed, std::erase(model_[0], requestId) + std::erase(model_[1], requestId) == 1);
  }

  std::unique_ptr<RequestQueue> queue_ = std::make_unique<RequestQueue>();
  std::deque<uint32_t> model_[2];
  uint32_t lastId_ = 0;
  int timesFull_ = 0;
};

TEST_F(QueueModelTest, BehavesLikeTwoDeques) {
  std::mt19937 random(1);
  for (int step = 0; step < 24000 && !HasFatalFailure(); ++step) {
    const size_t priority = random() % 2;
    const bool filling = step / 4000 % 2 == 0;  // each ring fills, drains and wraps several times
    const uint32_t choice = random() % 100;
    if (choice < 3) {
      remove(lastId_ - random() % 1200);
    } else if (choice < (filling ? 75 : 30)) {
      enqueue(priority);
    } else {
      serve(priority);
    }
  }
  EXPECT_GT(timesFull_, 0);
}

TEST_F(QueueModelTest, HasOnlyTwoPriorities) {
  enqueue(0);
  EXPECT_EQ(queue_->enqueue({}, Priority{2}), static_cast<int32_t>(0x8055b406));
  EXPECT_EQ(queue_->front(Priority{2}), nullptr);
  queue_->pop(Priority{2});
  serve(0);
}

TEST(RequestIds, WrapBeforeTheyReadAsErrors) {
  RequestIdCounter ids;
  ids.restartAt(0x7ffffffe);
  EXPECT_THAT((std::vector{ids.take(), ids.take(), ids.take()}),
              ElementsAre(0x7ffffffe, 0x7fffffff, 1));
}

TEST(Locks, ASpinLockExcludes) {
  SpinLock lock;
  int counter = 0;
  const auto count = [&] {
    for (int round = 0; round < 20000; ++round) {
      const std::lock_guard guard(lock);
      ++counter;
    }
  };
  std::thread other(count);
  count();
  other.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Locks, OnlyALaterSignalEndsAWait) {
  Mutex mutex;
  CV condition;
  ASSERT_EQ(mutex.initialize("mutex"), kOk);
  ASSERT_EQ(condition.initialize("condition"), kOk);
  bool signalled = false;

  std::unique_lock lock(mutex);
  condition.signal();
  std::thread signaller([&] {
    const std::lock_guard guard(mutex);
    signalled = true;
    condition.signal();
  });
  condition.wait(mutex);
  EXPECT_TRUE(signalled);
  lock.unlock();
  signaller.join();
  condition.destroy();
  mutex.destroy();
}

using SubmissionTest = CoreTest;

TEST_F(SubmissionTest, RefusesABadPairWithoutATrace) {
  const Usage before = usage();
  void (*const spoilers[])(RequestBase&) = {
      [](RequestBase& r) { r.setFunctionType(RequestType::kInvalid); },
      [](RequestBase& r) { r.setServiceType(ServiceType::kInvalid); },
      [](RequestBase& r) { r.setFunctionType(RequestType::kRankingGetGameData); },
      [](RequestBase& r) { r.setServiceType(ServiceType::kAuth); },
      [](RequestBase& r) { r.userId = -1; },
  };
  for (const auto spoil : spoilers) {
    ScriptRequest request;
    spoil(request);
    EXPECT_EQ(submitScript(request, &response_), kIncorrectArguments);
  }
  EXPECT_EQ(submitScript(ScriptRequest(), nullptr), kIncorrectArguments);
  EXPECT_EQ(submit(ScriptRequest(), &response_, [](const auto&) { return kInjectedError; }),
            kInjectedError);
  EXPECT_EQ(response_.getState(), ResponseState::kConstructed);
  EXPECT_EQ(usage(), before);

  blockMainThread();
  EXPECT_EQ(submitScript(ScriptRequest(), &lastResponse()), kIncorrectArguments);
}

template <class T>
void expectRefusedOnceDestroyed() {
  alignas(Response<T>) std::byte storage[sizeof(Response<T>)];
  auto* response = new (storage) Response<T>();
  const auto refuse = [](const auto&) { return kInjectedError; };
  EXPECT_EQ(submit(ScriptRequest(), response, refuse), kInjectedError);
  response->~Response();
  asm volatile("" : : "r"(storage) : "memory");  // as if the game did this in another file
  EXPECT_EQ(submit(ScriptRequest(), response, refuse), kIncorrectArguments);
  EXPECT_EQ(submit(ScriptRequest(), response, {.check = refuse, .checksHeaderOnly = true}),
            kInjectedError);
}

TEST_F(SubmissionTest, RefusesADestroyedResponse) {
  expectRefusedOnceDestroyed<Numbers>();
  expectRefusedOnceDestroyed<RoomChange>();  // its flag lies behind a header
}

// Its frame is on the real stack, even where the address sanitizer moves locals elsewhere.
[[gnu::no_sanitize_address]] void withResponseOnStack(
    const std::function<void(Response<Numbers>&)>& use) {
  Response<Numbers> response;
  use(response);
}

TEST_F(SubmissionTest, WarnsOfAnAsynchronousResponseOnTheStack) {
  const host::PrintCapture output;
  events_.waitForEnd(queue());
  withResponseOnStack([&](Response<Numbers>& response) {
    EXPECT_EQ(submitScript(ScriptRequest(), &response), kOk);
    events_.waitForEnd(submitScript(asynchronous(ScriptRequest()), &response));

    using Nameless = ScriptRequestOf<RequestType::kCommerceDisplayCheckoutDialogLongSku>;
    EXPECT_EQ(submitScript(asynchronous(Nameless()), &response), kIncorrectArguments);
  });
  EXPECT_EQ(output.text(),
            "[TOOLKITZUL2][WARNING] Possible crash detected. A Response object is on the stack on "
            "the call rankingSetScore\n");
}

TEST_F(SubmissionTest, TheCopyOwnsItsBuffers) {
  std::vector<int32_t> inputs = {1, 2, 3};
  std::string text = "hello";
  const Script check = [](Numbers&, RequestMessage& message) {
    const auto& copy = message.requestAs<ScriptRequest>();
    EXPECT_THAT(std::vector(copy.inputs, copy.inputs + copy.numInputs), ElementsAre(1, 2, 3));
    EXPECT_STREQ(copy.text, "hello");
    return kOk;
  };
  auto request = asynchronous(ScriptRequest());
  request.script = &check;
  request.inputs = inputs.data();
  request.numInputs = inputs.size();
  request.text = text.c_str();

  expectEveryFailureIsClean({.run =
                                 [&] {
                                   const int32_t id = submitScript(request, &response_);
                                   return id < 0 ? id
                                                 : events_.waitForEnd(id).response->getReturnCode();
                                 },
                             .restore = [] { terminateService(ServiceType::kRanking); }});

  blockMainThread();
  const int32_t requestId = submitScript(request, &response_);
  std::ranges::fill(inputs, 0);
  std::ranges::fill(text, 'x');
  releaseMainThread();
  events_.waitForEnd(requestId);

  request.numInputs = (uint64_t{1} << 62) + 1;  // 4 bytes, if it wrapped
  EXPECT_EQ(submitScript(request, &response_), kFailedToAllocate);
}

TEST_F(SubmissionTest, AFullQueueRefusesAndFreesTheCopy) {
  int32_t lastId = blockMainThread();
  for (int waiting = 1; waiting < 512; ++waiting) {
    ASSERT_EQ(queue(), ++lastId);
  }
  ScriptRequest request;
  request.text = "a buffer";
  EXPECT_EQ(submitScript(request, &response_), kTooMany);
  EXPECT_FALSE(response_.isLocked());
  EXPECT_GT(queue(nullptr, Priority::kUrgent), 0);

  releaseMainThread();
  events_.waitForEnd(lastId);
}

TEST_F(SubmissionTest, ACallbackMaySubmitOnlyAsynchronously) {
  static Response<Numbers> inner;
  static int32_t results[2];
  const auto submitOnce = [](const CallbackEvent* event) {
    if (event->response != &inner) {
      results[0] = submitScript(ScriptRequest(), &inner);
      results[1] = submitScript(asynchronous(ScriptRequest()), &inner);
    }
  };
  ASSERT_EQ(Core::registerCallback({nullptr, submitOnce}), kOk);
  queue();
  settle();
  EXPECT_EQ(results[0], kIncorrectArguments);
  EXPECT_EQ(events_.waitForEnd(results[1]).response, &inner);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
