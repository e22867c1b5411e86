// Where each piece of a manager lies in the game's block. The size query and creation both read it.

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qev/jobs/job_manager.h"

namespace qev::jobs {

// What each record is given, in bytes. The types assert that they fit.
inline constexpr size_t kBlockHeaderSize = 16;
inline constexpr size_t kManagerSize = 720;
inline constexpr size_t kThreadRecordSize = 72;
inline constexpr size_t kListSize = 128;
inline constexpr size_t kFactorySize = 64;
inline constexpr size_t kSequenceSize = 576;
inline constexpr size_t kCompletionThreadSize = 360;
inline constexpr size_t kRingSize = 1 << 20;

inline constexpr uint32_t kPriorityCount = 2;

constexpr uint64_t roundUp(uint64_t value, uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// The counts that decide a manager's layout.
struct ManagerShape {
  uint32_t workers = 0;
  uint32_t cpuSequences = 0;
  uint32_t gpuSequences = 0;
  uint64_t computeQueueMask = 0;

  bool isValid() const;
  bool hasGpu() const { return gpuSequences != 0; }
  uint32_t sequences() const { return cpuSequences + gpuSequences; }
  // Every queue of the mask is mapped and has a sequence record, even those never handed out.
  uint32_t computeQueues() const { return hasGpu() ? std::popcount(computeQueueMask) : 0; }
};

// Offsets from the start of the block, in the order of the pieces.
struct MemoryLayout {
  explicit MemoryLayout(const ManagerShape& shape);

  uint64_t workers = 0;
  uint64_t jobQueues = 0;
  uint64_t nodePool = 0;
  uint64_t factories = 0;
  uint64_t factoriesSecondary = 0;
  uint64_t sequences = 0;
  // With GPU sequences only.
  uint64_t completionThread = 0;
  uint64_t rings = 0;
  uint64_t readPointers = 0;
  uint64_t completionCounters = 0;
  // What is left is for the copy shader, if there is one, and then the nodes and their tags.
  uint64_t rest = 0;
};

// The size of a block with room for `commandNodes` commands, barriers and waits.
uint64_t requiredBlockSize(const ManagerShape& shape, uint64_t commandNodes);

// How many nodes, each with its tag, fit in so many bytes.
uint16_t nodesThatFit(uint64_t bytes);

// Cuts `size` aligned bytes off the front of `*memory`. Null if they do not fit.
std::byte* takeFront(std::span<std::byte>* memory, size_t size, size_t alignment);

}  // namespace qev::jobs
