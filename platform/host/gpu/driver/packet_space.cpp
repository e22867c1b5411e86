/*
 * Writes GPU command packets one behind the other into a fixed run of dwords. Every packet,
 * padding included, gets its header and its zeroed body from the same step, which also moves the
 * start of the free space on. A packet that does not fit is left out and marks the space as
 * overflowed, and the closing step reports that.
 */
#include "gpu/driver/packet_space.h"

#include <algorithm>

#include "qev/platform/gpu_driver.h"

namespace qev::host::software_gpu {

std::span<uint32_t> PacketSpace::take(Opcode opcode, size_t bodyDwords, uint32_t headerBits) {
  // The header takes a dword too: with 4 left, a body of 3 fits and one of 4 does not.
  if (bodyDwords >= left_.size()) {
    overflowed_ = true;
    return {};
  }
  // The count field holds the body's length less one, so a body must have at least one dword.
  left_[0] = 3u << packet_header::kType.shift |
             static_cast<uint32_t>(bodyDwords - 1) << packet_header::kCount.shift |
             static_cast<uint32_t>(opcode) << packet_header::kOpcode.shift | headerBits;
  const std::span<uint32_t> body = left_.subspan(1, bodyDwords);
  left_ = left_.subspan(1 + bodyDwords);
  std::ranges::fill(body, 0);
  return body;
}

PacketSpace& PacketSpace::add(Opcode opcode, std::span<const uint32_t> body, uint32_t headerBits) {
  if (const auto taken = take(opcode, body.size(), headerBits); !taken.empty()) {
    std::ranges::copy(body, taken.begin());
  }
  return *this;
}

PacketSpace& PacketSpace::setRegisters(uint32_t first, Dwords values) {
  const bool isContext = first >= kContextBase;
  const bool isCompute = !isContext && first >= COMPUTE_NUM_THREAD_X;
  // The extra dword holds the first register's distance from the base of its block.
  const auto body = take(isContext ? Opcode::kSetContextReg : Opcode::kSetShReg, 1 + values.size(),
                         isCompute ? 1u << packet_header::kCompute.shift : 0);
  if (!body.empty()) {
    body[0] = first - (isContext ? kContextBase : kShBase);
    std::ranges::copy(values, body.begin() + 1);
  }
  return *this;
}

int32_t PacketSpace::finish() {
  // Well short of the longest NOP, which a compute queue misreads.
  constexpr size_t kPadStep = 4096;
  while (!overflowed_ && !left_.empty()) {
    // No NOP of one dword suits every queue, so never leave just one.
    const size_t dwords = left_.size() <= kPadStep + 1 ? left_.size() : kPadStep;
    // With 4098 left, this writes 4096 and then 2. If a single dword is left, the body of one
    // cannot fit, and the space counts as overflowed.
    take(Opcode::kNop, std::max<size_t>(dwords - 1, 1), 0);
  }
  return overflowed_ ? gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT : 0;
}

}  // namespace qev::host::software_gpu
