#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "qev/host/faults.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "qev/jobs/job_manager.h"
#include "threading.h"

namespace qev::jobs {

inline void doNothing(void*, uint32_t) {}

// Submits `body(instance)`. The body must outlive the job.
template <typename Body>
int32_t submit(Sequence* sequence, Body& body, uint32_t count = 1, uint64_t tag = 0) {
  const auto call = [](void* argument, uint32_t instance) {
    (*static_cast<Body*>(argument))(instance);
  };
  return sequence->submitJob(call, &body, count, tag);
}

// Runs one manager, and checks that the test leaves no handle and no GPU fault behind.
class ManagerFixture : public TimedTest {
 protected:
  struct Setup {
    uint32_t workers = 2;
    uint32_t cpuSequences = 3;
    uint32_t gpuSequences = 0;
    uint64_t computeQueueMask = (uint64_t{1} << gpuSequences) - 1;
    uint32_t maxCommands = 200;  // even 0 leaves about 30 nodes
    JobManagerThreadParams params = {};
  };

  void TearDown() override {
    stop();
    EXPECT_THAT(host::takeGpuFaults(), testing::IsEmpty());
    EXPECT_THAT(host::liveHandles(), testing::IsEmpty());
  }

  // In a block of just the size that the library asks for.
  int32_t tryStart(const Setup& setup) {
    const JobManagerConfig config = {.mode = JobManagerMode::kWithGpu,
                                     .workers = setup.workers,
                                     .cpuSequences = setup.cpuSequences,
                                     .maxCommands = setup.maxCommands,
                                     .gpuSequences = setup.gpuSequences,
                                     .computeQueueMask = setup.computeQueueMask};
    const uint64_t size = getJobManagerMemorySize(&config);
    if (!block || block->size() < size) {
      block.emplace(size);
    }
    return createJobManagerWithGpu(&handle, block->data(), size, setup.workers, setup.cpuSequences,
                                   setup.gpuSequences, setup.computeQueueMask, &setup.params);
  }

  void start(const Setup& setup) { ASSERT_EQ(tryStart(setup), 0); }

  void startAndLetWorkersFallAsleep(const Setup& setup) {
    const host::CallLog sleeps("kernel::waitSemaphore");
    start(setup);
    ASSERT_TRUE(sleeps.waitForCalls(setup.workers));
  }

  void stop() {
    destroyJobManager(&handle);
    block.reset();
  }

  SequenceFactory* factory(uint16_t priority = kPriorityNormal) {
    return getSequenceFactory(&handle, priority);
  }

  // With the largest capacities.
  Sequence* newCpuSequence(uint16_t priority = kPriorityNormal, uint64_t tag = 0) {
    Sequence* sequence = nullptr;
    EXPECT_EQ(factory(priority)->createCpuSequence(&sequence, 32767, 1023, 255, 63, tag), 0);
    return sequence;
  }

  Sequence* newGpuSequence() {
    Sequence* sequence = nullptr;
    EXPECT_EQ(factory()->createGpuSequence(&sequence, 32767, 1023, 255, 63, 0), 0);
    return sequence;
  }

  // Empties the pool through one more CPU sequence, and fills it again.
  int countFreeNodes() {
    Sequence* probe = newCpuSequence();
    int nodes = 1;  // its head
    while (probe->submitJob(doNothing, nullptr, 1, 0) == 0) {
      ++nodes;
    }
    EXPECT_EQ(factory()->destroyCpuSequence(probe), 0);
    return nodes;
  }

  JobManagerHandle handle;
  std::optional<host::GpuMemory> block;
};

}  // namespace qev::jobs
