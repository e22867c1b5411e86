/*
 * Runs the platform's threads on pthreads and keeps what was asked for apart from what Linux can
 * apply. Creating a thread puts a record in a handle table and starts a native thread on it; that
 * thread sets its own name, cores and priority before it calls the entry function. The record
 * stays until a successful join, so finished threads still count as live. Threads that were
 * started elsewhere have no record and get an id and a description on first request.
 */
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "kernel/common.h"
#include "qev/host/kernel.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev::inline platform::kernel {
namespace {

constexpr int kMaskBits = 64;
// Linux allows 16 bytes with the terminator and rejects a longer name outright.
constexpr size_t kLinuxNameLength = 15;

// Room for the host's C library, the stand-ins and the sanitizers' larger frames.
constexpr size_t kStackHeadroom =
    QEV_HOST_ADDRESS_SANITIZER || QEV_HOST_THREAD_SANITIZER ? 2048 * 1024 : 128 * 1024;

// The game's own threads are numbered from here, clear of the table's handles.
constexpr ThreadId kFirstForeignThread = ThreadId{1} << 48;

// The table shares ownership of the record until the join, which keeps the plain pointer that the
// new thread holds valid.
struct Thread {
  ThreadId id = 0;
  char name[kNameCapacity] = {};
  ThreadAttributes attributes;
  ThreadEntry entry = nullptr;
  void* argument = nullptr;

  std::mutex nativeMutex;  // the thread may be joined before pthread_create has returned
  pthread_t native{};
};

struct Threads : host::HandleTable<Thread, ThreadId> {
  Threads() : HandleTable("kernel::thread") {}
};

Threads& threads() { return host::immortal<Threads>(); }

thread_local const Thread* currentThread = nullptr;  // null on the game's own threads
// Goes away with its thread; the values are plain pointers and are not freed.
thread_local std::map<const void*, void*> threadLocals;

// An id of 0 means the calling thread. If the query fails, the set stays empty and the result is
// 0. Cores from 64 on have no bit in the mask and are left out.
uint64_t allowedCores(pid_t thread) {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  sched_getaffinity(thread, sizeof(cores), &cores);
  uint64_t mask = 0;
  for (int core = 0; core < kMaskBits; ++core) {
    if (CPU_ISSET(core, &cores)) {
      mask |= uint64_t{1} << core;
    }
  }
  return mask;
}

// Keeps to the cores that the process has. Linux refuses an empty set, and the thread then stays
// where it may run.
void applyAffinity(uint64_t wanted) {
  // On a machine with 8 cores, a request for bit 63 alone leaves 0 here, which is the empty set
  // that Linux refuses.
  const uint64_t mask = wanted & allowedCores(getpid());
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int core = 0; core < kMaskBits; ++core) {
    if ((mask >> core & 1) != 0) {
      CPU_SET(core, &cores);
    }
  }
  sched_setaffinity(0, sizeof(cores), &cores);
}

// Without privileges, a Linux thread can only step back.
void applyPriority(uint32_t priority) {
  constexpr uint32_t kPrioritiesPerNiceLevel = 16;
  if (priority > kDefaultPriority) {
    // Larger numbers mean less urgent. 48 steps past the default give 3 nice levels, and fewer
    // than 16 give none.
    const int levels = static_cast<int>((priority - kDefaultPriority) / kPrioritiesPerNiceLevel);
    // Linux keeps a nice value for each thread, so the thread id limits the change to this one.
    // The process id names the first thread, whose value is the starting point.
    setpriority(PRIO_PROCESS, gettid(), getpriority(PRIO_PROCESS, getpid()) + levels);
  }
}

// Runs on the new thread, because the name, affinity and priority calls here act on their caller.
// The record is published first, so that the entry function can already ask for its own id and
// description.
void* runThread(void* argument) {
  const Thread& thread = *static_cast<const Thread*>(argument);
  currentThread = &thread;
  // \"A::name::beyond::Linux's\" becomes \"A::name::beyond\" for Linux, while the record keeps the
  // longer name for queries.
  pthread_setname_np(pthread_self(), std::string(thread.name).substr(0, kLinuxNameLength).c_str());
  applyAffinity(thread.attributes.affinityMask);
  applyPriority(thread.attributes.priority);
  return thread.entry(thread.argument);
}

int startNativeThread(Thread& thread) {
  pthread_attr_t native;
  pthread_attr_init(&native);
  // The sum cannot wrap, because isValid has capped the requested size at SIZE_MAX less the
  // headroom.
  int error = pthread_attr_setstacksize(&native, thread.attributes.stackSize + kStackHeadroom);
  if (error == 0) {
    // Held until pthread_create has stored the native handle. A join from the new thread's side or
    // from a third thread waits here instead of reading an unset handle.
    const std::lock_guard lock(thread.nativeMutex);
    error = pthread_create(&thread.native, &native, runThread, &thread);
  }
  pthread_attr_destroy(&native);
  return error;
}

bool isValid(const ThreadAttributes& attributes) {
  // The most urgent priority is the smallest number, so it forms the lower bound.
  return attributes.priority >= kHighestPriority && attributes.priority <= kLowestPriority &&
         attributes.stackSize >= kMinimumStackSize &&
         attributes.stackSize <= SIZE_MAX - kStackHeadroom;
}

// Slow on the process's first thread, where the C library reads the memory map to answer.
ThreadInfo describeCurrentThread() {
  ThreadInfo info;
  pthread_attr_t native;
  if (pthread_getattr_np(pthread_self(), &native) == 0) {
    void* base = nullptr;
    // The base is the lowest address of the stack, and the size is the real one, headroom
    // included. The attributes below keep the size that was asked for.
    pthread_attr_getstack(&native, &base, &info.stackSize);
    pthread_attr_destroy(&native);
    info.stackBase = base;
  }
  if (currentThread != nullptr) {
    host::copyName(info.name, currentThread->name);
    info.attributes = currentThread->attributes;
  } else {
    // No one asked for anything on a foreign thread, so the real size and cores stand in for the
    // request.
    info.attributes.stackSize = info.stackSize;
    info.attributes.affinityMask = allowedCores(0);
  }
  return info;
}

}  // namespace

int32_t createThread(ThreadId* thread, const ThreadAttributes& attributes, ThreadEntry entry,
                     void* argument, const char* name) {
  *thread = 0;
  QEV_HOST_ENTER("kernel::createThread");
  if (entry == nullptr || !isValid(attributes)) {
    return kErrorInvalidArgument;
  }
  const auto record = std::make_shared<Thread>();
  host::copyName(record->name, name);
  record->attributes = attributes;
  record->entry = entry;
  record->argument = argument;
  // The handle is stored before the thread starts, since the entry function may compare it with
  // its own id at once.
  record->id = threads().add(record);
  *thread = record->id;

  const int error = startNativeThread(*record);
  if (error != 0) {
    // No thread runs on the record after a failed start, so it can go and the caller's handle
    // returns to 0.
    threads().remove(record->id);
    *thread = 0;
  }
  return host::kernelCode(error);
}

int32_t joinThread(ThreadId thread) {
  QEV_HOST_ENTER_RELIABLE("kernel::joinThread");
  // This shared pointer keeps the record, and the mutex locked below, alive after the table has
  // dropped it.
  const auto record = threads().find(thread);
  if (record == nullptr) {
    return kErrorNoSuchThread;
  }
  const std::lock_guard lock(record->nativeMutex);
  const int error = pthread_join(record->native, nullptr);
  // A failed join, such as a thread joining itself, leaves the record in the table, so the handle
  // stays valid.
  if (error == 0) {
    threads().remove(thread);
  }
  return host::kernelCode(error);
}

// A foreign thread draws its number on the first call and keeps it for life: the first gets 2^48,
// the next 2^48 + 1.
ThreadId getCurrentThread() {
  if (currentThread != nullptr) {
    return currentThread->id;
  }
  static std::atomic<ThreadId> nextForeignId{kFirstForeignThread};
  // Only distinct numbers are needed and no other data is passed along, so relaxed order is
  // enough.
  thread_local const ThreadId foreignId = nextForeignId.fetch_add(1, std::memory_order_relaxed);
  return foreignId;
}

int32_t getCurrentThreadInfo(ThreadInfo* info) {
  QEV_HOST_ENTER("kernel::getCurrentThreadInfo");
  // Built once for each thread and then copied, so the slow stack query is not repeated. Later
  // changes to a foreign thread's cores do not show.
  thread_local const ThreadInfo description = describeCurrentThread();
  *info = description;
  return description.stackBase != nullptr ? 0 : kErrorNoMemory;
}

// Announces itself as a reliable call and ignores the result, so the sleep takes place whatever
// the hook returns.
void sleepMicroseconds(uint32_t microseconds) {
  host::enterReliableCall("kernel::sleepMicroseconds");
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void yield() { std::this_thread::yield(); }

// Storing null keeps an entry, but a reader cannot tell it from a key that was never set.
void setThreadLocal(const void* key, void* value) { threadLocals[key] = value; }

void* getThreadLocal(const void* key) {
  const auto found = threadLocals.find(key);
  return found != threadLocals.end() ? found->second : nullptr;
}

// The counter ticks in nanoseconds of the steady clock.
uint64_t readTimeStampCounter() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count();
}

// 1,000,000,000, to match the nanoseconds that the counter returns; the two must change together.
uint64_t getTimeStampFrequency() { return std::nano::den; }

}  // namespace qev::inline platform::kernel

namespace qev::host {

// Works on a snapshot of the table, so a thread that has returned but was not joined is listed
// too.
std::vector<ThreadDescription> liveThreads() {
  std::vector<ThreadDescription> descriptions;
  for (const auto& [id, thread] : kernel::threads().snapshot()) {
    descriptions.push_back({id, thread->name, thread->attributes});
  }
  return descriptions;
}

// Empty on a thread without a record.
std::string currentThreadName() {
  return kernel::currentThread != nullptr ? kernel::currentThread->name : "";
}

}  // namespace qev::host
