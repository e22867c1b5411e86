// What the job manager's tests need to wait for other threads without sleeping.

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace qev::jobs {

// The usual way for these tests to fail is to hang, so each is killed after a minute.
class TimedTest : public testing::Test {
 protected:
  TimedTest() { alarm(60); }
  ~TimedTest() override { alarm(0); }
};

class Counter {
 public:
  void increment() {
    const std::lock_guard lock(mutex_);
    ++value_;
    changed_.notify_all();
  }

  void waitFor(int value) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return value_ >= value; });
  }

  int value() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int value_ = 0;
};

// The body of a job or a dispatch that does not finish until the test lets it.
class HeldWork {
 public:
  void operator()(uint32_t /*instance*/ = 0) {
    started_.increment();
    released_.waitFor(1);
    finished_.increment();
  }

  void release() { released_.increment(); }
  const Counter& started() const { return started_; }
  const Counter& finished() const { return finished_; }

 private:
  Counter started_;
  Counter released_;
  Counter finished_;
};

}  // namespace qev::jobs
