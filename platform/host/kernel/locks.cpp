// Mutexes, condition variables and semaphores. They are on the libraries' hot paths, so their
// handles point straight at the objects.

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "kernel/common.h"
#include "support/entry.h"
#include "support/handle_table.h"

namespace qev::inline platform::kernel {

struct MutexObject {
  pthread_mutex_t native{};
  host::LiveHandle live{"kernel::mutex"};
};

struct ConditionObject {
  pthread_cond_t native{};
  host::LiveHandle live{"kernel::condition"};
};

// Not a POSIX semaphore, which takes a call for each thread that it wakes: the first of them often
// takes the caller's core, and the others then sleep on for a whole time slice.
struct SemaphoreObject {
  std::atomic<int32_t> permits = 0;
  int32_t maximum = 0;
  host::LiveHandle live{"kernel::semaphore"};
};

namespace {

// Runs a POSIX call on the object behind a handle.
template <typename Object, typename Call>
int32_t withNative(Object* object, Call call) {
  return object != nullptr ? host::kernelCode(call(&object->native)) : kErrorBadHandle;
}

template <typename Object, typename Call>
int32_t destroy(Object* object, Call destroyNative) {
  const int32_t result = withNative(object, destroyNative);
  if (result == 0) {
    delete object;
  }
  return result;
}

// Returns at once if the word is no longer 0, and may return early.
void sleepWhileZero(std::atomic<int32_t>* word) {
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 0, /*timeout=*/nullptr);
}

// Uses only the word's address, so the word may be gone by now.
void wakeSleepers(std::atomic<int32_t>* word, int32_t count) {
  syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, count);
}

}  // namespace

int32_t createMutex(MutexHandle* mutex, MutexType type, const char* /*name*/) {
  QEV_HOST_ENTER("kernel::createMutex");
  if (type != MutexType::kRecursive && type != MutexType::kNormal) {
    return kErrorInvalidArgument;
  }
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // A normal mutex spins a little before it sleeps: a holder that runs on another core lets go
  // within a few hundred nanoseconds, and a sleep and its wake-up cost microseconds each.
  pthread_mutexattr_settype(&attributes, type == MutexType::kRecursive ? PTHREAD_MUTEX_RECURSIVE
                                                                       : PTHREAD_MUTEX_ADAPTIVE_NP);
  *mutex = new MutexObject;
  pthread_mutex_init(&(*mutex)->native, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return 0;
}

int32_t destroyMutex(MutexHandle mutex) {
  QEV_HOST_ENTER_RELIABLE("kernel::destroyMutex");
  return destroy(mutex, pthread_mutex_destroy);
}

int32_t lockMutex(MutexHandle mutex) { return withNative(mutex, pthread_mutex_lock); }

int32_t tryLockMutex(MutexHandle mutex) { return withNative(mutex, pthread_mutex_trylock); }

int32_t unlockMutex(MutexHandle mutex) { return withNative(mutex, pthread_mutex_unlock); }

int32_t createCondition(ConditionHandle* condition, const char* /*name*/) {
  QEV_HOST_ENTER("kernel::createCondition");
  *condition = new ConditionObject;
  pthread_cond_init(&(*condition)->native, nullptr);
  return 0;
}

int32_t destroyCondition(ConditionHandle condition) {
  QEV_HOST_ENTER_RELIABLE("kernel::destroyCondition");
  return destroy(condition, pthread_cond_destroy);
}

int32_t waitCondition(ConditionHandle condition, MutexHandle mutex) {
  QEV_HOST_ENTER_RELIABLE("kernel::waitCondition");
  if (condition == nullptr || mutex == nullptr) {
    return kErrorBadHandle;
  }
  return host::kernelCode(pthread_cond_wait(&condition->native, &mutex->native));
}

int32_t signalCondition(ConditionHandle condition) {
  QEV_HOST_ENTER_RELIABLE("kernel::signalCondition");
  return withNative(condition, pthread_cond_signal);
}

int32_t createSemaphore(SemaphoreHandle* semaphore, const char* /*name*/, int32_t initial,
                        int32_t maximum) {
  QEV_HOST_ENTER("kernel::createSemaphore");
  if (initial < 0 || maximum < 1 || initial > maximum) {
    return kErrorInvalidArgument;
  }
  *semaphore = new SemaphoreObject;
  (*semaphore)->maximum = maximum;
  (*semaphore)->permits = initial;
  return 0;
}

int32_t deleteSemaphore(SemaphoreHandle semaphore) {
  QEV_HOST_ENTER_RELIABLE("kernel::deleteSemaphore");
  if (semaphore == nullptr) {
    return kErrorBadHandle;
  }
  delete semaphore;
  return 0;
}

int32_t waitSemaphore(SemaphoreHandle semaphore) {
  QEV_HOST_ENTER_RELIABLE("kernel::waitSemaphore");
  if (semaphore == nullptr) {
    return kErrorBadHandle;
  }
  while (true) {
    int32_t permits = semaphore->permits;
    if (permits == 0) {
      sleepWhileZero(&semaphore->permits);
    } else if (semaphore->permits.compare_exchange_weak(permits, permits - 1)) {
      return 0;
    }
  }
}

int32_t signalSemaphore(SemaphoreHandle semaphore, int32_t count) {
  QEV_HOST_ENTER_RELIABLE("kernel::signalSemaphore");
  if (semaphore == nullptr) {
    return kErrorBadHandle;
  }
  int32_t permits = semaphore->permits;
  do {
    if (count < 1 || count > semaphore->maximum - permits) {
      return kErrorInvalidArgument;
    }
  } while (!semaphore->permits.compare_exchange_weak(permits, permits + count));
  // A thread that has taken one of the permits may already have deleted the semaphore.
  wakeSleepers(&semaphore->permits, count);
  return 0;
}

}  // namespace qev::inline platform::kernel
