// The game's allocator in tests. It counts its blocks, fails the test when it is handed a block
// that is not its own, and can be made to fail like a platform call:
//
//   host::CallFault fault(kGameAllocate, kInjectedError);
#pragma once

#include <cstddef>

#include "qev/toolkit/init_params.h"

namespace qev::toolkit::zul::test {

inline constexpr const char* kGameAllocate = "game::allocate";

ExternalAllocator countingAllocator();

// The blocks that are allocated now.
size_t liveGameBlocks();

// While one lives, this thread's allocations are neither counted nor made to fail.
class UncountedAllocations {
 public:
  UncountedAllocations();
  ~UncountedAllocations();
};

}  // namespace qev::toolkit::zul::test
