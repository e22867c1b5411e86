// The compute queues, fed with literal packets. The job manager's tests cover their main paths.

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "qev/host/compute.h"
#include "qev/host/faults.h"
#include "qev/host/gpu.h"
#include "qev/platform/gpu_driver.h"

namespace qev::host {
namespace {

using namespace gpu_driver;
using testing::IsEmpty;
using testing::SizeIs;

constexpr uint32_t kRingDwords = 64;
constexpr uint32_t kPipe = 3;

class ComputeQueues : public testing::Test {
 protected:
  void SetUp() override {
    queue = driverMapComputeQueue(kPipe, 1, ring.data(), kRingDwords, &readPointer);
    ASSERT_GT(queue, 0);
    ASSERT_EQ(kernel::createEventQueue(&events, "test"), 0);
    ASSERT_EQ(driverAddComputeQueueEvent(events, kPipe, 77), 0);
  }

  // Unmapping comes first so that the queue's thread can add no fault once they are taken. The
  // event queue goes before the last check, because a pipe is listed only while its event queue
  // exists.
  void TearDown() override {
    driverUnmapComputeQueue(queue);
    kernel::deleteEventQueue(events);
    EXPECT_THAT(takeGpuFaults(), IsEmpty());
    EXPECT_THAT(computePipesWithEvents(), IsEmpty());
  }

  // A packet must fit before the end of the ring: only the cursor wraps, not the copy. Behind
  // dword 63 lie the read pointer and the label.
  void write(const std::vector<uint32_t>& dwords) {
    std::ranges::copy(dwords, ring.begin() + cursor);
    cursor = (cursor + dwords.size()) % kRingDwords;
  }

  // A RELEASE_MEM that stores `value` in the label.
  void release(uint32_t interruptSelection, uint32_t value) {
    const auto address = reinterpret_cast<uintptr_t>(&label);
    write({0xC0054902, 0x62F, 0x20000000 | interruptSelection << 24, static_cast<uint32_t>(address),
           static_cast<uint32_t>(address >> 32), value, 0});
  }

  // Needs an offset where the queue comes to rest, since it spins without a time-out and could
  // miss a value that the queue only passes.
  void waitUntilRead(uint32_t offset) {
    while (std::atomic_ref(readPointer) != offset) {
      std::this_thread::yield();
    }
  }

  void expectInterruptWithLabel(uint32_t value) {
    kernel::Event event;
    ASSERT_EQ(kernel::waitEvent(events, &event), 0);
    EXPECT_THAT(event, testing::FieldsAre(kPipe, kComputeEventFilter, 77));
    EXPECT_EQ(std::atomic_ref(label), value);
  }

  const GpuMemory memory{1024};
  const std::span<uint32_t> ring = memory.as<uint32_t>().first(kRingDwords);
  uint32_t& readPointer = memory.as<uint32_t>()[kRingDwords];
  uint32_t& label = memory.as<uint32_t>()[kRingDwords + 1];
  uint32_t cursor = 0;
  int32_t queue = 0;
  kernel::EventQueueHandle events = 0;
};

TEST_F(ComputeQueues, AReleaseFollowsEarlierDispatchesWhileTheQueueReadsOn) {
  std::promise<void> go;
  const std::future<void> gone = go.get_future();
  const ComputeProgram held([&](const DispatchArguments&) { gone.wait(); });
  ASSERT_EQ(driverWriteCsSetup(&ring[0], 25, held.registers(), 0), 0);
  ASSERT_EQ(driverWriteDispatch(&ring[25], 9, 1, 1, 1, 0), 0);
  cursor = 34;
  // The packets end at 34 + 7 + 7 = 48. The read pointer gets there while the held dispatch keeps
  // the label at 0. Of the two releases only the second, with selection 2, raises an interrupt.
  release(/*interruptSelection=*/3, 1);
  release(/*interruptSelection=*/2, 2);
  driverDingDoorbell(queue, cursor);

  waitUntilRead(cursor);
  EXPECT_EQ(std::atomic_ref(label), 0);
  go.set_value();
  expectInterruptWithLabel(2);
  EXPECT_EQ(mappedComputeQueues().at(0).interrupts, 1);
}

TEST_F(ComputeQueues, WrapAndReadNothingBeyondARewindOrTheDoorbell) {
  write({0xC03A1000});  // a NOP of 60 dwords
  cursor = 60;
  driverDingDoorbell(queue, cursor);
  waitUntilRead(60);

  write({0xC0001000, 0, 0xC0005902, 0});  // a NOP and a REWIND
  release(2, 5);
  // The NOP and the REWIND filled offsets 60 to 63, so the release above lies at 0 to 6 and the
  // doorbell is 7. The next one, at 7 to 13, must stay unread.
  const uint32_t doorbell = cursor;
  release(2, 7);
  driverDingDoorbell(queue, doorbell);
  waitUntilRead(62);

  // Changed while the queue is held at the REWIND, whose top bit then lets it go on. A label of 5
  // would mean that it had read ahead, and 7 that it had passed the doorbell.
  ring[5] = 6;  // the first release's value
  std::atomic_ref(ring[63]).store(0x80000000);
  waitUntilRead(doorbell);
  expectInterruptWithLabel(6);
}

TEST_F(ComputeQueues, UnmappingEndsAWaitAndFreesThePlace) {
  write({0xC0001000, 0, 0xC0005902, 0});
  driverDingDoorbell(queue, cursor);
  waitUntilRead(2);
  EXPECT_EQ(driverMapComputeQueue(kPipe, 1, ring.data(), kRingDwords, &readPointer),
            GPU_DRIVER_ERROR_QUEUE_IN_USE);

  // One fault comes from an offset outside the ring's 0 to 63, the other from ringing a queue that
  // is no longer mapped.
  driverDingDoorbell(queue, kRingDwords);
  driverUnmapComputeQueue(queue);
  driverDingDoorbell(queue, 0);
  EXPECT_THAT(takeGpuFaults(), SizeIs(2));
  queue = driverMapComputeQueue(kPipe, 1, ring.data(), kRingDwords, &readPointer);
  EXPECT_GT(queue, 0);
}

}  // namespace
}  // namespace qev::host
