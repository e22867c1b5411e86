#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "gpu/hardware.h"

namespace qev::host::software_gpu {

// Fills the dwords that a caller reserved for the driver, and never more than those.
class PacketSpace {
 public:
  using Dwords = std::initializer_list<uint32_t>;

  PacketSpace(uint32_t* start, uint32_t dwords) : left_(start, start != nullptr ? dwords : 0) {}

  // `headerBits` are the header's predicate and compute bits.
  PacketSpace& add(Opcode opcode, std::span<const uint32_t> body, uint32_t headerBits = 0);
  PacketSpace& add(Opcode opcode, Dwords body, uint32_t headerBits = 0) {
    return add(opcode, std::span(body), headerBits);
  }

  // Consecutive shader or context registers.
  PacketSpace& setRegisters(uint32_t first, Dwords values);

  // Pads the rest with NOPs. Returns 0, or the driver's error if the packets did not fit.
  int32_t finish();

 private:
  // Writes the header and returns the body, zeroed; or nothing if it does not fit.
  std::span<uint32_t> take(Opcode opcode, size_t bodyDwords, uint32_t headerBits);

  std::span<uint32_t> left_;
  bool overflowed_ = false;
};

}  // namespace qev::host::software_gpu
