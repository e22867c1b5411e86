#pragma once

#include <cstdint>

namespace qev::gpu {

// A buffer over dwords that were written before, through which another packet takes their place.
template <typename Role>
Role patchAt(uint32_t* first, uint32_t dwords) {
  Role patch = {};
  patch.begin = first;
  patch.cursor = first;
  patch.end = first + dwords;
  patch.outOfSpace = Role::refuseSpace;
  return patch;
}

}  // namespace qev::gpu
