/*
 * Stacks the pieces of a manager one behind another and sums them up to the size of a whole block.
 * The offsets come from the shape alone, so equal shapes give equal layouts. Nodes have no offset
 * here: requiredBlockSize() and nodesThatFit() reckon them by the same slot size, and takeFront()
 * cuts pieces from real memory.
 */
#include "memory_layout.h"

#include <algorithm>

#include "job_node.h"

namespace qev::jobs {
namespace {

constexpr uint64_t kAllComputeQueues = (uint64_t{1} << kComputePipes * kQueuesPerPipe) - 1;
constexpr uint64_t kGpuAlignment = 256;
constexpr uint64_t kNodeSlotSize = sizeof(JobNode) + sizeof(uint64_t);

// Games size their blocks by these, so they hold whatever the shader's real length.
constexpr uint64_t kCopyShaderAllowance = 456;
constexpr uint64_t kSlack = 2048;

}  // namespace

bool ManagerShape::isValid() const {
  // Widened first, so that two huge counts cannot wrap round to a small total.
  const uint64_t total = uint64_t{cpuSequences} + gpuSequences;
  return workers >= 1 && workers <= kMaxWorkers && total >= 1 && total <= kMaxSequences &&
         computeQueueMask <= kAllComputeQueues &&
         static_cast<uint32_t>(std::popcount(computeQueueMask)) >= gpuSequences;
}

MemoryLayout::MemoryLayout(const ManagerShape& shape) {
  rest = kBlockHeaderSize + kManagerSize;
  // Each call moves `rest` past its piece, so the order of the calls is the order in memory. The
  // first piece starts at 16 + 720 = 736, and with one worker it ends at 808.
  const auto take = [this](uint64_t size, uint64_t alignment) {
    const uint64_t offset = roundUp(rest, alignment);
    rest = offset + size;
    return offset;
  };

  const uint64_t queues = shape.computeQueues();
  workers = take(shape.workers * kThreadRecordSize, alignof(uint64_t));
  jobQueues = take(kPriorityCount * kListSize, kCacheLineSize);
  nodePool = take(kListSize, kCacheLineSize);
  factories = take(kPriorityCount * kFactorySize, kCacheLineSize);
  factoriesSecondary = take(kPriorityCount * kFactorySize, kCacheLineSize);
  sequences = take((shape.cpuSequences + queues) * kSequenceSize, kCacheLineSize);
  if (shape.hasGpu()) {
    completionThread = take(kCompletionThreadSize, alignof(uint64_t));
    rings = take(queues * kRingSize, kGpuAlignment);
    readPointers = take(queues * sizeof(uint32_t), alignof(uint64_t));
    completionCounters = take(queues * sizeof(uint64_t), alignof(uint64_t));
  }
}

uint64_t requiredBlockSize(const ManagerShape& shape, uint64_t commandNodes) {
  uint64_t size = MemoryLayout(shape).rest;
  if (shape.hasGpu()) {
    size = roundUp(size, kGpuAlignment) + kCopyShaderAllowance;
  }
  // Each sequence also holds a head node, and node 0 is never handed out.
  const uint64_t nodes = commandNodes + shape.sequences() + 1;
  return roundUp(size + kSlack, kCacheLineSize) + nodes * kNodeSlotSize;
}

uint16_t nodesThatFit(uint64_t bytes) {
  // Capped before the cast, which would drop the upper bits of a larger quotient.
  return static_cast<uint16_t>(std::min<uint64_t>(bytes / kNodeSlotSize, kMaxNodes));
}

std::byte* takeFront(std::span<std::byte>* memory, size_t size, size_t alignment) {
  const auto address = reinterpret_cast<uintptr_t>(memory->data());
  // Taken from the real address, not an offset: at address 1000, an alignment of 256 skips 24
  // bytes.
  const size_t padding = roundUp(address, alignment) - address;
  if (padding + size > memory->size()) {
    return nullptr;
  }
  std::byte* const piece = memory->data() + padding;
  *memory = memory->subspan(padding + size);
  return piece;
}

}  // namespace qev::jobs
