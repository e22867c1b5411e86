// Reads a compute ring back as text, by the published packet formats and not through the writers.

#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "qev/host/compute.h"

namespace qev::jobs {

// One word for each packet that does something. Register writes and NOPs are left out.
inline std::string describePacket(std::span<uint32_t> packet) {
  const auto dword = [&](size_t index) { return std::atomic_ref(packet[index]).load(); };
  const auto number = [&](size_t index) { return std::to_string(dword(index)); };
  switch (dword(0) >> 8 & 0xFF) {
    case 0x10:
    case 0x76:
      return "";
    case 0x15:
      return " dispatch" + number(1);
    case 0x16:
      return " indirect";
    case 0x37:
      return dword(4) == 0 ? " clear" : " ?";
    case 0x3C:
      return " waitValid";
    case 0x59:
      return " rewind";
    case 0x58:
      // The cache masks and actions: "flush inv" is a trailing pair.
      return dword(1) == 0x00C40000   ? " flush"
             : dword(1) == 0x08000000 ? " inv"
             : dword(1) == 0x28000000 ? " invAll"
                                      : " ?";
    case 0x49: {
      const bool flushes = dword(1) == 0x0403862F;
      if (!flushes && dword(1) != 0x0400062F) {
        return " ?";
      }
      if (dword(2) == 0x22000000) {
        return (flushes ? " report" : " rewritten") + number(5);
      }
      if (dword(2) == 0x23000000) {
        return flushes && dword(5) == 0x80000000 ? " setValid" : " silent" + number(5);
      }
      return " ?";
    }
    default:
      return " ?";
  }
}

// The ring's first lap up to the doorbell, which shows as "|", and the trailing pair behind it.
inline std::string describeRing(const host::ComputeQueueState& queue) {
  std::string text;
  for (uint32_t offset = 0; offset < queue.doorbell + 14;) {
    const uint32_t dwords = (queue.ring[offset] >> 16 & 0x3FFF) + 2;
    text += offset == queue.doorbell ? " |" : "";
    text += describePacket(queue.ring.subspan(offset, dwords));
    offset += dwords;
  }
  return text.substr(1);
}

}  // namespace qev::jobs
