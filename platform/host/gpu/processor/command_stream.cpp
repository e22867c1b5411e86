/*
 * Keeps the unread buffers in a deque whose front is being read: queued ones join at the back,
 * indirect ones go in at the front, and skip() shrinks the front one until dropFinishedBuffers()
 * removes it.
 */
#include "gpu/processor/command_stream.h"

#include <algorithm>

#include "gpu/fault.h"

namespace qev::host::software_gpu {

void CommandStream::append(uint64_t address, uint32_t dwords) {
  if (dwords != 0) {
    buffers_.push_back({address, dwords, 0});
  }
}

uint64_t CommandStream::queuedDwords() const {
  uint64_t dwords = 0;
  for (const Buffer& buffer : buffers_) {
    dwords += buffer.depth == 0 ? buffer.dwords : 0;
  }
  return dwords;
}

void CommandStream::skip(uint32_t dwords) {
  Buffer& buffer = buffers_.front();
  if (dwords > buffer.dwords) {
    // Emptied before the throw, so that the next clean-up drops the buffer and reading goes on
    // behind it.
    buffer.dwords = 0;
    throwFault(FaultKind::kBadPacket, "a skip of %u dwords leaves its buffer", dwords);
  }
  buffer.address += uint64_t{dwords} * sizeof(uint32_t);
  buffer.dwords -= dwords;
}

void CommandStream::enter(uint64_t address, uint32_t dwords, bool chained) {
  constexpr uint32_t kMaxDepth = 3;
  // A buffer chained from a queued one gets depth 1, not 0, so that queuedDwords() leaves it out.
  const uint32_t depth = chained ? std::max(current().depth, 1u) : current().depth + 1;
  if (depth > kMaxDepth) {
    throwFault(FaultKind::kBadPacket, "indirect buffers are nested more than %u deep", kMaxDepth);
  }
  if (chained) {
    buffers_.pop_front();
  }
  buffers_.push_front({address, dwords, depth});
}

void CommandStream::dropFinishedBuffers() {
  while (!empty() && current().dwords == 0) {
    buffers_.pop_front();
  }
}

}  // namespace qev::host::software_gpu
