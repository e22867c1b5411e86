/*
 * Runs heaps inside memory that the caller supplies. Each handle joins a RegionHeap with a spin
 * lock, which is held around every use of the heap after its construction. The heap keeps its
 * bookkeeping in that memory, so the memory must outlive the handle; destroying the handle does
 * not free it.
 */
#include <atomic>
#include <mutex>
#include <thread>

#include "kernel/region_heap.h"
#include "qev/platform/libc.h"
#include "support/entry.h"
#include "support/handle_table.h"

namespace qev::inline platform::libc {
namespace {

// The heap's operations take a few nanoseconds, less than the second atomic step of a mutex.
class SpinLock {
 public:
  void lock() {
    // Acquire pairs with the release in unlock(), so the new holder sees the heap as the last one
    // left it.
    while (held_.exchange(true, std::memory_order_acquire)) {
      waitUntilFree();
    }
  }

  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  // Waiting only reads, which lets the waiters share the cache line instead of fighting over it
  // with exchanges. Relaxed order is enough, as lock() tries its exchange again afterwards.
  // Yielding lets a holder that has lost its core run on.
  void waitUntilFree() const {
    constexpr int kSpinsBeforeYield = 64;
    for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
      if (spins < kSpinsBeforeYield) {
        __builtin_ia32_pause();
      } else {
        std::this_thread::yield();
      }
    }
  }

  std::atomic<bool> held_{false};
};

}  // namespace

struct MspaceObject {
  MspaceObject(void* base, size_t size) : heap(base, size) {}

  SpinLock lock;
  host::RegionHeap heap;
  host::LiveHandle live{"libc::mspace"};
};

MspaceHandle createMspace(const char* /*name*/, void* base, size_t size) {
  if (host::enterCall("libc::createMspace") != 0 || base == nullptr ||
      reinterpret_cast<uintptr_t>(base) % kMspaceAlignment != 0 ||
      size < host::RegionHeap::kMinimumRegionSize) {
    return nullptr;
  }
  return new MspaceObject(base, size);
}

void destroyMspace(MspaceHandle mspace) {
  host::enterReliableCall("libc::destroyMspace");
  delete mspace;
}

void* mspaceAllocate(MspaceHandle mspace, size_t size) {
  // A failure rule looks to the caller like a full heap.
  if (host::enterCall("libc::mspaceAllocate") != 0) {
    return nullptr;
  }
  const std::lock_guard lock(mspace->lock);
  return mspace->heap.allocate(size);
}

void mspaceFree(MspaceHandle mspace, void* block) {
  if (block != nullptr) {
    const std::lock_guard lock(mspace->lock);
    mspace->heap.release(block);
  }
}

int32_t getMspaceStats(MspaceHandle mspace, MspaceStats* stats) {
  QEV_HOST_ENTER("libc::getMspaceStats");
  const std::lock_guard lock(mspace->lock);
  *stats = mspace->heap.stats();
  return 0;
}

}  // namespace qev::inline platform::libc
