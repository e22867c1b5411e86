// Fails, holds and logs calls into any stand-in, and counts the handles that are alive.
//
//   host::CallFault fault("kernel::createThread", kernel::kErrorNoMemory, /*nth=*/2);
//   EXPECT_EQ(start(), kernel::kErrorNoMemory);
//   EXPECT_TRUE(fault.fired());
//   EXPECT_THAT(host::liveHandles(), IsEmpty());
//
// A call's name is its library's namespace and its function. Each rule acts while its object lives.

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qev/platform/export.h"

namespace qev::host {

// Selects calls. A name that ends in '*' selects all that begin with the rest: "web_api::*", "*".
struct CallFilter {
  CallFilter(const char* pattern) : name(pattern) {}
  CallFilter(std::string pattern) : name(std::move(pattern)) {}

  CallFilter onThread(std::string threadName) const {
    CallFilter narrowed = *this;
    narrowed.thread = std::move(threadName);
    return narrowed;
  }

  CallFilter except(std::string pattern) const {
    CallFilter narrowed = *this;
    narrowed.exceptions.push_back(std::move(pattern));
    return narrowed;
  }

  std::string name;
  std::string thread = "*";  // the kernel's name for the caller; "" for the program's own threads
  std::vector<std::string> exceptions;
};

inline constexpr int kEveryCall = 0;

// What the three kinds of rule share.
class QEV_EXPORT CallRule {
 public:
  struct State;

  CallRule(const CallRule&) = delete;
  CallRule& operator=(const CallRule&) = delete;

 protected:
  explicit CallRule(State state);
  ~CallRule();

  std::shared_ptr<State> state_;
};

// Makes the n-th selected call, counted from 1, return `code` without doing anything. A call that
// returns a pointer gives null.
class QEV_EXPORT CallFault : CallRule {
 public:
  CallFault(CallFilter filter, int32_t code, int nth = 1);

  bool fired() const;
  // The name of the call that failed last.
  std::string failedCall() const;
};

// Stops the n-th selected call at its entry, until release() or the end of the hold's life.
class QEV_EXPORT CallHold : CallRule {
 public:
  explicit CallHold(CallFilter filter, int nth = 1);

  [[nodiscard]] bool waitUntilReached(
      std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  void release();
};

// Records the names of the selected calls, in order.
class QEV_EXPORT CallLog : CallRule {
 public:
  explicit CallLog(CallFilter filter = "*");

  std::vector<std::string> calls() const;
  [[nodiscard]] bool waitForCalls(
      size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
};

// How many handles of each kind are alive. Kinds without one are left out.
using HandleCounts = std::map<std::string, int>;
QEV_EXPORT HandleCounts liveHandles();

// ---- The stand-ins' side. A test's own callbacks, such as an allocator, may use it too. ----

// The first step of every call. Waits while the call is held; returns 0, or the code to fail with.
QEV_EXPORT int32_t enterCall(std::string_view name);

// For a call that does not fail in real use, such as the release of a handle or a wake-up. Only a
// fault that gives its full name fails it, so a sweep over "*" passes it by.
QEV_EXPORT int32_t enterReliableCall(std::string_view name);

// For a call that can be aborted. Setting `interrupted` and then calling wakeHeldCalls() ends a
// hold.
QEV_EXPORT int32_t enterInterruptibleCall(std::string_view name,
                                          const std::atomic<bool>& interrupted);
QEV_EXPORT void wakeHeldCalls();

// Adds to a count of liveHandles().
QEV_EXPORT void countHandles(std::string_view kind, int change);

}  // namespace qev::host
