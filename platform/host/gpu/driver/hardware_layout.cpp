// What the driver knows about the chip. No logical unit has its own number in hardware, so that a
// missing translation shows.

#include <atomic>

#include "qev/host/gpu.h"
#include "qev/platform/gpu_driver.h"
#include "support/entry.h"

namespace qev {
namespace {

constexpr uint32_t kTcaInstances = 2;

// A shader engine has one spare unit, and another one is spare on each engine.
constexpr uint32_t kLogicalComputeUnits = 9;
constexpr uint32_t kHardwareComputeUnits = 10;

// Only the low byte of a translation counts, so the rest is not left zero.
constexpr uint32_t kUpperBytes = 0x5A5A5A00;

std::atomic<bool> perfCountersAvailable = true;

uint32_t hardwareComputeUnit(uint32_t shaderEngine, uint32_t computeUnit) {
  return (computeUnit + shaderEngine + 1) % kHardwareComputeUnits;
}

}  // namespace

void host::setPerfCountersAvailable(bool available) { perfCountersAvailable = available; }

int32_t gpu_driver::driverArePerfCountersAvailable() {
  host::enterReliableCall("gpu_driver::driverArePerfCountersAvailable");
  return perfCountersAvailable ? 1 : 0;
}

uint32_t gpu_driver::driverGetTcaInstanceCount() {
  host::enterReliableCall("gpu_driver::driverGetTcaInstanceCount");
  return kTcaInstances;
}

uint32_t gpu_driver::driverMapTcaInstance(uint32_t index) {
  return kUpperBytes | (index + 1) % kTcaInstances;
}

uint32_t gpu_driver::driverMapComputeUnit(uint32_t shaderEngine, uint32_t computeUnit) {
  return kUpperBytes | hardwareComputeUnit(shaderEngine, computeUnit);
}

uint16_t gpu_driver::driverMapComputeUnitMask(uint32_t shaderEngine, uint16_t logicalMask) {
  uint32_t mask = 0;
  for (uint32_t unit = 0; unit < kLogicalComputeUnits; ++unit) {
    mask |= (logicalMask >> unit & 1) << hardwareComputeUnit(shaderEngine, unit);
  }
  return static_cast<uint16_t>(mask);
}

int32_t gpu_driver::driverGetInfo(uint32_t kind, uint32_t argument, DriverInfo* out) {
  constexpr uint32_t kFirstKind = 6;
  constexpr uint32_t kLastKind = 8;
  // Each kind answers from a range of its own, as qev/host/gpu.h tells the tests.
  constexpr uint32_t kKindStride = 0x1010;
  QEV_HOST_ENTER("gpu_driver::driverGetInfo");
  if (kind < kFirstKind || kind > kLastKind || out == nullptr) {
    return GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  const auto first = static_cast<uint16_t>(argument + kKindStride * kind);
  *out = {argument, first, static_cast<uint16_t>(~first)};
  return 0;
}

}  // namespace qev
