// For benchmarks of work that crosses to another thread: batches that end with their last callback,
// and the least that can carry them.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace qev::toolkit::zul {

inline constexpr int kBatchSize = 256;

inline std::atomic<int> pending;

inline void countCompletion() {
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

template <class Item>
class BareQueue {
 public:
  explicit BareQueue(void (*callback)(const Item&)) : callback_(callback) {}
  ~BareQueue() { push(std::nullopt); }

  // An Item, or nullopt to end the worker.
  template <class Entry>
  void push(const Entry& entry) {
    const std::lock_guard lock(mutex_);
    items_.emplace_back(entry);
    pushed_.notify_one();
  }

 private:
  std::optional<Item> pop() {
    std::unique_lock lock(mutex_);
    pushed_.wait(lock, [&] { return !items_.empty(); });
    const std::optional<Item> item = items_.front();
    items_.pop_front();
    return item;
  }

  void (*callback_)(const Item&);
  std::mutex mutex_;
  std::condition_variable pushed_;
  std::deque<std::optional<Item>> items_;
  std::jthread worker_{[this] {
    while (const std::optional<Item> item = pop()) {
      callback_(*item);
    }
  }};
};

}  // namespace qev::toolkit::zul
