// A size and a base alignment in one integer, as the size queries of descriptors return them:
//
//   const PackedSizeAlign needed = target.getColorSizeAlign();
//   void* memory = allocate(unpackSize(needed), unpackAlign(needed));
//
// Both are 0 when the query fails. The size alone is 0 when it is 4 GiB or more.

#pragma once

#include <cstdint>

namespace qev::gpu {

using PackedSizeAlign = uint64_t;

constexpr PackedSizeAlign packSizeAlign(uint64_t size, uint32_t align) {
  return uint64_t{align} << 32 | (size <= UINT32_MAX ? size : 0);
}

constexpr uint32_t unpackSize(PackedSizeAlign packed) { return static_cast<uint32_t>(packed); }

constexpr uint32_t unpackAlign(PackedSizeAlign packed) {
  return static_cast<uint32_t>(packed >> 32);
}

}  // namespace qev::gpu
