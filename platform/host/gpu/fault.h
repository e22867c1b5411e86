// Faults travel as a thrown GpuFault, from where they are found to where a packet or a wave began.

#pragma once

#include <utility>

#include "qev/host/gpu.h"

namespace qev::host::software_gpu {

using FaultKind = GpuFault::Kind;

[[noreturn, gnu::format(printf, 2, 3)]] void throwFault(FaultKind kind, const char* format, ...);

// For takeGpuFaults(). Any thread may call it.
void recordFault(GpuFault fault);

// Runs `work`. If that throws a fault, records it and returns false.
template <typename Work>
bool recordingFaults(Work&& work) {
  try {
    work();
    return true;
  } catch (GpuFault& fault) {
    recordFault(std::move(fault));
    return false;
  }
}

}  // namespace qev::host::software_gpu
