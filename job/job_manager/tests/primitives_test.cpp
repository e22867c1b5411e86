// The lists, the semaphore and the threads under the manager.

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qev/host/faults.h"
#include "qev/host/kernel.h"
#include "src/kernel_objects.h"
#include "src/light_semaphore.h"
#include "src/node_list.h"
#include "src/thread.h"
#include "threading.h"

namespace qev::jobs {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class NodeLists : public TimedTest {
 protected:
  void init(uint32_t count) {
    pool.init(nodes.data(), count);
    queue.init(nodes.data());
  }

  NodeIndex indexOf(const JobNode* node) const { return node - nodes.data(); }

  std::vector<int> allocAll() {
    std::vector<int> indices;
    while (const JobNode* node = pool.alloc()) {
      indices.push_back(indexOf(node));
    }
    return indices;
  }

  void pushJob(NodeIndex index, uint32_t instances) {
    nodes[index].link.store({});
    nodes[index].remaining.store({instances});
    queue.push(index);
  }

  std::vector<std::pair<int, uint32_t>> popAll() {
    std::vector<std::pair<int, uint32_t>> pops;
    JobNode* job = nullptr;
    for (uint32_t remaining = 0; queue.popInstance(&job, &remaining);) {
      pops.emplace_back(indexOf(job), remaining);
    }
    return pops;
  }

  std::array<JobNode, 8> nodes;
  NodePool pool;
  JobQueue queue;
};

TEST_F(NodeLists, WordsHaveTheirFieldsAtFixedBits) {
  JobNode& node = nodes[0];
  node.link.store({.unlinked = true, .next = 0x1234});
  node.chain.store({});
  node.chain.store({.emittedAhead = 3, .pending = true, .next = 0xABCD});
  node.remaining.store({7});
  node.remaining.storeKeepingTag({0xFFFFFFFF});

  std::array<uint64_t, 8> words;
  std::memcpy(words.data(), static_cast<const void*>(&node), sizeof(node));
  EXPECT_EQ(static_cast<uint32_t>(words[0]), 0xFFFF0000);
  EXPECT_EQ(words[1], 0x1'1234'8000);
  EXPECT_EQ(words[2], 0x2'ABCD'8003);
  EXPECT_EQ(words[7], 0x1'FFFF'FFFF);
}

TEST_F(NodeLists, PoolHandsOutAllButNodeZeroAndTakesARunBackInOnePush) {
  init(8);
  EXPECT_THAT(allocAll(), ElementsAre(1, 2, 3, 4, 5, 6, 7));

  nodes[5].link.store({.next = 3});
  nodes[3].link.store({.next = 7});
  nodes[7].link.store({});
  nodes[2].link.store({});
  pool.free(5);
  pool.free(2);
  EXPECT_THAT(allocAll(), ElementsAre(5, 3, 7, 2));
}

TEST_F(NodeLists, QueueHandsOutOneInstanceAtATime) {
  init(3);
  allocAll();
  pushJob(2, 3);
  pushJob(1, 1);
  EXPECT_THAT(popAll(), ElementsAre(Pair(2, 3), Pair(2, 2), Pair(2, 1), Pair(1, 1)));
  EXPECT_TRUE(queue.isEmpty());

  pushJob(1, 2);
  EXPECT_THAT(popAll(), ElementsAre(Pair(1, 2), Pair(1, 1)));
}

// With so few nodes every index comes round again while other threads still hold it.
TEST_F(NodeLists, NodesCirculateBetweenThreadsWithoutLossOrDoubleUse) {
  constexpr uint32_t kInstances = 3;
  init(4);
  std::atomic<int> balance = 0;
  const auto circulate = [&] {
    for (int round = 0; round < 5000; ++round) {
      if (JobNode* node = pool.alloc()) {
        node->completedInstances = 0;
        balance += kInstances;
        pushJob(indexOf(node), kInstances);
      }
      JobNode* job = nullptr;
      for (uint32_t remaining = 0; queue.popInstance(&job, &remaining); --balance) {
        if (++std::atomic_ref(job->completedInstances) == kInstances) {
          job->link.store({});
          pool.free(indexOf(job));
        }
      }
    }
  };
  {
    std::array<std::jthread, 4> threads;
    for (std::jthread& thread : threads) {
      thread = std::jthread(circulate);
    }
  }
  EXPECT_EQ(balance, 0);
  EXPECT_THAT(allocAll(), testing::UnorderedElementsAre(1, 2, 3));
}

class LightSemaphores : public TimedTest {
 protected:
  ~LightSemaphores() override { semaphore.destroy(); }

  int takeAllPermits() {
    int permits = 0;
    while (semaphore.tryWait()) {
      ++permits;
    }
    return permits;
  }

  LightSemaphore semaphore;
};

TEST_F(LightSemaphores, StaysOutOfTheKernelAndBelowItsMaximum) {
  ASSERT_EQ(semaphore.create(1, 1, "test"), 0);
  const host::CallLog kernelCalls;
  semaphore.signal();
  semaphore.wait();
  EXPECT_EQ(takeAllPermits(), 0);

  semaphore.reset(2, 4);
  semaphore.signalN(3);
  EXPECT_EQ(takeAllPermits(), 4);
  EXPECT_THAT(kernelCalls.calls(), IsEmpty());
}

TEST_F(LightSemaphores, ReleasesBlockedThreadsAndKeepsTheRest) {
  ASSERT_EQ(semaphore.create(0, 6, "test"), 0);
  const host::CallLog blocked("kernel::waitSemaphore");
  {
    const std::jthread first([&] { semaphore.wait(); });
    const std::jthread second([&] { semaphore.wait(); });
    ASSERT_TRUE(blocked.waitForCalls(2));
    semaphore.signalN(5);
  }
  EXPECT_EQ(takeAllPermits(), 3);
}

TEST_F(LightSemaphores, SignalAddsOnlyBelowTheMaximumWhereSignalNClamps) {
  ASSERT_EQ(semaphore.create(0, 1, "test"), 0);
  struct Case {
    int32_t count, maximum;
    int permitsAfterSignal, permitsAfterSignalOfOne;
  };
  const Case cases[] = {{0, 2, 1, 1}, {1, 1, 1, 1}, {3, 1, 3, 1}};
  for (const Case& test : cases) {
    semaphore.reset(test.count, test.maximum);
    semaphore.signal();
    EXPECT_EQ(takeAllPermits(), test.permitsAfterSignal) << test.count << " of " << test.maximum;
    semaphore.reset(test.count, test.maximum);
    semaphore.signalN(1);
    EXPECT_EQ(takeAllPermits(), test.permitsAfterSignalOfOne);
  }
}

TEST_F(LightSemaphores, SignalReleasesTheThreadThatFoundNoPermit) {
  ASSERT_EQ(semaphore.create(1, 1, "test"), 0);
  const host::CallLog blocked("kernel::waitSemaphore");
  semaphore.wait();
  EXPECT_THAT(blocked.calls(), IsEmpty());
  {
    std::atomic<bool> released = false;
    const std::jthread second([&] {
      semaphore.wait();
      released = true;
    });
    ASSERT_TRUE(blocked.waitForCalls(1));
    EXPECT_FALSE(released);
    semaphore.signal();
  }
  EXPECT_EQ(takeAllPermits(), 0);
}

TEST(Threads, KnowTheirRecordAndHaveTheirNameCut) {
  ThreadRecord record;
  const ThreadRecord* seen = nullptr;
  const auto entry = [](void* out) -> void* {
    *static_cast<const ThreadRecord**>(out) = currentThreadRecord();
    return nullptr;
  };
  ASSERT_EQ(createThread(&record, entry, &seen, 700, 16384, 1, std::string(40, 'n').c_str()), 0);
  joinThread(&record);
  joinThread(&record);

  EXPECT_EQ(seen, &record);
  EXPECT_EQ(currentThreadRecord(), nullptr);
  EXPECT_EQ(record.name, std::string(31, 'n'));
  EXPECT_THAT(host::liveHandles(), IsEmpty());
}

TEST(KernelObjects, WrapTheKernelAndMayBeDestroyedTwice) {
  Mutex mutex;
  ASSERT_EQ(mutex.create("test"), 0);
  EXPECT_EQ(mutex.lock(), 0);
  EXPECT_EQ(mutex.tryLock(), kernel::kErrorBusy);
  EXPECT_EQ(mutex.unlock(), 0);

  EventFlag flag;
  ASSERT_EQ(flag.create("test", 0b011), 0);
  EXPECT_THAT((std::array{flag.set(0b100), flag.clear(0b001), flag.wait(0b110)}), Each(0));
  EXPECT_EQ(flag.poll(0b001), kernel::kErrorBusy);
  EXPECT_THAT((std::array{flag.cancel(0b001), flag.poll(0b001)}), Each(0));

  for (int time = 0; time < 2; ++time) {
    mutex.destroy();
    flag.destroy();
  }
  EXPECT_THAT(host::liveHandles(), IsEmpty());
}

}  // namespace
}  // namespace qev::jobs
