// The CPU profiler: marks that show jobs and sequences on its time line.

#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::zelt_cpu {

enum class JobMark : uint32_t { kBegin = 0x10, kEnd = 0x20 };

enum class SequenceEvent : uint32_t {
  kCreated = 1,
  kDestroyed = 2,
  kGroupStarted = 3,  // after a barrier or a wait
  kDrained = 4,       // at a barrier or a wait
};

struct JobCompletion {
  uint64_t tag = 0;
  uint16_t managerId = 0;
  uint16_t sequenceIndex = 0;
  uint16_t nodeIndex = 0;
  uint32_t instanceCount = 0;
  const void* function = nullptr;
  const void* argument = nullptr;
};

QEV_EXPORT void markJob(uint16_t managerId, uint16_t nodeIndex, uint32_t instance, JobMark mark);
QEV_EXPORT void recordJobCompletion(const JobCompletion& completion);
QEV_EXPORT void recordSequenceEvent(uint64_t tag, uint16_t managerId, uint16_t index,
                                    SequenceEvent event);

}  // namespace qev::inline platform::zelt_cpu
