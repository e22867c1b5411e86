// Factories and sequences, with CPU jobs.

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager_fixture.h"

namespace qev::jobs {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::FieldsAre;

using Factories = ManagerFixture;
using Sequences = ManagerFixture;

constexpr int32_t kBad = JOB_MANAGER_ERROR_SEQUENCE_BAD;
constexpr int32_t kCapacity = JOB_MANAGER_ERROR_SEQUENCE_CAPACITY;
constexpr int32_t kInvalid = JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT;
constexpr int32_t kNull = JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER;
constexpr int32_t kOutOfNodes = JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES;

// The calls with which a thread of the test itself blocks.
host::CallFilter testThreadBlocks() {
  return host::CallFilter("kernel::waitSemaphore").onThread("");
}

// Each refused call must leave the caller's pointer alone, so one variable serves them all and is
// checked once at the end.
TEST_F(Factories, CheckPriorityAndCapacities) {
  start({});
  EXPECT_EQ(factory(2), nullptr);
  EXPECT_EQ(getSequenceFactorySecondary(&handle, 2), nullptr);

  Sequence* sequence = nullptr;
  const auto create = [&](uint32_t jobs, uint32_t commands, uint32_t barriers, uint32_t waits) {
    return factory()->createCpuSequence(&sequence, jobs, commands, barriers, waits, 0);
  };
  EXPECT_EQ(factory()->createCpuSequence(nullptr, 0, 0, 0, 0, 0), kNull);
  // All four capacities at zero are refused, though a single wait is enough to make a sequence, as
  // the last call shows. Each of the other calls puts just one capacity out of range, at 32768
  // instances, 1024 commands, 256 barriers or 64 waits, so no other argument can explain the
  // refusal.
  EXPECT_THAT((std::array{create(0, 0, 0, 0), create(32768, 1, 1, 1), create(1, 1024, 1, 1),
                          create(1, 1, 256, 1), create(1, 1, 1, 64)}),
              Each(kInvalid));
  EXPECT_EQ(sequence, nullptr);
  EXPECT_EQ(create(0, 0, 0, 1), 0);
}

// The 32 slots belong to both priorities and to CPU and GPU sequences alike, so once they are
// taken, either kind of creation fails through either factory.
TEST_F(Factories, ShareTheirSlotsAndKnowTheirSequences) {
  start({.cpuSequences = 32});
  std::array<Sequence*, 32> sequences;
  for (size_t slot = 0; slot < sequences.size(); ++slot) {
    // Priorities 0 and 1 alternate, so even slots have one and odd slots the other.
    sequences[slot] = newCpuSequence(slot % 2);
  }
  SequenceFactory* secondary = getSequenceFactorySecondary(&handle, kPriorityHigh);
  Sequence* extra = nullptr;
  EXPECT_EQ(secondary->createCpuSequence(&extra, 1, 1, 1, 1, 0),
            JOB_MANAGER_ERROR_SEQUENCE_NONE_FREE);
  EXPECT_EQ(secondary->createGpuSequence(&extra, 1, 1, 1, 1, 0),
            JOB_MANAGER_ERROR_SEQUENCE_NONE_FREE);

  // Counts in bytes, so that it can also make pointers that are not the start of a sequence.
  const auto offset = [](Sequence* sequence, int bytes) {
    return reinterpret_cast<Sequence*>(reinterpret_cast<std::byte*>(sequence) + bytes);
  };
  // Sequences lie side by side in slot order, 576 bytes apart: slot 31 starts 31 * 576 = 17856
  // bytes after slot 0.
  EXPECT_EQ(offset(sequences[0], 31 * 576), sequences[31]);
  // Besides null, these are one slot before the first, a point inside the first, and one slot past
  // the last. A range check alone would let the third through, since 64 is not a multiple of 576.
  for (Sequence* stranger : {static_cast<Sequence*>(nullptr), offset(sequences[0], -576),
                             offset(sequences[0], 64), offset(sequences[31], 576)}) {
    EXPECT_EQ(secondary->destroyCpuSequence(stranger), kBad);
  }
  EXPECT_EQ(secondary->destroyGpuSequence(sequences[0]), kBad);

  // Slots 31 and 4 have different priorities, yet one factory may destroy both.
  EXPECT_EQ(secondary->destroyCpuSequence(sequences[31]), 0);
  EXPECT_EQ(secondary->destroyCpuSequence(sequences[4]), 0);
  EXPECT_EQ(secondary->destroyCpuSequence(sequences[4]), kBad);
  // Slot 31 was freed before slot 4 but is reused after it, so slots do not come back in the order
  // they were freed.
  EXPECT_EQ(newCpuSequence(), sequences[4]);
  EXPECT_EQ(newCpuSequence(), sequences[31]);
}

TEST_F(Sequences, RefusedArgumentsDoNoHarm) {
  start({});
  Sequence* sequence = newCpuSequence();
  const int program = 0;
  // A null pointer is reported ahead of a bad count, as the first two calls have both. For an
  // indirect dispatch, address 0 and the misaligned address 48 give the same error, while 32 gets
  // past this check further down.
  EXPECT_THAT((std::array{sequence->submitJob(nullptr, nullptr, 0, 0),
                          sequence->dispatch(nullptr, nullptr, 0, 0, 0, 0),
                          sequence->dispatchIndirect(nullptr, nullptr, 32, 0),
                          sequence->dispatchIndirect(&program, nullptr, 0, 0),
                          sequence->dispatchIndirect(&program, nullptr, 48, 0)}),
              Each(kNull));
  EXPECT_THAT((std::array{sequence->submitJob(doNothing, nullptr, 0, 0),
                          sequence->submitJob(doNothing, nullptr, 32768, 0),
                          sequence->dispatch(&program, nullptr, 0, 1, 1, 0),
                          sequence->dispatch(&program, nullptr, 1, 0x80000000, 1, 0),
                          sequence->dispatch(&program, nullptr, 1, 1, 0, 0)}),
              Each(kInvalid));
  // The arguments are valid now, so what is refused is a dispatch on a CPU sequence. The errors
  // above came from the same sequence, which shows that arguments are checked before its kind.
  EXPECT_EQ(sequence->dispatch(&program, nullptr, 1, 1, 1, 0), kBad);
  EXPECT_EQ(sequence->dispatchIndirect(&program, nullptr, 32, 0), kBad);

  // None of the refusals may leave an error behind, so the sequence must still take a job of the
  // largest size. Each instance touches only its own element and the wait comes before the check,
  // so no lock is needed.
  std::vector<uint8_t> runs(32767);
  auto count = [&](uint32_t instance) { ++runs.at(instance); };
  EXPECT_EQ(submit(sequence, count, 32767), 0);
  EXPECT_EQ(sequence->wait(), 0);
  EXPECT_THAT(runs, Each(1));
}

// Instances, commands, barriers and waits are counted separately. In the first case 6 + 4 fills
// the 10 instances, the next job is one too many, and every later call gets the bad-sequence
// error.
TEST_F(Sequences, CapacityComesBackOnlyAtWaitsAndItsErrorSticks) {
  struct Case {
    std::array<uint32_t, 4> capacities;  // instances, commands, barriers, waits
    std::string calls;                   // a digit is a job of so many instances
    std::vector<int32_t> results;
  };
  // A wait also gives back its own capacity, so the second case can wait three times with room for
  // one. A barrier gives nothing back: "6|6" fails at 12 instances.
  const Case cases[] = {
      {{10, 5, 1, 1}, "641|1w", {0, 0, kCapacity, kBad, kBad, kBad}},
      {{10, 5, 1, 1}, "6w6w64w", {0, 0, 0, 0, 0, 0, 0}},
      {{10, 5, 1, 1}, "6|6", {0, 0, kCapacity}},
      {{10, 2, 1, 1}, "11w111", {0, 0, 0, 0, 0, kCapacity}},
      {{10, 5, 2, 1}, "|1|w|||", {0, 0, 0, 0, 0, 0, kCapacity}},
      {{10, 5, 1, 0}, "1ww", {0, kCapacity, kBad}},
  };
  // With a single slot, a case can only create its sequence if the one before it was destroyed,
  // even after an error.
  start({.cpuSequences = 1});
  for (const auto& [capacities, calls, expected] : cases) {
    const auto [jobs, commands, barriers, waits] = capacities;
    Sequence* sequence = nullptr;
    ASSERT_EQ(factory()->createCpuSequence(&sequence, jobs, commands, barriers, waits, 0), 0);
    std::vector<int32_t> results;
    for (const char call : calls) {
      results.push_back(call == 'w'   ? sequence->wait()
                        : call == '|' ? sequence->barrier()
                                      : sequence->submitJob(doNothing, nullptr, call - '0', 0));
    }
    EXPECT_EQ(results, expected) << calls;
    EXPECT_EQ(factory()->destroyCpuSequence(sequence), 0);
  }
}

TEST_F(Sequences, AGroupOverlapsAndABarrierHoldsBackTheNext) {
  // The first group holds three workers, so the fourth is free and only the barrier can keep the
  // third job from starting.
  start({.workers = 4});
  Sequence* sequence = newCpuSequence();
  HeldWork first;
  HeldWork second;
  // Stays -1 until the third job runs, which then stores how many instances had finished: 2 + 1 =
  // 3.
  std::atomic<int> finishedBeforeThird = -1;
  auto third = [&](uint32_t) {
    finishedBeforeThird = first.finished().value() + second.finished().value();
  };
  submit(sequence, first, 2);
  submit(sequence, second);
  sequence->barrier();
  submit(sequence, third);

  // Nothing has been released yet, so these return only if both jobs of the group run at once.
  first.started().waitFor(2);
  second.started().waitFor(1);
  first.release();
  countFreeNodes();  // free workers get through a whole other sequence
  EXPECT_EQ(finishedBeforeThird, -1);
  second.release();
  // Destroying the sequence waits for its jobs, so the third one has stored its result by the next
  // line.
  EXPECT_EQ(factory()->destroyCpuSequence(sequence), 0);
  EXPECT_EQ(finishedBeforeThird, 3);
}

// The blocker occupies the only worker until both jobs are queued; otherwise the normal one could
// start before the high one exists.
TEST_F(Sequences, HighPriorityGoesFirstAndInstancesGoInOrder) {
  start({.workers = 1});
  Sequence* normal = newCpuSequence(kPriorityNormal);
  Sequence* high = newCpuSequence(kPriorityHigh);
  HeldWork blocker;
  submit(normal, blocker);
  blocker.started().waitFor(1);

  std::string order;
  auto lower = [&](uint32_t instance) { order += static_cast<char>('a' + instance); };
  auto upper = [&](uint32_t instance) { order += static_cast<char>('A' + instance); };
  submit(normal, lower, 3);
  submit(high, upper, 2);
  blocker.release();
  // Waiting for the normal sequence covers both: the high one should have run before it on the
  // same worker. That single worker is also why the string needs no lock.
  normal->wait();
  EXPECT_EQ(order, "ABabc");
}

TEST_F(Sequences, TellTheProfilerWhatHappens) {
  using enum zelt_cpu::SequenceEvent;
  using enum zelt_cpu::JobMark;
  using testing::_;
  start({.workers = 1});
  newCpuSequence();  // takes slot 0 and node 1
  const host::ProfilerCapture profiler;

  Sequence* sequence = newCpuSequence(kPriorityNormal, 77);
  // Held until everything is appended, so the first group cannot finish while the second is still
  // being built.
  HeldWork work;
  int argument = 0;
  submit(sequence, work, 2, 501);
  sequence->barrier();
  sequence->submitJob(doNothing, &argument, 1, 502);
  work.release();
  factory()->destroyCpuSequence(sequence);

  const host::ProfilerTrace trace = profiler.trace();
  const auto event = [](zelt_cpu::SequenceEvent kind) { return FieldsAre(77, _, 1, kind); };
  EXPECT_THAT(trace.sequenceEvents,
              ElementsAre(event(kCreated), event(kGroupStarted), event(kDrained),
                          event(kGroupStarted), event(kDrained), event(kDestroyed)));
  // The second field is the node. The first sequence has node 1, so this one has 2, its first job
  // 3, the barrier 4 and the last job 5. With one worker, the instances' marks cannot interleave.
  EXPECT_THAT(trace.jobMarks, ElementsAre(FieldsAre(_, 3, 0, kBegin), FieldsAre(_, 3, 0, kEnd),
                                          FieldsAre(_, 3, 1, kBegin), FieldsAre(_, 3, 1, kEnd),
                                          FieldsAre(_, 5, 0, kBegin), FieldsAre(_, 5, 0, kEnd)));
  // The function of job 501 is left open because submit() supplies it; the argument it passes is
  // the work itself.
  EXPECT_THAT(
      trace.jobCompletions,
      ElementsAre(FieldsAre(501, _, 1, 3, 2, _, &work),
                  FieldsAre(502, _, 1, 5, 1, reinterpret_cast<void*>(doNothing), &argument)));
}

TEST_F(Sequences, WaitWithAnEmptyPoolStillWaitsAndFreesTheNodes) {
  start({.maxCommands = 0});
  const int allNodes = countFreeNodes();
  Sequence* idle = newCpuSequence();
  Sequence* greedy = newCpuSequence();
  HeldWork work;
  // The two sequences hold one node each, so the loop starts at 2 and the jobs take the rest: of
  // 10 nodes, 8.
  for (int node = 2; node < allNodes; ++node) {
    ASSERT_EQ(submit(greedy, work), 0);
  }

  Sequence* third = nullptr;
  EXPECT_EQ(factory()->createCpuSequence(&third, 1, 1, 1, 1, 0), kOutOfNodes);
  EXPECT_EQ(idle->wait(), kOutOfNodes);
  EXPECT_EQ(idle->wait(), kBad);
  {
    const host::CallLog blocks(testThreadBlocks());
    // Releases the jobs only once the test's thread has blocked, so a wait that returned at once
    // for lack of a node would be caught. One release lets all the jobs go.
    const std::jthread releaser([&] {
      EXPECT_TRUE(blocks.waitForCalls(1));
      work.release();
    });
    EXPECT_EQ(greedy->wait(), kOutOfNodes);
    EXPECT_EQ(work.finished().value(), allNodes - 2);
  }
  EXPECT_EQ(greedy->barrier(), kBad);
  // The jobs' nodes are back although the wait failed; the two sequences keep theirs until they
  // are destroyed.
  EXPECT_EQ(countFreeNodes(), allNodes - 2);

  EXPECT_EQ(factory()->destroyCpuSequence(greedy), 0);
  EXPECT_EQ(factory()->destroyCpuSequence(idle), 0);
  EXPECT_EQ(countFreeNodes(), allNodes);
}

TEST_F(Sequences, ASecondWaiterCannotTakeTheFirstOnesWakeUp) {
  start({});
  Sequence* sequence = newCpuSequence();
  HeldWork early;
  HeldWork late;
  const host::CallLog blocks(testThreadBlocks());
  // Stops the first waiter just before it blocks, so its wake-up is sent while it is not yet there
  // to receive it.
  host::CallHold firstToBlock(testThreadBlocks());

  submit(sequence, early);
  std::jthread firstWaiter([&] { sequence->wait(); });
  ASSERT_TRUE(firstToBlock.waitUntilReached());
  submit(sequence, late);
  const std::jthread secondWaiter([&] {
    sequence->wait();
    EXPECT_EQ(late.finished().value(), 1);
  });
  ASSERT_TRUE(blocks.waitForCalls(2));

  // The wake-up comes while only the second waiter is in the kernel.
  early.release();
  // This job is behind the first wait, so its start proves that the wait has been passed. A second
  // waiter that took the wake-up would return now and find the job unfinished.
  late.started().waitFor(1);
  firstToBlock.release();
  // Joined while the late job is still held, so the first waiter can only have returned on its own
  // wake-up.
  firstWaiter.join();
  late.release();
}

TEST_F(Sequences, AWaitIsFullyPassedBeforeItsThreadIsReleased) {
  start({});
  Sequence* sequence = newCpuSequence();
  HeldWork work;
  const host::CallLog blocks(testThreadBlocks());
  // Stops the worker that is about to wake the waiter, which leaves the wait passed but its thread
  // still blocked.
  host::CallHold release(host::CallFilter("kernel::signalSemaphore").onThread("QevJob*"));
  submit(sequence, work);
  std::jthread waiter([&] { sequence->wait(); });
  ASSERT_TRUE(blocks.waitForCalls(1));
  work.release();
  ASSERT_TRUE(release.waitUntilReached());

  // Behind a wait that was still pending, this would not start.
  submit(sequence, work);
  work.finished().waitFor(2);
  release.release();
  waiter.join();
  // The job counts itself finished just before it returns, so this wait keeps the work alive until
  // the job is really done with it.
  sequence->wait();
}

TEST_F(Sequences, AJobThatSubmitsOneInstanceAndWaitsWakesASleeper) {
  // Each level keeps its thread in the destroy call until the level below is done. Three nested
  // jobs therefore need all three workers, and a submission that woke nobody would hang.
  startAndLetWorkersFallAsleep({.workers = 3});
  int depthReached = 0;
  auto innermost = [&](uint32_t) { depthReached = 3; };
  const auto runNested = [&](auto& body) {
    Sequence* sequence = newCpuSequence();
    submit(sequence, body);
    EXPECT_EQ(factory()->destroyCpuSequence(sequence), 0);
  };
  auto middle = [&](uint32_t) { runNested(innermost); };
  auto outer = [&](uint32_t) { runNested(middle); };
  runNested(outer);
  EXPECT_EQ(depthReached, 3);
}

}  // namespace
}  // namespace qev::jobs
