#pragma once

#include <atomic>
#include <cstdint>

#include "qev/platform/kernel.h"
#include "qev/toolkit/init_params.h"

namespace qev::toolkit::zul {

class Thread {
 public:
  using Entry = void (*)(void* argument);

  Thread() = delete;

  // Needs the library pool, from which the thread holds one block until it ends.
  static int32_t create(kernel::ThreadId* out, Entry entry, void* argument, uint64_t affinityMask,
                        uint32_t priority, uint64_t stackSize, const char* name);
  static int32_t join(kernel::ThreadId thread) { return kernel::joinThread(thread); }
  static void sleepMicroseconds(uint32_t microseconds) { kernel::sleepMicroseconds(microseconds); }
  static void yield() { kernel::yield(); }
};

// One of the toolkit's three threads, with the flag that its loop watches.
//
//   markRunning, launch ... markStopped, join
class ToolkitThread {
 public:
  // How long the notification thread, and an idle abort thread, sleep between two passes.
  static constexpr uint32_t kPollMicroseconds = 33000;

  int32_t markRunning();  // or kErrorThreadAlreadyStarted
  int32_t markStopped();  // or kErrorThreadNotRunning
  bool isRunning() const { return running_; }

  // A failure marks the thread as stopped.
  int32_t launch(Thread::Entry entry, void* argument, const ThreadParams& params, const char* name);
  int32_t join() const { return Thread::join(id_); }
  bool isCurrent() const { return kernel::getCurrentThread() == id_; }

 private:
  kernel::ThreadId id_ = 0;
  std::atomic<bool> running_ = false;
};

}  // namespace qev::toolkit::zul
