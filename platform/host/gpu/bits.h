#pragma once

#include <cstdint>

namespace qev::host::software_gpu {

// A named run of bits in a dword:  constexpr Bits kOpcode{8, 8};  kOpcode(header)
struct Bits {
  constexpr uint32_t operator()(uint32_t word) const {
    return word >> shift & ((uint32_t{1} << width) - 1);
  }

  uint32_t shift;
  uint32_t width = 1;
};

constexpr uint32_t low32(uint64_t value) { return static_cast<uint32_t>(value); }
constexpr uint32_t high32(uint64_t value) { return static_cast<uint32_t>(value >> 32); }
constexpr uint64_t join(uint32_t low, uint32_t high) { return low | uint64_t{high} << 32; }

}  // namespace qev::host::software_gpu
