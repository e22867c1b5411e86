#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gpu/fault.h"
#include "gpu/hardware.h"

namespace qev::host::software_gpu {

// A packet as the command processor fetched it. Asking for more body than it has is a fault.
struct Packet {
  uint32_t operator[](size_t index) const { return from(index + 1).data()[-1]; }

  std::span<const uint32_t> from(size_t index) const {
    if (index > body.size()) {
      throwFault(FaultKind::kBadPacket, "packet 0x%02X is too short",
                 static_cast<uint32_t>(opcode));
    }
    return std::span(body).subspan(index);
  }

  uint64_t qword(size_t index) const { return join((*this)[index], (*this)[index + 1]); }

  // An address of 48 bits. Some packets keep other fields above it.
  uint64_t address(size_t index) const { return qword(index) & ((uint64_t{1} << 48) - 1); }

  Opcode opcode = Opcode::kNop;
  uint32_t dwords = 0;         // With the header.
  std::vector<uint32_t> body;  // Empty for a NOP, whose body is not read.
};

}  // namespace qev::host::software_gpu
