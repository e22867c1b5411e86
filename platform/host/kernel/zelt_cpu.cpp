#include "qev/platform/zelt_cpu.h"

#include <atomic>
#include <mutex>

#include "qev/host/faults.h"
#include "qev/host/kernel.h"
#include "support/immortal.h"

namespace qev::host {
namespace {

struct Profiler {
  std::mutex mutex;
  ProfilerTrace trace;
};

std::atomic<bool> capturing{false};

Profiler& profiler() { return immortal<Profiler>(); }

template <typename Record>
void record(std::vector<Record> ProfilerTrace::*list, const Record& entry) {
  if (capturing.load(std::memory_order_relaxed)) {
    const std::lock_guard lock(profiler().mutex);
    (profiler().trace.*list).push_back(entry);
  }
}

}  // namespace

ProfilerCapture::ProfilerCapture() {
  const std::lock_guard lock(profiler().mutex);
  profiler().trace = {};
  capturing = true;
}

ProfilerCapture::~ProfilerCapture() { capturing = false; }

ProfilerTrace ProfilerCapture::trace() const {
  const std::lock_guard lock(profiler().mutex);
  return profiler().trace;
}

}  // namespace qev::host

namespace qev::inline platform::zelt_cpu {

void markJob(uint16_t managerId, uint16_t nodeIndex, uint32_t instance, JobMark mark) {
  host::enterReliableCall("zelt_cpu::markJob");
  host::record(&host::ProfilerTrace::jobMarks, {managerId, nodeIndex, instance, mark});
}

void recordJobCompletion(const JobCompletion& completion) {
  host::enterReliableCall("zelt_cpu::recordJobCompletion");
  host::record(&host::ProfilerTrace::jobCompletions, completion);
}

void recordSequenceEvent(uint64_t tag, uint16_t managerId, uint16_t index, SequenceEvent event) {
  host::enterReliableCall("zelt_cpu::recordSequenceEvent");
  host::record(&host::ProfilerTrace::sequenceEvents, {tag, managerId, index, event});
}

}  // namespace qev::inline platform::zelt_cpu
