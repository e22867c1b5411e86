// The kernel library: threads, synchronisation, time, memory, files and the stack guard.
//
// A call that returns int32_t gives 0 or a negative kError code, unless it says otherwise. Names
// serve debugging only, and may be null.

#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::kernel {

// Every code is kErrorBase plus an error number.
inline constexpr int32_t kErrorBase = 0x80020000;
inline constexpr int32_t kErrorNotFound = 0x80020002;
inline constexpr int32_t kErrorNoSuchThread = 0x80020003;
inline constexpr int32_t kErrorBadHandle = 0x80020009;
inline constexpr int32_t kErrorNoMemory = 0x8002000C;
inline constexpr int32_t kErrorAccess = 0x8002000D;
inline constexpr int32_t kErrorBusy = 0x80020010;
inline constexpr int32_t kErrorInvalidArgument = 0x80020016;
inline constexpr int32_t kErrorTimedOut = 0x8002006E;
inline constexpr int32_t kErrorCancelled = 0x8002007D;

// ---- Threads ----

// Never 0 and never reused.
using ThreadId = uint64_t;
using ThreadEntry = void* (*)(void* argument);

inline constexpr uint32_t kHighestPriority = 256;
inline constexpr uint32_t kDefaultPriority = 700;
inline constexpr uint32_t kLowestPriority = 767;
inline constexpr size_t kMinimumStackSize = 16 * 1024;
inline constexpr size_t kNameCapacity = 32;  // with the terminator; longer names are cut

struct ThreadAttributes {
  uint32_t priority = kDefaultPriority;  // kHighestPriority..kLowestPriority
  size_t stackSize = 64 * 1024;          // at least kMinimumStackSize
  uint64_t affinityMask = ~uint64_t{0};  // a bit for each core
};

struct ThreadInfo {
  char name[kNameCapacity] = {};
  ThreadAttributes attributes;
  // The stack in use, which may be larger than the one asked for.
  const void* stackBase = nullptr;  // its lowest address
  size_t stackSize = 0;
};

// `*thread` is stored before the new thread's first instruction, and is 0 after a failure.
QEV_EXPORT int32_t createThread(ThreadId* thread, const ThreadAttributes& attributes,
                                ThreadEntry entry, void* argument, const char* name);
QEV_EXPORT int32_t joinThread(ThreadId thread);
QEV_EXPORT ThreadId getCurrentThread();
QEV_EXPORT int32_t getCurrentThreadInfo(ThreadInfo* info);
QEV_EXPORT void sleepMicroseconds(uint32_t microseconds);
QEV_EXPORT void yield();

// One pointer for each thread and key, null until set. Any address of the caller's is a key.
QEV_EXPORT void setThreadLocal(const void* key, void* value);
QEV_EXPORT void* getThreadLocal(const void* key);

// ---- Mutexes and condition variables ----

using MutexHandle = struct MutexObject*;
using ConditionHandle = struct ConditionObject*;

enum class MutexType : uint32_t { kRecursive = 2, kNormal = 3 };

QEV_EXPORT int32_t createMutex(MutexHandle* mutex, MutexType type, const char* name);
QEV_EXPORT int32_t destroyMutex(MutexHandle mutex);
QEV_EXPORT int32_t lockMutex(MutexHandle mutex);
QEV_EXPORT int32_t tryLockMutex(MutexHandle mutex);  // kErrorBusy while another thread holds it
QEV_EXPORT int32_t unlockMutex(MutexHandle mutex);

QEV_EXPORT int32_t createCondition(ConditionHandle* condition, const char* name);
QEV_EXPORT int32_t destroyCondition(ConditionHandle condition);
// May return without a signal.
QEV_EXPORT int32_t waitCondition(ConditionHandle condition, MutexHandle mutex);
QEV_EXPORT int32_t signalCondition(ConditionHandle condition);

// ---- Counting semaphores ----

using SemaphoreHandle = struct SemaphoreObject*;

QEV_EXPORT int32_t createSemaphore(SemaphoreHandle* semaphore, const char* name, int32_t initial,
                                   int32_t maximum);
QEV_EXPORT int32_t deleteSemaphore(SemaphoreHandle semaphore);
QEV_EXPORT int32_t waitSemaphore(SemaphoreHandle semaphore);
// kErrorInvalidArgument if the count would pass the maximum.
QEV_EXPORT int32_t signalSemaphore(SemaphoreHandle semaphore, int32_t count);

// ---- Event flags: 64 bits that threads wait on ----

using EventFlagHandle = uint64_t;  // never 0

QEV_EXPORT int32_t createEventFlag(EventFlagHandle* flag, const char* name, uint64_t initialBits);
// Ends the waits on it with kErrorBadHandle.
QEV_EXPORT int32_t deleteEventFlag(EventFlagHandle flag);
// Waits until all of `bits` are set, and clears them.
QEV_EXPORT int32_t waitEventFlag(EventFlagHandle flag, uint64_t bits);
// The same, with kErrorBusy in place of waiting.
QEV_EXPORT int32_t pollEventFlag(EventFlagHandle flag, uint64_t bits);
QEV_EXPORT int32_t setEventFlag(EventFlagHandle flag, uint64_t bits);
QEV_EXPORT int32_t clearEventFlag(EventFlagHandle flag, uint64_t bits);
// Replaces all bits, and ends every wait with kErrorCancelled.
QEV_EXPORT int32_t cancelEventFlag(EventFlagHandle flag, uint64_t newBits);

// ---- Event queues ----

using EventQueueHandle = uint64_t;  // never 0

inline constexpr int16_t kUserEventFilter = -11;
inline constexpr uint32_t kWaitForever = ~0u;

struct Event {
  uint64_t id = 0;
  int16_t filter = 0;  // the kind of source
  uint64_t userData = 0;
};

QEV_EXPORT int32_t createEventQueue(EventQueueHandle* queue, const char* name);
// Ends the waits on it with kErrorBadHandle.
QEV_EXPORT int32_t deleteEventQueue(EventQueueHandle queue);
// Adding an id again does nothing.
QEV_EXPORT int32_t addUserEvent(EventQueueHandle queue, uint64_t id);
// The event stays pending until a wait takes it; triggers that come before that count as one.
// kErrorNotFound if the id was never added.
QEV_EXPORT int32_t triggerUserEvent(EventQueueHandle queue, uint64_t id);
// Takes the oldest pending event, or gives kErrorTimedOut when none comes in time.
QEV_EXPORT int32_t waitEvent(EventQueueHandle queue, Event* event,
                             uint32_t timeoutMicroseconds = kWaitForever);

// ---- Time ----

// A monotonic counter, and its ticks in a second.
QEV_EXPORT uint64_t readTimeStampCounter();
QEV_EXPORT uint64_t getTimeStampFrequency();

// ---- Memory ----

inline constexpr size_t kPageSize = 16 * 1024;

inline constexpr uint32_t kProtectionCpuReadWrite = 0x02;
inline constexpr uint32_t kProtectionGpuRead = 0x10;
inline constexpr uint32_t kProtectionGpuWrite = 0x20;

enum class MemoryType : uint32_t { kWriteBack = 0, kWriteCombined = 3 };

struct MemoryInfo {
  uintptr_t start = 0;
  uintptr_t end = 0;
  uint64_t reserved0 = 0;
  uint32_t protection = 0;
  MemoryType type = MemoryType::kWriteBack;
  char name[kNameCapacity] = {};
  uint64_t reserved1 = 0;
};
static_assert(sizeof(MemoryInfo) == 72);
static_assert(offsetof(MemoryInfo, protection) == 24 && offsetof(MemoryInfo, type) == 28);

// Maps zeroed pages. `size` is a multiple of kPageSize. With a GPU protection bit they lie below
// 2^40, at the same address for both processors.
QEV_EXPORT int32_t mapMemory(void** address, size_t size, uint32_t protection, const char* name,
                             MemoryType type = MemoryType::kWriteBack);
// Takes a whole mapping.
QEV_EXPORT int32_t unmapMemory(void* address, size_t size);
// Describes the mapping that holds `address`. kErrorAccess, with `*info` untouched, if none does.
QEV_EXPORT int32_t queryMemory(const void* address, MemoryInfo* info);

// ---- Files, for reading only ----

struct FileStatus {
  int64_t size = 0;
};

QEV_EXPORT int32_t getFileStatus(const char* path, FileStatus* status);
// Returns a descriptor, 0 or more.
QEV_EXPORT int32_t openFile(const char* path);
// Returns the number of bytes read, which is below `size` only at the end of the file.
QEV_EXPORT int64_t readFile(int32_t descriptor, void* buffer, size_t size);
QEV_EXPORT int32_t closeFile(int32_t descriptor);

// ---- The machine ----

// 0 when the GPU runs in its base mode, anything else in the enhanced one.
QEV_EXPORT int32_t queryGpuMode();

}  // namespace qev::inline platform::kernel

// ---- The stack guard ----

// What code built with the stack protector and a global guard uses, by the names that the compiler
// gives them: a random word with a zero low byte, set before any such code runs, and the call that
// ends the process when a function finds its copy of the word overwritten.
extern "C" {
QEV_EXPORT extern uintptr_t __stack_chk_guard;    // NOLINT(bugprone-reserved-identifier)
[[noreturn]] QEV_EXPORT void __stack_chk_fail();  // NOLINT(bugprone-reserved-identifier)
}
