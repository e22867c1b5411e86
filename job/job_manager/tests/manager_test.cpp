// Sizing, creating and destroying a manager, and how its workers are started and woken.

#include <immintrin.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "manager_fixture.h"

namespace qev::jobs {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Manager = ManagerFixture;

constexpr auto kCpu = JobManagerMode::kCpuOnly;
constexpr auto kGpu = JobManagerMode::kWithGpu;
constexpr uint64_t kBit56 = uint64_t{1} << 56;

TEST(MemorySize, FollowsTheFormulaAndIsZeroOutOfRange) {
  struct Case {
    JobManagerConfig config;
    uint64_t size;
  };
  const Case cases[] = {
      {{kCpu, 4, 8, 0, 100, 10, 10}, 17'608},
      {{kCpu, 4, 8, 8 * 32767, 100, 10, 10, 99, kBit56}, 17'608},
      {{kGpu, 4, 8, 0, 100, 10, 10, 0, 0xFF}, 17'608},
      {{kGpu, 2, 2, 0, 10, 2, 2, 2, 0x3}, 2'105'688},
      {{kGpu, 1, 0, 0, 0, 0, 0, 1, 0x7}, 3'152'272},
      {{kCpu, 1, 2, 65534, 2046, 510, 126}, 197'992},
      {{JobManagerMode{2}, 1, 1}, 0},
      {{kCpu, 0, 1}, 0},
      {{kCpu, 7, 1}, 0},
      {{kCpu, 1, 0, 0, 0, 0, 0, 1, 0x1}, 0},
      {{kCpu, 1, 33}, 0},
      {{kGpu, 1, 31, 0, 0, 0, 0, 2, 0x3}, 0},
      {{kGpu, 1, 0xFFFFFFFF, 0, 0, 0, 0, 2, 0x3}, 0},
      {{kGpu, 1, 1, 0, 0, 0, 0, 2, 0x4}, 0},
      {{kGpu, 1, 1, 0, 0, 0, 0, 1, kBit56 | 1}, 0},
      {{kCpu, 1, 2, 65535}, 0},
      {{kCpu, 1, 2, 0, 2047}, 0},
      {{kCpu, 1, 2, 0, 0, 511}, 0},
      {{kCpu, 1, 2, 0, 0, 0, 127}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getJobManagerMemorySize(&c.config), c.size) << "case " << &c - cases;
  }
  EXPECT_EQ(getJobManagerMemorySize(nullptr), 0);
}

TEST_F(Manager, ChecksItsArgumentsInOrderBeforeWritingAnything) {
  const host::GpuMemory memory(1 << 16);
  std::byte* const base = memory.data();
  const auto create = [&](void* at, uint64_t size, uint32_t workers, uint32_t sequences) {
    return createJobManager(&handle, at, size, workers, sequences, nullptr);
  };
  const auto createGpu = [&](uint32_t cpu, uint32_t gpu, uint64_t mask) {
    return createJobManagerWithGpu(&handle, base, 1 << 16, 1, cpu, gpu, mask, nullptr);
  };

  EXPECT_EQ(create(nullptr, 0, 0, 0), JOB_MANAGER_ERROR_NULL_MEMORY);
  EXPECT_EQ(create(base + 0x80, 0, 0, 0), JOB_MANAGER_ERROR_MEMORY_NOT_ALIGNED);
  EXPECT_THAT((std::array{create(base, 0, 1, 1), create(base, 1, 0, 1), create(base, 1, 7, 1),
                          create(base, 1, 1, 0), create(base, 1, 1, 33), createGpu(0, 0, 1),
                          createGpu(31, 2, 3), createGpu(0xFFFFFFFF, 2, 3), createGpu(1, 2, 8),
                          createGpu(1, 1, kBit56 | 1)}),
              testing::Each(JOB_MANAGER_ERROR_INVALID_ARGUMENT));
  EXPECT_EQ(create(base, 735, 1, 1), JOB_MANAGER_ERROR_MEMORY_TOO_SMALL);
  EXPECT_THAT(memory.as<uint64_t>(), testing::Each(0));

  start({});
  EXPECT_EQ(create(nullptr, 0, 0, 0), JOB_MANAGER_ERROR_ALREADY_CREATED);
}

TEST_F(Manager, NeedsSuitableMemoryForGpuSequencesOnly) {
  struct Case {
    uint32_t protection;
    kernel::MemoryType type;
    int32_t result;
  };
  const Case cases[] = {
      {0x30, kernel::MemoryType::kWriteCombined, JOB_MANAGER_ERROR_MEMORY_PROTECTION},
      {0x22, kernel::MemoryType::kWriteBack, JOB_MANAGER_ERROR_MEMORY_PROTECTION},
      {0x12, kernel::MemoryType::kWriteBack, JOB_MANAGER_ERROR_MEMORY_PROTECTION},
      {0x32, kernel::MemoryType::kWriteCombined, JOB_MANAGER_ERROR_MEMORY_TYPE},
      {0x32, kernel::MemoryType::kWriteBack, 0},
  };
  constexpr size_t kSize = 2 << 20;
  for (const Case& c : cases) {
    void* memory = nullptr;
    ASSERT_EQ(kernel::mapMemory(&memory, kSize, c.protection, "test", c.type), 0);
    EXPECT_EQ(createJobManagerWithGpu(&handle, memory, kSize, 1, 0, 1, 1, nullptr), c.result);
    destroyJobManager(&handle);
    kernel::unmapMemory(memory, kSize);
  }

  alignas(kMemoryAlignment) static std::byte plain[8192];
  EXPECT_EQ(createJobManagerWithGpu(&handle, plain, sizeof(plain), 1, 0, 1, 1, nullptr),
            JOB_MANAGER_ERROR_MEMORY_PROTECTION);
  EXPECT_EQ(createJobManagerWithGpu(&handle, plain, sizeof(plain), 1, 1, 0, 1, nullptr), 0);
}

TEST_F(Manager, StaysInsideItsBlockAndTurnsTheRestIntoNodes) {
  struct Case {
    uint32_t gpuSequences;
    uint64_t nodesAt;
  };
  // With one worker and one CPU sequence. The copy shader takes 140 bytes from 1,051,904 on.
  for (const Case& c : {Case{0, 2048}, Case{1, 1'052'096}}) {
    block.emplace(c.nodesAt + 4096);
    const auto create = [&](uint64_t size) {
      std::memset(block->data(), 0xA5, block->size());
      return createJobManagerWithGpu(&handle, block->data(), size, 1, 1, c.gpuSequences, 1,
                                     nullptr);
    };
    const auto expectUntouchedFrom = [&](uint64_t size) {
      EXPECT_THAT(block->as<uint8_t>().subspan(size, 1000), testing::Each(0xA5)) << size;
    };

    for (const uint64_t size : {uint64_t{736}, c.nodesAt - 100, c.nodesAt - 1, c.nodesAt + 71}) {
      EXPECT_EQ(create(size), JOB_MANAGER_ERROR_MEMORY_TOO_SMALL) << size;
      expectUntouchedFrom(size);
    }
    const uint64_t size = c.nodesAt + 10 * 72;
    ASSERT_EQ(create(size), 0);
    EXPECT_EQ(countFreeNodes(), 9);
    EXPECT_THAT(block->as<uint32_t>().first(4), ElementsAre(0x0010'4D4A, 0x5000001, size, 0));
    destroyJobManager(&handle);
    expectUntouchedFrom(size);
  }
}

TEST_F(Manager, UsesNoMoreThan65535Nodes) {
  block.emplace(2048 + 65546 * 72);
  ASSERT_EQ(createJobManager(&handle, block->data(), block->size(), 1, 1, nullptr), 0);
  // The tags follow the nodes, and the first job gets node 2.
  constexpr uint64_t kTag = 0x7A6;
  Sequence* sequence = newCpuSequence();
  EXPECT_EQ(sequence->submitJob(doNothing, nullptr, 1, kTag), 0);
  EXPECT_EQ(sequence->wait(), 0);
  EXPECT_EQ(block->as<uint64_t>()[(2048 + 65535 * 64) / 8 + 2], kTag);
}

TEST_F(Manager, RefusesBadThreadParameters) {
  const JobManagerThreadParams bad[] = {
      {.flags = 2},
      {.reserved = 1},
      {.priority = 255},
      {.priority = 768},
      {.stackSize = 16383},
      {.spinMicroseconds = 51},
      {.workerAffinity = 0x200BF},
      {.workerAffinity = 0x6003F},
      {.workerAffinity = 0x0003F},
      {.workerAffinity = 0x3003F},
      {.workerAffinity = 0x2000F},
      {.workerAffinity = 0x2004F},
      {.flags = 1, .handlerAffinity = 0},
      {.flags = 1, .handlerAffinity = 128},
      {.flags = 1, .handlerPriority = 255},
      {.flags = 1, .handlerPriority = 768},
  };
  block.emplace(2 << 20);
  const host::HandleCounts before = host::liveHandles();
  for (const JobManagerThreadParams& params : bad) {
    EXPECT_EQ(tryStart({.workers = 5, .gpuSequences = 1, .params = params}),
              JOB_MANAGER_ERROR_INVALID_ARGUMENT)
        << "case " << &params - bad;
    EXPECT_EQ(handle.manager, nullptr);
    EXPECT_EQ(host::liveHandles(), before);
  }
  EXPECT_EQ(tryStart({.workers = 6, .params = {.workerAffinity = 0x1007F, .handlerAffinity = 0}}),
            0);
}

std::vector<std::string> describeManagerThreads() {
  std::vector<std::string> descriptions;
  for (const auto& [id, name, attributes] : host::liveThreads()) {
    descriptions.push_back(name + " priority " + std::to_string(attributes.priority) + " stack " +
                           std::to_string(attributes.stackSize) + " cores " +
                           std::to_string(attributes.affinityMask));
  }
  return descriptions;
}

TEST_F(Manager, StartsItsThreadsAsAsked) {
  start({.workers = 2, .gpuSequences = 1, .params = {.handlerAffinity = 0, .handlerPriority = 0}});
  EXPECT_THAT(describeManagerThreads(),
              ElementsAre("QevJobManagerComputeEventHdlr priority 256 stack 16384 cores 127",
                          "QevJobManagerWorker0 priority 700 stack 65536 cores 63",
                          "QevJobManagerWorker1 priority 700 stack 65536 cores 63"));
  stop();

  start({.workers = 3,
         .gpuSequences = 1,
         .params = {.flags = 1,
                    .workerAffinity = 0x1002C,
                    .stackSize = 20000,
                    .priority = 300,
                    .name = "100%s",
                    .handlerAffinity = 5,
                    .handlerPriority = 400}});
  EXPECT_THAT(describeManagerThreads(),
              ElementsAre("QevJobManagerComputeEventHdlr priority 400 stack 16384 cores 5",
                          "100%s priority 300 stack 20000 cores 4",
                          "100%s priority 300 stack 20000 cores 8",
                          "100%s priority 300 stack 20000 cores 32"));
}

TEST_F(Manager, AFailureAtAnyStepOfCreationLeavesNothingBehind) {
  constexpr int32_t kCode = kernel::kErrorNoMemory;
  block.emplace(4 << 20);
  const host::HandleCounts before = host::liveHandles();
  int deletions = 0;
  handle.deleter = [&](JobManager*) { ++deletions; };

  std::multiset<std::string> failedCalls;
  for (int nth = 1; handle.manager == nullptr; ++nth) {
    const host::CallFault fault(host::CallFilter("*").except("kernel::queryMemory"), kCode, nth);
    ASSERT_EQ(tryStart({.cpuSequences = 1, .gpuSequences = 2, .computeQueueMask = 0x10003}), kCode);
    failedCalls.insert(fault.failedCall());
    if (handle.manager == nullptr) {
      EXPECT_EQ(host::liveHandles(), before) << fault.failedCall();
      EXPECT_EQ(deletions, nth);
    }
  }
  EXPECT_EQ(failedCalls.count("kernel::createEventQueue"), 1);
  EXPECT_EQ(failedCalls.count("gpu_driver::driverAddComputeQueueEvent"), 2);
  EXPECT_EQ(failedCalls.count("gpu_driver::driverMapComputeQueue"), 3);
  EXPECT_EQ(failedCalls.count("kernel::createSemaphore"), 7);
  EXPECT_EQ(failedCalls.count("kernel::createThread"), 3);

  // The one failure that leaves the manager running is the last.
  EXPECT_EQ(failedCalls.count("harlox::registerObject"), 1);
  EXPECT_GT(countFreeNodes(), 0);
}

TEST_F(Manager, HandleLetsGoThroughItsDeleterAndCanBeReused) {
  EXPECT_EQ(factory(), nullptr);
  EXPECT_EQ(getSequenceFactorySecondary(&handle, 0), nullptr);
  EXPECT_EQ(setActiveWorkerCount(&handle, 0), JOB_MANAGER_ERROR_NOT_CREATED);

  const auto deleted = std::make_shared<std::vector<void*>>();
  handle.deleter = [deleted](JobManager* manager) { deleted->push_back(manager); };
  EXPECT_EQ(tryStart({.params = {.flags = 2}}), JOB_MANAGER_ERROR_INVALID_ARGUMENT);
  for (int life = 0; life < 2; ++life) {
    start({});
    ASSERT_THAT(host::registeredObjects(), SizeIs(1));
    EXPECT_EQ(host::registeredObjects()[0].address, block->data());
    EXPECT_EQ(destroyJobManager(&handle), 0);
    EXPECT_EQ(destroyJobManager(&handle), JOB_MANAGER_ERROR_NOT_CREATED);
  }
  EXPECT_THAT(*deleted, ElementsAre(block->data() + 16, block->data() + 16));

  start({});
  {
    JobManagerHandle other;
    other.manager = handle.manager;
    other.deleter = [deleted](JobManager* manager) { deleted->push_back(manager); };
  }
  EXPECT_THAT(*deleted, SizeIs(3));
  handle.deleter = [](JobManager*) {};
  EXPECT_EQ(deleted.use_count(), 1);
}

__attribute__((target("sse4.2"))) uint16_t expectedProfilerId(const void* block) {
  return _mm_crc32_u64(0, reinterpret_cast<uintptr_t>(block)) >> 16;
}

TEST_F(Manager, ProfilerIdComesFromTheBlockAddress) {
  start({});
  const host::ProfilerCapture profiler;
  newCpuSequence();
  EXPECT_EQ(profiler.trace().sequenceEvents.at(0).managerId, expectedProfilerId(block->data()));
}

TEST_F(Manager, DestructionFinishesTheRunningInstanceAndDropsTheRest) {
  start({.workers = 1});
  HeldWork work;
  submit(newCpuSequence(), work, 5);
  work.started().waitFor(1);

  const host::CallLog joins("kernel::joinThread");
  const std::jthread releaser([&] {
    EXPECT_TRUE(joins.waitForCalls(1));
    work.release();
  });
  EXPECT_EQ(destroyJobManager(&handle), 0);
  EXPECT_EQ(work.finished().value(), 1);
}

TEST_F(Manager, WakesOneSleeperForEachInstance) {
  startAndLetWorkersFallAsleep({.workers = 4});
  Sequence* sequence = newCpuSequence();
  const host::CallLog sleeps(host::CallFilter("kernel::waitSemaphore").onThread("QevJob*"));
  HeldWork work;
  submit(sequence, work, 3);
  work.started().waitFor(3);
  EXPECT_THAT(sleeps.calls(), IsEmpty()) << "a worker was woken for nothing";

  // Idle workers use no processor time: each goes back into the kernel.
  work.release();
  EXPECT_TRUE(sleeps.waitForCalls(3));
}

TEST_F(Manager, AWorkerCountsOnItselfForOneInstance) {
  startAndLetWorkersFallAsleep({.workers = 3});
  Sequence* sequence = newCpuSequence();
  const host::CallLog wakeUps(host::CallFilter("kernel::signalSemaphore").onThread("QevJob*"));
  Counter done;
  auto inner = [&](uint32_t) { done.increment(); };
  auto outer = [&](uint32_t) { submit(sequence, inner); };
  submit(sequence, outer);
  done.waitFor(1);
  EXPECT_THAT(wakeUps.calls(), IsEmpty());
  sequence->wait();
}

TEST_F(Manager, ActiveWorkersNeedNoWakeUp) {
  startAndLetWorkersFallAsleep({.workers = 2});
  Sequence* sequence = newCpuSequence();
  EXPECT_EQ(setActiveWorkerCount(&handle, 3), JOB_MANAGER_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(setActiveWorkerCount(&handle, 2), 0);

  const host::CallLog sleeps(host::CallFilter("kernel::waitSemaphore").onThread("QevJob*"));
  for (int round = 0; round < 3; ++round) {
    HeldWork work;
    submit(sequence, work, 2);
    work.started().waitFor(2);
    work.release();
    sequence->wait();
  }
  EXPECT_THAT(sleeps.calls(), IsEmpty());

  EXPECT_EQ(setActiveWorkerCount(&handle, 1), 0);
  EXPECT_TRUE(sleeps.waitForCalls(1));
  sequence->submitJob(doNothing, nullptr, 1, 0);
  sequence->wait();
  EXPECT_EQ(setActiveWorkerCount(&handle, 0), 0);
  EXPECT_TRUE(sleeps.waitForCalls(2));
}

}  // namespace
}  // namespace qev::jobs
