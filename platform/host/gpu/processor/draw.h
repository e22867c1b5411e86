#pragma once

#include <cstdint>

#include "gpu/hardware.h"
#include "gpu/processor/packet.h"

namespace qev::host::software_gpu {

struct Draw {
  uint64_t indexAddress;
  uint32_t indexCount;
  uint32_t bytesPerIndex;
  uint32_t instances;
};

// Keeps what an index or instance packet says in the registers that the hardware has for it.
void setIndexState(RegisterFile& registers, const Packet& packet);

// From a DRAW_INDEX_2 packet.
Draw describeDraw(const RegisterFile& registers, const Packet& packet);

// Returns when the last pixel is written. Throws the first fault.
void runDraw(const RegisterFile& registers, const Draw& draw);

}  // namespace qev::host::software_gpu
