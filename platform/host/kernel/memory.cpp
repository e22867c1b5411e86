// Mapped memory, and the table of what the GPU can see.

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "kernel/common.h"
#include "qev/host/kernel.h"
#include "support/entry.h"
#include "support/immortal.h"

namespace qev::inline platform::kernel {
namespace {

constexpr uint32_t kProtectionGpu = kProtectionGpuRead | kProtectionGpuWrite;
constexpr char kMappingKind[] = "kernel::mapping";

// GPU descriptors keep 40 bits of an address. The search starts above 4 GiB, so that their high
// address words are really used.
constexpr uintptr_t kGpuAddressLimit = uintptr_t{1} << 40;
constexpr uintptr_t kFirstGpuAddress = 0x12'3400'0000;

// info.start to info.end is the part that the program may use. Unmapping needs the larger
// reservation, since that is what mmap returned.
struct Mapping {
  MemoryInfo info;
  std::span<std::byte> reservation;  // the pages, with an inaccessible guard around them
};

struct AddressSpace {
  std::mutex mutex;
  std::map<uintptr_t, Mapping> mappings;  // by start
  uintptr_t nextGpuAddress = kFirstGpuAddress;
};

AddressSpace& addressSpace() { return host::immortal<AddressSpace>(); }

constexpr uintptr_t roundUpToPage(uintptr_t value) {
  return (value + kPageSize - 1) / kPageSize * kPageSize;
}

// PROT_NONE claims addresses without making them accessible. The hint is only a wish: without
// MAP_FIXED the system may choose another place, but never replaces an existing mapping.
void* reserve(uintptr_t hint, size_t size, int flags) {
  void* address = mmap(reinterpret_cast<void*>(hint), size, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  return address != MAP_FAILED ? address : nullptr;
}

void* reserveForGpu(AddressSpace& space, size_t size) {
  void* address = reserve(space.nextGpuAddress, size, 0);
  // The system may have ignored the hint, so the end of the range is checked against the limit.
  // The next hint moves on only after a success, and does not move back when memory is unmapped.
  if (address != nullptr && reinterpret_cast<uintptr_t>(address) + size <= kGpuAddressLimit) {
    space.nextGpuAddress += size;
    return address;
  }
  // The address sanitizer's shadow covers that range; the first 2 GiB are free even then.
  if (address != nullptr) {
    munmap(address, size);
  }
  return reserve(0, size, MAP_32BIT);
}

std::optional<MemoryInfo> findMapping(uintptr_t address) {
  AddressSpace& space = addressSpace();
  const std::lock_guard lock(space.mutex);
  // upper_bound finds the first mapping that starts after the address, so only the one before it
  // can contain the address. The end is exclusive: for a mapping from 0x10000 to 0x20000, 0x1ffff
  // is found and 0x20000 is not.
  const auto after = space.mappings.upper_bound(address);
  if (after == space.mappings.begin() || address >= std::prev(after)->second.info.end) {
    return std::nullopt;
  }
  return std::prev(after)->second.info;
}

std::atomic<bool> enhancedGpuMode{false};

}  // namespace

int32_t mapMemory(void** address, size_t size, uint32_t protection, const char* name,
                  MemoryType type) {
  QEV_HOST_ENTER("kernel::mapMemory");
  if (size == 0 || size % kPageSize != 0) {
    return kErrorInvalidArgument;
  }
  // Linux's pages are smaller than ours: the slack aligns the start, and the rest is the guard.
  const size_t reservedSize = size + 2 * kPageSize;
  // A size close to the largest size_t wraps around in the sum above and would reserve far too
  // little.
  if (reservedSize < size) {
    return kErrorNoMemory;
  }

  AddressSpace& space = addressSpace();
  const std::lock_guard lock(space.mutex);
  void* reserved = (protection & kProtectionGpu) != 0 ? reserveForGpu(space, reservedSize)
                                                      : reserve(0, reservedSize, 0);
  if (reserved == nullptr) {
    return kErrorNoMemory;
  }
  // The + 1 forces a guard in front even if the reservation is already aligned. With P for
  // kPageSize, a reservation at 5P starts the mapping at 6P and leaves P free behind it. One that
  // begins a little after 5P also starts at 6P, with a shorter guard in front and a longer one
  // behind.
  const uintptr_t start = roundUpToPage(reinterpret_cast<uintptr_t>(reserved) + 1);
  // The CPU can read and write the pages whatever protection was asked for; that value is only
  // recorded, and its GPU bits choose the address range and decide what findGpuRange returns.
  if (mprotect(reinterpret_cast<void*>(start), size, PROT_READ | PROT_WRITE) != 0) {
    munmap(reserved, reservedSize);
    return kErrorNoMemory;
  }

  // Nothing can fail from here on, so the table never holds a mapping whose pages are not ready.
  Mapping& mapping = space.mappings[start];
  mapping.info = {.start = start, .end = start + size, .protection = protection, .type = type};
  host::copyName(mapping.info.name, name);
  mapping.reservation = {static_cast<std::byte*>(reserved), reservedSize};
  host::countHandles(kMappingKind, +1);
  *address = reinterpret_cast<void*>(start);
  return 0;
}

int32_t unmapMemory(void* address, size_t size) {
  QEV_HOST_ENTER_RELIABLE("kernel::unmapMemory");
  AddressSpace& space = addressSpace();
  const std::lock_guard lock(space.mutex);
  const auto found = space.mappings.find(reinterpret_cast<uintptr_t>(address));
  // Only a whole mapping can be unmapped, by its exact start and size.
  if (found == space.mappings.end() || found->second.info.end - found->first != size) {
    return kErrorInvalidArgument;
  }
  // The entry holds the reservation, so it is erased after the munmap. The lock spans both steps:
  // otherwise another thread could be given the same addresses while the old entry still stands.
  munmap(found->second.reservation.data(), found->second.reservation.size());
  space.mappings.erase(found);
  host::countHandles(kMappingKind, -1);
  return 0;
}

int32_t queryMemory(const void* address, MemoryInfo* info) {
  QEV_HOST_ENTER("kernel::queryMemory");
  const auto found = findMapping(reinterpret_cast<uintptr_t>(address));
  if (!found) {
    return kErrorAccess;
  }
  *info = *found;
  return 0;
}

int32_t queryGpuMode() {
  // The result is dropped because this function returns a mode, not an error code. Rules can hold
  // or log the call, but not fail it.
  host::enterReliableCall("kernel::queryGpuMode");
  return enhancedGpuMode ? 1 : 0;
}

}  // namespace qev::inline platform::kernel

namespace qev::host {

void setEnhancedGpuMode(bool enhanced) { kernel::enhancedGpuMode = enhanced; }

// Returns the whole mapping around the address, not just the part from the address on. It is empty
// for unmapped addresses and for mappings without a GPU bit.
std::span<std::byte> findGpuRange(uint64_t address) {
  const auto found = kernel::findMapping(address);
  if (!found || (found->protection & kernel::kProtectionGpu) == 0) {
    return {};
  }
  return {reinterpret_cast<std::byte*>(found->start), found->end - found->start};
}

GpuMemory::GpuMemory(size_t size) : size_(size) {
  void* address = nullptr;
  // mapMemory refuses partial pages, hence the rounding. A size of 0 stays 0, is refused, and ends
  // in the abort below.
  if (kernel::mapMemory(&address, kernel::roundUpToPage(size),
                        kernel::kProtectionCpuReadWrite | kernel::kProtectionGpu,
                        "GpuMemory") != 0) {
    std::fprintf(stderr, "Cannot map %zu bytes of GPU-visible memory.\n", size);
    std::abort();
  }
  data_ = static_cast<std::byte*>(address);
}

// unmapMemory compares sizes, so this must round exactly as the constructor did.
GpuMemory::~GpuMemory() { kernel::unmapMemory(data_, kernel::roundUpToPage(size_)); }

}  // namespace qev::host
