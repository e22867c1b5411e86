// Several threads append random commands to the same few sequences, on a pool that often runs dry.
// The commands share plain memory, so the thread sanitizer also checks that each barrier and wait
// orders what it should.

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "manager_fixture.h"
#include "qev/host/compute.h"

namespace qev::jobs {
namespace {

constexpr size_t kCommandsPerThread = 40;
constexpr uint32_t kMaxInstances = 4;

struct Work {
  bool isComplete() const {
    const auto ranOnce = std::ranges::count(runs, 1);
    return ranOnce == accepted && ranOnce + std::ranges::count(runs, 0) == kMaxInstances;
  }

  void operator()(uint32_t instance) {
    EXPECT_TRUE(std::ranges::all_of(behindBarrier, &Work::isComplete)) << "crossed a barrier";
    if (yields) {
      std::this_thread::yield();
    }
    ++runs.at(instance);
  }

  std::span<const Work> behindBarrier;
  bool yields = false;
  int accepted = 0;  // instances; a dispatch has one
  std::array<int, kMaxInstances> runs = {};
};

// What only GPU sequences have.
struct GpuCommands {
  GpuCommands() { std::ranges::fill(dimensions.as<uint32_t>(), 1); }

  host::ComputeProgram program{
      [](const host::DispatchArguments& dispatch) { (*dispatch.userPointer<Work>())(0); }};
  host::GpuMemory dimensions{32};
};

// One thread's commands for one sequence. Other threads' commands fall between them anywhere, but
// these stay in order.
class Program {
 public:
  Program(Sequence* sequence, const GpuCommands* gpu, uint32_t seed)
      : sequence_(sequence), gpu_(gpu), random_(seed) {}

  void append() {
    // Each program has a mix of its own, so that some are all but free of jobs or of waits.
    enum Choice { kJob, kDispatch, kBarrier, kWait };
    const auto weight = [&](int most) { return static_cast<double>(random_() % most); };
    std::discrete_distribution<int> choose{0.3 + weight(4), gpu_ ? 1 + weight(8) : 0, 1 + weight(4),
                                           0.3 + weight(4)};
    for (size_t command = 0; command < kCommandsPerThread; ++command) {
      const int choice = choose(random_);
      if (choice == kWait) {
        sequence_->wait();
        EXPECT_TRUE(isComplete()) << "wait() returned early";
      } else if (choice == kBarrier) {
        behindBarrier_ = sequence_->barrier() == 0 ? appended_ : behindBarrier_;
      } else {
        appendWork(choice == kJob);
      }
      if (random_() % 4 == 0) {
        std::this_thread::yield();
      }
    }
  }

  bool isComplete() const { return std::ranges::all_of(work_, &Work::isComplete); }

  int acceptedCommands() const {
    return std::ranges::count_if(work_, [](const Work& work) { return work.accepted != 0; });
  }

 private:
  void appendWork(bool isJob) {
    Work& work = work_[appended_++];
    work.behindBarrier = std::span(work_).first(behindBarrier_);
    work.yields = random_() % 4 == 0;
    const int instances = isJob ? 1 + random_() % kMaxInstances : 1;
    const int32_t result = isJob ? submit(sequence_, work, instances) : dispatch(work);
    work.accepted = result == 0 ? instances : 0;
  }

  int32_t dispatch(Work& work) {
    if (random_() % 4 != 0) {
      return sequence_->dispatch(gpu_->program.registers(), &work, 1, 1, 1, 0);
    }
    const auto dimensions = reinterpret_cast<uintptr_t>(gpu_->dimensions.data());
    return sequence_->dispatchIndirect(gpu_->program.registers(), &work, dimensions, 0);
  }

  Sequence* const sequence_;
  const GpuCommands* const gpu_;
  std::minstd_rand random_;
  std::array<Work, kCommandsPerThread> work_;
  size_t appended_ = 0;
  size_t behindBarrier_ = 0;
};

class RandomPrograms : public ManagerFixture {
 protected:
  // Returns how many jobs and dispatches were accepted.
  int runRound(const GpuCommands* gpu) {
    std::array<Sequence*, 2> sequences;
    for (size_t index = 0; index < sequences.size(); ++index) {
      const auto priority = static_cast<uint16_t>(index);
      sequences[index] = gpu != nullptr ? newGpuSequence() : newCpuSequence(priority);
    }
    std::deque<Program> programs;
    {
      std::vector<std::jthread> threads(1 + random_() % 5);
      for (std::jthread& thread : threads) {
        Program& program = programs.emplace_back(sequences[random_() % 2], gpu, random_());
        thread = std::jthread(&Program::append, &program);
      }
    }
    for (Sequence* sequence : sequences) {
      EXPECT_EQ(gpu != nullptr ? factory()->destroyGpuSequence(sequence)
                               : factory()->destroyCpuSequence(sequence),
                0);
    }

    int accepted = 0;
    for (const Program& program : programs) {
      EXPECT_TRUE(program.isComplete());
      accepted += program.acceptedCommands();
    }
    return accepted;
  }

  void runRounds(int rounds, const GpuCommands* gpu) {
    // Differs from run to run. Giving it again repeats the programs, though not their timing.
    const int seed = testing::UnitTest::GetInstance()->random_seed();
    SCOPED_TRACE("--gtest_random_seed=" + std::to_string(seed));
    random_.seed(seed);

    const int allNodes = countFreeNodes();
    int accepted = 0;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
      accepted += runRound(gpu);
      EXPECT_EQ(countFreeNodes(), allNodes);
    }
    EXPECT_GT(accepted, 10 * rounds);
  }

 private:
  std::mt19937 random_;
};

TEST_F(RandomPrograms, OnCpuSequences) {
  start({.workers = 4, .cpuSequences = 2, .maxCommands = 0, .params = {.spinMicroseconds = 5}});
  runRounds(40, nullptr);
}

TEST_F(RandomPrograms, OnGpuSequences) {
  const GpuCommands gpu;
  start({.workers = 3, .cpuSequences = 1, .gpuSequences = 2, .maxCommands = 0});
  runRounds(20, &gpu);
}

}  // namespace
}  // namespace qev::jobs
