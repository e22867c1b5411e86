/*
 * Turns GPU addresses, which are used directly as host addresses, into checked spans.
 * visibleBytes() makes the range check, visibleArray() adds alignment, and the load and store
 * functions do atomic accesses on top. Whatever fails a check leaves as a thrown fault.
 */
#include "gpu/memory.h"

#include <array>
#include <atomic>
#include <cinttypes>

#include "gpu/fault.h"
#include "qev/host/kernel.h"

namespace qev::host::software_gpu {
namespace {

std::array<std::byte, 64 * 1024> gds;

template <typename T>
std::span<T> visibleArray(uint64_t address, uint64_t count) {
  if (address % sizeof(T) != 0) {
    throwFault(FaultKind::kBadAccess, "0x%" PRIx64 " is not aligned to %zu bytes", address,
               sizeof(T));
  }
  return {reinterpret_cast<T*>(visibleBytes(address, count * sizeof(T)).data()), count};
}

}  // namespace

std::span<std::byte> visibleBytes(uint64_t address, uint64_t size) {
  // An empty request succeeds before the address is looked up, so its address need not be mapped.
  if (size == 0) {
    return {};
  }
  const std::span<std::byte> range = findGpuRange(address);
  const uint64_t offset = address - reinterpret_cast<uintptr_t>(range.data());
  // Subtracting avoids a sum that could wrap for a huge size. At offset 0xF00 of a 0x1000-byte
  // mapping, up to 0x100 bytes pass.
  if (range.empty() || size > range.size() - offset) {
    throwFault(FaultKind::kBadAccess, "%" PRIu64 " bytes at 0x%" PRIx64 " are not GPU-visible",
               size, address);
  }
  return range.subspan(offset, size);
}

std::span<uint32_t> visibleDwords(uint64_t address, uint64_t count) {
  return visibleArray<uint32_t>(address, count);
}

std::span<std::byte> gdsBytes(uint64_t offset, uint64_t size) {
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (offset > gds.size() || size > gds.size() - offset) {
    throwFault(FaultKind::kBadAccess, "%" PRIu64 " bytes at 0x%" PRIx64 " are not in the GDS", size,
               offset);
  }
  return std::span(gds).subspan(offset, size);
}

uint32_t loadDword(uint64_t address) { return std::atomic_ref(visibleDwords(address, 1)[0]); }

void storeDword(uint64_t address, uint32_t value) {
  std::atomic_ref(visibleDwords(address, 1)[0]).store(value);
}

void storeQword(uint64_t address, uint64_t value) {
  std::atomic_ref(visibleArray<uint64_t>(address, 1)[0]).store(value);
}

}  // namespace qev::host::software_gpu
