/*
 * The translation's numeric value selects the driver query, and a failed query yields 0 as the
 * counter.
 */
#include "qev/gpu/counter_select.h"

#include "qev/platform/gpu_driver.h"

namespace qev::gpu {

uint32_t translateCounter(CounterTranslation translation, uint32_t counter) {
  gpu_driver::DriverInfo info{};
  const auto kind = static_cast<uint32_t>(translation);
  return gpu_driver::driverGetInfo(kind, counter, &info) == 0 ? info.first : 0;
}

}  // namespace qev::gpu
