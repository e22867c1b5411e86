// The software GPU's only ways to memory. Each throws a fault for what lies outside.

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qev::host::software_gpu {

// The bytes must lie in one GPU-visible mapping, unless there are none.
std::span<std::byte> visibleBytes(uint64_t address, uint64_t size);
std::span<uint32_t> visibleDwords(uint64_t address, uint64_t count);

// The global data share: 64 KiB on the chip, common to all queues.
std::span<std::byte> gdsBytes(uint64_t offset, uint64_t size);

// Commands and labels are shared with running CPU threads, so these accesses are atomic and
// sequentially consistent. The address is a multiple of the size.
uint32_t loadDword(uint64_t address);
void storeDword(uint64_t address, uint32_t value);
void storeQword(uint64_t address, uint64_t value);

}  // namespace qev::host::software_gpu
