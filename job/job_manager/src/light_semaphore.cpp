#include "light_semaphore.h"

#include <algorithm>

#include "kernel_objects.h"

namespace qev::jobs {

int32_t LightSemaphore::create(int32_t initial, int32_t maximum, const char* name) {
  const int32_t result = createKernelSemaphore(&handle_, name);
  reset(initial, maximum);
  return result;
}

void LightSemaphore::reset(int32_t count, int32_t maximum) {
  count_ = count;
  maximum_ = maximum;
}

void LightSemaphore::destroy() { deleteKernelObject(&handle_, kernel::deleteSemaphore); }

bool LightSemaphore::tryWait() {
  int32_t count = count_.load();
  while (count > 0) {
    if (count_.compare_exchange_weak(count, count - 1)) {
      return true;
    }
  }
  return false;
}

void LightSemaphore::wait() {
  if (count_.fetch_sub(1) <= 0) {
    kernel::waitSemaphore(handle_);
  }
}

void LightSemaphore::signal() {
  // Written back even when unchanged, so that the thread taking a permit sees what came before.
  int32_t count = count_.load();
  while (!count_.compare_exchange_weak(count, count < maximum_ ? count + 1 : count)) {
  }
  // As in signalN(): a thread that got its permit in user space may be destroying the semaphore.
  if (count < 0) {
    kernel::signalSemaphore(handle_, 1);
  }
}

void LightSemaphore::signalN(int32_t permits) {
  int32_t count = count_.load();
  while (!count_.compare_exchange_weak(count, std::min(count + permits, maximum_))) {
  }
  // Touch the semaphore again only if a thread is still blocked on it: one that got its permit in
  // user space may already be destroying it.
  if (count < 0) {
    kernel::signalSemaphore(handle_, std::min(-count, permits));
  }
}

}  // namespace qev::jobs
