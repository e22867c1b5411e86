/*
 * Formats and throws GPU faults, and keeps the recorded ones until the host takes them.
 */
#include "gpu/fault.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "support/immortal.h"

namespace qev::host {
namespace {

constexpr size_t kMaxFaultsKept = 1000;

struct FaultLog {
  std::mutex mutex;
  std::vector<GpuFault> faults;
};

}  // namespace

void software_gpu::throwFault(FaultKind kind, const char* format, ...) {
  char detail[256];
  va_list arguments;
  va_start(arguments, format);
  // Text beyond 255 characters is cut off, and the result is still terminated.
  std::vsnprintf(detail, sizeof(detail), format, arguments);
  va_end(arguments);
  throw GpuFault{kind, detail};
}

void software_gpu::recordFault(GpuFault fault) {
  FaultLog& log = immortal<FaultLog>();
  const std::lock_guard lock(log.mutex);
  // Once 1000 are held, further faults are dropped, so the earliest survive until takeGpuFaults()
  // empties the log.
  if (log.faults.size() < kMaxFaultsKept) {
    log.faults.push_back(std::move(fault));
  }
}

std::vector<GpuFault> takeGpuFaults() {
  FaultLog& log = immortal<FaultLog>();
  const std::lock_guard lock(log.mutex);
  return std::exchange(log.faults, {});
}

}  // namespace qev::host
