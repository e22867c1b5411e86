#pragma once

#include <array>
#include <cstdint>

#include "gpu/hardware.h"

namespace qev::host::software_gpu {

using Extent = std::array<uint32_t, 3>;

// All that a dispatch takes from the registers, so that it can run after they have changed.
struct Dispatch {
  uint64_t program;
  uint32_t rsrc2;
  Extent groups;
  Extent threadsPerGroup;
  std::array<uint32_t, kUserDataRegisters> userData;
};

Dispatch describeDispatch(const RegisterFile& registers, const Extent& groups);

// Interprets the program for every thread, group by group, unless it is a ComputeProgram. Throws
// the first fault.
void runDispatch(const Dispatch& dispatch);

}  // namespace qev::host::software_gpu
