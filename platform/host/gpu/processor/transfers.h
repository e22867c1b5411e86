// The packets that move data between registers, memory and the GDS.

#pragma once

#include <cstdint>

#include "gpu/hardware.h"
#include "gpu/processor/packet.h"

namespace qev::host::software_gpu {

// Throws a fault for a number beyond the file.
uint32_t& registerAt(RegisterFile& registers, uint64_t number);

void writeData(RegisterFile& registers, const Packet& packet);
void dmaData(RegisterFile& registers, const Packet& packet);

}  // namespace qev::host::software_gpu
