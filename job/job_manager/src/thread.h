// The manager's threads: the workers and the completion handler.

#pragma once

#include <cstdint>

#include "qev/platform/kernel.h"

namespace qev::jobs {

// Must stay where it is for as long as its thread runs.
struct ThreadRecord {
  void reset() { thread = 0; }

  kernel::ThreadId thread = 0;  // 0 when there is none
  kernel::ThreadEntry entry = nullptr;
  void* argument = nullptr;
  char name[kernel::kNameCapacity] = {};
  uint32_t priority = 0;
  uint32_t stackSize = 0;
  uint32_t affinity = 0;
};

constexpr bool isThreadPriority(uint32_t priority) {
  return priority >= kernel::kHighestPriority && priority <= kernel::kLowestPriority;
}

// Starts `entry(argument)` on a new thread. `name` may be null, and is cut to fit the record.
// Returns the kernel's result.
[[nodiscard]] int32_t createThread(ThreadRecord* record, kernel::ThreadEntry entry, void* argument,
                                   uint32_t priority, uint32_t stackSize, uint32_t affinity,
                                   const char* name);

// Does nothing if the record has no thread.
void joinThread(ThreadRecord* record);

// Null on a thread that createThread() did not start.
const ThreadRecord* currentThreadRecord();

}  // namespace qev::jobs
