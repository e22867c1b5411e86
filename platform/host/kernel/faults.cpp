/*
 * Applies rules to calls by name: a rule can make a call fail, hold it or log it. A rule's
 * constructor puts its shared state in one process-wide list and its destructor takes it out. The
 * enter functions return 0 at once while no rule exists; otherwise they walk that list under its
 * mutex. One condition variable serves both the held calls and the threads that wait for a rule to
 * act. A separate table, with its own mutex, counts live handles by kind.
 */
#include "qev/host/faults.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "qev/host/kernel.h"
#include "support/immortal.h"

namespace qev::host {

struct CallRule::State {
  enum class Action { kFail, kHold, kLog };

  Action action;
  CallFilter filter;
  int nth = kEveryCall;
  int32_t code = 0;

  // Counts the calls that the filter selected, acted on or not, so with nth = 3 the first two
  // selected calls pass and the third is acted on.
  int callsSeen = 0;
  std::vector<std::string> callsActedOn{};
  bool released = false;
};

namespace {

using Rule = CallRule::State;

struct Rules {
  std::mutex mutex;  // guards every rule's state too
  std::condition_variable changed;
  std::vector<std::shared_ptr<Rule>> active;
};

struct Handles {
  std::mutex mutex;
  HandleCounts counts;
};

// Without a rule, a call takes no lock: that would cost time, and would order threads in ways that
// hide races from the thread sanitizer.
std::atomic<bool> anyRule{false};

Rules& rules() { return immortal<Rules>(); }

bool matches(std::string_view pattern, std::string_view name) {
  if (pattern.ends_with('*')) {
    return name.starts_with(pattern.substr(0, pattern.size() - 1));
  }
  return pattern == name;
}

bool selects(const CallFilter& filter, std::string_view name) {
  return matches(filter.name, name) && matches(filter.thread, currentThreadName()) &&
         std::ranges::none_of(filter.exceptions,
                              [&](const std::string& pattern) { return matches(pattern, name); });
}

// Counts the call, and tells whether it is one for the rule to act on.
bool takesTurn(Rule& rule, std::string_view name, bool reliable) {
  // A pattern such as "kernel::*" does not fail a reliable call; only its exact name does. Calls
  // passed over here do not count towards nth. Hold and log rules still see them.
  const bool sweptOver = reliable && rule.action == Rule::Action::kFail && rule.filter.name != name;
  if (sweptOver || !selects(rule.filter, name)) {
    return false;
  }
  ++rule.callsSeen;
  return rule.nth == kEveryCall || rule.nth == rule.callsSeen;
}

int32_t applyRules(std::string_view name, bool reliable, const std::atomic<bool>* interrupted) {
  std::unique_lock lock(rules().mutex);
  int32_t code = 0;
  // These shared pointers keep a rule's state alive for the wait below, even if the rule is
  // destroyed meanwhile.
  std::vector<std::shared_ptr<Rule>> holds;
  for (const auto& rule : rules().active) {
    if (!takesTurn(*rule, name, reliable)) {
      continue;
    }
    rule->callsActedOn.emplace_back(name);
    rules().changed.notify_all();
    if (rule->action == Rule::Action::kFail) {
      // If several rules fail the same call, the last one in the list decides the code.
      code = rule->code;
    } else if (rule->action == Rule::Action::kHold) {
      holds.push_back(rule);
    }
  }
  // Waiting lets go of the mutex, so other calls and release() can go on. Without holds, all_of is
  // true for the empty list and nothing waits. A call that is both held and failed returns its
  // code after the hold.
  rules().changed.wait(lock, [&] {
    return std::ranges::all_of(holds, &Rule::released) || (interrupted != nullptr && *interrupted);
  });
  return code;
}

int32_t enter(std::string_view name, bool reliable, const std::atomic<bool>* interrupted) {
  return anyRule.load(std::memory_order_relaxed) ? applyRules(name, reliable, interrupted) : 0;
}

std::vector<std::string> callsActedOn(const Rule& rule) {
  const std::lock_guard lock(rules().mutex);
  return rule.callsActedOn;
}

bool waitUntilActedOn(const Rule& rule, size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(rules().mutex);
  return rules().changed.wait_for(lock, timeout, [&] { return rule.callsActedOn.size() >= count; });
}

}  // namespace

CallRule::CallRule(State state) : state_(std::make_shared<State>(std::move(state))) {
  const std::lock_guard lock(rules().mutex);
  rules().active.push_back(state_);
  anyRule = true;
}

CallRule::~CallRule() {
  const std::lock_guard lock(rules().mutex);
  std::erase(rules().active, state_);
  anyRule = !rules().active.empty();
  // Calls that this rule still holds must get away, as nobody can call release() on it any more.
  state_->released = true;
  rules().changed.notify_all();
}

CallFault::CallFault(CallFilter filter, int32_t code, int nth)
    : CallRule({State::Action::kFail, std::move(filter), nth, code}) {}

bool CallFault::fired() const { return !callsActedOn(*state_).empty(); }

// The two calls lock separately, which works because the list of calls only grows: once it has an
// entry, back() is valid.
std::string CallFault::failedCall() const { return fired() ? callsActedOn(*state_).back() : ""; }

CallHold::CallHold(CallFilter filter, int nth)
    : CallRule({State::Action::kHold, std::move(filter), nth}) {}

bool CallHold::waitUntilReached(std::chrono::milliseconds timeout) const {
  return waitUntilActedOn(*state_, 1, timeout);
}

void CallHold::release() {
  const std::lock_guard lock(rules().mutex);
  state_->released = true;
  rules().changed.notify_all();
}

CallLog::CallLog(CallFilter filter) : CallRule({State::Action::kLog, std::move(filter)}) {}

std::vector<std::string> CallLog::calls() const { return callsActedOn(*state_); }

bool CallLog::waitForCalls(size_t count, std::chrono::milliseconds timeout) const {
  return waitUntilActedOn(*state_, count, timeout);
}

int32_t enterCall(std::string_view name) { return enter(name, /*reliable=*/false, nullptr); }

int32_t enterReliableCall(std::string_view name) { return enter(name, /*reliable=*/true, nullptr); }

int32_t enterInterruptibleCall(std::string_view name, const std::atomic<bool>& interrupted) {
  return enter(name, /*reliable=*/false, &interrupted);
}

// Set the interrupted flag before calling this. Taking the mutex keeps the wake-up from falling
// between a held call's look at its flag and its sleep, where it would be lost.
void wakeHeldCalls() {
  const std::lock_guard lock(rules().mutex);
  rules().changed.notify_all();
}

HandleCounts liveHandles() {
  Handles& handles = immortal<Handles>();
  const std::lock_guard lock(handles.mutex);
  return handles.counts;
}

void countHandles(std::string_view kind, int change) {
  Handles& handles = immortal<Handles>();
  const std::lock_guard lock(handles.mutex);
  const auto entry = handles.counts.try_emplace(std::string(kind)).first;
  entry->second += change;
  // Dropping a kind at zero leaves the table empty once every handle counted in has been counted
  // out.
  if (entry->second == 0) {
    handles.counts.erase(entry);
  }
}

}  // namespace qev::host
