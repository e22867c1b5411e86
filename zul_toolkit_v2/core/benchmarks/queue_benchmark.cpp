// Empty asynchronous requests from submission to callback, against the least that hands work to
// another thread. Both sides submit a batch and wait for its last callback.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "comparison.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul {
namespace {

constexpr int kBatchSize = 256;

std::atomic<int> pending;

void countCompletion() {
  if (pending.fetch_sub(1) == 1) {
    pending.notify_one();
  }
}

template <class Submit>
void runBatches(benchmark::State& state, Submit submit) {
  for (auto _ : state) {
    pending = kBatchSize;
    for (int index = 0; index < kBatchSize; ++index) {
      submit(index);
    }
    for (int left = pending; left != 0; left = pending) {
      pending.wait(left);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatchSize);
}

void toolkitRequests(benchmark::State& state) {
  InitParams params;
  params.callbackInfo.callback = [](const CallbackEvent*) { countCompletion(); };
  params.allocator = {std::malloc, std::free};
  params.requestDefaults.userId = 1;
  if (Core::initialize(params) < 0) {
    std::abort();
  }
  // Terminating a service that does not exist is a request with nothing to do.
  Core::TerminateServiceRequest request;
  request.targetServiceType = ServiceType::kMessaging;
  const auto responses = std::make_unique<std::array<Response<Empty>, kBatchSize>>();
  runBatches(state, [&](int index) {
    if (coreTerminateService(request, &(*responses)[index]) < 0) {
      std::abort();
    }
  });
  Core::terminate();
}

class BareQueue {
 public:
  using Callback = void (*)();

  ~BareQueue() { push(nullptr); }

  void push(Callback callback) {
    const std::lock_guard lock(mutex_);
    callbacks_.push_back(callback);
    pushed_.notify_one();
  }

 private:
  Callback pop() {
    std::unique_lock lock(mutex_);
    pushed_.wait(lock, [&] { return !callbacks_.empty(); });
    const Callback callback = callbacks_.front();
    callbacks_.pop_front();
    return callback;
  }

  std::mutex mutex_;
  std::condition_variable pushed_;
  std::deque<Callback> callbacks_;
  std::jthread worker_{[this] {
    while (const Callback callback = pop()) {
      callback();
    }
  }};
};

void bareQueue(benchmark::State& state) {
  BareQueue queue;
  runBatches(state, [&](int) { queue.push(countCompletion); });
}

const bool registered =
    bench::compare("toolkit/async-vs-bare-queue", 0.5, toolkitRequests, bareQueue);

}  // namespace
}  // namespace qev::toolkit::zul
