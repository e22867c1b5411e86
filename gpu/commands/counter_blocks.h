// The registers of the 20 performance-counter blocks, and how many copies of each the chip has.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/counter_scope.h"

namespace qev::gpu {

inline constexpr uint32_t kComputeUnitsPerEngine = 9;

// How a block's 64-bit counts lie in its registers.
enum class CountOrder {
  kAscending,      // As they do in memory, so that one transfer moves a whole run.
  kDescending,     // Each counter lies below the one before it.
  kHighWordFirst,  // The counters ascend, but the halves of each are swapped.
};

struct CounterRegisters {
  bool holds(uint32_t first, uint32_t count) const {
    return first <= counters && count <= counters - first;
  }

  // Also for one past the last counter, where an empty run may start.
  uint32_t lowCount(uint32_t counter) const {
    return order == CountOrder::kDescending ? firstLowCount - 2 * counter
                                            : firstLowCount + 2 * counter;
  }

  CounterBlock block;
  uint32_t counters;
  uint32_t firstLowCount;
  CountOrder order;
  uint32_t selectMask;
  std::array<uint16_t, 16> selects;
};

const CounterRegisters& registersOf(CounterBlock block);

// Whether the chip has the copies of the block that the scope names.
bool scopeExists(CounterBlock block, CounterScope scope);

// The value of GRBM_GFX_INDEX that reaches them.
uint32_t gfxIndexOf(CounterBlock block, CounterScope scope);

}  // namespace qev::gpu
