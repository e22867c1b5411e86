/*
 * Tests threads, clocks, mutexes, conditions, semaphores, event flags and event queues through the
 * platform's functions, with the host's lists of live threads and handles as a cross-check.
 * Blocking calls run in the background: a test first sees that the call does not return, then does
 * what should wake it and reads its result from the future. The checks for an empty handle list
 * cover the whole process, so a handle left open by an earlier test would fail them.
 */
#include <gmock/gmock.h>

#include <future>

#include "qev/host/faults.h"
#include "qev/host/kernel.h"

namespace qev::inline platform::kernel {
namespace {

using namespace std::chrono_literals;

// The future comes from std::async, so its destructor waits for the body. A wait that is never
// woken hangs the test instead of being dropped.
template <typename Body>
std::future<int32_t> inBackground(Body body) {
  return std::async(std::launch::async, body);
}

// True as well for a call that has not begun yet: the answer means only that no result came within
// 10 ms.
bool isStillWaiting(const std::future<int32_t>& call) {
  return call.wait_for(10ms) == std::future_status::timeout;
}

TEST(Threads, ReportWhatWasAskedEvenWhereLinuxCannotApplyIt) {
  struct Seen {
    ThreadId handle = 0;
    bool knewItself = false;
    ThreadInfo info;
    uintptr_t frame = 0;
  } seen;
  // Has no captures, so it converts to a plain function pointer; the results travel through the
  // argument instead.
  const ThreadEntry entry = [](void* argument) -> void* {
    Seen& seen = *static_cast<Seen*>(argument);
    // Works only if the handle is stored before the thread starts, as createThread does.
    seen.knewItself = getCurrentThread() == seen.handle;
    seen.frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    getCurrentThreadInfo(&seen.info);
    return nullptr;
  };
  // The priority and stack size are the smallest accepted values. Bit 63 names a core that few
  // machines have, yet the thread must report the mask unchanged.
  const ThreadAttributes attributes{
      .priority = 256, .stackSize = 16384, .affinityMask = 1ull << 63};
  ASSERT_EQ(createThread(&seen.handle, attributes, entry, &seen, "A::name::beyond::Linux's"), 0);
  ASSERT_EQ(host::liveThreads().size(), 1u);
  EXPECT_EQ(host::liveThreads()[0].name, "A::name::beyond::Linux's");
  ASSERT_EQ(joinThread(seen.handle), 0);

  EXPECT_TRUE(seen.knewItself);
  EXPECT_NE(getCurrentThread(), seen.handle);
  EXPECT_STREQ(seen.info.name, "A::name::beyond::Linux's");
  EXPECT_EQ(seen.info.attributes.priority, 256u);
  EXPECT_EQ(seen.info.attributes.stackSize, 16384u);
  EXPECT_EQ(seen.info.attributes.affinityMask, 1ull << 63);
  // One unsigned comparison checks both ends: a frame below the base would wrap round to a huge
  // difference and fail too.
  EXPECT_LT(seen.frame - reinterpret_cast<uintptr_t>(seen.info.stackBase), seen.info.stackSize);
  EXPECT_EQ(joinThread(seen.handle), kErrorNoSuchThread);
}

TEST(Threads, AreRefusedWithAttributesOutOfRange) {
  const ThreadEntry entry = [](void*) -> void* { return nullptr; };
  // Each set breaks one limit by one: 256 and 767 are the ends of the priority range and 16384 is
  // the smallest stack.
  for (const ThreadAttributes attributes :
       {ThreadAttributes{.priority = 255}, ThreadAttributes{.priority = 768},
        ThreadAttributes{.stackSize = 16383}}) {
    // Starts as non-zero to show that a refused call clears it.
    ThreadId thread = 1;
    EXPECT_EQ(createThread(&thread, attributes, entry, nullptr, nullptr), kErrorInvalidArgument);
    EXPECT_EQ(thread, 0u);
  }
  EXPECT_TRUE(host::liveHandles().empty());
}

TEST(Threads, HaveTheirOwnLocalSlots) {
  int key = 0;
  int otherKey = 0;
  setThreadLocal(&key, &otherKey);
  EXPECT_EQ(getThreadLocal(&key), &otherKey);
  EXPECT_EQ(getThreadLocal(&otherKey), nullptr);
  EXPECT_EQ(std::async(std::launch::async, getThreadLocal, &key).get(), nullptr);
}

TEST(Clocks, CountAtLeastTheirFrequencyWhileASleepLasts) {
  const uint64_t start = readTimeStampCounter();
  sleepMicroseconds(2000);
  // The sleep lasts 2000 microseconds, a 500th of a second. At a frequency of 1,000,000,000 that
  // is at least 2,000,000 ticks.
  EXPECT_GE(readTimeStampCounter() - start, getTimeStampFrequency() / 500);
}

TEST(Mutexes, ARecursiveOneIsHeldUntilItsLastUnlock) {
  MutexHandle mutex = nullptr;
  ASSERT_EQ(createMutex(&mutex, MutexType::kRecursive, "test"), 0);
  // Has to run on another thread, since the owner of a recursive mutex could lock it again. It
  // unlocks on the same thread that locked.
  const auto probe = [&] { return tryLockMutex(mutex) == 0 ? unlockMutex(mutex) : kErrorBusy; };
  lockMutex(mutex);
  lockMutex(mutex);
  unlockMutex(mutex);
  EXPECT_EQ(inBackground(probe).get(), kErrorBusy);
  unlockMutex(mutex);
  EXPECT_EQ(inBackground(probe).get(), 0);
  EXPECT_EQ(destroyMutex(mutex), 0);
}

TEST(Mutexes, OfAnUnknownTypeAreRefused) {
  MutexHandle mutex = nullptr;
  EXPECT_EQ(createMutex(&mutex, MutexType{7}, "test"), kErrorInvalidArgument);
  EXPECT_EQ(mutex, nullptr);
  EXPECT_TRUE(host::liveHandles().empty());
}

TEST(Conditions, ReleaseTheMutexWhileWaiting) {
  MutexHandle mutex = nullptr;
  ConditionHandle condition = nullptr;
  ASSERT_EQ(createMutex(&mutex, MutexType::kNormal, "test"), 0);
  ASSERT_EQ(createCondition(&condition, "test"), 0);

  bool ready = false;
  // Taken before the signaller starts, so that thread can set the flag only after the wait below
  // has let go of the mutex.
  lockMutex(mutex);
  auto signaller = inBackground([&] {
    lockMutex(mutex);
    ready = true;
    signalCondition(condition);
    return unlockMutex(mutex);
  });
  // A condition may wake without a signal, so the flag decides and not the return of the wait.
  while (!ready) {
    ASSERT_EQ(waitCondition(condition, mutex), 0);
  }
  unlockMutex(mutex);
  EXPECT_EQ(signaller.get(), 0);

  destroyCondition(condition);
  destroyMutex(mutex);
  EXPECT_TRUE(host::liveHandles().empty());
}

TEST(Semaphores, CountPermitsUpToTheirMaximum) {
  SemaphoreHandle semaphore = nullptr;
  ASSERT_EQ(createSemaphore(&semaphore, "test", 1, 2), 0);
  // One permit is there and two more would make 3, above the maximum of 2. The call adds none of
  // them, so the next wait takes the only permit.
  EXPECT_EQ(signalSemaphore(semaphore, 2), kErrorInvalidArgument);
  EXPECT_EQ(waitSemaphore(semaphore), 0);

  auto waiter = inBackground([&] { return waitSemaphore(semaphore); });
  EXPECT_TRUE(isStillWaiting(waiter));
  // One of the two permits wakes the waiter, and the other lets the wait after it return at once.
  EXPECT_EQ(signalSemaphore(semaphore, 2), 0);
  EXPECT_EQ(waiter.get(), 0);
  EXPECT_EQ(waitSemaphore(semaphore), 0);
  EXPECT_EQ(deleteSemaphore(semaphore), 0);
}

TEST(EventFlags, WaitForAllBitsAndTakeOnlyThose) {
  EventFlagHandle flag = 0;
  ASSERT_EQ(createEventFlag(&flag, "test", 0b1001), 0);
  // Of bits 0 and 1 only bit 0 is set, so the call waits. Setting 0b110 makes the flag 0b1111, and
  // the waiter takes 0b011 and leaves 0b1100.
  auto waiter = inBackground([&] { return waitEventFlag(flag, 0b011); });
  EXPECT_TRUE(isStillWaiting(waiter));
  setEventFlag(flag, 0b110);
  EXPECT_EQ(waiter.get(), 0);

  // The argument names the bits to clear: 0b1100 becomes 0b0100, which is why only the last of the
  // three polls succeeds.
  clearEventFlag(flag, 0b1000);
  EXPECT_EQ(pollEventFlag(flag, 0b0001), kErrorBusy);
  EXPECT_EQ(pollEventFlag(flag, 0b1000), kErrorBusy);
  EXPECT_EQ(pollEventFlag(flag, 0b0100), 0);

  waiter = inBackground([&] { return waitEventFlag(flag, 1); });
  // A cancel that comes before the waiter has begun to wait reaches no one, so it is repeated
  // until the call returns.
  while (isStillWaiting(waiter)) {
    cancelEventFlag(flag, 0);
  }
  EXPECT_EQ(waiter.get(), kErrorCancelled);
  EXPECT_EQ(deleteEventFlag(flag), 0);
}

TEST(EventQueues, KeepEarlyTriggersInOrderAndMergeRepeats) {
  EventQueueHandle queue = 0;
  ASSERT_EQ(createEventQueue(&queue, "test"), 0);
  EXPECT_EQ(triggerUserEvent(queue, 1), kErrorNotFound);
  addUserEvent(queue, 1);
  triggerUserEvent(queue, 1);
  // Has the same id as the user event but another filter, so it is queued as an event of its own.
  host::postEvent(queue, {.id = 1, .filter = -14, .userData = 9});
  addUserEvent(queue, 1);
  // The first trigger is still pending, so this one merges into it and keeps its place at the
  // front. Two events come out, and the third wait times out.
  triggerUserEvent(queue, 1);

  Event event;
  ASSERT_EQ(waitEvent(queue, &event), 0);
  EXPECT_THAT(event, testing::FieldsAre(1u, -11, 0u));
  ASSERT_EQ(waitEvent(queue, &event), 0);
  EXPECT_THAT(event, testing::FieldsAre(1u, -14, 9u));
  EXPECT_EQ(waitEvent(queue, &event, 100), kErrorTimedOut);
  deleteEventQueue(queue);
}

TEST(EventQueues, WakeAWaiterOnATriggerAndOnDeletion) {
  EventQueueHandle queue = 0;
  ASSERT_EQ(createEventQueue(&queue, "test"), 0);
  addUserEvent(queue, 0);
  Event event;
  const auto wait = [&] { return waitEvent(queue, &event); };

  auto waiter = inBackground(wait);
  EXPECT_TRUE(isStillWaiting(waiter));
  triggerUserEvent(queue, 0);
  EXPECT_EQ(waiter.get(), 0);

  waiter = inBackground(wait);
  EXPECT_TRUE(isStillWaiting(waiter));
  deleteEventQueue(queue);
  // Deletion must wake the waiter with an error; otherwise it would sleep on a queue that no one
  // can trigger any more.
  EXPECT_EQ(waiter.get(), kErrorBadHandle);
  EXPECT_EQ(host::postEvent(queue, {}), kErrorBadHandle);
}

}  // namespace
}  // namespace qev::inline platform::kernel
