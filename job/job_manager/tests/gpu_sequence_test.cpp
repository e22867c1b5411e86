// GPU sequences on the software GPU: what goes into the ring, and what then runs when.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>

#include "manager_fixture.h"
#include "qev/host/compute.h"
#include "ring_decoder.h"

namespace qev::jobs {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

constexpr uint32_t kRingDwords = 262144;

uint64_t addressOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

class GpuSequences : public ManagerFixture {
 protected:
  void TearDown() override {
    // The manager stops first, because work in flight still calls into `program`.
    stop();
    program.reset();
    ManagerFixture::TearDown();
  }

  void startWithOneSequence(uint32_t maxCommands = 200) {
    start({.workers = 1, .cpuSequences = 1, .gpuSequences = 1, .maxCommands = maxCommands});
    sequence = newGpuSequence();
  }

  // The address of `work` is the user data that `program` calls, so `work` must outlive the
  // dispatch. `x` has no effect on the work, but shows up in the ring's description.
  int32_t dispatch(HeldWork& work, uint32_t x = 1, const char* marker = nullptr) {
    return sequence->dispatch(program->registers(), &work, x, 1, 1, addressOf(marker));
  }

  // A dispatch that moves the doorbell on by `dwords`: 64 or 67, plus a multiple of 4.
  void dispatchOfLength(HeldWork& work, uint32_t dwords) {
    static const std::string text(kRingDwords, 'm');
    // A marker of 8 more characters takes 4 more dwords: 64 needs an empty one, 68 one of 8
    // characters, and 67 one of 4. The marker is the tail of `text`, so that no string has to be
    // built for it.
    const size_t length = dwords % 4 == 0 ? 2 * (dwords - 64) : 2 * (dwords - 67) + 4;
    EXPECT_EQ(dispatch(work, 1, text.c_str() + text.size() - length), 0);
  }

  // Leaves the sequence idle, so that its next plain dispatch ends at `offset`.
  void positionNextDispatchToEndAt(uint32_t offset) {
    // The final wait adds a report of 7 dwords and the plain dispatch takes 52, so the filler has
    // to stop 59 short of `offset`.
    constexpr uint32_t kReportAndDispatch = 7 + 52;
    constexpr uint32_t kStep = 60000;
    HeldWork filler;
    filler.release();
    // Gets into the first half of the ring, so that the unsigned subtraction in left() cannot wrap
    // for an offset near the end.
    while (queue().doorbell > kRingDwords / 2 || queue().doorbell == 0) {
      dispatch(filler);
    }
    const auto left = [&] { return offset - kReportAndDispatch - queue().doorbell; };
    // 67 is 3 more than a multiple of 4, so each of these raises the remainder by one, modulo 4:
    // from 2 to 3, and then to 0.
    while (left() % 4 != 0) {
      dispatchOfLength(filler, 67);
    }
    while (left() != 0) {
      dispatchOfLength(filler, std::min(left(), kStep));
    }
    // Writes the report counted above, and keeps `filler` alive until the last dispatch has used
    // it.
    EXPECT_EQ(sequence->wait(), 0);
  }

  static host::ComputeQueueState queue() { return host::mappedComputeQueues().at(0); }

  // Runs the HeldWork in its user data.
  std::optional<host::ComputeProgram> program{
      [](const host::DispatchArguments& dispatch) { (*dispatch.userPointer<HeldWork>())(); }};
  Sequence* sequence = nullptr;
};

TEST_F(GpuSequences, MapsEveryQueueOfTheMaskButHandsOutOnlyThoseAskedFor) {
  // Each pipe has 8 bits of the mask. Bit 7 is queue 7 of pipe 0, and bits 16, 18 and 19 are
  // queues 0, 2 and 3 of pipe 2.
  start({.cpuSequences = 0, .gpuSequences = 2, .computeQueueMask = 0x0D'00'80});
  EXPECT_THAT(
      host::mappedComputeQueues(),
      ElementsAre(FieldsAre(0, 7, testing::SizeIs(kRingDwords), 0, 0), FieldsAre(2, 0, _, 0, 0),
                  FieldsAre(2, 2, _, 0, 0), FieldsAre(2, 3, _, 0, 0)));
  EXPECT_THAT(host::computePipesWithEvents(), ElementsAre(0, 2));

  newGpuSequence();
  sequence = newGpuSequence();
  Sequence* extra = nullptr;
  EXPECT_EQ(factory()->createGpuSequence(&extra, 1, 1, 1, 1, 0),
            JOB_MANAGER_ERROR_SEQUENCE_NONE_FREE);
  // A GPU sequence is not found among the CPU slots, and the failed call leaves it usable, as the
  // dispatch below shows.
  EXPECT_EQ(factory()->destroyCpuSequence(sequence), JOB_MANAGER_ERROR_SEQUENCE_BAD);

  HeldWork work;
  work.release();
  dispatch(work);
  // Nothing has waited for the dispatch yet, so destroying the sequence must do it. The second
  // sequence has the second queue, which is where the interrupt is counted.
  EXPECT_EQ(factory()->destroyGpuSequence(sequence), 0);
  EXPECT_EQ(work.finished().value(), 1);
  EXPECT_EQ(host::mappedComputeQueues()[1].interrupts, 1);
}

TEST_F(GpuSequences, WorkWithAll56QueuesMapped) {
  // Bits 0 to 55 are 7 pipes of 8 queues. 32 sequences use up all bits of the slots' free mask.
  start({.cpuSequences = 0, .gpuSequences = 32, .computeQueueMask = (uint64_t{1} << 56) - 1});
  HeldWork work;
  work.release();
  for (int slot = 0; slot < 32; ++slot) {
    sequence = newGpuSequence();
    dispatch(work);
    EXPECT_EQ(sequence->wait(), 0);
  }
  EXPECT_EQ(work.finished().value(), 32);
}

TEST_F(GpuSequences, WriteTheseRings) {
  struct Case {
    // A digit is a dispatch with that x, 'j' a job and '|' a barrier. All are held but a leading
    // 'J', a job that ends once the rest is appended, and everything before a wait 'w'.
    std::string commands;
    // What follows '|' is written, but the GPU has not been told of it. The number behind a report
    // is the running total of dispatches, so "1w2w" has report1 and then report2.
    std::string ring;
  };
  const std::string barrier = "setValid waitValid inv rewind";
  // Two barriers in a row share their packets, as "1||2" shows. In "1|j" the job finds the barrier
  // not yet submitted and replaces it with an ordinary report. In "1|2j" the GPU already has it,
  // so its silent report is rewritten to raise an interrupt.
  const Case cases[] = {
      {"", "| flush invAll"},
      {"12", "flush invAll dispatch1 flush inv dispatch2 | flush inv"},
      {"12w", "flush invAll dispatch1 flush inv dispatch2 report2 | flush invAll"},
      {"1w2w", "flush invAll dispatch1 report1 flush invAll dispatch2 report2 | flush invAll"},
      {"1|", "flush invAll dispatch1 | setValid waitValid"},
      {"1||2", "flush invAll dispatch1 " + barrier + " silent1 clear dispatch2 | flush inv"},
      {"1|2w",
       "flush invAll dispatch1 " + barrier + " silent1 clear dispatch2 report2 | flush invAll"},
      {"1|w", "flush invAll dispatch1 report1 | flush invAll"},
      {"1|j", "flush invAll dispatch1 report1 | flush inv"},
      {"1|jw", "flush invAll dispatch1 report1 | flush invAll"},
      {"1|2j", "flush invAll dispatch1 " + barrier + " rewritten1 clear dispatch2 | flush inv"},
      {"j1|2", "flush invAll dispatch1 report1 | flush inv"},
      {"j|1", "| flush invAll"},
      {"J|1|2", "flush invAll dispatch1 " + barrier + " silent1 clear dispatch2 | flush inv"},
      {"J|1j|2", "flush invAll dispatch1 report1 | flush inv"},
  };
  for (const auto& [commands, ring] : cases) {
    // A new manager for each case, so that the ring holds only this case's packets.
    startWithOneSequence();
    HeldWork leadingJob;
    HeldWork work;
    for (const char command : commands) {
      if (command == 'w') {
        // Without this the wait would not return. The work stays released for the rest of the
        // case.
        work.release();
        sequence->wait();
      } else if (command == '|') {
        sequence->barrier();
      } else if (command == 'j' || command == 'J') {
        submit(sequence, command == 'j' ? work : leadingJob);
      } else {
        dispatch(work, command - '0');
      }
    }
    if (commands.starts_with('J')) {
      // The only worker finishes that job, and writes the ring, before it takes this one.
      leadingJob.started().waitFor(1);
      // Must be queued before the leading job is released. In "J|1j|2" the end of that job also
      // starts a held one, which would block the only worker if it came first.
      Sequence* urgent = newCpuSequence(kPriorityHigh);
      urgent->submitJob(doNothing, nullptr, 1, 0);
      leadingJob.release();
      urgent->wait();
    }
    EXPECT_EQ(describeRing(queue()), ring) << commands;
    // Only after the comparison, since work that completes lets the sequence advance and write
    // more.
    work.release();
    EXPECT_EQ(factory()->destroyGpuSequence(sequence), 0);
    stop();
  }
}

TEST_F(GpuSequences, PassTheirArgumentsAndMarkers) {
  startWithOneSequence();
  host::DispatchArguments seen{};
  const host::ComputeProgram recorder([&](const host::DispatchArguments& got) { seen = got; });
  // Matches both the push and the pop of a marker, and counts over both dispatches below.
  const host::CallLog markers("gpu_driver::driverWriteP*");
  int userData = 0;
  EXPECT_EQ(
      sequence->dispatch(recorder.registers(), &userData, 3, 0x7FFFFFFF, 5, addressOf("Skin")), 0);
  EXPECT_EQ(sequence->wait(), 0);

  EXPECT_EQ(seen.userPointer<int>(), &userData);
  EXPECT_THAT(seen.groups, ElementsAre(3, 0x7FFFFFFF, 5));
  EXPECT_THAT(markers.calls(),
              ElementsAre("gpu_driver::driverWritePushMarker", "gpu_driver::driverWritePopMarker"));
  // The doorbell counts dwords and memmem() bytes, hence the factor 4.
  EXPECT_NE(memmem(queue().ring.data(), 4 * queue().doorbell, "Skin", 4), nullptr);

  // One that could never fit the ring is left out.
  const std::string absurd(4 * kRingDwords, 'm');
  EXPECT_EQ(sequence->dispatch(recorder.registers(), nullptr, 1, 2, 3, addressOf(absurd.c_str())),
            0);
  EXPECT_EQ(sequence->wait(), 0);
  EXPECT_THAT(seen.groups, ElementsAre(1, 2, 3));
  EXPECT_THAT(markers.calls(), testing::SizeIs(2)) << "a pop without its push";
}

TEST_F(GpuSequences, AnIndirectDispatchReadsWhatCameBeforeAndLeavesItInItsNode) {
  startWithOneSequence();
  const host::GpuMemory memory(32);
  const std::span<uint32_t> dimensions = memory.as<uint32_t>();
  HeldWork held;
  const host::ComputeProgram producer([&](const host::DispatchArguments&) {
    // Holds back the dimensions until the indirect dispatch is in the ring, so that reading them
    // too early would show.
    held();
    std::ranges::copy(std::array{4, 2, 1}, dimensions.begin());
  });
  std::array<uint32_t, 3> seen = {};
  const host::ComputeProgram consumer(
      [&](const host::DispatchArguments& got) { seen = got.groups; });

  sequence->dispatch(producer.registers(), nullptr, 7, 1, 1, 0);
  sequence->barrier();
  EXPECT_EQ(sequence->dispatchIndirect(consumer.registers(), nullptr, addressOf(memory.data()), 0),
            0);
  held.release();
  EXPECT_EQ(sequence->wait(), 0);

  EXPECT_THAT(seen, ElementsAre(4, 2, 1));
  EXPECT_THAT(describeRing(queue()),
              testing::EndsWith("clear indirect dispatch1 report2 | flush invAll"));
  // The nodes start 448 bytes behind the ring. Node 3 was the barrier, node 4 the dispatch.
  const uint32_t* nodes = queue().ring.data() + kRingDwords + 112;
  // A node has 16 dwords. Dword 6 is the counter that the GPU clears behind a barrier, and dwords
  // 12 to 14 receive the dimensions that the GPU copies from the argument address.
  EXPECT_EQ(nodes[3 * 16 + 6], 0);
  EXPECT_THAT(std::span(nodes + 4 * 16 + 12, 3), ElementsAre(4, 2, 1));
}

TEST_F(GpuSequences, TheGpuKeepsABarrierBetweenDispatchesByItself) {
  startWithOneSequence();
  HeldWork before;
  HeldWork after;
  dispatch(before);
  dispatch(before);
  sequence->barrier();
  dispatch(after);

  before.started().waitFor(2);
  EXPECT_EQ(after.started().value(), 0);
  before.release();
  after.started().waitFor(1);
  EXPECT_EQ(before.finished().value(), 2);
  // The second group has started without an interrupt, so the CPU had no part in opening the
  // barrier.
  EXPECT_EQ(queue().interrupts, 0);
  after.release();
  EXPECT_EQ(sequence->wait(), 0);
}

TEST_F(GpuSequences, AJobBehindAGpuBarrierWaitsForTheBarrierOnly) {
  startWithOneSequence();
  // In the first round the job is appended while the barrier is closed, in the second when it has
  // already opened. Both use the same sequence, so the second also shows that the first left
  // nothing behind.
  for (const bool barrierOpensFirst : {false, true}) {
    HeldWork before;
    HeldWork beside;
    Counter jobRuns;
    auto job = [&](uint32_t) {
      EXPECT_EQ(before.finished().value(), 2);
      jobRuns.increment();
    };
    // Two groups, so that the job's barrier has another GPU-side barrier in front of it.
    for (int group = 0; group < 2; ++group) {
      dispatch(before);
      sequence->barrier();
    }
    dispatch(beside);
    if (barrierOpensFirst) {
      before.release();
      beside.started().waitFor(1);
    }
    submit(sequence, job);
    countFreeNodes();  // time for a job that starts too early
    before.release();

    // `beside` is still held here, so the job did not wait for the dispatch that shares its
    // barrier.
    jobRuns.waitFor(1);
    beside.release();
    EXPECT_EQ(sequence->wait(), 0);
    // Both complete() and the appending thread may find the barrier open, but only one of them may
    // start the job.
    EXPECT_EQ(jobRuns.value(), 1);
  }
}

TEST_F(GpuSequences, GiveBackExactlyTheCapacityThatTheyUsed) {
  start({.gpuSequences = 1});
  // One job, three commands, two barriers and one wait.
  ASSERT_EQ(factory()->createGpuSequence(&sequence, 1, 3, 2, 1, 0), 0);
  HeldWork work;
  work.release();
  const auto append = [&](std::string_view commands) {
    int32_t result = 0;
    for (const char command : commands) {
      // Checks the command before, so only the last one of a string may fail, and its result is
      // returned.
      EXPECT_EQ(result, 0) << commands;
      result = command == 'w'   ? sequence->wait()
               : command == '|' ? sequence->barrier()
               : command == 'j' ? submit(sequence, work)
                                : dispatch(work);
    }
    return result;
  };
  // Each line uses both barriers and the only wait, and all but "d||w" use three commands, so
  // capacity that a wait failed to give back would make a later line fail.
  EXPECT_EQ(append("d|d|jw"
                   "d||ddw"
                   "d|dj|w"
                   "jd|d|w"
                   "d||w"
                   "ddd||w"),
            0);
  // The first two fit and the third is refused.
  EXPECT_EQ(append("|||"), JOB_MANAGER_ERROR_SEQUENCE_CAPACITY);
  factory()->destroyGpuSequence(sequence);

  ASSERT_EQ(factory()->createGpuSequence(&sequence, 1, 1, 0, 1, 0), 0);
  // A job counts as a command as well. The wait gives back the first dispatch, the job then takes
  // the only command, and the last dispatch is refused.
  EXPECT_EQ(append("dwjd"), JOB_MANAGER_ERROR_SEQUENCE_CAPACITY);
  factory()->destroyGpuSequence(sequence);
}

TEST_F(GpuSequences, WaitWithAnEmptyPoolStillWaitsForDispatches) {
  startWithOneSequence(/*maxCommands=*/0);
  const int freeNodes = countFreeNodes();
  HeldWork work;
  int dispatches = 0;
  for (int node = 0; node < freeNodes; ++node) {
    // Every third node is a barrier: 10 free nodes would become 7 dispatches and 3 barriers.
    // Together they use up the pool, so the wait gets no node of its own.
    const bool isBarrier = node % 3 == 2;
    ASSERT_EQ(isBarrier ? sequence->barrier() : dispatch(work), 0);
    dispatches += isBarrier ? 0 : 1;
  }

  const host::CallLog blocks(host::CallFilter("kernel::waitSemaphore").onThread(""));
  const std::jthread releaser([&] {
    // Releases the work only once the wait has really blocked, which a wait that returned early
    // would never do.
    EXPECT_TRUE(blocks.waitForCalls(1));
    work.release();
  });
  EXPECT_EQ(sequence->wait(), JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES);
  EXPECT_EQ(work.finished().value(), dispatches);
  // Despite the error, every node is back in the pool.
  EXPECT_EQ(countFreeNodes(), freeNodes);
  EXPECT_EQ(factory()->destroyGpuSequence(sequence), 0);
}

TEST_F(GpuSequences, OnlyOneAppenderWritesTheRingAtATime) {
  startWithOneSequence();
  HeldWork work;
  work.release();
  // Stops the first thread in the middle of writing its dispatch, while it still has the right to
  // advance the sequence.
  host::CallHold firstWriter("gpu_driver::driverWriteDispatch");
  std::jthread first([&] { dispatch(work, 1); });
  ASSERT_TRUE(firstWriter.waitUntilReached());

  // This one leaves its dispatch to the thread that is writing.
  EXPECT_EQ(dispatch(work, 2), 0);
  // The second call has returned, yet nothing has been submitted: its node is only linked to the
  // chain, where the first thread finds it after its own.
  EXPECT_EQ(queue().doorbell, 0);
  firstWriter.release();
  first.join();
  EXPECT_EQ(describeRing(queue()), "flush invAll dispatch1 flush inv dispatch2 | flush inv");
  EXPECT_EQ(sequence->wait(), 0);
}

class NearTheRingsEnd : public GpuSequences, public testing::WithParamInterface<std::string> {};

// The barrier's three parts take 23, 7 and 5 dwords, and each may be the one that wraps.
TEST_P(NearTheRingsEnd, AGpuBarrierWorksAtEveryOffset) {
  startWithOneSequence();
  const std::string behindBarrier = GetParam();
  // The three parts take 35 dwords together. Room 0 puts the barrier at the very start of the
  // ring, room 35 lets it just fit, and the values between make each part meet the end.
  for (uint32_t room = 0; room <= 36; ++room) {
    SCOPED_TRACE(room);
    positionNextDispatchToEndAt(kRingDwords - room);
    HeldWork before;
    HeldWork beside;
    HeldWork job;
    dispatch(before);
    // Confirms the positioning. With room 0 the doorbell has wrapped to 0.
    ASSERT_EQ(queue().doorbell, (kRingDwords - room) % kRingDwords);
    sequence->barrier();
    for (const char command : behindBarrier) {
      command == 'd' ? dispatch(beside) : submit(sequence, job);
    }

    before.started().waitFor(1);
    // Neither a dispatch nor a job may pass the barrier while the work before it is held.
    EXPECT_EQ(beside.started().value() + job.started().value(), 0);
    before.release();
    // For "j" this waits for 0 starts and returns at once.
    beside.started().waitFor(std::ranges::count(behindBarrier, 'd'));
    job.started().waitFor(std::ranges::count(behindBarrier, 'j'));
    beside.release();
    job.release();
    ASSERT_EQ(sequence->wait(), 0);
  }
}

// A job alone replaces the barrier; behind a dispatch it rewrites the barrier's report.
INSTANTIATE_TEST_SUITE_P(, NearTheRingsEnd, testing::Values("j", "dj"),
                         [](const auto& info) { return info.param; });

TEST_F(GpuSequences, TheWriterWaitsWhenItWouldOverwriteUnreadPackets) {
  startWithOneSequence();
  HeldWork blocker;
  HeldWork work;
  const host::CallLog stalls("kernel::sleepMicroseconds");
  dispatch(blocker);
  sequence->barrier();
  // 4 * 60000 = 240000 dwords still fit into the 262144 of the ring beside the first dispatch and
  // the barrier. A fifth would make 300000 and run into packets that the GPU has not read.
  for (int filled = 0; filled < 4; ++filled) {
    dispatchOfLength(work, 60000);
  }
  EXPECT_THAT(stalls.calls(), IsEmpty());

  // The GPU stands at the barrier, at the start of the ring.
  std::jthread writer([&] { dispatchOfLength(work, 60000); });
  // Two sleeps show that the writer looks again and goes on waiting as long as the GPU does not
  // move.
  ASSERT_TRUE(stalls.waitForCalls(2));
  blocker.release();
  writer.join();
  work.started().waitFor(5);

  // The marker has taken the place of the barrier, which is neither consulted nor rewritten.
  std::fill_n(queue().ring.begin(), 200, 0);
  HeldWork job;
  submit(sequence, job);
  // `work` is still held, so the job starts with all five dispatches in flight: the barrier counts
  // as open although its packets are gone.
  job.started().waitFor(1);
  EXPECT_THAT(queue().ring.first(200), testing::Each(0));
  job.release();
  work.release();
  EXPECT_EQ(sequence->wait(), 0);
  EXPECT_EQ(work.finished().value(), 5);
}

}  // namespace
}  // namespace qev::jobs
