/*
 * Reports how many units of each kind the GPU has and which mode it runs in. The answers from the
 * kernel and the driver are asked for once, on first use, and kept for the life of the process;
 * the derived counts follow from the mode.
 */
#include "qev/gpu/configuration.h"

#include "qev/platform/gpu_driver.h"
#include "qev/platform/kernel.h"

namespace qev::gpu {
namespace {

// The enhanced mode has twice as many of these units.
uint32_t unitCount(uint32_t inBaseMode) {
  return getGpuMode() == GpuMode::kEnhanced ? 2 * inBaseMode : inBaseMode;
}

}  // namespace

GpuMode getGpuMode() {
  // Initialising a local static is thread-safe, and a later change of the kernel's answer goes
  // unnoticed.
  static const GpuMode mode = kernel::queryGpuMode() != 0 ? GpuMode::kEnhanced : GpuMode::kBase;
  return mode;
}

uint32_t getShaderEngineCount() { return unitCount(2); }

uint32_t getIaInstanceCount() { return unitCount(1); }

uint32_t getTccInstanceCount() { return unitCount(8); }

uint32_t getTcaInstanceCount() {
  static const uint32_t count = gpu_driver::driverGetTcaInstanceCount();
  return count;
}

bool isPerfCounterAccessEnabled() {
  static const bool enabled = gpu_driver::driverArePerfCountersAvailable() != 0;
  return enabled;
}

}  // namespace qev::gpu
